// Gap test and bound reporting.
#include "mip/context/gap_test.h"

#include <algorithm>
#include <cmath>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "model/param_access.h"

namespace {

// Doubles as the "unset" mark: an objective threshold at or below -1e30 is ignored, and a gap of
// 1e30 is reported when none can be formed.
constexpr double kInfinity = 1e30;

// Wider than the checks on status 3 alone further down: statuses 4 and 5 supply a value for the
// relative gap but do not pass those checks.
bool has_incumbent(const MipBnbContext *ctx) {
  return ctx->outcome.mip_status == 3 || ctx->outcome.mip_status == 4 ||
         ctx->outcome.mip_status == 5;
}

// The gap of v (model sense) against b (minimising sense); `reached_at_equal` makes an equal
// bound count as reached.
double relative_gap(double s, double v, double b, bool reached_at_equal) {
  if (b > s * v || (reached_at_equal && b == s * v)) return 0;
  // The floor of 1.0 keeps the quotient finite near zero. Maximising with v = 100 and b = -110
  // gives |100 - 110| / 110, about 0.09.
  return std::fabs(v - s * b) / std::max({1.0, std::fabs(v), std::fabs(b)});
}

// The bound a sub-MIP measures against: the parent's alone in mode 1 (or below 0), the larger
// of both from mode 2 on.
double adjusted_bound(const MipBnbContext *ctx) {
  if (ctx->settings.submip_mode == 0) return ctx->bounds.best_bound;
  if (ctx->settings.submip_mode < 2) return ctx->bounds.parent_bound;
  return std::max(ctx->bounds.best_bound, ctx->bounds.parent_bound);
}

// The incumbent tightened by a user cutoff, model sense.
double tightened_incumbent(const MipBnbContext *ctx) {
  const double s = ctx->lpdata.obj_sign;
  // Multiplying by the sense lets one min pick the better value either way: maximising with
  // incumbent 90 and cutoff 100 gives min(-90, -100) = -100, returned as 100.
  double v = s * ctx->incumbent.incumbent_user_obj;
  if (ctx->incumbent.usecutoffobj) v = std::min(v, s * ctx->incumbent.cutoffobj);
  return s * v;
}

// The incumbent's own value for the unadjusted gap: tightened incumbent, else the cutoff, else 0.
double own_value(const MipBnbContext *ctx) {
  if (has_incumbent(ctx)) return tightened_incumbent(ctx);
  return ctx->incumbent.usecutoffobj ? ctx->incumbent.cutoffobj : 0.0;
}

double seconds_since(const PackedTimeStamp &start) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &start));
}

double model_parameter(MipBnbContext *ctx, int id) {
  double v = 0;
  // Without a model the value stays 0, so a tolerance read here then demands a closed gap.
  if (ctx->model) model_get_double_param(ctx->model, id, &v);
  return v;
}

bool submip_approximate(MipBnbContext *ctx, double own_gap, double rel_tol) {
  if (ctx->settings.aopt_time_limit2 < 0 || own_gap >= ctx->settings.aopt_gap) return false;
  // The tree must be large before approximation is considered. With rel_tol 1e-4 and aopt_gap 2e-4
  // (below 3e-4), 51 open nodes are enough; otherwise it takes 501.
  if (!(ctx->tree.open_count > 500 ||
        (ctx->settings.aopt_gap < 3 * rel_tol && ctx->tree.open_count > 50)))
    return false;
  const double b = ctx->bounds.best_bound;
  // On a nonconvex model the bound counts only if the incumbent does not undercut it noticeably:
  // for b = 99 the incumbent must lie above 98.99.
  const bool bound_trusted = !ctx->lpdata.has_nonlinear || ctx->lpdata.convex ||
                             ctx->incumbent.incumbent_obj > b - (std::fabs(b) + 1) * 1e-4;
  return bound_trusted &&
         ctx->settings.aopt_time_limit2 - seconds_since(ctx->stats.start_time) <= 0;
}

}  // namespace

int bandb_tolerance_test(MipBnbContext *ctx) {
  const double s = ctx->lpdata.obj_sign;
  const double rel_tol = model_parameter(ctx, ZK_DPARAM_MIP_RELOPTTOL);
  const double abs_tol = model_parameter(ctx, ZK_DPARAM_MIP_ABSOPTTOL);
  const double g = adjusted_bound(ctx);
  // With no incumbent the worst value in the model's sense stands in, which puts the gap to a
  // moderate bound at about 1.
  const double k = ctx->progress.log_mode >= 2 ? ctx->progress.log_best_ip
                   : has_incumbent(ctx)        ? ctx->incumbent.incumbent_user_obj
                                               : s * kInfinity;
  // The second comparison is strict, so at a tolerance of 0 only the first, against the adjusted
  // bound, can succeed.
  if (relative_gap(s, k, g, true) <= rel_tol ||
      relative_gap(s, own_value(ctx), ctx->bounds.best_bound, true) < rel_tol)
    return 1;
  // g is in the minimising sense, so the incumbent is converted first: maximising, incumbent 100
  // and g = -100.5 differ by 0.5, which passes an absolute tolerance of 1.
  return abs_tol > 0 && ctx->outcome.mip_status == 3 &&
                 ctx->incumbent.incumbent_user_obj < kInfinity &&
                 std::fabs(g - s * ctx->incumbent.incumbent_user_obj) < abs_tol
             ? 1
             : 0;
}

