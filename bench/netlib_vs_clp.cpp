// The netlib LPs solved by our standalone solver (zk_lpsolve: ZKreadMPSFile and ZKoptimize with
// the dual simplex and its default presolve) and by the standalone Clp program (Debian package
// coinor-clp) with the dual simplex, presolve off, and with its default presolve, the like of
// ours. Each run
// is a child process, so both sides pay the same for starting up and reading the file; the
// benchmark times whole runs (wall clock, and the child's CPU time, steadier on a busy machine).
// Goals: our total time at most 1.1 times Clp's own with presolve off (ClpDual), and at most
// Clp's with its presolve (ClpDefault).
//
// Run: build/bench/netlib_vs_clp [--benchmark_repetitions=...]. The totals and ratios follow the
// table.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/netlib_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunsPerFile = 20;

struct ChildTimes {
  double wall = -1;  // seconds; negative when the child failed
  double cpu = 0;    // user and system seconds of the child
};

// Runs `argv` as a child with its output discarded.
ChildTimes run_child(const std::vector<std::string> &argv) {
  ChildTimes times;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return times;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return times;
  times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  times.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return times;
}

void measure(benchmark::State &state, std::vector<std::string> argv) {
  double cpu = 0;
  for (auto _ : state) {
    ChildTimes times = run_child(argv);
    if (times.wall < 0) {
      state.SkipWithError("the solve failed");
      return;
    }
    state.SetIterationTime(times.wall);
    cpu += times.cpu;
  }
  state.counters["child_cpu_ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
}

// Adds up the mean time of every run family ("ZKoptimize", "ClpDual", ...) over the files.
class TotalsReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::string name = run.benchmark_name();
      std::string family = name.substr(0, name.find('/'));
      totals_[family] += run.GetAdjustedRealTime();
      auto cpu = run.counters.find("child_cpu_ms");
      if (cpu != run.counters.end()) cpu_totals_[family] += cpu->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintTotals() const {
    std::printf("\nTotals over the netlib set (ms per solve, summed over the files):\n");
    std::printf("  %-12s %10s %10s\n", "", "wall", "child cpu");
    for (const auto &[family, total] : totals_)
      std::printf("  %-12s %10.2f %10.2f\n", family.c_str(), total, cpu_totals_.at(family));
    PrintRatio("wall", totals_);
    PrintRatio("child cpu", cpu_totals_);
  }

 private:
  static void PrintRatio(const char *what, const std::map<std::string, double> &totals) {
    auto ours = totals.find("ZKoptimize");
    for (const char *clp : {"ClpDual", "ClpDefault"}) {
      auto theirs = totals.find(clp);
      if (ours != totals.end() && theirs != totals.end() && theirs->second > 0)
        std::printf("Ratio ZKoptimize / %-10s (%s): %.3f\n", clp, what,
                    ours->second / theirs->second);
    }
  }

  std::map<std::string, double> totals_;
  std::map<std::string, double> cpu_totals_;
};

}  // namespace

int main(int argc, char **argv) {
  fs::path folder = fs::temp_directory_path() / ("zk_netlib_" + std::to_string(getpid()));
  std::vector<fs::path> files = benchnetlib::unpack_netlib(folder);
  for (const fs::path &file : files) {
    std::string name = file.stem().string();
    benchmark::RegisterBenchmark(("ZKoptimize/" + name).c_str(), measure,
                                 std::vector<std::string>{ZK_LPSOLVE_PATH, file.string(), "2"})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRunsPerFile);
    benchmark::RegisterBenchmark(
        ("ClpDual/" + name).c_str(), measure,
        std::vector<std::string>{"clp", file.string(), "-presolve", "off", "-dualsimplex", "-quit"})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRunsPerFile);
    benchmark::RegisterBenchmark(
        ("ClpDefault/" + name).c_str(), measure,
        std::vector<std::string>{"clp", file.string(), "-dualsimplex", "-quit"})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRunsPerFile);
  }
  benchmark::Initialize(&argc, argv);
  TotalsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTotals();
  benchmark::Shutdown();
  fs::remove_all(folder);
  return 0;
}
