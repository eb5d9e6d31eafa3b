// The verdict of a search whose relaxation is unbounded (see the header).
#include "mip/tree/unbounded_relaxation.h"

#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/restart_test.h"
#include "mip/context/submip_request.h"
#include "mip/heuristics/submip_support.h"
#include "mip/tree/root_bookkeeping.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"

namespace {

constexpr int kStatusInfeasible = 3;
constexpr int kStatusUnbounded = 4;

// The sub-MIP for any integer point: quiet, within the search's time left, under the search's
// presolve level, without the user's cutoff (which bounds the model's own objective) and without
// the MIP callback (its points are not solutions of the model's objective). Returns its code
// and leaves its status in the model's MipSolution.
int search_integer_point(MipBnbContext *ctx) {
  MipParamBlock params = ctx->params;
  params.mip_usecutoffobj = 0;
  const std::vector<double> zero_costs(static_cast<size_t>(ctx->model->num_cols), 0.0);
  SubMipSettings s;
  s.costs = zero_costs.data();
  s.params = &params;
  s.time_limit = s.time_limit_copy = submip_time_left(ctx);
  s.presolve_level = params.mip_prelevel;
  SubMipReport report;
  return submip_solve_counted(ctx, &s, &report);
}

}  // namespace

int bandb_settle_unbounded_relaxation(MipBnbContext *ctx) {
  // A zero objective removes only the linear costs: the sub-MIP of a model with nonlinear terms
  // would run off along the same ray and settle nothing, so such a model keeps its verdict.
  if (model_has_nonlinear_code(ctx->model)) return 0;
  MipSolution *mip = ctx->model->mip_solution;
  const double objective = mip->obj, bound = mip->best_bound;
  const bool too_deep = bandb_nested_too_deep(ctx);
  const MipDebugBox before = mipdebug_box_now(ctx);
  const int code = too_deep ? 0 : search_integer_point(ctx);
  const int status = too_deep ? kSubMipStatusUnknown : mip->status;
  mip->obj = objective;
  mip->best_bound = bound;
  if (code == 0 && submip_holds_solution(status)) {
    mip->status = kStatusUnbounded;
    return 0;
  }
  if (code == 0 && status == kSubMipStatusInfeasible) {
    mipdebug_check_infeasible(ctx, before, "integer-point sub-MIP of an unbounded relaxation");
    ctx->outcome.mip_status = 2;
    ctx->outcome.end_reason = kEndFinished;
    mip->status = kStatusInfeasible;
    return 0;
  }
  ctx->outcome.mip_status = 0;
  const int reason = submip_end_reason_of(code);
  ctx->outcome.end_reason = reason > 0 ? reason : kEndUnfinished;
  mip->status = kStatusInfeasibleOrUnbounded;
  return code;
}
