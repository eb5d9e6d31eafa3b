// Implied-integer detection of the MIP presolve: the row-by-row stage, the rating stage and the
// rounding of the marked columns' bounds.
#include "mippresolve/mip_implied_integers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_row_tests.h"

namespace {

// Relative tolerance of the decimal common divisor of the marked coefficients.
constexpr double kGcdTol = 1e-7;
// A smallest marked coefficient at or below this scales nothing.
constexpr double kTinyCoef = 1e-5;
// Bounds beyond this are left as they are; ratios beyond it are not tested for wholeness.
constexpr double kFarValue = 1e8;
// A column or row is scaled only by factors strictly between these.
constexpr double kScaleLow = 1e-4;
constexpr double kScaleHigh = 1e4;
// A column whose cost would grow beyond this by its scaling is left unscaled.
constexpr double kScaledCostLimit = 1e7;

// Whether |z| is whole within t (rounding down after adding t).
bool near_whole(double z, double t) {
  const double a = std::fabs(z);
  return std::fabs(std::floor(a + t) - a) <= t;
}

// Whether z is whole within t, rounding to the nearest whole number.
bool nearest_whole(double z, double t) {
  return std::fabs(z - std::round(z)) <= t;
}

// The working state of one detection.
struct Detection {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  MipPresolveTolerances tol;
  uint8_t *marks;
  int32_t *terms;
  int allow;
  int n, m;
  bool swept_mark = false;  // the current sweep marked something
  int marked_columns = 0;   // columns marked by the row stage
  bool bound_changed = false;
  bool scaled = false;
  bool infeasible = false;
  int status = 0;  // 3 once a transformation could not be recorded

  double rounding_margin() const { return std::max(10 * tol.rounding_slack, 1e-4); }
};

bool marked(const Detection &D, int k) {
  return D.marks[k] != 0;
}

bool fixed(const MipPresolveContext *ctx, int k) {
  return ctx->lower[k] == ctx->upper[k];
}

// A column that counts as a non-integer term of its rows.
bool open_term(const Detection &D, int k) {
  const MipPresolveContext *ctx = D.ctx;
  return ctx->col_status[k] > 0 && !marked(D, k) && !fixed(ctx, k);
}

bool inequality(const BbLpData *lp, int i) {
  return lp->row_sense[i] == kSenseLess || lp->row_sense[i] == kSenseGreater;
}

bool usable_row(const BbLpData *lp, int i) {
  return !mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i) &&
         lp->row_sense[i] != kSenseFree;
}

// Row i's right-hand side less the terms of the unmarked columns fixed at a value, which the
// detection reads as constants.
double row_rhs(const Detection &D, int i) {
  const MipPresolveContext *ctx = D.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  double rhs = ctx->rhs[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0 || marked(D, k) || !fixed(ctx, k)) continue;
    rhs -= rw->value[p] * ctx->lower[k];
  }
  return rhs;
}

// The first open column of row i and its coefficient, or -1.
int first_open_column(const Detection &D, int i, double *coef) {
  const SparseMatrix *rw = D.ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    if (rw->value[p] == 0.0 || !open_term(D, rw->index[p])) continue;
    *coef = rw->value[p];
    return rw->index[p];
  }
  return -1;
}

// What the row stage reads of the marked columns of a row, over the defining coefficient Q.
struct MarkedScan {
  double gcd = 0;         // Y: decimal common divisor of the marked coefficients
  double smallest = 0;    // a: the smallest |marked coefficient|
  int fractional = 0;     // c: marked coefficients whose ratio to Q is not whole
  int64_t ratio_gcd = 0;  // Z: whole common divisor of the ratios, while c is 0
};

MarkedScan scan_marked(const Detection &D, int i, double Q) {
  const MipPresolveContext *ctx = D.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double t = D.tol.zero_tol;
  MarkedScan s;
  bool first = true;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[k] < 0 || !marked(D, k)) continue;
    s.gcd = first ? std::fabs(a) : mippresl_decimal_gcd(s.gcd, a, kGcdTol);
    s.smallest = first ? std::fabs(a) : std::min(s.smallest, std::fabs(a));
    first = false;
    const double r = std::fabs(a / Q);
    if (r > kFarValue || !near_whole(r, t)) {
      ++s.fractional;
      continue;
    }
    if (s.fractional == 0) s.ratio_gcd = std::gcd(s.ratio_gcd, static_cast<int64_t>(std::round(r)));
  }
  return s;
}

