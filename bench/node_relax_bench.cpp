// Node relaxation solves the way the tree search makes them: a public MIPLIB file's root
// relaxation solved once, then every integer column fractional at the root branched down and up
// in turn, each child solved through the relaxation solve of the tree (the dual simplex from the
// basis the previous solve left, with its checks and bookkeeping) and its bound put back
// afterwards; rounds of this are repeated until 2,000 node solves were made.
//
// Counters: node_solves_per_s, median_iterations (simplex iterations of one node solve).
//
// Run: build/bench/node_relax_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/netlib_files.h"
#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/relaxation/relax_accuracy.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "zunka.h"

namespace {

constexpr int kNodeSolves = 2000;
constexpr int kDual = 2;
const char *const kFiles[] = {"p0033", "lseu", "stein27"};

void set_bounds(MipBnbContext *ctx, int j, double lower, double upper) {
  ZKmodifyLowerBounds(ctx->model, 1, &j, &lower);
  ZKmodifyUpperBounds(ctx->model, 1, &j, &upper);
  ctx->lpdata.lower[j] = lower;
  ctx->lpdata.upper[j] = upper;
}

void BM_NodeRelaxations(benchmark::State &state) {
  namespace fs = std::filesystem;
  const std::string name = kFiles[state.range(0)];
  const fs::path folder = fs::temp_directory_path() / ("node_relax_" + std::to_string(getpid()));
  const fs::path path = benchnetlib::unpack_file(
      fs::path(ZK_TEST_FIXTURE_DIR) / "mps/miplib3" / (name + ".mps.gz"), folder);
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = env ? ZKcreateModel(env, &error) : nullptr;
  const bool read = model && !path.empty() && ZKreadMPSFile(model, path.c_str(), 1) == 0;
  fs::remove_all(folder);
  MipBnbContext ctx;
  ctx.model = model;
  ctx.relax.request = solve_request_of(model, 0);
  ctx.settings.itr_limit = -1;
  ctx.stats.start_time = tstamp_now();
  ctx.relax.switchfac_sim_ipm_iter = 0;  // the dual simplex throughout, as in the tree
  int not_integral = 0;
  if (!read || bblpdata_create(model, 1, 1, &ctx.lpdata, 0, 0, 0, 1e-9, 0, 0) != 0 ||
      bbipdata_create(model, &ctx.lpdata, 0, 0, 0, 1e-9, 1e-9, &ctx.ipdata, 1, &not_integral) !=
          0 ||
      bandb_resolve_relaxation(&ctx, kDual, -1, 0, 0, 0) != 0) {
    state.SkipWithError("the MIPLIB file could not be read or its root solved");
    ZKdeleteEnv(&env);
    return;
  }
  std::vector<double> x(ctx.lpdata.col_count);
  ZKgetPrimalSolution(model, x.data());
  ctx.node.row_rhs = ctx.lpdata.rhs;
  ctx.relax.solve_phase = 3;  // below the root
  std::vector<int> fractional;
  for (int p = 0; p < ctx.ipdata.int_col_count; ++p) {
    const int j = ctx.ipdata.int_col_list[p];
    if (std::fabs(x[j] - std::round(x[j])) > 1e-6) fractional.push_back(j);
  }
  for (auto _ : state) {
    std::vector<double> iterations;
    const auto start = std::chrono::steady_clock::now();
    while (static_cast<int>(iterations.size()) < kNodeSolves && !fractional.empty()) {
      for (int j : fractional) {
        const double lower = ctx.lpdata.lower[j], upper = ctx.lpdata.upper[j];
        const double sides[2][2] = {{lower, std::floor(x[j])}, {std::ceil(x[j]), upper}};
        for (const auto &side : sides) {
          set_bounds(&ctx, j, side[0], side[1]);
          const double before = ctx.stats.sim_iters;
          int status = 0, below = 0;
          bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallTree, nullptr, 1, &below, 0,
                                 -1e30, 0);
          iterations.push_back(ctx.stats.sim_iters - before);
          set_bounds(&ctx, j, lower, upper);
        }
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(iterations.begin(), iterations.end());
    state.counters["node_solves_per_s"] = iterations.size() / seconds;
    state.counters["median_iterations"] =
        iterations.empty() ? 0 : iterations[iterations.size() / 2];
  }
  bblpdata_free(&ctx.lpdata);
  bbipdata_free(&ctx.ipdata);
  ZKdeleteEnv(&env);
}
BENCHMARK(BM_NodeRelaxations)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
