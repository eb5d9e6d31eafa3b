// ZKreadSMPSFile and ZKreadSMPIFile: a file set read in order (core, TIME, the stage blocks of
// the core, STOCH), each step only when the one before succeeded; the result is kept as the
// stochastic data's last error.
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "stochastic/smps_read.h"
#include "stochastic/spex.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

namespace {

int read_time_and_stoch(SolverModel *model, const char *time_file, const char *stoc_file) {
  StocData *sd = nullptr;
  ZK_CALL(stoc_record_of(model, false, &sd));
  ZK_CALL(spexio_read_time(sd, time_file));
  ZK_CALL(stoc_prepare_core(&sd->structure, model));
  ZK_CALL(spex_alloc_tree_stage_arrays(&sd->structure, &sd->event_tree));
  if (!stoc_file) return 0;
  return spexio_read_stoch(sd, stoc_file);
}

// `read_core` reads the core into the model, whose stochastic data exists.
template <typename ReadCore>
int read_file_set(SolverModel *model, const char *core_file, const char *time_file,
                  const char *stoc_file, ReadCore read_core) {
  if (!model_is_valid(model) || !core_file) return ZKERR_NULL_POINTER;
  StocData *sd = nullptr;
  ZK_CALL(stoc_record_of(model, true, &sd));
  int rc = read_core();
  if (rc == 0 && time_file) rc = read_time_and_stoch(model, time_file, stoc_file);
  // An instruction-list core without stochastic parameters leaves the model without a record.
  if (model->stoc_data) model->stoc_data->last_error = rc;
  return rc;
}

}  // namespace

extern "C" ZK_API int ZKreadSMPSFile(SolverModel *model, const char *coreFile, const char *timeFile,
                                     const char *stocFile, int mpsType) {
  return zk_boundary([&]() -> int {
    return read_file_set(model, coreFile, timeFile, stocFile,
                         [&]() { return spexio_read_smps_core(model, coreFile, mpsType); });
  });
}

extern "C" ZK_API int ZKreadSMPIFile(SolverModel *model, const char *coreFile, const char *timeFile,
                                     const char *stocFile) {
  return zk_boundary([&]() -> int {
    return read_file_set(model, coreFile, timeFile, stocFile,
                         [&]() { return spexio_read_smpi_core(model, coreFile); });
  });
}