int bandb_gap_test(MipBnbContext *ctx, double *rel_gap, double *aopt_seconds_left) {
  *aopt_seconds_left = -1;
  // Without an incumbent, only a cutoff in mode 2 may serve as the reference.
  if ((!has_incumbent(ctx) && ctx->incumbent.usecutoffobj != 2) || ctx->progress.log_mode == 1) {
    *rel_gap = kInfinity;
    return kGapContinue;
  }
  const double s = ctx->lpdata.obj_sign;
  const double reference = ctx->progress.log_mode >= 2 ? ctx->progress.log_best_ip
                           : has_incumbent(ctx)        ? tightened_incumbent(ctx)
                                                       : ctx->incumbent.cutoffobj;
  *rel_gap = relative_gap(s, reference, adjusted_bound(ctx), false);
  const double own_gap = relative_gap(s, own_value(ctx), ctx->bounds.best_bound, true);
  const bool may_test = ctx->outcome.mip_status == 3 || ctx->incumbent.usecutoffobj;
  // With both time limits negative the tolerance test alone decides; the threshold and stale
  // checks below are not reached.
  if (ctx->settings.aopt_time_limit < 0 && ctx->settings.aopt_time_limit2 < 0)
    return may_test && bandb_tolerance_test(ctx) ? kGapOptimal : kGapContinue;
  // Once the gap is below per_opt_tol, the time limit decides: if it has run out the search ends
  // as optimal, otherwise the remaining seconds go to the caller and the other tests still run.
  if (ctx->settings.aopt_time_limit > -1 && *rel_gap < ctx->settings.per_opt_tol) {
    const double left = ctx->settings.aopt_time_limit - seconds_since(ctx->stats.start_time);
    if (left <= 0) {
      *aopt_seconds_left = 0;
      return kGapOptimal;
    }
    *aopt_seconds_left = left;
  }
  if (may_test && bandb_tolerance_test(ctx)) return kGapOptimal;
  if (submip_approximate(ctx, own_gap, model_parameter(ctx, ZK_DPARAM_MIP_RELOPTTOL)))
    return kGapApproximate;
  // The threshold is in the minimising sense: maximising, a threshold of -100 is met by an
  // incumbent of 120, since -100 >= -120.
  if (ctx->settings.obj_threshold > -kInfinity && ctx->outcome.mip_status == 3 &&
      ctx->settings.obj_threshold >= s * ctx->incumbent.incumbent_user_obj)
    return kGapApproximate;
  if (ctx->settings.last_sol_time_limit >= 0 && ctx->outcome.stop_cause > 0 &&
      seconds_since(ctx->incumbent.last_incumbent_time) >= ctx->settings.last_sol_time_limit)
    return kGapStale;
  return kGapContinue;
}

// Unlike adjusted_bound, mode 1 also takes the larger of the two bounds here. The bound comes back
// in the minimising sense, the reference in the model's.
void bandb_get_bounds(MipBnbContext *ctx, double *best_bound, double *reference) {
  *best_bound = ctx->settings.submip_mode != 0
                    ? std::max(ctx->bounds.best_bound, ctx->bounds.parent_bound)
                    : ctx->bounds.best_bound;
  if (ctx->outcome.mip_status == 3)
    *reference = tightened_incumbent(ctx);
  else
    *reference =
        ctx->incumbent.usecutoffobj ? ctx->incumbent.cutoffobj : ctx->incumbent.incumbent_user_obj;
}

double bandb_prune_threshold(MipBnbContext *ctx) {
  const double cutoff = ctx->incumbent.incumbent_obj;
  if (!has_incumbent(ctx) && ctx->incumbent.usecutoffobj <= 0) return cutoff;
  double bound = 0, reference = 0;
  bandb_get_bounds(ctx, &bound, &reference);
  // Nodes must improve on the reference by a relative margin: minimising with reference 99 and
  // relopttol 1e-4 gives 99 - 100 * 1e-4 = 98.99. The min never loosens the existing cutoff.
  return std::min(cutoff, ctx->lpdata.obj_sign * reference -
                              (std::fabs(reference) + 1) * ctx->settings.relopttol);
}

int bandb_user_tolerance_met(MipBnbContext *ctx) {
  // Without status 3 or a user cutoff there is nothing to measure, so the tolerances are not even
  // read.
  if (ctx->outcome.mip_status != 3 && ctx->incumbent.usecutoffobj == 0) return 0;
  return bandb_tolerance_test(ctx);
}
