// Empty columns fixed at their favoured bound, single-row columns through their reduction.
#include "presolve/mip_column_pass.h"

#include <algorithm>
#include <cmath>

#include "presolve/lp_presolve.h"
#include "presolve/mip_reduction_support.h"
#include "presolve/mip_removal.h"
#include "presolve/mip_singleton_columns.h"

namespace {

// Each column is tested for crossed bounds, then sent on by its active-row count in `col_status`.
// A column with none has a value chosen from its bounds and its signed cost, gets both bounds
// moved to that value, and is removed. A column with one row that is not yet fixed goes to the
// shared reduction. Negative codes and running out of memory end the sweep at once, while the
// other results are merged into the largest code.
constexpr double kInfiniteBound = 1e28;
constexpr int kIntLowerFinite = -2147483646;  // integer bounds beyond these count as infinite
constexpr int kIntUpperFinite = 2147483645;
constexpr int kEmptyColumnTag = 103;
constexpr int kFavouredInfinite = 2;  // the favoured bound is infinite: no value to fix at

// The value an empty continuous column takes; false when its cost drives it to an infinite
// bound.
bool empty_continuous_value(double lower, double upper, double cost, double sign, double ztol,
                            double *v) {
  // Positive s means a smaller value is better. With sign -1 and cost 3, s is -3, so the upper
  // bound is taken.
  const double s = sign * cost;
  if (cost == 0) {
    *v = std::max(lower, std::min(0.0, upper));
  } else if (s > 0) {
    // With no finite lower bound, a cost below ztol counts as no cost: the value is 0, or the
    // upper bound when that is negative.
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
  // Both bounds must equal v before the column is removed at that value.
  if (ctx->lower[j] != v) mippresl_set_lower(ctx, j, v);
  if (ctx->upper[j] != v) mippresl_set_upper(ctx, j, v);
  return mippresl_remove_column_at_value(ctx, stack, j, counters) ? kPassChanged : kPassNoMemory;
}

// 0 when the column is left, 1 with *v its value, kFavouredInfinite when its cost drives it to
// an infinite integer bound.
int empty_integer_value(int lo, int up, double cost, double sign, double ztol, int *v) {
  // The comparisons are strict, so the limits themselves count as infinite: -2147483645 is a
  // finite lower bound, -2147483646 is not.
  const bool lo_finite = lo > kIntLowerFinite, up_finite = up < kIntUpperFinite;
  const double s = sign * cost;
  // Takes the value in the range nearest 0: 3 for [3, 8], -2 for [-5, -2].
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
  // A tiny nonzero cost with both bounds infinite ends here and leaves the column alone, whereas
  // the continuous rule would give it 0.
  return 0;
}

int fix_empty_integer(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                      int j, int k, double ztol) {
  BbIpData *ip = ctx->ip;
  int v = 0;
  const int found = empty_integer_value(ip->int_lower[k], ip->int_upper[k], ctx->costs[j],
                                        ctx->lp->obj_sense, ztol, &v);
  // The 2 returned here is not the pass's own 2, so it is translated before it can reach the
  // caller.
  if (found == kFavouredInfinite) return kPassUnbounded;
  if (found == 0) return kPassNoChange;
  if (ip->int_lower[k] != v) mippresl_set_int_lower(ctx, j, k, v);
  if (ip->int_upper[k] != v) mippresl_set_int_upper(ctx, j, k, v);
  // The column has a second pair of bounds in floating point, which must agree with the integer
  // pair before removal.
  ctx->lower[j] = ctx->upper[j] = v;
  return mippresl_remove_fixed_column(ctx, stack, j, counters, 0, kEmptyColumnTag) ? kPassChanged
                                                                                   : kPassNoMemory;
}

int empty_column(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int j,
                 double ztol) {
  const int k = mippresl_integer_index(ctx, j);
  return k < 0 ? fix_empty_continuous(ctx, stack, counters, j, ztol)
               : fix_empty_integer(ctx, stack, counters, j, k, ztol);
}

bool final_result(int r) {
  return r < 0 || r > 2;
}

}  // namespace

int mippre_singleton_columns(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             int allow_slack, int work_length, int *work) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  const BbLpData *lp = ctx->lp;
  int outcome = kPassNoChange;
  for (int j = 0; j < lp->col_count; ++j) {
    // Bounds crossed by no more than feas_tol pass: with 1e-6, lower 1.0000005 and upper 1 go on.
    if (ctx->lower[j] - tol.feas_tol > ctx->upper[j]) return kPassInfeasible;
    // The count is read when the sweep reaches j, so a drop caused by an earlier column's
    // reduction is seen here, but columns already passed are not revisited.
    const int rows = ctx->col_status[j];
    if (rows < 0 || rows > 1 || mippresl_column_nonlinear(lp, j)) continue;
    int r = kPassNoChange;
    if (rows == 0)
      r = empty_column(ctx, stack, counters, j, tol.zero_tol);
    else if (ctx->lower[j] != ctx->upper[j])
      r = mippresl_singleton_column(ctx, stack, settings, counters, allow_slack, j, 0, work_length,
                                    work, nullptr, nullptr);
    // Reductions made before this return stay in place.
    if (final_result(r)) return r;
    outcome = std::max(outcome, r);
  }
  return outcome;
}
