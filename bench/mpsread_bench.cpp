// Reading a large MPS file: a generated model of 5,000,000 nonzeros (500,000 columns of ten
// entries, 100,000 rows, about 180 MB), read by our reader in fixed and in free format, by
// ZKreadMPSFile into a solver model (the read, the model's load calls and its statistics), and by
// the standalone Clp program, each in a child process so that its time and peak memory are its own.
// Counters: peak_MB (the child's maximum resident set) and child_cpu_s (its CPU time, steadier
// than the wall time on a busy machine). Goal: faster than Clp.
//
// Run: build/bench/mpsread_bench (ZK_MPS_BENCH_FILE=path keeps the generated file there instead
// of the temporary folder).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/mpsread.h"
#include "zunka.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 500000;
constexpr int kEntriesPerColumn = 10;

// Writes the model in fixed layout with 8-character names, which free format reads as well.
void write_model(const std::string &path) {
  std::FILE *out = std::fopen(path.c_str(), "w");
  if (!out) return;
  std::fprintf(out, "NAME          BIGMPS\nROWS\n N  COST\n");
  for (int i = 0; i < kRows; ++i) std::fprintf(out, " %c  R%07d\n", "LGE"[i % 3], i);
  std::fprintf(out, "COLUMNS\n");
  unsigned state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int j = 0; j < kColumns; ++j) {
    std::fprintf(out, "    C%07d  COST      %12.4f\n", j, (next() % 10000) / 100.0 - 50.0);
    for (int k = 0; k < kEntriesPerColumn; k += 2) {
      int r1 = static_cast<int>(next() % kRows);
      int r2 = static_cast<int>(next() % kRows);
      if (r2 == r1) r2 = (r2 + 1) % kRows;
      std::fprintf(out, "    C%07d  R%07d  %12.6f   R%07d  %12.6f\n", j, r1,
                   (next() % 100000) / 1000.0 - 50.0, r2, (next() % 100000) / 1000.0 - 50.0);
    }
  }
  std::fprintf(out, "RHS\n");
  for (int i = 0; i < kRows; i += 2)
    std::fprintf(out, "    RHS       R%07d  %12.3f   R%07d  %12.3f\n", i, 10.0 + i % 7, i + 1,
                 20.0 + i % 5);
  std::fprintf(out, "BOUNDS\n");
  for (int j = 0; j < kColumns; j += 5)
    std::fprintf(out, " UP BND       C%07d  %12.1f\n", j, 100.0 + j % 50);
  std::fprintf(out, "ENDATA\n");
  std::fclose(out);
}

const std::string &model_path() {
  static const std::string path = [] {
    const char *given = std::getenv("ZK_MPS_BENCH_FILE");
    std::string p = given ? given : (std::filesystem::temp_directory_path() / "zk_bigmps.mps");
    if (!std::filesystem::exists(p)) write_model(p);
    return p;
  }();
  return path;
}

// Runs `child` in a child process; returns its wall time, CPU time and peak memory (KB), or
// false when it did not end with status 0.
template <typename Child>
bool run_child(Child child, double *seconds, double *cpu_seconds, long *peak_kb) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return false;
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *peak_kb = usage.ru_maxrss;
  *cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename Child>
void measure(benchmark::State &state, Child child) {
  model_path();  // written once, before any timing
  long peak_kb = 0;
  double cpu_total = 0;
  for (auto _ : state) {
    double seconds = 0;
    double cpu_seconds = 0;
    if (!run_child(child, &seconds, &cpu_seconds, &peak_kb)) {
      state.SkipWithError("the read failed");
      return;
    }
    state.SetIterationTime(seconds);
    cpu_total += cpu_seconds;
  }
  state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["child_cpu_s"] = cpu_total / static_cast<double>(state.iterations());
}

int read_with_ours(int format) {
  MpsReadOptions options;
  options.format = format;
  MpsModel model;
  mpsmodel_init(&model);
  int rc = mpsread_read_file(model_path().c_str(), &options, &model);
  bool complete = model.num_nonzeros == kColumns * kEntriesPerColumn;
  mpsmodel_free(&model);
  return rc == 0 && complete ? 0 : 1;
}

// The whole export: the read, the hand-over to a solver model and its statistics.
int read_into_model() {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = env ? ZKcreateModel(env, &error) : nullptr;
  int nz = 0;
  int rc = model ? ZKreadMPSFile(model, model_path().c_str(), 1) : 1;
  if (rc == 0)
    ZKgetDimensions(model, nullptr, nullptr, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
  if (env) ZKdeleteEnv(&env);
  return rc == 0 && nz == kColumns * kEntriesPerColumn ? 0 : 1;
}

void BM_ZKreadMPSFile(benchmark::State &state) {
  measure(state, [] { return read_into_model(); });
}

void BM_OurReaderFixed(benchmark::State &state) {
  measure(state, [] { return read_with_ours(1); });
}
void BM_OurReaderFree(benchmark::State &state) {
  measure(state, [] { return read_with_ours(0); });
}

void BM_ClpProgram(benchmark::State &state) {
  measure(state, [] {
    std::freopen("/dev/null", "w", stdout);
    execlp("clp", "clp", model_path().c_str(), "-quit", static_cast<char *>(nullptr));
    return 127;  // clp is not installed
  });
}

BENCHMARK(BM_OurReaderFixed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OurReaderFree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZKreadMPSFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClpProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
