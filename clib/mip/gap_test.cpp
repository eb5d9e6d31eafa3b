// Gap test and bound reporting.
#include "mip/gap_test.h"

#include <algorithm>
#include <cmath>

#include "core/timestamp.h"
#include "mip/bnb_context.h"

namespace {

// Stands for "no value" here: it is the gap reported when there is nothing to measure, and an
// objective threshold at or below -1e30 is off.
constexpr double kInfinity = 1e30;

bool has_incumbent(const MipBnbContext *ctx) {
  return ctx->mip_status == 3 || ctx->mip_status == 4 || ctx->mip_status == 5;
}

// The gap of v (model sense) against b (minimising sense); `reached_at_equal` makes an equal
// bound count as reached.
double relative_gap(double s, double v, double b, bool reached_at_equal) {
  // s * v brings v to the minimising sense, s * b takes the bound to the model's. Maximising (s =
  // -1) with v = 100 and b = -110: -110 is not above -100, so the gap is |100 - 110| / 110 =
  // 0.091. The floor of 1 in the divisor keeps values near zero from inflating the gap.
  if (b > s * v || (reached_at_equal && b == s * v)) return 0;
  return std::fabs(v - s * b) / std::max({1.0, std::fabs(v), std::fabs(b)});
}

// The bound a sub-MIP measures against: the parent's alone in mode 1 (or below 0), the larger
// of both from mode 2 on.
double adjusted_bound(const MipBnbContext *ctx) {
  if (ctx->submip_mode == 0) return ctx->best_bound;
  if (ctx->submip_mode < 2) return ctx->parent_bound;
  return std::max(ctx->best_bound, ctx->parent_bound);
}

// The incumbent tightened by a user cutoff, model sense.
double tightened_incumbent(const MipBnbContext *ctx) {
  const double s = ctx->lpdata.obj_sign;
  double v = s * ctx->incumbent_user_obj;
  // Maximising, incumbent 100 and cutoff 105: min(-100, -105) = -105, handed back as 105.
  if (ctx->usecutoffobj) v = std::min(v, s * ctx->cutoffobj);
  return s * v;
}

// The incumbent's own value for the unadjusted gap: tightened incumbent, else the cutoff, else 0.
double own_value(const MipBnbContext *ctx) {
  if (has_incumbent(ctx)) return tightened_incumbent(ctx);
  return ctx->usecutoffobj ? ctx->cutoffobj : 0.0;
}

double seconds_since(const PackedTimeStamp &start) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &start));
}

// Without a model the value is 0, which turns the absolute test of bandb_tolerance_test off.
double model_parameter(MipBnbContext *ctx, int id) {
  double v = 0;
  if (ctx->model) ZKgetModelDouParameter(ctx->model, id, &v);
  return v;
}

bool submip_approximate(MipBnbContext *ctx, double own_gap, double rel_tol) {
  if (ctx->aopt_time_limit2 < 0 || own_gap >= ctx->aopt_gap) return false;
  // With rel_tol 1e-4, an aopt_gap of 2e-4 qualifies from 51 open nodes on, one of 1e-3 only from
  // 501.
  if (!(ctx->open_count > 500 || (ctx->aopt_gap < 3 * rel_tol && ctx->open_count > 50)))
    return false;
  const double b = ctx->best_bound;
  // On a nonconvex model the bound may lie only slightly above the incumbent: for b = 99,
  // incumbent_obj must exceed 99 - 100 * 1e-4 = 98.99.
  const bool bound_trusted = !ctx->lpdata.has_nonlinear || ctx->lpdata.convex ||
                             ctx->incumbent_obj > b - (std::fabs(b) + 1) * 1e-4;
  return bound_trusted && ctx->aopt_time_limit2 - seconds_since(ctx->start_time) <= 0;
}

}  // namespace

