/*
 * Runs continuous, integer and nested global solves on a sub-model while it borrows another
 * model's global solution record. Each wrapper builds a LentGopSolution before the solve, and its
 * destructor returns the record on leaving, whatever the code. During the solve both models point
 * at one record, so updates made through the sub-model reach the owner directly. The progress
 * routine forwards the MIP's events to the parent's callback.
 */
#include "global/gop_subsolve.h"

#include "core/timestamp.h"
#include "dispatch/optimize.h"
#include "dispatch/solve_request.h"
#include "global/gop_progress.h"
#include "global/gop_search.h"
#include "mip/entry/mip_solve.h"
#include "model/callback_dispatch.h"
#include "model/info_items.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kNoTimeLimit = -1;
constexpr int kLocMipNewBound = 5;

SolverModel *entry_of(SolverModel *parent) {
  return parent ? gopbbman_entry_model(parent) : nullptr;
}

// The row count answers first; only when it is zero are the per-row flags searched.
bool has_nonlinear_rows(const SolverModel *model) {
  if (model->num_nlp_cons > 0) return true;
  const NlpCode *code = model->nlp_code;
  const InstructionList *rows = code ? code->lists[1] : nullptr;
  if (!rows || !rows->row_nonlinear) return false;
  for (int i = 0; i < rows->num_rows; ++i)
    if (rows->row_nonlinear[i]) return true;
  return false;
}

void clear_mip_work_counts(MipSolution *mip) {
  if (!mip) return;
  mip->sim_iters = mip->bar_iters = mip->nlp_iters = 0;
  mip->refactor_ok = mip->refactor_stb = mip->refactor_total = 0;
}

}  // namespace

LentGopSolution::LentGopSolution(SolverModel *sub, SolverModel *owner) : sub_(sub), owner_(owner) {
  model_free_gopsolution(&sub_->gop_solution);
  if (owner_) sub_->gop_solution = owner_->gop_solution;
}

// Handing the pointer back also covers a solve that replaced the record. Clearing sub's pointer
// afterwards leaves a single owner, so the record cannot be freed twice.
LentGopSolution::~LentGopSolution() {
  if (owner_)
    owner_->gop_solution = sub_->gop_solution;
  else
    model_free_gopsolution(&sub_->gop_solution);  // a record the solve made for itself
  sub_->gop_solution = nullptr;
}

int gopsub_zkoptimize(SolverModel *sub, const SolveRequest &request, int *status,
                      SolverModel *parent) {
  LentGopSolution lent(sub, entry_of(parent));
  SolveOutcome outcome;
  const int rc = dispatch_solve(sub, request, &outcome);
  // Written even when the solve returned an error.
  if (status) *status = outcome.status;
  return rc;
}

int gopsub_zksolvemip(SolverModel *sub, const MipModelEdits &edits, int *status,
                      SolverModel *parent) {
  SolverModel *entry = entry_of(parent);
  LentGopSolution lent(sub, entry);
  clear_mip_work_counts(sub->mip_solution);
  const PackedTimeStamp start = tstamp_now();
  int rc = bnbsolve_solve_mip(sub, status, edits);
  // The short-circuit order matters: the callback runs only after an interrupt of a nonlinear
  // sub-model that has an entry model. Otherwise the interrupt is returned as it is.
  if (rc == ZKERR_USER_INTERRUPT && entry && has_nonlinear_rows(sub) &&
      callback_dispatch(entry, start, kNoTimeLimit, kLocGlobal, 0) >= 0)
    rc = 0;
  return rc;
}

int gopsub_zksolvegop(SolverModel *sub, const MipModelEdits &edits, int *status,
                      SolverModel *parent) {
  // The record comes from parent itself, not from its entry model.
  LentGopSolution lent(sub, parent);
  return ZKsolvGOP_main(sub, status, edits);
}

int gopbbman_speedy_mip_callback(SolverModel *sub, int location, void *user_data) {
  // user_data must be a valid parent model, as it is dereferenced at every location.
  auto *parent = static_cast<SolverModel *>(user_data);
  const PackedTimeStamp stamp = tstamp_cpu();
  double bound = 0;
  if (location == kLocMipNewBound && parent->gop_solution &&
      model_get_info(sub, ZK_DINFO_MIP_BESTBOUND, &bound) == 0)
    parent->gop_solution->best_bound = bound;
  // The parent's callback and data stand in for sub's own during one dispatch and are swapped back
  // before the answer is examined, so a stop request restores them too.
  const ModelProgressFn own = sub->progress_cb;
  void *own_data = sub->progress_cb_data;
  sub->progress_cb = parent->progress_cb;
  sub->progress_cb_data = parent->progress_cb_data;
  const int answer = callback_dispatch(sub, stamp, kNoTimeLimit, location, 1);
  sub->progress_cb = own;
  sub->progress_cb_data = own_data;
  return answer < 0 ? ZKERR_USER_INTERRUPT : 0;
}