void give_up(Detection &D, int i) {
  D.terms[i] = 0;
}

// The defining term of row i becomes integral: column d, or the row's slack when d < 0.
void mark_term(Detection &D, int i, int d) {
  BbLpData *lp = D.ctx->lp;
  const int cls = lp->row_class[i];
  if (cls == kRowMixed || cls == kRowContinuous || cls == kRowIntegerManyContinuous)
    lp->row_class[i] = kRowInteger;
  D.swept_mark = true;
  D.terms[i] = 0;
  if (d < 0) {
    D.marks[D.n + i] = 1;
    return;
  }
  D.marks[d] = 1;
  ++D.marked_columns;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[d]; p < cw->start[d + 1]; ++p)
    if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p])) --D.terms[cw->index[p]];
}

bool whole_or_infinite_bounds(const Detection &D, int j) {
  const MipPresolveContext *ctx = D.ctx;
  const double l = ctx->lower[j], u = ctx->upper[j], t = D.tol.zero_tol;
  if (l > kIntLowerInfinite && !near_whole(l, t)) return false;
  if (u < kIntUpperInfinite && !near_whole(u, t)) return false;
  return true;
}

// Column d of row i, whole for whole values of the others: marked, unless the row is an
// inequality (where only the vertices are whole) and d has a bound that is not whole.
void mark_column_if_bounds_allow(Detection &D, int i, int d) {
  if (inequality(D.ctx->lp, i) && !whole_or_infinite_bounds(D, d)) {
    give_up(D, i);
    return;
  }
  mark_term(D, i, d);
}

int64_t floor_mod(int64_t a, int64_t z) {
  const int64_t r = a % z;
  return r < 0 ? r + z : r;
}

// x_d = q - sum of multiples of Z: x_d's bounds move to the nearest values congruent to q.
void tighten_to_residue(Detection &D, int d, double q, int64_t Z) {
  MipPresolveContext *ctx = D.ctx;
  const double V = D.rounding_margin();
  const int64_t residue = std::llround(q);
  const int64_t lo = static_cast<int64_t>(std::ceil(ctx->lower[d] - V));
  const double v = static_cast<double>(lo + floor_mod(residue - lo, Z));
  if (v > ctx->lower[d]) {
    mippresl_set_lower(ctx, d, v);
    D.bound_changed = true;
  }
  if (ctx->upper[d] >= kFarValue) return;
  const int64_t up = static_cast<int64_t>(std::floor(ctx->upper[d] + V));
  const double w = static_cast<double>(up - floor_mod(up - residue, Z));
  if (w < ctx->upper[d]) {
    mippresl_set_upper(ctx, d, w);
    D.bound_changed = true;
  }
  if (ctx->lower[d] > ctx->upper[d] + D.tol.feas_tol) D.infeasible = true;
}

// Every ratio of row i's marked coefficients to Q is whole, and so is q = rhs / Q.
void residue_step(Detection &D, int i, int d, double q, const MarkedScan &s) {
  const MipPresolveContext *ctx = D.ctx;
  if (s.ratio_gcd > 1 && std::fabs(static_cast<double>(s.ratio_gcd) - s.gcd) < D.tol.zero_tol &&
      ctx->lp->row_sense[i] == kSenseEqual && ctx->lower[d] > -kFarValue)
    tighten_to_residue(D, d, q, s.ratio_gcd);
  mark_column_if_bounds_allow(D, i, d);
}

// Divides row i by mu in both copies, with its right-hand side.
void divide_row(MipPresolveContext *ctx, int i, double mu) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    rw->value[p] /= mu;
    for (int e = cw->start[k]; e < cw->start[k + 1]; ++e)
      if (cw->index[e] == i) cw->value[e] /= mu;
  }
  ctx->rhs[i] /= mu;
  bblpdata_mark_stale(lp, i);
}

// Whether every coefficient of row i but column d's (its folded fixed terms left out) is a whole
// multiple of mu.
bool multiples_of(const Detection &D, int i, int d, double mu) {
  const MipPresolveContext *ctx = D.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double t = D.tol.zero_tol;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (k == d || rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    if (!marked(D, k) && fixed(ctx, k)) continue;
    const double r = std::fabs(rw->value[p]) / mu, whole = std::trunc(t + r);
    if (r > kFarValue || std::fabs(r - whole) > (std::fabs(whole) + 1) * t) return false;
  }
  return true;
}

