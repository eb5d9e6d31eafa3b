// Any text as the model of a command script through the callable library: the model is entered,
// compiled and solved by GO under small iteration and time limits, and a progress callback asks
// for an interrupt once the run has taken a few seconds, so that no input runs long. Every run
// must end and leave the environment deletable. Output goes to /dev/null; files the model names
// land in the folder the fuzzer runs in (scripts/fuzz runs it in a folder of its own).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "tarpd.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The engine's command line holds this many characters; it sees no more of a line.
constexpr size_t kLineWidth = 800;
constexpr auto kRunTime = std::chrono::seconds(3);

using Clock = std::chrono::steady_clock;

// Whether the engine would take the line for the END of the model entry: its characters, with
// blanks and comments ("!" up to ";") skipped, start with END in any case. Taking more lines than
// the engine does keeps the rest of the input inside the model text.
bool ends_model_entry(std::string_view line) {
  std::string significant;
  for (size_t p = 0; p < line.size() && significant.size() < 3; ++p) {
    if (line[p] == '!') {
      p = line.find(';', p);
      if (p == std::string_view::npos) break;
    } else if (line[p] != ' ' && line[p] != '\t') {
      significant += static_cast<char>(line[p] >= 'a' && line[p] <= 'z' ? line[p] - 32 : line[p]);
    }
  }
  return significant == "END";
}

// The input as model lines: cut where the engine cuts them, NULs as blanks, END lines left out.
std::string model_text(const uint8_t *data, size_t size) {
  std::string text;
  std::string_view input(reinterpret_cast<const char *>(data), size);
  while (!input.empty()) {
    const size_t end = std::min(input.find_first_of("\r\n"), input.size());
    std::string line(input.substr(0, std::min(end, kLineWidth)));
    input.remove_prefix(std::min(end + 1, input.size()));
    for (char &c : line)
      if (c == '\0') c = ' ';
    if (!ends_model_entry(line)) text += line + '\n';
  }
  return text;
}

int stop_when_late(TpoEnv *, int, void *user_data) {
  return Clock::now() > *static_cast<Clock::time_point *>(user_data) ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string script =
      "SET ITRLIM 200\nSET TIMLIM 2\nMODEL:\n" + model_text(data, size) + "END\nGO\nQUIT\n";
  TpoEnv *env = ZKcreateEnvTpo();
  if (!env) fuzz::finding("no environment");
  Clock::time_point deadline = Clock::now() + kRunTime;
  ZKsetCallbackSolverTpo(env, stop_when_late, &deadline);
  ZKopenLogFileTpo(env, "/dev/null");
  ZKexecuteScriptTpo(env, script.c_str());
  if (ZKdeleteEnvTpo(env) != 0) fuzz::finding("the environment could not be deleted");
  return 0;
}
