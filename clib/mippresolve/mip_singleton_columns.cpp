// The singleton-column reduction of the MIP presolve.
#include "mippresolve/mip_singleton_columns.h"

#include <cmath>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_tests.h"

namespace {

// An implied bound counts only up to this magnitude (or within this factor of the own bound).
constexpr double kImpliedLimit = 1e8;
// With bound outputs an implied bound must beat the column's own by (|o| + 1) times this.
constexpr double kImpliedMargin = 1e-5;
// A cost at or above this keeps a column from becoming an equation's slack.
constexpr double kSlackCostLimit = 1e8;
constexpr int kSingletonFixTag = 508;

int integer_index(const MipPresolveContext *ctx, int j) {
  const BbIpData *ip = ctx->ip;
  return ip && j < static_cast<int>(ip->int_map.size()) ? ip->int_map[j] : -1;
}

// Column j's bounds as the activity sums count them (an integer column by its integer bounds).
BbColumnBounds column_bounds(const MipPresolveContext *ctx, int j) {
  const BbIpData *ip = ctx->ip;
  return bblpdata_column_bounds(j, ctx->lower, ctx->upper, ip ? ip->int_map.data() : nullptr,
                                ip ? ip->int_lower.data() : nullptr,
                                ip ? ip->int_upper.data() : nullptr);
}

bool row_deleted(const BbLpData *lp, int i) {
  return (lp->row_flags[i] & kRowIgnored) != 0;
}

// The first entry of column j in a live row with a nonzero coefficient.
bool active_entry(const MipPresolveContext *ctx, int j, int *row, double *coef) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (cw->value[p] == 0.0 || row_deleted(ctx->lp, cw->index[p])) continue;
    *row = cw->index[p];
    *coef = cw->value[p];
    return true;
  }
  return false;
}

struct FreeSides {
  bool lower = false;  // the row implies the column's lower bound (or it has none)
  bool upper = false;
};

// Which of column j's bounds row i (coefficient r) implies, from the rest of the row's sums.
FreeSides implied_free_sides(const MipPresolveContext *ctx, int i, int j, double r,
                             bool with_outputs) {
  const BbLpData *lp = ctx->lp;
  const double l = ctx->lower[j], u = ctx->upper[j];
  int cmin = lp->min_finite[i], cmax = lp->max_finite[i];
  double smin = lp->min_residual[i], smax = lp->max_residual[i];
  const int rest = lp->term_count[i] - 1;
  const BbColumnBounds b = column_bounds(ctx, j);
  FreeSides free;
  if (b.lo_finite) {
    (r > 0 ? smin : smax) += r * b.lo;
    --(r > 0 ? cmin : cmax);
  } else {
    free.lower = l <= -kStoredInfinity;
  }
  if (b.up_finite) {
    (r < 0 ? smin : smax) += r * b.up;
    --(r < 0 ? cmin : cmax);
  } else {
    free.upper = u >= kStoredInfinity;
  }
  if (!free.lower && ((r > 0 && cmax == rest) || (r < 0 && cmin == rest))) {
    const double o = (r > 0 ? smax : smin) / r;
    free.lower = o >= l && (o >= -kImpliedLimit || o >= l / kImpliedLimit) &&
                 (!with_outputs || o > l + (std::fabs(o) + 1) * kImpliedMargin);
  }
  if (!free.upper && ((r < 0 && cmax == rest) || (r > 0 && cmin == rest))) {
    const double o = (r < 0 ? smax : smin) / r;
    free.upper = u >= o && (o <= kImpliedLimit || o <= u / kImpliedLimit) &&
                 (!with_outputs || o < u - (std::fabs(o) + 1) * kImpliedMargin);
  }
  return free;
}

// Row i's sums, recomputed when they went stale.
void refresh_row(MipPresolveContext *ctx, int i) {
  BbLpData *lp = ctx->lp;
  if ((lp->row_flags[i] & kRowStale) == 0) return;
  const BbIpData *ip = ctx->ip;
  bblpdata_recompute_row(lp, ctx->rhs, ctx->lower, ctx->upper, ip ? ip->int_map.data() : nullptr,
                         ip ? ip->int_lower.data() : nullptr, ip ? ip->int_upper.data() : nullptr,
                         i, ctx->col_status);
}

// The row's slack leaves it: the row holds with equality from now on.
void make_equation(BbLpData *lp, int i) {
  if (lp->row_sense[i] == kSenseLess)
    --lp->min_finite[i];
  else
    --lp->max_finite[i];
  --lp->term_count[i];
  lp->row_sense[i] = kSenseEqual;
}

