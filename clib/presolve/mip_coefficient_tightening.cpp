// Coefficient tightening of integer columns in the inequality rows of the MIP presolve.
#include "presolve/mip_coefficient_tightening.h"

#include <algorithm>
#include <cmath>

#include "presolve/mip_reduction_support.h"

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

bool eligible_row(const MipPresolveContext *ctx, int i) {
  const BbLpData *lp = ctx->lp;
  const int sense = lp->row_sense[i];
  return (sense == kSenseLess || sense == kSenseGreater) && !mippresl_row_deleted(lp, i) &&
         !mippresl_row_excluded(lp, i) && !unit_class(lp->row_class[i]);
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

}  // namespace

bool mippre_accept_coefficient(double a, double *proposal, int row_class,
                               const MipPresolveTolerances &tol) {
  const double t = std::max(1e-7, tol.feas_tol);
  const double big_step = 1000 * t, class_step = 100 * t, smallest = std::max(1e-6, 10 * t);
  double p = *proposal;
  const double old_size = std::fabs(a);
  if (a * p >= 0 && std::fabs(p - a) > kLargeStep && std::fabs(p) < kSmallCoefficient &&
      std::fabs(p) < old_size && row_class != kRowVariableBound) {
    p = a > 0 ? std::min(a - kLargeStep, kDampedFactor * std::max(p, 1.0))
              : std::max(a + kLargeStep, kDampedFactor * std::min(p, -1.0));
  }
  const double m = std::fabs(p);
  const bool scale_ok = m < kLargeCoefficient || 10 * m < old_size;
  const bool accepted =
      (scale_ok && std::fabs(old_size - m) > (m + 1) * big_step) ||
      (row_class == kRowVariableBound && std::fabs(old_size - m) > (m + 1) * class_step);
  if (!accepted) return false;
  if (m < tol.zero_tol) {
    *proposal = 0.0;
    return true;
  }
  if (m < smallest) return false;
  *proposal = p;
  return true;
}

int mippre_tighten_integer_coefficients(MipPresolveContext *ctx,
                                        const MipPresolveTolerances *settings,
                                        PresolveCounters *counters) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  const BbIpData *ip = ctx->ip;
  if (!ip) return kCoefficientsUnchanged;
  SweepFlags flags;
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
