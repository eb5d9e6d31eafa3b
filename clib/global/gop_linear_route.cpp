/*
 * Solves a linear model under the global search's limits and turns the answer into its global
 * solution record. gop_solve_linear_model picks the road: the continuous dispatch, with the time
 * limit on the request, or the integer solve, with the limits written into the model for its
 * duration. Each road frees its former record before solving and builds the global record
 * afterwards, even when the solve returns an error, so no earlier answer passes for the new one.
 */
#include "global/gop_linear_route.h"

#include <cstdint>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/optimize.h"
#include "dispatch/solve_request.h"
#include "global/gop_route_answer.h"
#include "global/gop_solutions.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kMethodFree = 0;

// The integer solve of the model itself runs on the global limits: the MIP's time and branch
// limits and the LP log are the model's own again when the solve ends, on every path.
class IntegerLimitsScope {
 public:
  IntegerLimitsScope(SolverModel *model, double time_limit)
      : model_(model),
        time_limit_(model->mip_params->mip_timlim),
        branch_limit_(model->mip_params->mip_branch_limit),
        lp_print_(model->lp_params->lp_printlevel) {
    // The initializers have saved the model's values by now. The time limit is written after this
    // call so that it holds whatever the call sets.
    gop_set_integer_limits(model);
    model->mip_params->mip_timlim = time_limit;
  }
  ~IntegerLimitsScope() {
    model_->mip_params->mip_timlim = time_limit_;
    model_->mip_params->mip_branch_limit = branch_limit_;
    model_->lp_params->lp_printlevel = lp_print_;
  }
  IntegerLimitsScope(const IntegerLimitsScope &) = delete;
  IntegerLimitsScope &operator=(const IntegerLimitsScope &) = delete;

 private:
  SolverModel *model_;
  double time_limit_;
  int32_t branch_limit_;
  int32_t lp_print_;
};

}  // namespace

int gop_global_record_from_lp(SolverModel *model) {
  // Freed before the test below, so a model without a continuous record ends with no global
  // record, which counts as success.
  model_free_gopsolution(&model->gop_solution);
  if (!model->lp_solution) return 0;
  ZK_CALL(model_alloc_gopsolution(model));
  return gopbbman_gopsol_from_lp(model->lp_solution, model->gop_solution, model->num_cols);
}

int gop_global_record_from_mip(SolverModel *model) {
  model_free_gopsolution(&model->gop_solution);
  if (!model->mip_solution) return 0;
  ZK_CALL(model_alloc_gopsolution(model));
  return gopbbman_gopsol_from_mip(model->mip_solution, model->gop_solution, model->num_cols);
}

int gop_solve_continuous(SolverModel *model, double time_limit, int *status) {
  SolveRequest request = solve_request_of(model, kMethodFree);
  request.time_limit = time_limit;
  model_free_lpsolution(&model->lp_solution);
  SolveOutcome outcome;
  const int rc = dispatch_solve(model, request, &outcome);
  // The status is handed over even when the solve returns an error code.
  if (status) *status = outcome.status;
  return rc;
}

int gop_solve_linear_model(SolverModel *model, bool integer, double time_limit, int *status,
                           const MipModelEdits &edits) {
  if (!integer) {
    // The code is held back until the global record is made; if making the record fails, that
    // error is returned in its place.
    const int rc = gop_solve_continuous(model, time_limit, status);
    ZK_CALL(gop_global_record_from_lp(model));
    return rc;
  }
  int rc = 0;
  {
    // The block ends this scope before the global record is built, so the model's own limits are
    // back even if that step fails.
    const IntegerLimitsScope limits(model, time_limit);
    model_free_mipsolution(&model->mip_solution);
    rc = edits.solve_mip(model, status);
  }
  ZK_CALL(gop_global_record_from_mip(model));
  return rc;
}
