#include "global/gop_quad_route.h"

#include <cstdint>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/solve_request.h"
#include "global/global_params.h"
#include "global/gop_solutions.h"
#include "global/gop_subsolve.h"
#include "global/gopqsub.h"
#include "mip/mip_params.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr int kPresolveQuadratic = 2;  // the bit of ZK_IPARAM_GOP_PRELEVEL
constexpr int kMethodBarrier = 3;

// Deletes the sub-model on every path unless it was handed on.
class SubModel {
 public:
  SubModel() = default;
  ~SubModel() {
    if (model_) model_delete(&model_);
  }
  SubModel(const SubModel &) = delete;
  SubModel &operator=(const SubModel &) = delete;
  SolverModel **slot() { return &model_; }
  SolverModel *get() const { return model_; }
  SolverModel *release() {
    SolverModel *m = model_;
    model_ = nullptr;
    return m;
  }

 private:
  SolverModel *model_ = nullptr;
};

bool has_integer_structure(const SolverModel *model) {
  if (model->num_sets > 0 || model->num_semicont > 0) return true;
  if (!model->var_types) return false;
  for (int j = 0; j < model->num_cols; ++j)
    if (model->var_types[j] != 'C') return true;
  return false;
}

// The global limits of the sub-model (copies of the model's) as the integer solve's limits,
// with the barrier at the top node and the model's global solution routine as the MIP's.
void steer_integer_solve(const SolverModel *model, SolverModel *sub) {
  const GopParamBlock &gop = *sub->gop_params;
  MipParamBlock &mip = *sub->mip_params;
  mip.mip_timlim = gop.gop_timlim;
  mip.mip_branch_limit = gop.gop_branch_limit < 0 || gop.gop_branch_limit >= INT32_MAX
                             ? INT32_MAX
                             : static_cast<int32_t>(gop.gop_branch_limit);
  mip.mip_topopt = kMethodBarrier;
  sub->lp_params->lp_printlevel = 0;
  sub->mip_cb = reinterpret_cast<ModelRoutine>(model->gop_cb);
  sub->mip_cb_data = model->gop_cb_data;
}

int solve_submodel(SolverModel *model, SolverModel *sub, bool integer, const MipModelEdits &edits) {
  int solve_status = 0;
  if (integer) {
    steer_integer_solve(model, sub);
    return gopsub_zksolvemip(sub, edits, &solve_status, model);
  }
  SolveRequest request = solve_request_of(sub, kMethodBarrier);
  request.time_limit = sub->gop_params->gop_timlim;
  return gopsub_zkoptimize(sub, request, &solve_status, model);
}

// The sub-model's answer, its eliminated columns recovered, as the model's: the first columns
// and rows of the sub-model are the model's own.
int take_over(SolverModel *model, SolverModel *sub, bool integer) {
  model_free_gopsolution(&model->gop_solution);
  if (integer) {
    model_free_mipsolution(&model->mip_solution);
    MipSolution *found = sub->mip_solution;
    if (!found) return 0;
    if (found->x && found->cols_held >= model->num_cols)
      ZK_CALL(gopqsub_restore_eliminated(model, found->x));
    ZK_CALL(model_alloc_mipsolution(model));
    ZK_CALL(gopbbman_mipsol_copy(found, model->mip_solution, found->cols_held, model->num_cols));
    ZK_CALL(model_alloc_gopsolution(model));
    return gopbbman_gopsol_from_mip(model->mip_solution, model->gop_solution, model->num_cols);
  }
  model_free_lpsolution(&model->lp_solution);
  LpSolution *found = sub->lp_solution;
  if (!found) return 0;
  if (found->x && found->cols_held >= model->num_cols)
    ZK_CALL(gopqsub_restore_eliminated(model, found->x));
  ZK_CALL(model_alloc_lpsolution(model));
  LpSolution *answer = model->lp_solution;
  ZK_CALL(gopbbman_lpsol_copy(found, answer, sub->num_cols, model->num_cols, sub->num_rows,
                              model->num_rows));
  // The sub-model's rows differ from the model's where an equality lost its slack or a row
  // became a cone: the slacks are the model's own rows at the answer.
  if (answer->x && answer->slacks && answer->cols_held >= model->num_cols)
    nlpeval_row_slacks(model, answer->x, answer->slacks, nullptr, 0, 0);
  ZK_CALL(model_alloc_gopsolution(model));
  return gopbbman_gopsol_from_lp(answer, model->gop_solution, model->num_cols);
}

}  // namespace

bool gop_quad_route_wanted(const SolverModel *model) {
  const bool asked = model->gop_params->gop_quadmd != 0 || model->nlp_params->nlp_quadchk != 0;
  return asked && (model->gop_params->gop_prelevel & kPresolveQuadratic) != 0;
}

int gop_quad_route(SolverModel *model, const MipModelEdits &edits, int *status,
                   GopQuadRouteOutcome *outcome) {
  *outcome = GopQuadRouteOutcome{};
  if (!gop_quad_route_wanted(model) || model->qc_nz <= 0) return 0;
  SubModel sub;
  int verdict = kGopQuadNeither;
  ZK_CALL(gopquadsub(sub.slot(), model, &verdict));
  if (verdict != kGopQuadConvex && verdict != kGopQuadCone) {
    if (sub.get()) {
      sub.get()->gop_params->gop_quadmd = 0;
      outcome->search_model = sub.release();
    }
    return 0;
  }
  const bool integer = has_integer_structure(model);
  if (verdict == kGopQuadConvex)
    model->class_preset = integer ? kGopClassMiqp : kGopClassQp;
  else
    model->class_preset = integer ? kGopClassMisocp : kGopClassSocp;
  const int solve_rc = solve_submodel(model, sub.get(), integer, edits);
  ZK_CALL(take_over(model, sub.get(), integer));
  outcome->solved = true;
  if (status && model->gop_solution) *status = model->gop_solution->status;
  return solve_rc;
}
