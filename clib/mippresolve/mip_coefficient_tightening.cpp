// Coefficient tightening of integer columns in the inequality rows of the MIP presolve.
#include "mippresolve/mip_coefficient_tightening.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_reduction_support.h"

namespace {

constexpr double kLargeStep = 1e6;  // a step above this of a small coefficient is damped
constexpr double kSmallCoefficient = 1e3;
constexpr double kDampedFactor = 50;
constexpr double kLargeCoefficient = 1e8;
constexpr int kIntLowerFinite = -2147483646;
constexpr int kIntUpperFinite = 2147483645;

// The classes whose rows rest on unit coefficients; their own passes handle them.
bool unit_class(int row_class) {
  switch (row_class) {
    case kRowUnitBinary:
    case kRowSetPacking:
    case kRowSetCovering:
    case kRowSetPackingReversed:
    case kRowSetCoveringReversed:
    case kRowUnitInteger:
      return true;
    default:
      return false;
  }
}

// A live linear inequality row.
bool eligible_sense_row(const MipPresolveContext *ctx, int i) {
  const BbLpData *lp = ctx->lp;
  const int sense = lp->row_sense[i];
  return (sense == kSenseLess || sense == kSenseGreater) && !mippresl_row_deleted(lp, i) &&
         !mippresl_row_excluded(lp, i);
}

bool eligible_row(const MipPresolveContext *ctx, int i) {
  return eligible_sense_row(ctx, i) && !unit_class(ctx->lp->row_class[i]);
}

// The room d = b - M of row i in its <= form (a >= row negated), M the largest activity of the
// terms other than column j (coefficient a, bounds b); false when some other term is unbounded
// on the row's worst side. The slack is counted as a term, infinite on that side.
bool row_room(const BbLpData *lp, int i, double a, const BbColumnBounds &b, double *d) {
  const int others = lp->term_count[i] - 2;
  if (lp->row_sense[i] == kSenseLess) {
    const bool finite = a > 0 ? b.up_finite : b.lo_finite;
    const int count = lp->max_finite[i] - (finite ? 1 : 0);
    if (count != others) return false;
    *d = lp->max_residual[i] + (finite ? a * (a > 0 ? b.up : b.lo) : 0.0);
    return true;
  }
  const bool finite = a > 0 ? b.lo_finite : b.up_finite;
  const int count = lp->min_finite[i] - (finite ? 1 : 0);
  if (count != others) return false;
  *d = -(lp->min_residual[i] + (finite ? a * (a > 0 ? b.lo : b.up) : 0.0));
  return true;
}

// The proposals of the <= form a x + rest <= b with room d, at the lower and at the upper bound.
bool lower_rule(double a, double d, const BbColumnBounds &b, double *p) {
  const double v = d - a * b.lo;
  if (!(v > a)) return false;
  if (a < 0) {
    *p = std::min(v, 0.0);
    return true;
  }
  if (!b.up_finite || !(v > a * (b.up - b.lo))) return false;
  *p = std::max(a, v / (b.up - b.lo));
  return true;
}

bool upper_rule(double a, double d, const BbColumnBounds &b, double *p) {
  const double w = a * b.up - d;
  if (!(w < a)) return false;
  if (a > 0) {
    *p = std::max(w, 0.0);
    return true;
  }
  if (!b.lo_finite || !(a * (b.up - b.lo) > w)) return false;
  *p = std::min(a, w / (b.up - b.lo));
  return true;
}

// The coefficient row i (sense s) should give column j at the bound of the rule, in the row's
// own orientation; false when no rule applies.
bool proposal(const BbLpData *lp, int i, double a, const BbColumnBounds &b, bool at_upper,
              double *p) {
  const double s = lp->row_sense[i] == kSenseLess ? 1.0 : -1.0;
  double d = 0;
  if (!row_room(lp, i, a, b, &d)) return false;
  double q = 0;
  if (!(at_upper ? upper_rule(s * a, d, b, &q) : lower_rule(s * a, d, b, &q))) return false;
  *p = s * q;
  return true;
}

int row_position(const SparseMatrix *rw, int i, int j) {
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->index[p] == j) return p;
  return -1;
}

