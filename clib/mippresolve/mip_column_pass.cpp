// Empty columns fixed at their favoured bound, single-row columns through their reduction.
#include "mippresolve/mip_column_pass.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_doubleton.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_processing.h"
#include "mippresolve/mip_row_tests.h"
#include "mippresolve/mip_singleton_columns.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr double kInfiniteBound = 1e28;
constexpr int kIntLowerFinite = -2147483646;  // integer bounds beyond these count as infinite
constexpr int kIntUpperFinite = 2147483645;
constexpr int kEmptyColumnTag = 103;
constexpr int kMetBoundsTag = 0x6d;
constexpr int kFavouredInfinite = 2;  // the favoured bound is infinite: no value to fix at

// The value an empty continuous column takes; false when its cost drives it to an infinite
// bound.
bool empty_continuous_value(double lower, double upper, double cost, double sign, double ztol,
                            double *v) {
  const double s = sign * cost;
  if (cost == 0) {
    *v = std::max(lower, std::min(0.0, upper));
  } else if (s > 0) {
    if (lower > -kInfiniteBound)
      *v = lower;
    else if (std::fabs(cost) >= ztol)
      return false;
    else
      *v = std::min(0.0, upper);
  } else {
    if (upper < kInfiniteBound)
      *v = upper;
    else if (std::fabs(cost) >= ztol)
      return false;
    else
      *v = std::max(0.0, lower);
  }
  return true;
}

int fix_empty_continuous(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                         int j, double ztol) {
  double v = 0;
  if (!empty_continuous_value(ctx->lower[j], ctx->upper[j], ctx->costs[j], ctx->lp->obj_sense, ztol,
                              &v))
    return kPassUnbounded;
  if (ctx->lower[j] != v) mippresl_set_lower(ctx, j, v);
  if (ctx->upper[j] != v) mippresl_set_upper(ctx, j, v);
  return mippresl_remove_column_at_value(ctx, stack, j, counters) ? kPassChanged : kPassNoMemory;
}

// 0 when the column is left, 1 with *v its value, kFavouredInfinite when its cost drives it to
// an infinite integer bound.
int empty_integer_value(int lo, int up, double cost, double sign, double ztol, int *v) {
  const bool lo_finite = lo > kIntLowerFinite, up_finite = up < kIntUpperFinite;
  const double s = sign * cost;
  if (cost == 0) {
    *v = std::max(lo, std::min(up, 0));
    return 1;
  }
  const bool wants_low = s > 0;
  if (wants_low ? lo_finite : up_finite) {
    *v = wants_low ? lo : up;
    return 1;
  }
  if (std::fabs(cost) > ztol) return kFavouredInfinite;
  if (std::fabs(cost) < ztol && (wants_low ? up_finite : lo_finite)) {
    *v = wants_low ? std::min(up, 0) : std::max(lo, 0);
    return 1;
  }
  return 0;
}

int fix_empty_integer(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                      int j, int k, double ztol) {
  BbIpData *ip = ctx->ip;
  int v = 0;
  const int found = empty_integer_value(ip->int_lower[k], ip->int_upper[k], ctx->costs[j],
                                        ctx->lp->obj_sense, ztol, &v);
  if (found == kFavouredInfinite) return kPassUnbounded;
  if (found == 0) return kPassNoChange;
  if (ip->int_lower[k] != v) mippresl_set_int_lower(ctx, j, k, v);
  if (ip->int_upper[k] != v) mippresl_set_int_upper(ctx, j, k, v);
  ctx->lower[j] = ctx->upper[j] = v;
  return mippresl_remove_fixed_column(ctx, stack, j, counters, 0, kEmptyColumnTag) ? kPassChanged
                                                                                   : kPassNoMemory;
}

// An empty column takes the value its cost prefers: that keeps some optimum, not every point, and
// is declared as a dual move.
int empty_column(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int j,
                 double ztol) {
  mippresl_declare_dual_move(ctx, j);
  const int k = mippresl_integer_index(ctx, j);
  return k < 0 ? fix_empty_continuous(ctx, stack, counters, j, ztol)
               : fix_empty_integer(ctx, stack, counters, j, k, ztol);
}

bool final_result(int r) {
  return r < 0 || r > 2;
}

// A bound of a singleton column counts as implied only up to this magnitude (or within this
// factor of the column's own bound), and an equation takes the column as its slack only with a
// right-hand side below it.
constexpr double kImpliedLimit = 1e8;

