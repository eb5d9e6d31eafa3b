// The SMPS and SMPI readers on any bytes: the first byte picks the core's format (free MPS,
// fixed MPS or an instruction-list file), the rest holds the core, the TIME and the STOCH file,
// separated by NUL bytes (a missing part is an empty file). A refused set must keep a file error
// on a line of its texts; a set that reads must give a consistent core and scenario models.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int kCoreIsInstructionList = 2;
// Scenario models built per input: enough to walk the tree set-up and a model's assembly.
constexpr int kScenariosChecked = 2;

std::vector<std::string> parts_of(const uint8_t *data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t k = 0; k < size; ++k) {
    if (data[k] == 0 && parts.size() < 3)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[k]);
  }
  parts.resize(3);
  return parts;
}

size_t line_count(const std::string &text) {
  return 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

void check_refused_set(SolverModel *model, const std::vector<std::string> &parts) {
  int line = -1;
  char text[ZK_FILE_ERROR_TEXT_SIZE] = "";
  ZKgetFileError(model, &line, text);
  size_t lines = 0;
  for (const std::string &part : parts) lines = std::max(lines, line_count(part));
  // Line 0: a fault found once the whole file was read.
  if (line < 0 || static_cast<size_t>(line) > lines + 1)
    fuzz::finding("a refused set kept line " + std::to_string(line) + " of texts of at most " +
                  std::to_string(lines) + " lines");
}

void check_scenario_models(SolverModel *model) {
  double scenarios = 0;
  if (ZKgetStocInfo(model, ZK_DINFO_STOC_NUM_SCENARIOS, -1, &scenarios) != 0) return;
  for (int k = 0; k < std::min(scenarios, static_cast<double>(kScenariosChecked)); ++k) {
    int error = 0;
    SolverModel *scenario = ZKgetScenarioModel(model, k, &error);
    if (!scenario) continue;
    fuzz::check_invariants(scenario, "scenario model");
    ZKdeleteModel(&scenario);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const int format = data[0] % 3;
  const std::vector<std::string> parts = parts_of(data + 1, size - 1);
  const fuzz::ScratchFile core(reinterpret_cast<const uint8_t *>(parts[0].data()), parts[0].size());
  const fuzz::ScratchFile time(reinterpret_cast<const uint8_t *>(parts[1].data()), parts[1].size());
  const fuzz::ScratchFile stoch(reinterpret_cast<const uint8_t *>(parts[2].data()),
                                parts[2].size());
  SolverModel *model = fuzz::new_model();
  const int rc = format == kCoreIsInstructionList
                     ? ZKreadSMPIFile(model, core.path(), time.path(), stoch.path())
                     : ZKreadSMPSFile(model, core.path(), time.path(), stoch.path(), format);
  if (rc != 0) {
    check_refused_set(model, parts);
  } else {
    fuzz::check_invariants(model, "read");
    check_scenario_models(model);
  }
  ZKdeleteModel(&model);
  return 0;
}