int bandb_tolerance_test(MipBnbContext *ctx) {
  const double s = ctx->lpdata.obj_sign;
  const double rel_tol = model_parameter(ctx, ZK_DPARAM_MIP_RELOPTTOL);
  const double abs_tol = model_parameter(ctx, ZK_DPARAM_MIP_ABSOPTTOL);
  const double g = adjusted_bound(ctx);
  // Without an incumbent, 1e30 in the minimising sense gives a relative gap of about 1 to an
  // ordinary bound, so a small tolerance is not met.
  const double k = ctx->log_mode >= 2   ? ctx->log_best_ip
                   : has_incumbent(ctx) ? ctx->incumbent_user_obj
                                        : s * kInfinity;
  if (relative_gap(s, k, g, true) <= rel_tol ||
      relative_gap(s, own_value(ctx), ctx->best_bound, true) < rel_tol)
    return 1;
  return abs_tol > 0 && ctx->mip_status == 3 && ctx->incumbent_user_obj < kInfinity &&
                 std::fabs(g - s * ctx->incumbent_user_obj) < abs_tol
             ? 1
             : 0;
}

int bandb_gap_test(MipBnbContext *ctx, double *rel_gap, double *aopt_seconds_left) {
  *aopt_seconds_left = -1;
  // Past this exit there is an incumbent or a cutoff in mode 2, so own_value does not fall back to
  // 0, which a positive bound would count as reached.
  if ((!has_incumbent(ctx) && ctx->usecutoffobj != 2) || ctx->log_mode == 1) {
    *rel_gap = kInfinity;
    return kGapContinue;
  }
  const double s = ctx->lpdata.obj_sign;
  const double reference = ctx->log_mode >= 2   ? ctx->log_best_ip
                           : has_incumbent(ctx) ? tightened_incumbent(ctx)
                                                : ctx->cutoffobj;
  *rel_gap = relative_gap(s, reference, adjusted_bound(ctx), false);
  const double own_gap = relative_gap(s, own_value(ctx), ctx->best_bound, true);
  const bool may_test = ctx->mip_status == 3 || ctx->usecutoffobj;
  // With both limits negative the tolerances alone decide; the threshold and stale-incumbent tests
  // below are not reached.
  if (ctx->aopt_time_limit < 0 && ctx->aopt_time_limit2 < 0)
    return may_test && bandb_tolerance_test(ctx) ? kGapOptimal : kGapContinue;
  if (ctx->aopt_time_limit > -1 && *rel_gap < ctx->per_opt_tol) {
    const double left = ctx->aopt_time_limit - seconds_since(ctx->start_time);
    if (left <= 0) {
      *aopt_seconds_left = 0;
      return kGapOptimal;
    }
    *aopt_seconds_left = left;
  }
  if (may_test && bandb_tolerance_test(ctx)) return kGapOptimal;
  if (submip_approximate(ctx, own_gap, model_parameter(ctx, ZK_DPARAM_MIP_RELOPTTOL)))
    return kGapApproximate;
  // The threshold is compared in the minimising sense: when maximising, an incumbent of 100 counts
  // as -100 and meets a threshold of -95.
  if (ctx->obj_threshold > -kInfinity && ctx->mip_status == 3 &&
      ctx->obj_threshold >= s * ctx->incumbent_user_obj)
    return kGapApproximate;
  if (ctx->last_sol_time_limit >= 0 && ctx->stop_cause > 0 &&
      seconds_since(ctx->last_incumbent_time) >= ctx->last_sol_time_limit)
    return kGapStale;
  return kGapContinue;
}

// The bound is handed back in the minimising sense, the reference in the model's, so a caller must
// apply obj_sign before comparing them.
void bandb_get_bounds(MipBnbContext *ctx, double *best_bound, double *reference) {
  *best_bound =
      ctx->submip_mode != 0 ? std::max(ctx->best_bound, ctx->parent_bound) : ctx->best_bound;
  if (ctx->mip_status == 3)
    *reference = tightened_incumbent(ctx);
  else
    *reference = ctx->usecutoffobj ? ctx->cutoffobj : ctx->incumbent_user_obj;
}