// Scales column d (or row i, for its slack) so that the defining term has a coefficient that
// divides the others and the right-hand side.
void scaling_step(Detection &D, int i, int d, double Q, const MarkedScan &s) {
  MipPresolveContext *ctx = D.ctx;
  const double mu = std::min(s.gcd, s.smallest);
  const double m = mu / (d >= 0 ? std::fabs(Q) : 1.0);
  if (!near_whole(row_rhs(D, i) / mu, D.tol.zero_tol) || !multiples_of(D, i, d, mu) ||
      !(m > kScaleLow && m < kScaleHigh)) {
    give_up(D, i);
    return;
  }
  if (m != 1 && d >= 0) {
    if (mippresl_transform_column(ctx, D.stack, d, 0.0, m) != 0) {
      D.status = 3;
      return;
    }
    D.scaled = true;
  }
  // A slack is a multiple of mu: whole only once the row is divided by a mu that is not whole.
  if (mu < 1 || (d < 0 && !nearest_whole(mu, D.tol.zero_tol))) divide_row(ctx, i, mu);
  if (d < 0)
    mark_term(D, i, -1);
  else
    mark_column_if_bounds_allow(D, i, d);
}

// Shifts column d by `offset` (kind 10). false when the record could not be pushed.
bool shift_column(Detection &D, int d, double offset) {
  if (mippresl_transform_column(D.ctx, D.stack, d, offset, 1.0) != 0) {
    D.status = 3;
    return false;
  }
  return true;
}

// Row i whose only non-integer term is column d (coefficient Q) or, when d < 0, its slack.
void examine_row(Detection &D, int i, int d, double Q) {
  const double t = D.tol.zero_tol;
  double q = row_rhs(D, i) / Q;
  const MarkedScan s = scan_marked(D, i, Q);
  const bool can_scale = s.smallest > kTinyCoef && s.gcd != 0;
  const bool fixed_form = !D.allow || (d >= 0 && mippresl_column_nonlinear(D.ctx->lp, d));
  if (fixed_form || d < 0) {
    if (s.fractional == 0 && near_whole(q, t)) {
      if (d >= 0)
        residue_step(D, i, d, q, s);
      else
        mark_term(D, i, -1);
    } else if (!fixed_form && can_scale) {
      scaling_step(D, i, d, Q, s);
    } else {
      give_up(D, i);
    }
    return;
  }
  if (s.fractional > 0) {
    if (can_scale)
      scaling_step(D, i, d, Q, s);
    else
      give_up(D, i);
    return;
  }
  if (!near_whole(q, t)) {
    // x_d = offset + x'_d makes the quotient whole: x'_d's row reads rhs - Q offset.
    if (!shift_column(D, d, q - std::floor(q))) return;
    q = row_rhs(D, i) / Q;
    if (!near_whole(q, t)) {
      if (can_scale)
        scaling_step(D, i, d, Q, s);
      else
        give_up(D, i);
      return;
    }
  }
  residue_step(D, i, d, q, s);
}

// Step 1: the marks of the integer columns and the non-integer terms of every row.
void count_terms(Detection &D) {
  MipPresolveContext *ctx = D.ctx;
  const BbLpData *lp = ctx->lp;
  for (int j = 0; j < D.n; ++j)
    D.marks[j] = ctx->col_status[j] >= 0 && mippresl_integer_index(ctx, j) >= 0 ? 1 : 0;
  for (int i = 0; i < D.m; ++i) {
    D.marks[D.n + i] = 0;
    D.terms[i] = usable_row(lp, i) && inequality(lp, i) ? 1 : 0;
  }
  const SparseMatrix *cw = lp->col_matrix;
  for (int j = 0; j < D.n; ++j) {
    if (!open_term(D, j)) continue;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
      if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p])) ++D.terms[cw->index[p]];
  }
}