// The first entry of column j in a live row with a nonzero coefficient.
bool column_row(const MipPresolveContext *ctx, int j, int *row, double *coef) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (cw->value[p] == 0.0 || mippresl_row_deleted(ctx->lp, cw->index[p])) continue;
    *row = cw->index[p];
    *coef = cw->value[p];
    return true;
  }
  return false;
}

// Which bounds of column j its only row i (coefficient a) implies, from the rest of the row's
// sums; an infinite bound counts as implied.
struct ImpliedSides {
  bool lower = false, upper = false;
};

ImpliedSides implied_sides(const MipPresolveContext *ctx, int i, int j, double a, double ztol) {
  const BbLpData *lp = ctx->lp;
  const double l = ctx->lower[j], u = ctx->upper[j];
  int kmin = lp->min_finite[i], kmax = lp->max_finite[i];
  double rmin = lp->min_residual[i], rmax = lp->max_residual[i];
  const int rest = lp->term_count[i] - 1;
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  ImpliedSides s;
  if (b.lo_finite) {
    (a > 0 ? rmin : rmax) += a * b.lo;
    --(a > 0 ? kmin : kmax);
  } else {
    s.lower = l <= -kStoredInfinity;
  }
  if (b.up_finite) {
    (a < 0 ? rmin : rmax) += a * b.up;
    --(a < 0 ? kmin : kmax);
  } else {
    s.upper = u >= kStoredInfinity;
  }
  if (!s.lower && ((a > 0 && kmax == rest) || (a < 0 && kmin == rest))) {
    const double o = (a > 0 ? rmax : rmin) / a;
    s.lower = o + ztol >= l && (o >= -kImpliedLimit || o >= l / kImpliedLimit);
  }
  if (!s.upper && ((a < 0 && kmax == rest) || (a > 0 && kmin == rest))) {
    const double o = (a < 0 ? rmax : rmin) / a;
    s.upper = o - ztol <= u && (o <= kImpliedLimit || o <= u / kImpliedLimit);
  }
  return s;
}

// How an equation stands to taking its singleton column j as a slack.
enum class SlackCase { kNotInBranch, kNeither, kCandidate };

// An equation with one implied bound of j and a finite other side can take j as its slack and
// become an inequality (the equation's sense follows from the sign of a and the implied side).
SlackCase slack_case(const MipPresolveContext *ctx, int i, int j, double a, double ztol) {
  const BbLpData *lp = ctx->lp;
  if (lp->row_sense[i] != kSenseEqual || std::fabs(ctx->rhs[i]) >= kImpliedLimit)
    return SlackCase::kNotInBranch;
  const double l = ctx->lower[j], u = ctx->upper[j];
  if (!(l > -kActivityInfinity || u < kActivityInfinity)) return SlackCase::kNotInBranch;
  const ImpliedSides s = implied_sides(ctx, i, j, a, ztol);
  if (!s.lower && !s.upper) return SlackCase::kNotInBranch;
  const bool low_kept = l > -kImpliedLimit && s.upper, up_kept = u < kImpliedLimit && s.lower;
  return low_kept || up_kept ? SlackCase::kCandidate : SlackCase::kNeither;
}

// The singleton column's row when its reduction left it: a forcing row fixes its columns, a
// two-entry equation goes to the doubleton reduction. 2 when either acted, 0, or a final result.
int singleton_row_step(MipPresolveContext *ctx, PresolveStack *stack,
                       const MipPresolveTolerances *settings, PresolveCounters *counters, int i,
                       int work_length, int *work) {
  if (mippresl_row_deleted(ctx->lp, i)) return kPassNoChange;
  int r = mippresl_forcing_row(ctx, stack, settings, counters, i, nullptr, nullptr, 0);
  if (r == 0 && ctx->lp->row_sense[i] == kSenseEqual && ctx->lp->term_count[i] == 2) {
    int *list = work_length >= ctx->lp->col_count ? work : nullptr;
    r = mippresl_doubleton_equation(ctx, stack, settings, counters, i, nullptr, nullptr, list,
                                    list ? work_length : 0);
  }
  if (final_result(r)) return r;
  return r != 0 ? kPassRepeat : kPassNoChange;
}

