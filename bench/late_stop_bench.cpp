// How late each solver stops: a model that takes several seconds, solved once with a time limit
// of 0.5 s and once with a progress callback that asks to stop from 0.5 s on (the callback is due
// every 0.05 s). Each row gives the limit, the time the call returned after (s), how late that
// was (s) past the limit or past 0.5 s, the callback calls after its first request to stop, when
// the callback was last called before 0.5 s and when it asked to stop (0 when it did not), and
// the call's return code. The target is a stop within 0.1 s.
//
// The models (fixed seeds):
// - random LP: m rows over 1.5 m columns in [0, 10], five entries per column in [-100, 100],
//   rows L, G, E with right-hand sides from a random integer point (so it is feasible), random
//   costs; the primal and the dual simplex and the barrier solve it (m = 6000: its normal
//   equations fill in, and one factorization takes seconds);
// - netlib dfl001 from the public test data beside the project, by the barrier;
// - the random LP (m = 3000) with every column integer, for the MIP;
// - the random LP (m = 3000) with one more row, the sum of the columns at least 10 n + 1 (beyond
//   the upper bounds), for the infeasible-set search (deletion filter, rows and bounds): its time
//   limit is counted in whole seconds, so its limit is 1 s;
// - a chain of N = 30000 cubic equations x_{i+1} = x_i + h (u_i - x_i^3), minimizing x_N, for
//   the local nonlinear solver.
//
// The integer solve on public MIPLIB files under settings that once ran steps without a look at
// the clock, each with a time limit of 1 s (the "mip_file/..." rows): misc07 and qiu with bit
// 0x2000 added to the default top cut level (the cardinality cuts' probes), cap6000 with every
// MIP presolve bit and heuristic level 5 (the presolve's dual fixing of binaries of two rows,
// and the separation rows), mas76 at heuristic level 11. Besides the columns above these rows
// give the time of the first progress callback and the longest wait between two callbacks (s).
//
// ZK_LATE_STOP_NO_PRESOLVE=1 in the environment switches the LP presolve off (the reduced model
// of the presolve route does not carry the time limit).
//
// Run: build/bench/late_stop_bench (each case runs once; a few minutes in all);
// --benchmark_filter=mip_file for the MIPLIB rows alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "zunka.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLimit = 0.5;          // seconds before the limit or the stop request
constexpr double kCallbackFreq = 0.05;  // so that the stop request comes on time
constexpr int kSimplexRows = 6000;
constexpr int kBarrierRows = 6000;
constexpr int kMipRows = 3000;
constexpr int kIisRows = 3000;
constexpr int kNlpSteps = 30000;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The callback's record: when the run started, when it first asked to stop, calls after that.
struct StopWatch {
  Clock::time_point start;
  bool stop_asked = false;
  double asked_at = 0.0;
  int calls_after = 0;
  double last_call_before = 0.0;  // the time of the last call before 0.5 s
  bool stops = false;             // whether this run stops from the callback
  double first_call = -1.0;       // the time of the first call
  double last_call = 0.0;
  double longest_wait = 0.0;  // the longest time between two calls (from the start on)
};

int watch(SolverModel *, int, void *data) {
  auto *w = static_cast<StopWatch *>(data);
  const double t = seconds_since(w->start);
  if (w->first_call < 0) w->first_call = t;
  w->longest_wait = std::max(w->longest_wait, t - w->last_call);
  w->last_call = t;
  if (w->stop_asked) {
    ++w->calls_after;
    return 1;
  }
  if (t < kLimit) w->last_call_before = t;
  if (!w->stops || t < kLimit) return 0;
  w->stop_asked = true;
  w->asked_at = t;
  return 1;
}

int nonzero(std::mt19937 &rng, int bound) {
  const int value = std::uniform_int_distribution<int>(-bound, bound - 1)(rng);
  return value < 0 ? value : value + 1;
}