// Writes coefficient a2 of column j into row i (column-wise position cp), moving the right-hand
// side by (a2 - a) beta. Returns whether the entry became 0.
bool apply_change(MipPresolveContext *ctx, PresolveCounters *counters, int j, int i, int cp,
                  double a2, double beta) {
  BbLpData *lp = ctx->lp;
  const double a = lp->col_matrix->value[cp];
  const int rp = row_position(lp->row_matrix, i, j);
  if (rp >= 0) lp->row_matrix->value[rp] = a2;
  lp->col_matrix->value[cp] = a2;
  ctx->rhs[i] += (a2 - a) * beta;
  lp->row_class[i] = kRowMixed;
  bblpdata_mark_stale(lp, i);
  if (a2 != 0.0) return false;
  --ctx->col_status[j];
  if (counters) --counters->nnz;
  return true;
}

// Forces a fresh computation of row i's sums, which incremental updates may have let drift.
void recompute_row(MipPresolveContext *ctx, int i) {
  bblpdata_mark_stale(ctx->lp, i);
  mippresl_refresh_row(ctx, i);
}

struct SweepFlags {
  bool changed = false, zeroed = false;
};

// The rules at one bound of column j over its eligible rows; returns the number of rows that
// were eligible.
int tighten_at_bound(MipPresolveContext *ctx, PresolveCounters *counters,
                     const MipPresolveTolerances &tol, int j, bool at_upper, SweepFlags *flags) {
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  int eligible = 0;
  for (int cp = cw->start[j]; cp < cw->start[j + 1]; ++cp) {
    const int i = cw->index[cp];
    const double a = cw->value[cp];
    if (a == 0.0 || !eligible_row(ctx, i)) continue;
    ++eligible;
    mippresl_refresh_row(ctx, i);
    const BbColumnBounds b = mippresl_column_bounds(ctx, j);
    double p = 0;
    if (!proposal(lp, i, a, b, at_upper, &p) ||
        !mippre_accept_coefficient(a, &p, lp->row_class[i], tol))
      continue;
    recompute_row(ctx, i);
    if (!proposal(lp, i, a, b, at_upper, &p) ||
        !mippre_accept_coefficient(a, &p, lp->row_class[i], tol))
      continue;
    flags->changed = true;
    if (apply_change(ctx, counters, j, i, cp, p, at_upper ? b.up : b.lo)) flags->zeroed = true;
    if (ctx->col_status[j] <= 0) break;
  }
  return eligible;
}

// The scale, step and size tests of a proposal p for coefficient a (no damping).
bool accept_step(double a, double *proposal, int row_class, const MipPresolveTolerances &tol) {
  const double t = std::max(1e-7, tol.feas_tol);
  const double big_step = 1000 * t, class_step = 100 * t, smallest = std::max(1e-6, 10 * t);
  const double m = std::fabs(*proposal), old_size = std::fabs(a);
  const bool scale_ok = m < kLargeCoefficient || 10 * m < old_size;
  const bool accepted =
      (scale_ok && std::fabs(old_size - m) > (m + 1) * big_step) ||
      (row_class == kRowVariableBound && std::fabs(old_size - m) > (m + 1) * class_step);
  if (!accepted) return false;
  if (m < tol.zero_tol) {
    *proposal = 0.0;
    return true;
  }
  return m >= smallest;
}

// ---- Variable-bound columns --------------------------------------------------------------------

// The live entries of a two-entry row: false unless it has exactly two.
bool two_entries(const MipPresolveContext *ctx, int i, int cols[2], double vals[2]) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int n = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0) continue;
    if (n == 2) return false;
    cols[n] = j;
    vals[n++] = rw->value[p];
  }
  return n == 2;
}

// Row i read as x >= r z (kind -1) or x <= r z (kind 1) with z binary, x of lower bound 0.
struct BoundRow {
  int z, x, kind;
  double ratio;
};

