/*
 * Tries to answer a quadratic model through a single sub-model and otherwise leaves the work to
 * the branch and bound. The sub-model belongs to a SubModel guard from the moment gopquadsub fills
 * it, and only a verdict of neither kind moves it out to the caller. After a solve the answer is
 * taken over before the solve's code is returned, so a limit or an interrupt can still leave a
 * result in the model's records.
 */
#include "global/gop_quad_route.h"

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/solve_request.h"
#include "global/global_params.h"
#include "global/gop_route_answer.h"
#include "global/gop_subsolve.h"
#include "global/gopqsub.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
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
  // The address is handed out without freeing what the guard holds, so it should be filled only
  // while empty.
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

int solve_submodel(SolverModel *model, SolverModel *sub, bool integer, const MipModelEdits &edits) {
  // This status is dropped; the caller's status is read later from the model's global solution
  // record.
  int solve_status = 0;
  if (integer) {
    gop_steer_integer_solve(model, sub, kMethodBarrier);
    return gopsub_zksolvemip(sub, edits, &solve_status, model);
  }
  SolveRequest request = solve_request_of(sub, kMethodBarrier);
  // Replaces whatever limit the request came with by the sub-model's global time limit.
  request.time_limit = sub->gop_params->gop_timlim;
  return gopsub_zkoptimize(sub, request, &solve_status, model);
}

// The sub-model's answer, its eliminated columns recovered, as the model's: the first columns
// and rows of the sub-model are the model's own.
int take_over(SolverModel *model, SolverModel *sub, bool integer) {
  // Stays null when the sub-model has no record of the matching kind, and the recovery is then
  // skipped.
  double *x = nullptr;
  int held = 0;
  if (integer && sub->mip_solution) {
    x = sub->mip_solution->x;
    held = sub->mip_solution->cols_held;
  } else if (!integer && sub->lp_solution) {
    x = sub->lp_solution->x;
    held = sub->lp_solution->cols_held;
  }
  // The recovery works over the model's columns, so a shorter array is left alone: 3 values held
  // for 5 columns skips it. It has to precede the take-over, which would otherwise pass on the
  // eliminated columns unrecovered.
  if (x && held >= model->num_cols) ZK_CALL(gopqsub_restore_eliminated(model, x));
  return gop_take_over_answer(model, sub, integer);
}

}  // namespace

bool gop_quad_route_wanted(const SolverModel *model) {
  const bool asked = model->gop_params->gop_quadmd != 0 || model->nlp_params->nlp_quadchk != 0;
  // A presolve level of 6 contains the bit (6 & 2 is 2), while a level of 5 does not (5 & 2 is 0).
  return asked && (model->gop_params->gop_prelevel & kPresolveQuadratic) != 0;
}

int gop_quad_route(SolverModel *model, const MipModelEdits &edits, int *status,
                   GopQuadRouteOutcome *outcome, SolverModel *announce_to) {
  *outcome = GopQuadRouteOutcome{};
  // Leaves before any sub-model is built, with the outcome empty and *status untouched.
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
  // Asked once of the model itself; this one answer picks the problem class, the solver and the
  // solution record, which must agree.
  const bool integer = gop_has_integer_structure(model);
  if (announce_to && announce_to->log_cb)
    announce_to->log_cb(announce_to,
                        verdict == kGopQuadConvex ? "\nSolving a convex QP problem\n"
                                                  : "\nSolving a second order cone problem\n",
                        announce_to->log_cb_data);
  if (verdict == kGopQuadConvex)
    model->class_preset = integer ? kGopClassMiqp : kGopClassQp;
  else
    model->class_preset = integer ? kGopClassMisocp : kGopClassSocp;
  const int solve_rc = solve_submodel(model, sub.get(), integer, edits);
  // An error here takes precedence over the solve's own code, and solved then stays false.
  ZK_CALL(take_over(model, sub.get(), integer));
  outcome->solved = true;
  if (status && model->gop_solution) *status = model->gop_solution->status;
  return solve_rc;
}
