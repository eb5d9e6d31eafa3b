// Loader progress. The reports follow the library's progress dispatch (due test by the model's
// callback frequency on the process clock, queries refused while a working copy's callback runs,
// the analysis hook of the user's model); the loaders give no time limit, so only a stop asked by
// the callback ends a load.
//
// Stand-in: the library's common dispatcher (with the time limit and the console break) is not
// built yet; when it is, loadnlp_report_progress becomes one call of it with no time limit.
#include "nlp/loader_progress.h"

#include <climits>

#include "base/param_blocks.h"
#include "base/solver_model.h"
#include "base/timestamp.h"
#include "zunka.h"

namespace {

bool is_due(SolverModel *model, int force) {
  if (force) return true;
  const double frequency = model->lp_params ? model->lp_params->callbackfreq : 0.0;
  if (frequency < 0) return false;
  const PackedTimeStamp now = tstamp_cpu();
  return tstamp_seconds(tstamp_diff(&now, &model->last_callback_stamp)) >= frequency;
}

int32_t clamp_count(long long value) {
  return value > INT_MAX ? INT_MAX : static_cast<int32_t>(value);
}

}  // namespace

int loadnlp_report_progress(SolverModel *model, int location, int force) {
  if (!is_due(model, force)) return 0;
  model->query_state = model->callback_query_mode;
  int result = 0;
  if (model->progress_cb) result = model->progress_cb(model, location, model->progress_cb_data);
  SolverModel *root = model->parent_model ? model->parent_model : model;
  if (root->aux_progress_cb) root->aux_progress_cb(root, location, root->progress_cb_data);
  model->query_state = 0;
  model->last_callback_stamp = tstamp_cpu();
  return result ? ZKERR_USER_INTERRUPT : 0;
}

void loadnlp_set_progress(SolverModel *model, long long rows_done, long long rows_total,
                          long long nonzeros, long long nonlinear_nonzeros) {
  model->instr_load_percent =
      rows_total > 0 ? 100.0 * static_cast<double>(rows_done) / static_cast<double>(rows_total)
                     : 100.0;
  model->instr_load_nz = clamp_count(nonzeros);
  model->instr_load_nlp_nz = clamp_count(nonlinear_nonzeros);
}
