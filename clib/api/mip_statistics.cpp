// The statistics of the last integer solve, as its MIP solution record keeps them: one row per
// presolve pass and per component of the search that ran.
#include <cstring>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Reads through the model that `routine_record_model` picks, which need not be the handle passed
// in. Callers validate the handle first and must expect null when no MIP solution is held.
const MipSolution *statistics_record(SolverModel *model) {
  return routine_record_model(model)->mip_solution;
}

void write_row(const MipStatRow &row, char *name, int *family, double *calls, double *seconds,
               double *found, double *used) {
  // Copies the whole fixed-size field whatever the text length, so the caller's buffer must hold
  // `sizeof row.name` bytes.
  if (name) std::memcpy(name, row.name, sizeof row.name);
  if (family) *family = row.family;
  if (calls) *calls = row.calls;
  if (seconds) *seconds = row.seconds;
  if (found) *found = row.found;
  if (used) *used = row.used;
}

}  // namespace

extern "C" ZK_API int ZKgetMIPStatisticsCount(SolverModel *model, int *count) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    const MipSolution *mip = statistics_record(model);
    // No record is an error, whereas a record with zero rows succeeds with a count of 0.
    if (!mip) return ZKERR_INFO_NOT_AVAILABLE;
    if (count) *count = mip->stat_row_count;
    return 0;
  });
}

extern "C" ZK_API int ZKgetMIPStatisticsRow(SolverModel *model, int row, char *name, int *family,
                                            double *calls, double *seconds, double *found,
                                            double *used) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    const MipSolution *mip = statistics_record(model);
    if (!mip) return ZKERR_INFO_NOT_AVAILABLE;
    // With a count of 3, rows 0 to 2 pass and 3 is refused. Outputs are written only after this
    // test, so a failed call leaves them untouched.
    if (row < 0 || row >= mip->stat_row_count) return ZKERR_INDEX_OUT_OF_RANGE;
    write_row(mip->stat_rows[row], name, family, calls, seconds, found, used);
    return 0;
  });
}