// Column j of one active row: its reduction, then its row's. Sets *candidate when the row is an
// equation that could take j as its slack.
int singleton_column(MipPresolveContext *ctx, PresolveStack *stack,
                     const MipPresolveTolerances *settings, PresolveCounters *counters,
                     int allow_slack, int j, int work_length, int *work, int *candidate) {
  const double ztol = settings ? settings->zero_tol : MipPresolveTolerances{}.zero_tol;
  int i = -1;
  double a = 0;
  if (!column_row(ctx, j, &i, &a) || mippresl_row_excluded(ctx->lp, i) || std::fabs(a) <= ztol)
    return kPassNoChange;
  mippresl_refresh_row(ctx, i);
  const SlackCase slack = slack_case(ctx, i, j, a, ztol);
  if (slack == SlackCase::kCandidate && candidate) *candidate = 1;
  const int r = mippresl_singleton_column(ctx, stack, settings, counters, allow_slack, j, 0,
                                          work_length, work, nullptr, nullptr);
  if (r != kPassNoChange || slack == SlackCase::kNeither) return r;
  return singleton_row_step(ctx, stack, settings, counters, i, work_length, work);
}

// Column j of two or more rows: the two-entry rows that became alike once it took an eliminated
// column's place, merged by the context's duplicate-row pass when there is one.
int several_rows(MipPresolveContext *ctx, PresolveStack *stack,
                 const MipPresolveTolerances *settings, PresolveCounters *counters, int j,
                 int work_length, int *work) {
  if (!ctx->merge_doubleton_rows) return kPassNoChange;
  const int r = ctx->merge_doubleton_rows(ctx, stack, settings, counters, j, nullptr, nullptr, work,
                                          work_length);
  if (final_result(r)) return r;
  return r != 0 ? kPassRepeat : kPassNoChange;
}

}  // namespace

int mippre_singleton_columns(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             int allow_slack, int *slack_candidate, int work_length, int *work) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  const BbLpData *lp = ctx->lp;
  if (slack_candidate) *slack_candidate = 0;
  int outcome = kPassNoChange;
  for (int j = 0; j < lp->col_count; ++j) {
    if (ctx->lower[j] - tol.feas_tol > ctx->upper[j]) return kPassInfeasible;
    const int rows = ctx->col_status[j];
    if (rows < 0 || mippresl_column_nonlinear(lp, j)) continue;
    int r = kPassNoChange;
    if (rows == 0)
      r = empty_column(ctx, stack, counters, j, tol.zero_tol);
    else if (ctx->lower[j] == ctx->upper[j])
      continue;
    else if (rows == 1)
      r = singleton_column(ctx, stack, settings, counters, allow_slack, j, work_length, work,
                           slack_candidate);
    else
      r = several_rows(ctx, stack, settings, counters, j, work_length, work);
    if (final_result(r)) return r;
    outcome = std::max(outcome, r);
  }
  return outcome;
}

int mippre_first_round_cleanup(MipPresolveContext *ctx, PresolveStack *stack,
                               const MipPresolveTolerances *settings, PresolveCounters *counters) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  BbLpData *lp = ctx->lp;
  bool changed = false;
  for (int j = 0; j < lp->col_count; ++j) {
    if (ctx->col_status[j] < 0) continue;
    if (ctx->lower[j] - tol.feas_tol > ctx->upper[j]) return kPassInfeasible;
    const BbColumnBounds b = mippresl_column_bounds(ctx, j);
    if (!b.lo_finite || !b.up_finite || std::fabs(b.up - b.lo) >= tol.zero_tol) continue;
    const int k = mippresl_integer_index(ctx, j);
    bool removed;
    if (k < 0) {
      if (ctx->upper[j] != ctx->lower[j]) mippresl_set_upper(ctx, j, ctx->lower[j]);
      removed = mippresl_remove_column_at_value(ctx, stack, j, counters) != 0;
    } else {
      if (ctx->ip->int_upper[k] != ctx->ip->int_lower[k])
        mippresl_set_int_upper(ctx, j, k, ctx->ip->int_lower[k]);
      ctx->lower[j] = ctx->upper[j] = ctx->ip->int_lower[k];
      removed = mippresl_remove_fixed_column(ctx, stack, j, counters, 0, kMetBoundsTag) != 0;
    }
    if (!removed) return kPassNoMemory;
    changed = true;
  }
  for (int i = 0; i < lp->row_count; ++i) {
    if (mippresl_row_deleted(lp, i) || lp->row_sense[i] != kSenseFree) continue;
    mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
    changed = true;
  }
  if (!changed) return kPassNoChange;
  return mippresl_compact_columns(lp, ctx->col_status, 1) ? kPassChanged : kPassNoMemory;
}