bool bound_row(const MipPresolveContext *ctx, int i, double zero_tol, BoundRow *out) {
  const BbLpData *lp = ctx->lp;
  const int sense = lp->row_sense[i];
  if ((sense != kSenseLess && sense != kSenseGreater) || mippresl_row_deleted(lp, i) ||
      mippresl_row_excluded(lp, i) || std::fabs(ctx->rhs[i]) > zero_tol)
    return false;
  int cols[2];
  double vals[2];
  if (!two_entries(ctx, i, cols, vals)) return false;
  for (int k = 0; k < 2; ++k) {
    const int z = cols[k], x = cols[1 - k];
    if (!mippresl_unit_binary(ctx, z) || ctx->lower[x] != 0 || mippresl_unit_binary(ctx, x))
      continue;
    // a x + b z (sense) 0 with a > 0 after a sign change of the whole row.
    const double s = vals[1 - k] > 0 ? 1.0 : -1.0;
    const double b = s * vals[k];
    if (!(b < 0)) continue;
    *out = {z, x, sense * static_cast<int>(s) > 0 ? 1 : -1, -b / (s * vals[1 - k])};
    return true;
  }
  return false;
}

// The entry of column j in row i in the column-wise copy, or -1.
int column_position(const SparseMatrix *cw, int j, int i) {
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->index[p] == i && cw->value[p] != 0.0) return p;
  return -1;
}

// The residual of row i with column j (coefficient a) taken out on the row's worst side, when
// every other term but the slack is finite there; false otherwise.
bool residual_without(const MipPresolveContext *ctx, int i, int j, double a, double *residual) {
  const BbLpData *lp = ctx->lp;
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  const int others = lp->term_count[i] - 2;
  if (lp->row_sense[i] == kSenseGreater) {
    const bool finite = a > 0 ? b.lo_finite : b.up_finite;
    if (lp->min_finite[i] - (finite ? 1 : 0) != others) return false;
    *residual = lp->min_residual[i] + (finite ? a * (a > 0 ? b.lo : b.up) : 0.0);
    return true;
  }
  const bool finite = a > 0 ? b.up_finite : b.lo_finite;
  if (lp->max_finite[i] - (finite ? 1 : 0) != others) return false;
  *residual = lp->max_residual[i] + (finite ? a * (a > 0 ? b.up : b.lo) : 0.0);
  return true;
}

// The proposal of one row R of the pair's x (coefficient v): x's own coefficient (at x's lower
// bound 0) or z's (at z = 1). false when neither rule applies.
struct VbProposal {
  int column;
  int position;  // in the column-wise copy
  double value;
  double beta;
};

bool vb_proposal(const MipPresolveContext *ctx, const MipVariableBoundPair &pair, int R, int xp,
                 VbProposal *out) {
  const BbLpData *lp = ctx->lp;
  const double v = lp->col_matrix->value[xp];
  double res = 0;
  if (!residual_without(ctx, R, pair.x, v, &res)) return false;
  const bool greater = lp->row_sense[R] == kSenseGreater;
  const double r = pair.ratio;
  if (greater ? (v > 0 && res >= 0 && v > res / r + 1e-5)
              : (v < 0 && res <= 0 && v < res / r - 1e-5)) {
    const double p =
        greater ? std::max(0.0, std::min(v, res / r)) : std::min(0.0, std::max(v, res / r));
    *out = {pair.x, xp, p, 0.0};
    return true;
  }
  if (greater ? !(res < -1e-5) : !(res > 1e-5)) return false;
  const int zp = column_position(lp->col_matrix, pair.z, R);
  if (zp < 0) return false;
  const double w = lp->col_matrix->value[zp];
  double p = w - res;
  if (greater && w <= 0) p = std::min(p, 0.0);
  if (!greater && w >= 0) p = std::max(p, 0.0);
  *out = {pair.z, zp, p, 1.0};
  return true;
}

}  // namespace

