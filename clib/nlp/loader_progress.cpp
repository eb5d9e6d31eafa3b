// Loader progress: the reports go through the library's progress dispatch with no time limit
// (a load has none of its own), so a stop asked by the callback, or a console break while a solve
// is running, ends a load.
#include "nlp/loader_progress.h"

#include <climits>

#include "model/callback_dispatch.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

int32_t clamp_count(long long value) {
  return value > INT_MAX ? INT_MAX : static_cast<int32_t>(value);
}

}  // namespace

int loadnlp_report_progress(SolverModel *model, int location, int force) {
  // A relaxation copy's load is the library's own work: the user's callback would see it as a
  // load of the user's.
  if (model->submodel_depth > 0) return 0;
  const PackedTimeStamp no_start{0, 0};  // not read without a time limit
  const int result = callback_dispatch(model, no_start, -1.0, location, force);
  return result < 0 ? ZKERR_USER_INTERRUPT : 0;
}

void loadnlp_set_progress(SolverModel *model, long long rows_done, long long rows_total,
                          long long nonzeros, long long nonlinear_nonzeros) {
  model->instr_load_percent =
      rows_total > 0 ? 100.0 * static_cast<double>(rows_done) / static_cast<double>(rows_total)
                     : 100.0;
  model->instr_load_nz = clamp_count(nonzeros);
  model->instr_load_nlp_nz = clamp_count(nonlinear_nonzeros);
}