// Moves both bounds of column j to its upper (to_upper) or lower bound. An integer column takes
// its integer bound, so that the record, the drop and the sums agree on one whole value.
void fix_at_bound(MipPresolveContext *ctx, int j, bool to_upper) {
  const int k = integer_index(ctx, j);
  double v = to_upper ? ctx->upper[j] : ctx->lower[j];
  if (k >= 0) v = to_upper ? ctx->ip->int_upper[k] : ctx->ip->int_lower[k];
  ctx->lower[j] = ctx->upper[j] = v;
}

// The dual step on an inequality row of sense s: 1 when it changed the row or j's bounds, 0
// when not, -2 when j can improve the objective without limit. Its moves keep some optimum, not
// every point, and are declared as dual moves.
int dual_step(MipPresolveContext *ctx, int i, int j, double r, double zero_tol) {
  BbLpData *lp = ctx->lp;
  const int s = lp->row_sense[i];
  if (s != kSenseLess && s != kSenseGreater) return 0;
  const double cost = ctx->costs[j], gamma = lp->obj_sense * cost;
  const bool continuous = integer_index(ctx, j) < 0;
  // Raising x_j relaxes the row when s r < 0: then only its cost speaks against raising it.
  const bool up_relaxes = s * r < 0;
  const bool to_bound = up_relaxes ? gamma <= 0 : gamma >= 0;
  if (to_bound) {
    const bool infinite =
        up_relaxes ? ctx->upper[j] >= kActivityInfinity : ctx->lower[j] <= -kActivityInfinity;
    if (infinite) return std::fabs(cost) > zero_tol ? -2 : 0;
    // An integer column whose bound lies beyond the integer range has no value to be fixed at.
    const BbColumnBounds b = column_bounds(ctx, j);
    if (!(up_relaxes ? b.up_finite : b.lo_finite)) return 0;
    mippresl_declare_dual_move(ctx, j);
    fix_at_bound(ctx, j, up_relaxes);
    return 1;
  }
  const bool unbounded_side =
      up_relaxes ? ctx->lower[j] <= -kActivityInfinity : ctx->upper[j] >= kActivityInfinity;
  if (!continuous || !unbounded_side) return 0;
  mippresl_declare_dual_move(ctx, j);
  make_equation(lp, i);
  return 1;
}

// Column j whose bounds met, old_lower and old_upper its bounds before: the sums follow the
// bound that moved and the column is removed with its record. 2, or 3 when the stack is full.
int remove_fixed(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int j,
                 double old_lower, double old_upper) {
  BbLpData *lp = ctx->lp;
  const int k = integer_index(ctx, j);
  if (k < 0) {
    if (ctx->lower[j] != old_lower)
      bblpdata_lower_bound_changed(lp, j, old_lower, ctx->lower[j]);
    else if (ctx->upper[j] != old_upper)
      bblpdata_upper_bound_changed(lp, j, old_upper, ctx->upper[j]);
    return mippresl_remove_column_at_value(ctx, stack, j, counters) ? 2 : 3;
  }
  int &lo = ctx->ip->int_lower[k], &up = ctx->ip->int_upper[k];
  // A value beyond the integer range is recorded as a double and has no integer bound to move.
  if (std::fabs(ctx->lower[j]) <= kIntUpperInfinite) {
    const int v = static_cast<int>(ctx->lower[j]);
    if (lo != v) {
      bblpdata_int_lower_changed(lp, j, lo, v);
      lo = v;
    } else if (up != v) {
      bblpdata_int_upper_changed(lp, j, up, v);
      up = v;
    }
  }
  return mippresl_remove_fixed_column(ctx, stack, j, counters, 1, kSingletonFixTag) ? 2 : 3;
}

// Whether x_j written from row i stays whole for whole values of the others: rhs / r is whole,
// every column of the row is integer and every coefficient is +-|r|.
bool integer_elimination_allowed(const MipPresolveContext *ctx, int i, double r,
                                 const MipPresolveTolerances &tol) {
  const double q = ctx->rhs[i] / r;
  if (std::fabs(q) >= kImpliedLimit) return false;
  const double whole = std::trunc(q >= 0 ? q + tol.zero_tol : q - tol.zero_tol);
  if (std::fabs(whole - q) >= tol.zero_tol) return false;
  double smallest = 0;
  if (mippresl_row_coef_multiples(ctx->lp, ctx->ip, ctx->col_status, &smallest, i, -1, tol.zero_tol,
                                  tol.rounding_slack) != 2)
    return false;
  return std::fabs(smallest - std::fabs(r)) < tol.zero_tol;
}