bool mippre_accept_coefficient(double a, double *proposal, int row_class,
                               const MipPresolveTolerances &tol) {
  double p = *proposal;
  if (a * p >= 0 && std::fabs(p - a) > kLargeStep && std::fabs(p) < kSmallCoefficient &&
      std::fabs(p) < std::fabs(a) && row_class != kRowVariableBound) {
    p = a > 0 ? std::min(a - kLargeStep, kDampedFactor * std::max(p, 1.0))
              : std::max(a + kLargeStep, kDampedFactor * std::min(p, -1.0));
  }
  if (!accept_step(a, &p, row_class, tol)) return false;
  *proposal = p;
  return true;
}

std::vector<MipVariableBoundPair> mippre_variable_bound_pairs(const MipPresolveContext *ctx,
                                                              double zero_tol) {
  std::vector<MipVariableBoundPair> pairs;
  std::vector<BoundRow> lower_rows, upper_rows;
  std::vector<int> lower_index, upper_index;
  for (int i = 0; i < ctx->lp->row_count; ++i) {
    BoundRow b;
    if (!bound_row(ctx, i, zero_tol, &b)) continue;
    (b.kind < 0 ? lower_rows : upper_rows).push_back(b);
    (b.kind < 0 ? lower_index : upper_index).push_back(i);
  }
  for (size_t l = 0; l < lower_rows.size(); ++l) {
    const BoundRow &lo = lower_rows[l];
    for (size_t u = 0; u < upper_rows.size(); ++u) {
      const BoundRow &up = upper_rows[u];
      if (up.z != lo.z || up.x != lo.x || !(lo.ratio <= up.ratio)) continue;
      pairs.push_back({lo.z, lo.x, lower_index[l], upper_index[u], lo.ratio});
      break;
    }
  }
  return pairs;
}

int mippre_tighten_vb_coefficients(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                                   PresolveCounters *counters) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  BbLpData *lp = ctx->lp;
  SweepFlags flags;
  for (const MipVariableBoundPair &pair : mippre_variable_bound_pairs(ctx, tol.zero_tol)) {
    if (ctx->col_status[pair.x] <= 0 || ctx->col_status[pair.z] <= 0) continue;
    const SparseMatrix *cw = lp->col_matrix;
    for (int xp = cw->start[pair.x]; xp < cw->start[pair.x + 1]; ++xp) {
      const int R = cw->index[xp];
      if (cw->value[xp] == 0.0 || R == pair.lower_row || R == pair.upper_row ||
          !eligible_sense_row(ctx, R))
        continue;
      mippresl_refresh_row(ctx, R);
      VbProposal p;
      if (!vb_proposal(ctx, pair, R, xp, &p)) continue;
      const double a = cw->value[p.position];
      if (!accept_step(a, &p.value, lp->row_class[R], tol)) continue;
      flags.changed = true;
      if (apply_change(ctx, counters, p.column, R, p.position, p.value, p.beta))
        flags.zeroed = true;
    }
  }
  if (flags.zeroed) return kCoefficientsZeroed;
  return flags.changed ? kCoefficientsChanged : kCoefficientsUnchanged;
}

int mippre_tighten_integer_coefficients(MipPresolveContext *ctx,
                                        const MipPresolveTolerances *settings,
                                        PresolveCounters *counters) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  const BbIpData *ip = ctx->ip;
  if (!ip) return kCoefficientsUnchanged;
  SweepFlags flags;
  const int vb = mippre_tighten_vb_coefficients(ctx, &tol, counters);
  flags.changed = vb != kCoefficientsUnchanged;
  flags.zeroed = vb == kCoefficientsZeroed;
  for (int q = 0; q < ip->int_col_count; ++q) {
    const int j = ip->int_col_list[q];
    const int lo = ip->int_lower[q], up = ip->int_upper[q];
    if (lo == up || ctx->col_status[j] <= 0 || mippresl_column_nonlinear(ctx->lp, j)) continue;
    int eligible = -1;
    if (lo > kIntLowerFinite) eligible = tighten_at_bound(ctx, counters, tol, j, false, &flags);
    if (up < kIntUpperFinite && eligible != 0 && ctx->col_status[j] > 0)
      tighten_at_bound(ctx, counters, tol, j, true, &flags);
  }
  if (flags.zeroed) return kCoefficientsZeroed;
  return flags.changed ? kCoefficientsChanged : kCoefficientsUnchanged;
}
