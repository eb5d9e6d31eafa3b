// The infeasible-set filters side by side: the time of ZKfindIIS (rows only, level 1) per filter
// on the public infeasible LPs and on netlib LPs made infeasible by raising one column's lower
// bound past what the rows allow, beside a plain deletion filter written here (one row freed at a
// time, put back when the rest becomes feasible), which finds the same kind of set.
//
// Counters: rows (the set's size) and solves (the sub-model solves spent).
//
// Run: build/bench/iis_filters_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/netlib_files.h"
#include "zunka.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRaise = 1e4;  // the raised lower bound that makes a netlib LP infeasible
constexpr int kTries = 50;      // columns tried per netlib LP

struct Instance {
  std::string path;
  int col = -1;  // the column whose lower bound is raised; -1 for the infeasible LPs as given
};

struct Session {
  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
  Session() {
    int error = 0;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
  }
  ~Session() { ZKdeleteEnv(&env); }
  // Reads the instance and solves it; true when the solve finds it infeasible.
  bool load(const Instance &lp) {
    if (ZKreadMPSFile(model, lp.path.c_str(), 1) != 0) return false;
    if (lp.col >= 0) {
      double raised = kRaise;
      ZKmodifyLowerBounds(model, 1, &lp.col, &raised);
    }
    int status = 0;
    return ZKoptimize(model, 0, &status) == 0 && status == 3;
  }
};

// The first of the first kTries columns whose lower bound, raised to kRaise (below its upper
// bound), makes the LP infeasible; -1 when none does.
int infeasible_column(const std::string &path) {
  Session probe;
  if (ZKreadMPSFile(probe.model, path.c_str(), 1) != 0) return -1;
  int n = 0;
  ZKgetInfo(probe.model, ZK_IINFO_NUM_VARS, &n);
  std::vector<double> upper(n);
  ZKgetLPData(probe.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, upper.data());
  for (int j = 0; j < n && j < kTries; ++j) {
    if (upper[j] <= kRaise) continue;
    Session s;
    if (s.load({path, j})) return j;
  }
  return -1;
}

int plain_deletion_filter(SolverModel *model) {
  int m = 0, kept = 0;
  ZKgetInfo(model, ZK_IINFO_NUM_CONS, &m);
  std::vector<char> types(m + 1);
  ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, types.data(), nullptr, nullptr, nullptr,
              nullptr, nullptr, nullptr);
  for (int i = 0; i < m; ++i) {
    char free_row = 'N';
    ZKmodifyConstraintType(model, 1, &i, &free_row);
    int status = 0;
    ZKoptimize(model, 2, &status);
    if (status != 3) {
      ZKmodifyConstraintType(model, 1, &i, &types[i]);
      ++kept;
    }
  }
  return kept;
}

// method -1: the plain deletion filter above.
void run(benchmark::State &state, const Instance &lp, int method) {
  double rows = 0, solves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    if (!s.load(lp)) {
      state.SkipWithError("not infeasible");
      return;
    }
    ZKsetModelIntParameter(s.model, ZK_IPARAM_IIS_METHOD, method < 0 ? 1 : method);
    state.ResumeTiming();
    if (method < 0) {
      rows = plain_deletion_filter(s.model);
      int m = 0;
      ZKgetInfo(s.model, ZK_IINFO_NUM_CONS, &m);
      solves = m;
    } else {
      if (ZKfindIIS(s.model, 1) != 0) {
        state.SkipWithError("search failed");
        return;
      }
      int found = 0, count = 0;
      ZKgetInfo(s.model, ZK_IINFO_NUM_IIS_ROWS, &found);
      ZKgetInfo(s.model, ZK_IINFO_IIS_LPCOUNT, &count);
      rows = found;
      solves = count;
    }
  }
  state.counters["rows"] = rows;
  state.counters["solves"] = solves;
}

const bool registered = [] {
  std::vector<std::pair<std::string, Instance>> instances;
  for (const auto &entry : fs::directory_iterator(fs::path(ZK_TEST_FIXTURE_DIR) / "mps/infeasible"))
    instances.push_back({entry.path().stem().string(), {entry.path().string(), -1}});
  static const fs::path folder = fs::temp_directory_path() / "iis_filters_bench";
  for (const fs::path &file : benchnetlib::unpack_netlib(folder)) {
    const int col = infeasible_column(file.string());
    if (col >= 0)
      instances.push_back(
          {file.stem().string() + "+lb" + std::to_string(col), {file.string(), col}});
  }
  const std::map<int, const char *> methods = {{-1, "plain"},      {1, "deletion"},
                                               {3, "generalized"}, {4, "depth_first"},
                                               {5, "fast_scan"},   {6, "elastic"}};
  for (const auto &[name, lp] : instances)
    for (const auto &[method, label] : methods)
      benchmark::RegisterBenchmark((name + "/" + label).c_str(), run, lp, method)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  return true;
}();

}  // namespace