// The counters lose column j (and its row entry); an integer column also its integer count.
void count_column_out(MipPresolveContext *ctx, PresolveCounters *counters, int j) {
  const bool integer = integer_index(ctx, j) >= 0;
  const bool binary = ctx->binary_marks && ctx->binary_marks[j];
  if (ctx->binary_marks) ctx->binary_marks[j] = 0;
  if (!counters) return;
  --counters->cols;
  --counters->nnz;
  if (integer) --counters->int_cols;
  if (binary) --counters->bin_cols;
}

// The bounds of the other columns of row i go to the outputs, as the callers that merge
// columns read them (column j has coefficient r).
void copy_row_bounds(const MipPresolveContext *ctx, int i, int j, double r, double *lower_out,
                     double *upper_out) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    const double g = rw->value[p];
    if (k == j || g == 0.0 || ctx->col_status[k] < 0) continue;
    const bool lf = ctx->lower[k] > -kActivityInfinity, uf = ctx->upper[k] < kActivityInfinity;
    if (g * r > 0 && lf != uf) return;
    if (g * r > 0 && !lf) continue;
    if (lf) lower_out[k] = ctx->lower[k];
    if (uf) upper_out[k] = ctx->upper[k];
  }
}

}  // namespace

int mippresl_eliminate_free_singleton(MipPresolveContext *ctx, PresolveStack *stack,
                                      PresolveCounters *counters, int i, int j, double r,
                                      double *lower_out, double *upper_out) {
  BbLpData *lp = ctx->lp;
  if (lower_out) copy_row_bounds(ctx, i, j, r, lower_out, upper_out);
  const double y = -ctx->costs[j] / r;
  const int s = lp->row_sense[i];
  if ((s == kSenseLess && lp->obj_sense * y < 0) || (s == kSenseGreater && lp->obj_sense * y > 0))
    return -2;
  const int int_flag = integer_index(ctx, j) >= 0 ? 1 : 0;
  if (!mippresl_record_column_from_row(ctx, stack, ctx->costs, 1, i, j, r, counters, int_flag))
    return 3;
  count_column_out(ctx, counters, j);
  if (counters) --counters->rows;
  if (y != 0.0) lp->obj_flags |= kRowStale;
  ctx->col_status[j] = -1;
  lp->row_flags[i] |= kRowIgnored;
  lp->obj_constant -= ctx->rhs[i] * y;
  return 2;
}

namespace {

// Equation row i takes column j (one side free) as its slack and becomes an inequality. 1 when
// it did, 0 when the column's free side does not allow it, 3 when the stack is full.
int equation_to_inequality(MipPresolveContext *ctx, PresolveStack *stack,
                           PresolveCounters *counters, int i, int j, double r,
                           const FreeSides &free) {
  BbLpData *lp = ctx->lp;
  const double l = ctx->lower[j], u = ctx->upper[j];
  int sense;
  if ((l > -kImpliedLimit && free.upper && r > 0) || (u < kImpliedLimit && free.lower && r < 0))
    sense = kSenseLess;
  else if ((l > -kImpliedLimit && free.upper && r < 0) ||
           (u < kImpliedLimit && free.lower && r > 0))
    sense = kSenseGreater;
  else
    return 0;
  const int int_flag = integer_index(ctx, j) >= 0 ? 1 : 0;
  if (!mippresl_record_column_from_row(ctx, stack, ctx->costs, 0, i, j, r, counters, int_flag))
    return 3;
  const double cost = ctx->costs[j];
  if (cost != 0.0) lp->obj_flags |= kRowStale;
  ctx->col_status[j] = -1;
  count_column_out(ctx, counters, j);
  lp->row_sense[i] = sense;
  lp->obj_constant += cost * ctx->rhs[i] / r;
  lp->row_flags[i] &= ~kRowTight;
  // The bound that held becomes the slack's zero; the slack takes j's place on that side.
  const bool at_lower = (sense == kSenseLess) == (r > 0);
  const BbColumnBounds bounds = column_bounds(ctx, j);
  const double b = at_lower ? bounds.lo : bounds.up, other = at_lower ? bounds.up : bounds.lo;
  const bool other_finite = at_lower ? bounds.up_finite : bounds.lo_finite;
  ctx->rhs[i] -= r * b;
  // j's term on the side of b is its minimal contribution when it sits at l with r > 0 or at u
  // with r < 0.
  const bool b_on_min_side = at_lower == (r > 0);
  double &residual = b_on_min_side ? lp->max_residual[i] : lp->min_residual[i];
  int &finite = b_on_min_side ? lp->max_finite[i] : lp->min_finite[i];
  residual -= r * b;
  if (other_finite) {
    --finite;
    residual += r * other;
  }
  return 1;
}

// The group step: the row's other single-row columns with j, merged by the context's pass.
int merge_groups(MipPresolveContext *ctx, PresolveStack *stack,
                 const MipPresolveTolerances *settings, PresolveCounters *counters, int i,
                 int work_length, int *work, double *lower_out, double *upper_out,
                 double zero_tol) {
  const BbLpData *lp = ctx->lp;
  if (!ctx->merge_singleton_groups || work_length < lp->col_count) return 0;
  const SparseMatrix *rw = lp->row_matrix;
  int count = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] != 1) continue;
    if (std::fabs(ctx->lower[k] - ctx->upper[k]) > zero_tol) work[count++] = k;
  }
  if (count < 2) return 0;
  const int result = ctx->merge_singleton_groups(ctx, stack, settings, counters, count, work);
  if (result <= 0 || result > 2) return result;
  if (lower_out) {
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
      const int k = rw->index[p];
      lower_out[k] = ctx->lower[k];
      upper_out[k] = ctx->upper[k];
    }
  }
  return 2;
}

}  // namespace

