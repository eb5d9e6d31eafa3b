// The objective level search on random small pure integer MIPs of both senses with integer
// costs (an objective grid of 1), from a bound below the optimum, with no incumbent, a worse one
// or the optimum: it ends proving the enumerated optimum, every bound it raises stays at or
// below it (also where sub-MIP results can be lost, outside an integer solve), and the model's
// rows, bounds, parameters and cut pool come back as they were. Without a grid, in another mode, or
// with the objective's columns all fixed it does nothing. Its sub-MIPs get the time limit with
// two seconds of slack, and none in a search without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/submip_request.h"
#include "mip/entry/mip_view_services.h"
#include "mip/heuristics/submip_resolve.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/search_run.h"
#include "tests/presolve/lp_model.h"

namespace {

struct LevelRun : HeuristicContextRun {
  void start_on_grid(const DenseLp &dense, double bound) {
    ASSERT_NO_FATAL_FAILURE(start(dense));
    ctx.bounds.obj_step = ctx.bounds.obj_grid = 1;
    ctx.bounds.best_bound = bound;
  }
};

TEST_F(LevelRun, ProvesTheEnumeratedOptimum) {
  int runs = 0, found = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    DenseLp dense = search_test_mip(seed, 6, 4, 3, 5, 9);
    dense.sense = seed % 2 ? 1 : -1;
    std::vector<std::pair<double, std::vector<double>>> ranked;
    enumerate_feasible_points(
        dense, dense.lower, dense.upper,
        [&](const std::vector<double> &x, double obj) { ranked.emplace_back(obj, x); });
    if (ranked.size() < 2) continue;
    std::sort(ranked.begin(), ranked.end());
    const double best = ranked[0].first;
    for (const int start_kind : {0, 1, 2, 3}) {
      // Internal sense is the minimising one: the bound lies 3.5 below the optimum.
      ASSERT_NO_FATAL_FAILURE(start_on_grid(dense, best - 3.5));
      if (start_kind == 1) offer(ranked.back().second);
      if (start_kind == 2) offer(ranked[0].second);
      if (start_kind == 3) {
        // Outside an integer solve, with the pool's rows in the relaxation: a model change drops
        // the solution record, a sub-MIP's result too, which proves nothing about its level.
        model->mip_active = 0;
        const int begin[2] = {0, 1}, column = 0;
        const double one = 1, rhs = lp.upper[0];
        const char sense = 'L';
        ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, &one, &column, &rhs, 0), 0);
        model->cut_rows_flag = 1;
        ASSERT_EQ(cutpool_attach_rows(model), 0);
      }
      const HeuristicVisibleState state = visible_state();
      const int rows = model->num_rows;
      int optimal = 0;
      const int rc = bnbheu_objective_level_search(&ctx, 10, -1, &optimal);
      ++runs;
      EXPECT_EQ(rc, 0) << seed;
      EXPECT_TRUE(visible_state() == state) << seed;
      EXPECT_EQ(model->num_rows, rows) << seed;
      EXPECT_LE(ctx.bounds.best_bound, best + 1e-6) << seed << " start " << start_kind;
      if (start_kind == 3) {
        if (optimal) {
          EXPECT_NEAR(incumbent_min_objective(), best, 1e-6) << seed;
        }
        continue;
      }
      EXPECT_EQ(optimal, 1) << seed << " start " << start_kind;
      ASSERT_EQ(ctx.outcome.mip_status, 3) << seed;
      EXPECT_NEAR(incumbent_min_objective(), best, 1e-6) << seed;
      EXPECT_EQ(mip_point_violation(dense, incumbent_point()), "") << seed;
      found += start_kind != 2;
    }
  }
  EXPECT_GT(runs, 80);
  EXPECT_GT(found, 40);
}

// The wall time limits of the sub-MIPs the level search started.
std::vector<double> g_level_limits;
int record_level_limit(MipBnbContext *search, SubMipSettings *settings, SubMipCounters *counters,
                       SubMipReport *report) {
  g_level_limits.push_back(settings->time_limit);
  return mip_search_services().start_subsolve(search, settings, counters, report);
}

TEST_F(LevelRun, SubMipsGetNoWallLimitInASearchWithoutOne) {
  DenseLp dense = search_test_mip(3, 6, 4, 3, 5, 9);
  const double best = enumerated_optimum(dense, dense.lower, dense.upper);
  ASSERT_LT(best, 1e30);
  static MipServices recording = mip_search_services();
  recording.start_subsolve = record_level_limit;
  for (const double limit : {10.0, -1.0}) {
    SCOPED_TRACE(limit);
    ASSERT_NO_FATAL_FAILURE(start_on_grid(dense, best - 3.5));
    ctx.services = &recording;
    g_level_limits.clear();
    int optimal = 0;
    EXPECT_EQ(bnbheu_objective_level_search(&ctx, limit, -1, &optimal), 0);
    EXPECT_EQ(optimal, 1);
    ASSERT_FALSE(g_level_limits.empty());
    for (const double held : g_level_limits) EXPECT_EQ(held, limit < 0 ? -1 : limit + 2);
  }
}

TEST_F(LevelRun, RunsOnlyOnAGridWithFreeObjectiveColumns) {
  const DenseLp dense = search_test_mip(4, 5, 3, 3, 5, 9);
  const double best = enumerated_optimum(dense, dense.lower, dense.upper);
  ASSERT_LT(best, 1e30);
  int optimal = 7;
  ASSERT_NO_FATAL_FAILURE(start_on_grid(dense, best - 2));
  EXPECT_EQ(bnbheu_objective_level_search(&ctx, 10, 0, &optimal), 0);
  EXPECT_EQ(optimal, 0);
  ctx.bounds.obj_grid = 0;
  EXPECT_EQ(bnbheu_objective_level_search(&ctx, 10, -1, &optimal), 0);
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  // Every objective column fixed: nothing to hold at a level.
  ASSERT_NO_FATAL_FAILURE(start_on_grid(dense, best - 2));
  for (int j = 0; j < model->num_cols; ++j) model->upper[j] = model->lower[j];
  EXPECT_EQ(bnbheu_objective_level_search(&ctx, 10, -1, &optimal), 0);
  EXPECT_EQ(optimal, 0);
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  EXPECT_DOUBLE_EQ(ctx.bounds.best_bound, best - 2);
}

}  // namespace