// One sweep over the rows. false when a transformation could not be recorded.
bool sweep_rows(Detection &D) {
  const BbLpData *lp = D.ctx->lp;
  for (int i = 0; i < D.m && D.status == 0; ++i) {
    if (!usable_row(lp, i)) continue;
    const int t = D.terms[i];
    double Q = 1.0;
    const int d = first_open_column(D, i, &Q);
    const bool ineq = inequality(lp, i);
    if (t == 1) {
      // The one term is the column of an equation or the slack of an inequality.
      if (ineq != (d < 0)) continue;
      examine_row(D, i, d, d < 0 ? 1.0 : Q);
    } else if (t == 2 && ineq && d >= 0 && D.ctx->col_status[d] == 1) {
      examine_row(D, i, d, Q);
    }
  }
  return D.status == 0;
}

// Step 9: the marked continuous columns' bounds rounded inward.
void round_marked_bounds(Detection &D) {
  MipPresolveContext *ctx = D.ctx;
  const double V = D.rounding_margin(), f = D.tol.feas_tol;
  for (int j = 0; j < D.n; ++j) {
    if (!D.marks[j] || ctx->col_status[j] < 0 || mippresl_integer_index(ctx, j) >= 0) continue;
    if (ctx->lower[j] > -kFarValue) {
      const double v = std::ceil(ctx->lower[j] - V);
      if (v > ctx->lower[j] + f) {
        mippresl_set_lower(ctx, j, v);
        D.bound_changed = true;
      }
    }
    if (ctx->upper[j] < kFarValue) {
      const double v = std::floor(ctx->upper[j] + V);
      if (v < ctx->upper[j] - f) {
        mippresl_set_upper(ctx, j, v);
        D.bound_changed = true;
      }
    }
    if (ctx->lower[j] > ctx->upper[j] + f) D.infeasible = true;
  }
}

// --- the rating stage ---

struct Rating {
  int32_t *row, *col, *count, *scaled;
};

bool unit(double a, double t) {
  return std::fabs(std::fabs(a) - 1.0) <= t;
}

// The decimal common divisor of row i's marked coefficients (with `start` among them when it is
// positive), their smallest magnitude and how many of them are not whole.
struct MarkedCoefs {
  double gcd = 0, smallest = 0;
  int fractional = 0;
};

MarkedCoefs marked_coefs(const Detection &D, int i, double start) {
  const MipPresolveContext *ctx = D.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  MarkedCoefs mc;
  double gcd = start > 0 ? start : -1;
  bool first = true;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[k] < 0 || !marked(D, k)) continue;
    gcd = gcd < 0 ? std::fabs(a) : mippresl_decimal_gcd(gcd, a, kGcdTol);
    mc.smallest = first ? std::fabs(a) : std::min(mc.smallest, std::fabs(a));
    first = false;
    if (!nearest_whole(a, D.tol.zero_tol) || std::fabs(a) > kFarValue) ++mc.fractional;
  }
  mc.gcd = gcd < 0 ? 0 : gcd;
  return mc;
}

// Scales column f of row i (coefficient magnitude L) so that its coefficient becomes mu, the
// row's common divisor, and divides a row whose mu is below 1. False when the stage must stop;
// *applied tells whether the scaling was made.
bool scale_single_term(Detection &D, const Rating &R, int i, int f, double L, double mu,
                       bool *applied) {
  MipPresolveContext *ctx = D.ctx;
  const double t = D.tol.zero_tol, m = mu / L;
  *applied = false;
  if (!near_whole(row_rhs(D, i) / mu, t) || !multiples_of(D, i, f, mu) || !(m > kScaleLow) ||
      !(m < kScaleHigh) || R.scaled[f] ||
      !(m < 1 || std::fabs(ctx->costs[f] * m) < kScaledCostLimit))
    return true;
  R.scaled[f] = 1;
  if (m != 1) {
    if (mippresl_transform_column(ctx, D.stack, f, 0.0, m) != 0) {
      D.status = 3;
      return false;
    }
    D.scaled = true;
  }
  if (mu >= kScaleLow && mu < 1) divide_row(ctx, i, mu);
  *applied = true;
  return true;
}

