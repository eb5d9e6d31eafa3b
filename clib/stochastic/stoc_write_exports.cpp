// The exports that write a stochastic model: its SMPS or SMPI file set, one scenario as a model
// file, and a deterministic equivalent built before.
#include <string>

#include "core/error_path.h"
#include "io/lpwrite.h"
#include "io/mpiwrite.h"
#include "io/mpswrite.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "stochastic/deteq.h"
#include "stochastic/smps_write.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

namespace {

enum class ScenarioFormat { kMpi, kMps, kText };

const char *extension(ScenarioFormat format) {
  return format == ScenarioFormat::kMpi ? "mpi" : format == ScenarioFormat::kMps ? "mps" : "ztx";
}

const char *format_word(ScenarioFormat format) {
  return format == ScenarioFormat::kMpi ? "MPI" : format == ScenarioFormat::kMps ? "MPS" : "ZUNKA";
}

// The default name of a scenario's file: "<folder>/<core file>_<scenario>.<ext>" from the folder
// and the name of the core file as the set was read (kept as given: the model's own source
// folder is lower-cased, which names another folder on a file system that tells cases apart);
// without a folder no slash is put in front (the name stays in the current folder rather than
// moving to the root), and without a core file the name is "scen_<scenario>.<ext>".
std::string scenario_file_name(const StocData *sd, int scenario, ScenarioFormat format) {
  if (sd->source) sd = sd->source;
  const std::string tail = "_" + std::to_string(scenario) + "." + extension(format);
  if (sd->core_file.empty()) return "scen" + tail;
  std::string folder = sd->core_dir;
  const std::string &core = sd->core_file;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder.empty() ? core + tail : folder + "/" + core + tail;
}

int write_scenario_model(SolverModel *m, const char *file, ScenarioFormat format, int mps_type) {
  switch (format) {
    case ScenarioFormat::kMpi:
      return mpiwrite_model_file(m, file);
    case ScenarioFormat::kMps:
      return mpswrite_model_file(m, file, mps_type);
    case ScenarioFormat::kText:
      return lpwrite_model_file(m, file);
    default:
      return ZKERR_INTERNAL_ERROR;
  }
}

int write_scenario(SolverModel *model, int scenario, const char *file, ScenarioFormat format,
                   int mps_type) {
  StocData *sd = nullptr;
  ZK_CALL(stoc_record_of(model, false, &sd));
  ZK_CALL(spex_event_tree_ready(sd));
  SolverModel *m = nullptr;
  int rc = spex_load_scenario_model(sd, &m, scenario, nullptr);
  const std::string name = file ? file : scenario_file_name(sd, scenario, format);
  if (rc == 0) rc = write_scenario_model(m, name.c_str(), format, mps_type);
  if (rc == 0)
    spex_log(sd, 2, "\nWritten scenario %d in %s format ...", scenario, format_word(format));
  if (m) model_delete(&m);
  return rc;
}

int write_deteq_mps(SolverModel *model, const char *file, int mps_type, int kind) {
  StocData *main = nullptr;
  ZK_CALL(stoc_record_of(model, false, &main));
  if (kind < kDeteqImplicit || kind > kDeteqChance) return ZKERR_NULL_POINTER;
  SolverModel *deteq = stoc_queried_record(model)->deteq_models[kind];
  if (!deteq) return ZKERR_INFO_NOT_AVAILABLE;
  return mpswrite_model_file(deteq, file, mps_type);
}

int write_deteq_text(SolverModel *model, const char *file, int kind) {
  StocData *sd = nullptr;
  ZK_CALL(stoc_record_of(model, false, &sd));
  SolverModel *deteq = sd->deteq_models[kind == kDeteqImplicit ? kDeteqImplicit : kDeteqExplicit];
  if (!deteq) return ZKERR_INFO_NOT_AVAILABLE;
  return lpwrite_model_file(deteq, file);
}

}  // namespace

extern "C" ZK_API int ZKwriteSMPSFile(SolverModel *model, const char *coreFile,
                                      const char *timeFile, const char *stocFile, int mpsType) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, false, &sd));
    return spexio_write_smps(sd, coreFile, timeFile, stocFile, mpsType);
  });
}

extern "C" ZK_API int ZKwriteSMPIFile(SolverModel *model, const char *coreFile,
                                      const char *timeFile, const char *stocFile) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, false, &sd));
    return spexio_write_smpi(sd, coreFile, timeFile, stocFile);
  });
}

extern "C" ZK_API int ZKwriteScenarioMPIFile(SolverModel *model, int scenario, const char *file) {
  return zk_boundary(
      [&]() -> int { return write_scenario(model, scenario, file, ScenarioFormat::kMpi, 0); });
}

extern "C" ZK_API int ZKwriteScenarioMPSFile(SolverModel *model, int scenario, const char *file,
                                             int mpsType) {
  return zk_boundary([&]() -> int {
    const ScenarioFormat format = mpsType < 0 ? ScenarioFormat::kText : ScenarioFormat::kMps;
    return write_scenario(model, scenario, file, format, mpsType);
  });
}

extern "C" ZK_API int ZKwriteScenarioZUNKAFile(SolverModel *model, int scenario, const char *file) {
  return zk_boundary(
      [&]() -> int { return write_scenario(model, scenario, file, ScenarioFormat::kText, 0); });
}

extern "C" ZK_API int ZKwriteDeteqMPSFile(SolverModel *model, const char *file, int mpsType,
                                          int kind) {
  return zk_boundary([&]() -> int { return write_deteq_mps(model, file, mpsType, kind); });
}

extern "C" ZK_API int ZKwriteDeteqZUNKAFile(SolverModel *model, const char *file, int kind) {
  return zk_boundary([&]() -> int { return write_deteq_text(model, file, kind); });
}