int load_random_lp(SolverModel *model, int m, bool infeasible_row) {
  std::mt19937 rng(12345);
  const int n = m * 3 / 2, upper = 10, entries = 5;
  std::vector<double> x0(n), activity(m, 0.0), costs(n), values, lower(n, 0.0), ub(n, upper);
  std::vector<int> begins(n + 1), lengths(n), rows;
  std::vector<char> types(m);
  const char letters[] = "LGE";
  for (int i = 0; i < m; ++i) types[i] = letters[std::uniform_int_distribution<int>(0, 2)(rng)];
  std::vector<int> pick(m);
  for (int i = 0; i < m; ++i) pick[i] = i;
  for (int j = 0; j < n; ++j) {
    x0[j] = std::uniform_int_distribution<int>(0, upper)(rng);
    costs[j] = nonzero(rng, 100);
    begins[j] = static_cast<int>(rows.size());
    // Five distinct rows, ascending.
    for (int k = 0; k < entries; ++k)
      std::swap(pick[k], pick[std::uniform_int_distribution<int>(k, m - 1)(rng)]);
    std::vector<int> chosen(pick.begin(), pick.begin() + entries);
    std::sort(chosen.begin(), chosen.end());
    for (int i : chosen) {
      const double v = nonzero(rng, 100);
      rows.push_back(i);
      values.push_back(v);
      activity[i] += v * x0[j];
    }
    if (infeasible_row) {
      rows.push_back(m);
      values.push_back(1.0);
    }
    lengths[j] = static_cast<int>(rows.size()) - begins[j];
  }
  begins[n] = static_cast<int>(rows.size());
  std::vector<double> rhs(m);
  for (int i = 0; i < m; ++i) {
    const double slack = std::uniform_int_distribution<int>(1, 100)(rng);
    rhs[i] = types[i] == 'L'   ? activity[i] + slack
             : types[i] == 'G' ? activity[i] - slack
                               : activity[i];
  }
  if (infeasible_row) {
    types.push_back('G');
    rhs.push_back(10.0 * n + 1);
  }
  const int num_rows = m + (infeasible_row ? 1 : 0);
  return ZKloadLPData(model, num_rows, n, 1, 0.0, costs.data(), rhs.data(), types.data(),
                      static_cast<int>(rows.size()), begins.data(), lengths.data(), values.data(),
                      rows.data(), lower.data(), ub.data());
}

// x_{i+1} - x_i - h (u_i - x_i^3) = 0 for i < N, x_0 = 1, -2 <= u_i <= 2, minimize x_N.
int load_nlp_chain(SolverModel *model, int steps) {
  const int vars = 2 * steps + 1;
  const auto x = [](int i) { return i; };
  const auto u = [steps](int i) { return steps + 1 + i; };
  std::vector<int> code, con_begin, con_len;
  std::vector<double> numbers = {1.0 / steps};
  const auto var = [&code](int j) { code.insert(code.end(), {EP_PUSH_VAR, j}); };
  var(x(steps));
  const int obj_begin = 0, obj_len = static_cast<int>(code.size());
  for (int i = 0; i < steps; ++i) {
    con_begin.push_back(static_cast<int>(code.size()));
    var(x(i + 1));
    var(x(i));
    code.push_back(EP_MINUS);
    code.insert(code.end(), {EP_PUSH_NUM, 0});
    var(u(i));
    var(x(i));
    var(x(i));
    code.push_back(EP_MULTIPLY);
    var(x(i));
    code.push_back(EP_MULTIPLY);
    code.push_back(EP_MINUS);
    code.push_back(EP_MULTIPLY);
    code.push_back(EP_MINUS);
    con_len.push_back(static_cast<int>(code.size()) - con_begin.back());
  }
  std::vector<double> lower(vars, -1e30), upper(vars, 1e30), start(vars, 1.0);
  lower[x(0)] = upper[x(0)] = 1.0;
  for (int i = 0; i < steps; ++i) {
    lower[u(i)] = -2;
    upper[u(i)] = 2;
  }
  const std::string types(steps, 'E');
  int sense = 1;
  int rc = ZKloadNLPCode(model, steps, 1, vars, static_cast<int>(numbers.size()), &sense,
                         types.data(), nullptr, code.data(), static_cast<int>(code.size()), nullptr,
                         numbers.data(), start.data(), &obj_begin, &obj_len, con_begin.data(),
                         con_len.data(), lower.data(), upper.data());
  if (rc == 0) rc = ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 1);
  if (rc == 0) rc = ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1);
  return rc;
}