// The rating of a row whose one continuous term is column f (coefficient a_f): 2 when f's
// coefficient divides the marked coefficients and the right-hand side, 1 when they are whole;
// kept only when the marked coefficients and the right-hand side are whole. False when a
// transformation could not be recorded.
bool rate_single_row(Detection &D, const Rating &R, int i, int f, double a_f) {
  MipPresolveContext *ctx = D.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double t = D.tol.zero_tol, L = std::fabs(a_f);
  MarkedCoefs mc = marked_coefs(D, i, R.scaled[f] || L < 1 ? L : 0);
  bool rhs_whole = nearest_whole(row_rhs(D, i), t);
  int rating = 1;
  if ((mc.fractional > 0 || !rhs_whole || L < 1) && D.allow && mc.smallest > kTinyCoef &&
      mc.gcd != 0 && !mippresl_column_nonlinear(ctx->lp, f)) {
    bool applied = false;
    if (!scale_single_term(D, R, i, f, L, std::min(mc.gcd, mc.smallest), &applied)) return false;
    if (applied) {
      // The row as it reads now decides whether its rating is kept.
      mc = marked_coefs(D, i, 0);
      rhs_whole = nearest_whole(row_rhs(D, i), t);
    }
  } else if (!unit(L, t) && near_whole(row_rhs(D, i) / L, t)) {
    rating = 2;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
      const int k = rw->index[p];
      if (rw->value[p] == 0.0 || ctx->col_status[k] < 0 || !marked(D, k)) continue;
      if (!near_whole(rw->value[p] / L, t)) rating = 1;
    }
  }
  if (mc.fractional == 0 && rhs_whole) R.row[i] = rating;
  return true;
}

// A row of two or more continuous terms: rated 1 when its right-hand side and marked
// coefficients are whole.
void rate_wide_row(Detection &D, const Rating &R, int i) {
  const MipPresolveContext *ctx = D.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double t = D.tol.zero_tol;
  if (!nearest_whole(row_rhs(D, i), t)) return;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[k] < 0 || !marked(D, k)) continue;
    if (!nearest_whole(a, t) || std::fabs(a) > kFarValue) return;
  }
  R.row[i] = 1;
}

// The continuous columns the rating stage looks at.
bool rated_column(const Detection &D, int j) {
  return open_term(D, j) && mippresl_integer_index(D.ctx, j) < 0;
}

template <typename Visit>
void for_active_entries(const Detection &D, int j, Visit visit) {
  const BbLpData *lp = D.ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p]))
      visit(cw->index[p], cw->value[p]);
}

// Rates column j and returns whether a row's rating changed.
bool rate_column(Detection &D, const Rating &R, int j) {
  const double t = D.tol.zero_tol;
  int entries = 0, row = -1;
  double coef = 0;
  bool rows_allow = true;
  for_active_entries(D, j, [&](int r, double a) {
    ++entries;
    row = r;
    coef = a;
    if (R.row[r] < (unit(a, t) ? 1 : 2)) rows_allow = false;
  });
  const bool bounds = whole_or_infinite_bounds(D, j);
  bool changed = false;
  auto reject_rows = [&] {
    for_active_entries(D, j, [&](int r, double) {
      if (R.row[r] != -1) changed = true;
      R.row[r] = -1;
    });
  };
  if (entries == 1) {
    if (unit(coef, t) && R.row[row] > 0 && bounds) {
      R.col[j] = 1;
    } else if (R.row[row] == -1) {
      R.col[j] = -1;
    } else {
      R.col[j] = -1;
      reject_rows();
    }
    return changed;
  }
  if (bounds && rows_allow) return false;
  R.col[j] = -1;
  reject_rows();
  return changed;
}

// Step 4: the columns still unrated share each row with at most one other.
bool rate_remaining_columns(Detection &D, const Rating &R) {
  for (int i = 0; i < D.m; ++i) R.count[i] = 0;
  for (int j = 0; j < D.n; ++j)
    if (rated_column(D, j) && R.col[j] == 0)
      for_active_entries(D, j, [&](int r, double) { ++R.count[r]; });
  bool changed = false;
  for (int j = 0; j < D.n; ++j) {
    if (!rated_column(D, j) || R.col[j] != 0) continue;
    int crowded = 0, crowded_row = -1;
    for_active_entries(D, j, [&](int r, double) {
      if (R.count[r] > 1) {
        ++crowded;
        crowded_row = r;
      }
    });
    if (crowded == 1) {
      R.col[j] = 3;
      --R.count[crowded_row];
    } else if (crowded == 0) {
      R.col[j] = 2;
    } else {
      for_active_entries(D, j, [&](int r, double) {
        if (R.row[r] != -1) changed = true;
        R.row[r] = -1;
      });
    }
  }
  return changed;
}

