// The netlib LPs solved by our barrier route (ZKoptimize method 3) and by Clp's own barrier
// (ClpSimplex::initialSolve with its barrier, presolve off as ours has none), both in this
// process on the same MPS files: without crossover (the interior optimum) and with it (an
// optimal basis). Only the solves are timed; reading the files is not.
//
// Run: build/bench/barrier_vs_clp [--benchmark_filter=...]. The totals and the ratios of our
// time to Clp's follow the table.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/netlib_files.h"
#include "zunka.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBarrier = 3;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ours(benchmark::State &state, std::string file, bool crossover) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = env ? ZKcreateModel(env, &error) : nullptr;
  if (!model || ZKreadMPSFile(model, file.c_str(), 1) != 0) {
    state.SkipWithError("the LP could not be read");
    ZKdeleteEnv(&env);
    return;
  }
  ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, crossover ? 0 : 1);
  for (auto _ : state) {
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    const int rc = ZKoptimize(model, kBarrier, &status);
    state.SetIterationTime(seconds_since(start));
    if (rc != 0 || (status != 1 && status != 2)) {
      state.SkipWithError("the solve failed");
      break;
    }
  }
  ZKdeleteEnv(&env);
}

void clp(benchmark::State &state, std::string file, bool crossover) {
  ClpSimplex read;
  read.setLogLevel(0);
  read.messageHandler()->setLogLevel(0);
  if (read.readMps(file.c_str(), true, false) != 0) {
    state.SkipWithError("the LP could not be read");
    return;
  }
  ClpSolve options;
  options.setSolveType(crossover ? ClpSolve::useBarrier : ClpSolve::useBarrierNoCross);
  options.setPresolveType(ClpSolve::presolveOff);
  for (auto _ : state) {
    ClpSimplex model(read);  // a fresh copy each time, made outside the timing
    model.setLogLevel(0);
    model.messageHandler()->setLogLevel(0);
    const auto start = std::chrono::steady_clock::now();
    model.initialSolve(options);
    state.SetIterationTime(seconds_since(start));
    if (model.problemStatus() != 0) {
      state.SkipWithError("the solve failed");
      break;
    }
  }
}

// Adds up the mean time of each family ("Ours/nocross", "ClpBarrier/cross", ...) over the files.
class TotalsReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const std::string family = name.substr(0, name.find('/', name.find('/') + 1));
      totals_[family] += run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintTotals() const {
    std::printf("\nTotals over the netlib set (ms per solve, summed over the files):\n");
    for (const auto &[family, total] : totals_)
      std::printf("  %-20s %10.2f\n", family.c_str(), total);
    for (const char *kind : {"nocross", "cross"}) {
      auto mine = totals_.find(std::string("Ours/") + kind);
      auto theirs = totals_.find(std::string("ClpBarrier/") + kind);
      if (mine != totals_.end() && theirs != totals_.end() && theirs->second > 0)
        std::printf("Ratio ours / Clp's barrier (%s): %.3f\n", kind, mine->second / theirs->second);
    }
  }

 private:
  std::map<std::string, double> totals_;
};

}  // namespace

int main(int argc, char **argv) {
  const fs::path folder = fs::temp_directory_path() / ("zk_barrier_" + std::to_string(getpid()));
  const std::vector<fs::path> files = benchnetlib::unpack_netlib(folder);
  for (const bool crossover : {false, true}) {
    const std::string kind = crossover ? "cross/" : "nocross/";
    for (const fs::path &file : files) {
      const std::string name = file.stem().string();
      benchmark::RegisterBenchmark(("Ours/" + kind + name).c_str(), ours, file.string(), crossover)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("ClpBarrier/" + kind + name).c_str(), clp, file.string(),
                                   crossover)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  TotalsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTotals();
  benchmark::Shutdown();
  fs::remove_all(folder);
  return 0;
}