// A model file from the public test data beside the project (folder netlib or miplib3),
// unpacked into /tmp; an error when the data are not there.
int load_public_file(SolverModel *model, const std::string &folder, const std::string &name) {
  const std::string bench_dir = std::filesystem::path(__FILE__).parent_path().string();
  const std::string packed = bench_dir + "/../../shared/data/" + folder + "/" + name + ".mps.gz";
  const std::string plain = "/tmp/late_stop_" + name + ".mps";
  if (!std::filesystem::exists(packed)) return ZKERR_INTERNAL_ERROR;
  if (std::system(("gzip -dc '" + packed + "' > " + plain).c_str()) != 0)
    return ZKERR_INTERNAL_ERROR;
  return ZKreadMPSFile(model, plain.c_str(), 1);
}

enum class Solver { kPrimal, kDual, kBarrier, kBarrierDfl001, kMip, kIis, kNlp };

int load(SolverModel *model, Solver solver) {
  switch (solver) {
    case Solver::kPrimal:
    case Solver::kDual:
      return load_random_lp(model, kSimplexRows, false);
    case Solver::kBarrier:
      return load_random_lp(model, kBarrierRows, false);
    case Solver::kBarrierDfl001:
      return load_public_file(model, "netlib", "dfl001");
    case Solver::kMip: {
      int rc = load_random_lp(model, kMipRows, false);
      int n = 0;
      ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n);
      const std::string types(n, 'I');
      return rc == 0 ? ZKloadVarType(model, types.c_str()) : rc;
    }
    case Solver::kIis: {
      int rc = load_random_lp(model, kIisRows, true);
      int status = 0;
      if (rc == 0) rc = ZKoptimize(model, 2, &status);
      return rc == 0 && status == 3 ? 0 : ZKERR_INTERNAL_ERROR;
    }
    case Solver::kNlp:
      return load_nlp_chain(model, kNlpSteps);
  }
  return ZKERR_INTERNAL_ERROR;
}

// The limit this solver's run takes and the parameter that holds it.
double set_limit(SolverModel *model, Solver solver) {
  switch (solver) {
    case Solver::kMip:
      ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, kLimit);
      return kLimit;
    case Solver::kIis:
      ZKsetModelIntParameter(model, ZK_IPARAM_IIS_TIME_LIMIT, 1);
      return 1.0;
    default:
      ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, kLimit);
      return kLimit;
  }
}

int run_solver(SolverModel *model, Solver solver) {
  int status = 0;
  switch (solver) {
    case Solver::kPrimal:
      return ZKoptimize(model, 1, &status);
    case Solver::kDual:
      return ZKoptimize(model, 2, &status);
    case Solver::kBarrier:
    case Solver::kBarrierDfl001:
      return ZKoptimize(model, 3, &status);
    case Solver::kMip:
      return ZKsolveMIP(model, &status);
    case Solver::kIis:
      ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, 0);
      ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
      return ZKfindIIS(model, 3);
    case Solver::kNlp:
      return ZKoptimize(model, 0, &status);
  }
  return ZKERR_INTERNAL_ERROR;
}

// The row's counters of a run that began at w.start and has just returned `rc`; `due` is when
// it should have stopped.
void record(benchmark::State &state, const StopWatch &w, double limit, double due, int rc) {
  const double returned = seconds_since(w.start);
  state.SetIterationTime(returned);
  state.counters["limit_s"] = limit;
  state.counters["returned_s"] = returned;
  state.counters["late_s"] = returned - due;
  state.counters["calls_after_stop"] = w.calls_after;
  state.counters["asked_s"] = w.asked_at;
  state.counters["last_call_before_s"] = w.last_call_before;
  state.counters["first_call_s"] = w.first_call;
  state.counters["longest_wait_s"] = std::max(w.longest_wait, returned - w.last_call);
  state.counters["code"] = rc;
}

