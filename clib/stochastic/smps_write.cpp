// The SMPS and SMPI file sets of a stochastic model: the core through the model writers, then
// the TIME and the STOCH file, and the helpers the two text writers share.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error_path.h"
#include "io/mpiwrite.h"
#include "io/mpswrite.h"
#include "model/solver_model.h"
#include "model/stoc_names.h"
#include "model/stoc_record.h"
#include "stochastic/c_dump.h"
#include "stochastic/smps_write.h"
#include "stochastic/sp_solve.h"
#include "zunka.h"

namespace {

// The core, TIME and STOCH files in order; a null name skips its file.
template <typename WriteCore>
int write_set(StocData *sd, const char *core_file, const char *time_file, const char *stoc_file,
              WriteCore write_core) {
  if (!sd || !sd->owner_model) return ZKERR_STOC_NOT_LOADED;
  if (core_file) ZK_CALL(write_core(sd->owner_model, core_file));
  if (time_file) ZK_CALL(spexio_write_time(sd->owner_model, time_file));
  if (stoc_file) ZK_CALL(spexio_write_stoch(sd, stoc_file));
  return 0;
}

// The bit of the record's debug mask (its copy of ZK_IPARAM_STOC_DEBUG_MASK) that asks for the
// debug file set.
constexpr int kDebugFileSetBit = 8;

void write_debug_set(StocData *sd, const std::string &base) {
  const std::string core = base + ".core", time = base + ".time", stoc = base + ".stoc";
  if (sd->structure.flags & kStocCoreIsInstructions)
    spexio_write_smpi(sd, core.c_str(), time.c_str(), stoc.c_str());
  else
    spexio_write_smps(sd, core.c_str(), time.c_str(), stoc.c_str(), 0);
}

}  // namespace

int spexio_write_smps(StocData *sd, const char *core_file, const char *time_file,
                      const char *stoc_file, int mps_format) {
  return write_set(sd, core_file, time_file, stoc_file, [&](SolverModel *model, const char *f) {
    return mpswrite_model_file(model, f, mps_format);
  });
}

int spexio_write_smpi(StocData *sd, const char *core_file, const char *time_file,
                      const char *stoc_file) {
  ZK_CALL(write_set(sd, core_file, time_file, stoc_file, mpiwrite_model_file));
  StocData *derived = sd->owner_model->stoc_derived;
  if (!stoc_file || !derived || derived == sd) return 0;
  const std::string name = spexio_sample_file_name(stoc_file, derived->sample_number);
  return spexio_write_stoch(derived, name.c_str());
}

std::string spexio_sample_file_name(const char *file, int number) {
  const std::string name = file ? file : "";
  const size_t slash = name.find_last_of("/\\");
  const size_t component = slash == std::string::npos ? 0 : slash + 1;
  const size_t point = name.find_last_of('.');
  const std::string suffix = "_" + std::to_string(number);
  if (point == std::string::npos || point < component) return name + suffix;
  return name.substr(0, point) + suffix + name.substr(point);
}

void spexio_write_rulers(FILE *out) {
  std::fprintf(out, "*000000001111111111222222222233333333334444444444555555555566\n");
  std::fprintf(out, "*>>4>678901<34>678901<34>6789012345<789>123456<89>1234567890<\n");
}

int spexio_stage_name(SolverModel *model, int stage, char *name) {
  const int rc = stoc_stage_name(model, stage, name);
  if (rc == ZKERR_INFO_NOT_AVAILABLE) {
    std::snprintf(name, ZK_STOC_NAME_SIZE, "TIME%04d", stage);
    return 0;
  }
  return rc;
}

void spex_write_debug_file_set(SolverModel *model) {
  StocData *sd = model->stoc_data;
  if (!spexio_dump_wanted(sd, kDebugFileSetBit)) return;
  if (model->stoc_derived) write_debug_set(model->stoc_derived, "fooslave");
  write_debug_set(sd, "foomaster");
}
