/*
 * Carries global limits and the callback from a model to the integer solve of its working model,
 * then brings the answer back. The limits go into the working model's own parameter blocks before
 * the solve; afterwards the transfer rebuilds the model's records in the model's own dimensions.
 */
#include "global/gop_route_answer.h"

#include <cstdint>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "global/global_params.h"
#include "global/gop_solutions.h"
#include "mip/context/mip_params.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

bool gop_has_integer_structure(const SolverModel *model) {
  if (model->num_sets > 0 || model->num_semicont > 0) return true;
  // Without a type array the columns count as continuous, leaving sets and semicontinuous
  // variables as the only integer structure.
  if (!model->var_types) return false;
  for (int j = 0; j < model->num_cols; ++j)
    if (model->var_types[j] != 'C') return true;
  return false;
}

void gop_set_integer_limits(SolverModel *sub) {
  const GopParamBlock &gop = *sub->gop_params;
  MipParamBlock &mip = *sub->mip_params;
  mip.mip_timlim = gop.gop_timlim;
  // A negative limit, or one too large for the 32-bit field, becomes INT32_MAX: -1 gives
  // 2147483647, while 5000 stays 5000.
  mip.mip_branch_limit = gop.gop_branch_limit < 0 || gop.gop_branch_limit >= INT32_MAX
                             ? INT32_MAX
                             : static_cast<int32_t>(gop.gop_branch_limit);
  sub->lp_params->lp_printlevel = 0;
}

void gop_steer_integer_solve(const SolverModel *model, SolverModel *sub, int top_method) {
  gop_set_integer_limits(sub);
  if (top_method != 0) sub->mip_params->mip_topopt = top_method;
  sub->mip_cb = reinterpret_cast<ModelRoutine>(model->gop_cb);
  sub->mip_cb_data = model->gop_cb_data;
}

int gop_take_over_answer(SolverModel *model, const SolverModel *sub, bool integer) {
  model_free_gopsolution(&model->gop_solution);
  if (integer) {
    model_free_mipsolution(&model->mip_solution);
    const MipSolution *found = sub->mip_solution;
    // Returning 0 here means no answer was found, not success, so a caller has to look at the
    // records as well as the code.
    if (!found) return 0;
    ZK_CALL(model_alloc_mipsolution(model));
    ZK_CALL(gopbbman_mipsol_copy(found, model->mip_solution, found->cols_held, model->num_cols));
    ZK_CALL(model_alloc_gopsolution(model));
    return gopbbman_gopsol_from_mip(model->mip_solution, model->gop_solution, model->num_cols);
  }
  model_free_lpsolution(&model->lp_solution);
  const LpSolution *found = sub->lp_solution;
  if (!found) return 0;
  ZK_CALL(model_alloc_lpsolution(model));
  LpSolution *answer = model->lp_solution;
  ZK_CALL(gopbbman_lpsol_copy(found, answer, sub->num_cols, model->num_cols, sub->num_rows,
                              model->num_rows));
  // Replaces the copied slacks using x, and only when x holds a value for each of the model's
  // columns.
  if (answer->x && answer->slacks && answer->cols_held >= model->num_cols)
    nlpeval_row_slacks(model, answer->x, answer->slacks, nullptr, 0, 0);
  ZK_CALL(model_alloc_gopsolution(model));
  return gopbbman_gopsol_from_lp(answer, model->gop_solution, model->num_cols);
}