// by_callback false: the time limit stops the run; true: the callback does.
void late_stop(benchmark::State &state, Solver solver, bool by_callback) {
  for (auto _ : state) {
    int error = 0;
    SolverEnv *env = ZKcreateEnv(&error, nullptr);
    SolverModel *model = ZKcreateModel(env, &error);
    const int loaded = load(model, solver);
    if (loaded != 0) {
      state.SkipWithError(("the model did not load: " + std::to_string(loaded)).c_str());
      ZKdeleteEnv(&env);
      return;
    }
    ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, kCallbackFreq);
    if (std::getenv("ZK_LATE_STOP_NO_PRESOLVE"))
      ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0);
    StopWatch w;
    w.stops = by_callback;
    const double limit = by_callback ? kLimit : set_limit(model, solver);
    ZKsetCallback(model, watch, &w);
    w.start = Clock::now();
    const int rc = run_solver(model, solver);
    // A stop from the callback is due at 0.5 s: a callback that comes later is late too.
    record(state, w, limit, by_callback ? kLimit : limit, rc);
    ZKdeleteEnv(&env);
  }
}

struct Case {
  const char *name;
  Solver solver;
};
const Case kCases[] = {{"primal", Solver::kPrimal},   {"dual", Solver::kDual},
                       {"barrier", Solver::kBarrier}, {"barrier_dfl001", Solver::kBarrierDfl001},
                       {"mip", Solver::kMip},         {"iis", Solver::kIis},
                       {"nlp", Solver::kNlp}};

// A public MIPLIB file under integer parameters (id, value), with a time limit of 1 s.
struct MipFileCase {
  const char *name;
  const char *file;
  std::vector<std::pair<int, int>> params;
};

constexpr double kMipFileLimit = 1.0;
constexpr int kTopCutLevelDefault = 0x57FE;  // ZK_IPARAM_MIP_CUTLEVEL_TOP's default
const MipFileCase kMipFileCases[] = {
    {"misc07_cut_bit_2000", "misc07", {{ZK_IPARAM_MIP_CUTLEVEL_TOP, kTopCutLevelDefault | 0x2000}}},
    {"qiu_cut_bit_2000", "qiu", {{ZK_IPARAM_MIP_CUTLEVEL_TOP, kTopCutLevelDefault | 0x2000}}},
    {"cap6000_presolve_all_heuristic_5",
     "cap6000",
     {{ZK_IPARAM_MIP_PRELEVEL, 0x7FFFFFFE}, {ZK_IPARAM_MIP_HEULEVEL, 5}}},
    {"mas76_heuristic_11", "mas76", {{ZK_IPARAM_MIP_HEULEVEL, 11}}},
};

void mip_file_late_stop(benchmark::State &state, const MipFileCase *c) {
  for (auto _ : state) {
    int error = 0;
    SolverEnv *env = ZKcreateEnv(&error, nullptr);
    SolverModel *model = ZKcreateModel(env, &error);
    const int loaded = load_public_file(model, "miplib3", c->file);
    if (loaded != 0) {
      state.SkipWithError(("the model did not load: " + std::to_string(loaded)).c_str());
      ZKdeleteEnv(&env);
      return;
    }
    ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 0);
    for (const auto &[id, value] : c->params) ZKsetModelIntParameter(model, id, value);
    ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, kMipFileLimit);
    ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, kCallbackFreq);
    StopWatch w;
    ZKsetCallback(model, watch, &w);
    int status = 0;
    w.start = Clock::now();
    const int rc = ZKsolveMIP(model, &status);
    record(state, w, kMipFileLimit, kMipFileLimit, rc);
    ZKdeleteEnv(&env);
  }
}

int register_cases() {
  for (const MipFileCase &c : kMipFileCases)
    benchmark::RegisterBenchmark((std::string("mip_file/") + c.name).c_str(), mip_file_late_stop,
                                 &c)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  for (const Case &c : kCases) {
    for (bool by_callback : {false, true}) {
      const std::string name =
          std::string(c.name) + (by_callback ? "/callback_stop" : "/time_limit");
      benchmark::RegisterBenchmark(name.c_str(), late_stop, c.solver, by_callback)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kSecond);
    }
  }
  return 0;
}
const int kRegistered = register_cases();

}  // namespace