// Step 5: after a change in step 4 the single-row ratings are withdrawn with their rows.
void withdraw_unit_ratings(Detection &D, const Rating &R) {
  for (int j = 0; j < D.n; ++j) {
    if (!rated_column(D, j) || R.col[j] != 1) continue;
    bool crowded = false;
    for_active_entries(D, j, [&](int r, double) {
      if (R.count[r] > 1 || R.row[r] < 0) crowded = true;
    });
    if (crowded) R.col[j] = -1;
  }
  for (int j = 0; j < D.n; ++j)
    if (rated_column(D, j) && R.col[j] == 1)
      for_active_entries(D, j, [&](int r, double) { R.row[r] = -1; });
}

}  // namespace

int mippresl_implied_integers_by_rows(MipPresolveContext *ctx, PresolveStack *stack,
                                      const MipPresolveTolerances *settings,
                                      PresolveCounters *counters, uint8_t *marks,
                                      int32_t *term_counts, int32_t *rating_work,
                                      int allow_transform, int *scaled, int *status) {
  (void)counters;
  *status = 0;
  const BbLpData *lp = ctx->lp;
  if (lp->quad_terms > 0 || lp->has_nonlinear) return 0;
  Detection D{ctx,           stack,        settings ? *settings : MipPresolveTolerances{},
              marks,         term_counts,  allow_transform,
              lp->col_count, lp->row_count};
  const Rating R{rating_work, rating_work + D.m, rating_work + D.m + D.n,
                 rating_work + 2 * D.m + D.n};
  std::fill(rating_work, rating_work + 2 * (D.m + D.n), 0);
  for (int i = 0; i < D.m; ++i) D.terms[i] = usable_row(lp, i) && inequality(lp, i) ? 1 : 0;
  for (int j = 0; j < D.n; ++j)
    if (open_term(D, j)) for_active_entries(D, j, [&](int r, double) { ++D.terms[r]; });
  for (int i = 0; i < D.m; ++i) {
    if (!usable_row(lp, i)) continue;
    const int continuous = D.terms[i] - (inequality(lp, i) ? 1 : 0);
    double a_f = 0;
    const int f = first_open_column(D, i, &a_f);
    if (continuous == 1 && f >= 0 && !rate_single_row(D, R, i, f, a_f)) {
      *status = 3;
      *scaled = D.scaled;
      return 0;
    }
    if (continuous >= 2) rate_wide_row(D, R, i);
  }
  *scaled = D.scaled;
  for (bool changed = true; changed;) {
    changed = false;
    for (int j = 0; j < D.n; ++j)
      if (rated_column(D, j) && R.col[j] != -1 && rate_column(D, R, j)) changed = true;
  }
  if (rate_remaining_columns(D, R)) withdraw_unit_ratings(D, R);
  int newly = 0;
  for (int j = 0; j < D.n; ++j) {
    if (!rated_column(D, j) || R.col[j] <= 0) continue;
    bool rows_kept = true;
    for_active_entries(D, j, [&](int r, double) {
      if (R.row[r] < 0) rows_kept = false;
    });
    if (!rows_kept) continue;
    marks[j] = 1;
    ++newly;
  }
  return newly;
}

int mippresl_implied_integers(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              uint8_t *marks, int32_t *term_counts, int32_t *rating_work,
                              int allow_transform) {
  ctx->implied_int_ran = 1;
  const BbLpData *lp = ctx->lp;
  Detection D{ctx,           stack,        settings ? *settings : MipPresolveTolerances{},
              marks,         term_counts,  allow_transform,
              lp->col_count, lp->row_count};
  count_terms(D);
  do {
    D.swept_mark = false;
    if (!sweep_rows(D)) return 3;
  } while (D.swept_mark && !D.infeasible);
  if (D.infeasible) return -1;
  int scaled = 0, status = 0;
  const int by_rows =
      mippresl_implied_integers_by_rows(ctx, stack, settings, counters, marks, term_counts,
                                        rating_work, allow_transform, &scaled, &status);
  if (status != 0) return status;
  round_marked_bounds(D);
  if (D.infeasible) return -1;
  const int found = D.marked_columns + by_rows > 0 ? 1 : 0;
  const int transformed = D.scaled || scaled ? 1 : 0;
  return std::max(D.bound_changed ? 1 : 0, found + transformed);
}