bool mippresl_row_implies_free(MipPresolveContext *ctx, int i, int j, double r) {
  refresh_row(ctx, i);
  const FreeSides free = implied_free_sides(ctx, i, j, r, false);
  return free.lower && free.upper;
}

int mippresl_singleton_column(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int allow_slack, int j, int allow_groups, int work_length, int *work,
                              double *lower_out, double *upper_out) {
  BbLpData *lp = ctx->lp;
  if (ctx->col_status[j] != 1) return 0;
  if (j < static_cast<int>(lp->col_flags.size()) && (lp->col_flags[j] & kColNonlinear)) return 0;
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  int i;
  double r;
  if (!active_entry(ctx, j, &i, &r)) return 0;
  auto groups = [&] {
    if (!allow_groups) return 0;
    return merge_groups(ctx, stack, settings, counters, i, work_length, work, lower_out, upper_out,
                        tol.zero_tol);
  };
  // A nonlinear row's activity is the caller's routine's: its sums bound nothing, and its
  // single-row columns may neither merge nor move by them.
  if (lp->row_flags[i] & kRowNonlinear) return 0;
  if (std::fabs(r) <= tol.zero_tol) return groups();
  refresh_row(ctx, i);
  const FreeSides free = implied_free_sides(ctx, i, j, r, lower_out != nullptr);
  const double old_lower = ctx->lower[j], old_upper = ctx->upper[j];
  const int dual = dual_step(ctx, i, j, r, tol.zero_tol);
  if (dual < 0) return dual;
  if (ctx->lower[j] == ctx->upper[j])
    return remove_fixed(ctx, stack, counters, j, old_lower, old_upper);
  const bool integer = integer_index(ctx, j) >= 0;
  const bool qualifies = !integer || integer_elimination_allowed(ctx, i, r, tol);
  if (free.lower && free.upper && qualifies)
    return mippresl_eliminate_free_singleton(ctx, stack, counters, i, j, r, lower_out, upper_out);
  if (lp->row_sense[i] == kSenseEqual && free.lower != free.upper && allow_slack && qualifies &&
      (ctx->lower[j] > -kActivityInfinity || ctx->upper[j] < kActivityInfinity) &&
      std::fabs(ctx->costs[j]) < kSlackCostLimit) {
    const int result = equation_to_inequality(ctx, stack, counters, i, j, r, free);
    if (result != 0) return result;
  }
  if (dual > 0) return 1;
  return groups();
}

int mippresl_row_singleton_columns(int i, MipPresolveContext *ctx, PresolveCounters *counters,
                                   int work_length, int *work, int *count, int *deleted_rows,
                                   int col_limit) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  bool changed = false;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (k >= col_limit || ctx->col_status[k] != 1 || rw->value[p] == 0.0) continue;
    int f = -1;
    double coef;
    active_entry(ctx, k, &f, &coef);
    const int result = mippresl_singleton_column(ctx, ctx->stack, ctx->tolerances, counters, 0, k,
                                                 1, work_length, work, nullptr, nullptr);
    if (result < 0 || result > 2) return result;
    if (result > 0) changed = true;
    if (ctx->col_status[k] < 0 && deleted_rows && f >= 0 && f != i && row_deleted(ctx->lp, f))
      deleted_rows[(*count)++] = f;
  }
  return changed ? 1 : 0;
}
