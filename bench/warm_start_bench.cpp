// Warm starts after bound changes, the way branch and bound uses them: on a netlib LP solved to
// its optimum, 10,000 bound changes, each followed by a dual simplex re-solve from the patched
// simplex work. The changes come in pairs: a basic column's upper bound is tightened halfway
// towards its lower bound, the model is re-solved, the bound is put back and the model re-solved
// again, column after column.
//
// Counters: us_per_change (one bound change with its re-solve), iterations_per_change, and
// cold_solve_us / cold_iterations (one solve of the same LP from scratch, for comparison).
//
// Run: build/bench/warm_start_bench (ZK_WARM_START_LP=netlib/<name>.mps.gz picks another LP of
// the test fixtures).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kChanges = 10000;
constexpr int kDual = 2;

std::string lp_file() {
  const char *chosen = std::getenv("ZK_WARM_START_LP");
  return std::string(ZK_TEST_FIXTURE_DIR) + "/mps/" + (chosen ? chosen : "netlib/share1b.mps.gz");
}

// Unpacks the fixture into a temporary plain MPS file; returns its path (empty on failure).
std::string unpacked_lp() {
  gzFile in = gzopen(lp_file().c_str(), "rb");
  if (!in) return {};
  char path[] = "/tmp/warm_start_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    gzclose(in);
    return {};
  }
  std::FILE *out = fdopen(fd, "wb");
  char buffer[65536];
  int got = 0;
  while ((got = gzread(in, buffer, sizeof buffer)) > 0) std::fwrite(buffer, 1, got, out);
  std::fclose(out);
  gzclose(in);
  return path;
}

struct Session {
  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
  explicit Session(const std::string &path) {
    int error = 0;
    env = ZKcreateEnv(&error, nullptr);
    model = env ? ZKcreateModel(env, &error) : nullptr;
    if (model && ZKreadMPSFile(model, path.c_str(), 1) != 0) model = nullptr;
  }
  ~Session() { ZKdeleteEnv(&env); }
  int solve() {
    int status = 0;
    return ZKoptimize(model, kDual, &status) == 0 ? status : -1;
  }
};

// The next basic column from `from` on (cyclically) with room to tighten, or -1.
int next_basic_column(const SolverModel *model, int from) {
  const LpSolution *sol = model->lp_solution;
  for (int k = 0; k < model->num_cols; ++k) {
    const int j = (from + k) % model->num_cols;
    if (sol->col_basis[j] >= 0 && sol->x[j] > model->lower[j] + 1e-6) return j;
  }
  return -1;
}

void BM_BoundChangesWithWarmResolves(benchmark::State &state) {
  const std::string path = unpacked_lp();
  Session cold(path), warm(path);
  if (!cold.model || !warm.model) {
    state.SkipWithError("the LP could not be read");
    std::remove(path.c_str());
    return;
  }
  std::remove(path.c_str());
  for (auto _ : state) {
    const auto cold_start = std::chrono::steady_clock::now();
    cold.solve();
    const double cold_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - cold_start)
            .count();
    const double cold_iterations = cold.model->lp_solution->sim_iters;
    if (warm.solve() != kSolStatusBasicOptimal) {
      state.SkipWithError("the LP did not solve to optimality");
      return;
    }
    double iterations = 0;
    int column = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int change = 0; change < kChanges; change += 2) {
      column = next_basic_column(warm.model, column);
      if (column < 0) break;
      const double upper = warm.model->upper[column];
      const double lower = warm.model->lower[column];
      const double tightened = lower + 0.5 * (warm.model->lp_solution->x[column] - lower);
      ZKmodifyUpperBounds(warm.model, 1, &column, &tightened);
      warm.solve();
      iterations += warm.model->lp_solution->sim_iters;
      ZKmodifyUpperBounds(warm.model, 1, &column, &upper);
      warm.solve();
      iterations += warm.model->lp_solution->sim_iters;
      ++column;
    }
    const double elapsed_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_change"] = elapsed_us / kChanges;
    state.counters["iterations_per_change"] = iterations / kChanges;
    state.counters["cold_solve_us"] = cold_us;
    state.counters["cold_iterations"] = cold_iterations;
  }
}
BENCHMARK(BM_BoundChangesWithWarmResolves)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
