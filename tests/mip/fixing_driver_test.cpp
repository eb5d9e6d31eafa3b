// The fixing heuristic driver: its time cap over a table; called as the root cut rounds call it
// on random pure binary models with set-packing rows, both senses, with and without an
// incumbent, it answers 0 to 2, gives the strong branching level, its wall deadline and the
// parameters back, leaves a feasible incumbent no worse than before, and every better point
// stays within the bounds and satisfies every cut it added; with a short work area it changes
// nothing. Whole searches of such models with the driver switched on end at the enumerated
// optimum.
#include <gtest/gtest.h>

#include <vector>

#include "mip/blocks/block_structure.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/heuristics/fixing_driver.h"
#include "mip/heuristics/rins.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/cut_resolve.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/random_block_mip.h"
#include "tests/mip/random_packing_mip.h"
#include "tests/mip/search_run.h"

namespace {

TEST(FixingDriverTimeCap, Table) {
  struct Case {
    double root, presolve, left, min_time;
    bool submip;
    double cap;
  };
  const std::vector<Case> cases = {
      {4, 12, 200, 0, false, 200.0 * 2 / 3},  // C = 50 x 4 + 10 x 10 = 300, two thirds of 200
      {4, 12, 200, 0, true, 300},             // a heuristic sub-MIP keeps C
      {0.1, 0, 36000, 0, false, 100},         // at least 100 s
      {20, 5, 36000, 0, false, 650},          // 30 x 20 + 10 x 5
      {100, 0, 36000, 0, false, 1800},        // capped by max(1800, 2 T)
      {1000, 0, 36000, 0, false, 2000},       // 2 T
      {1, 0, 36000, 500, false, 500},         // the minimum heuristic time raises it
      {1, 0, 200, 500, false, 100},           // not raised beyond twice the time left
  };
  for (const Case &c : cases)
    EXPECT_NEAR(bnbheu_fixing_time_cap(c.root, c.presolve, c.left, c.min_time, c.submip), c.cap,
                1e-9)
        << c.root << " " << c.presolve << " " << c.left;
}

struct FixingDriverRun : HeuristicContextRun {
  std::vector<int> work;
  CutStatistics stats;
  int error = 0, stop = 0, cuts_added = 0, entry_cuts = 0;

  void prepare(const DenseLp &dense) {
    start(dense);
    classify_rows();
    model->cut_rows_flag = 1;
    ASSERT_EQ(cutpool_reserve_cuts(model, 50, 0), 0);
    ASSERT_EQ(divbandb_solve_cut_relaxation(&ctx, 0), 2);
    ASSERT_EQ(bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, 1, nullptr), 0);
  }
  int run(int cut_round, long long work_extra = 60) {
    work.assign(
        static_cast<size_t>(ctx.lpdata.col_count + bnbheu_rins_work_need(&ctx) + work_extra), 0);
    error = 7;
    stop = 5;
    cuts_added = 0;
    cutpool_get_status(model, &entry_cuts, nullptr);
    return bnbheu_fixing_driver(&ctx, work.data(), static_cast<int>(work.size()), &cuts_added, 50,
                                1, 1, 1, cut_round == 0, 0.001, &stats, &error, &stop, cut_round);
  }
  bool holds_cuts(const std::vector<double> &x) {
    int count = 0;
    cutpool_get_status(model, &count, nullptr);
    for (int i = entry_cuts; i < count; ++i) {
      char sense = 0;
      int length = 0, *cols = nullptr;
      double *coefs = nullptr, rhs = 0;
      cutpool_get_cut(model, i, nullptr, &sense, nullptr, &length, &cols, &coefs, &rhs);
      double act = 0;
      for (int k = 0; k < length; ++k) act += coefs[k] * x[cols[k]];
      if ((sense == 'L' && act > rhs + 1e-9) || (sense == 'G' && act < rhs - 1e-9)) return false;
    }
    return true;
  }
};

// The first run of a phase (dives, fixings by levels) and a later one (with the neighbourhood
// search once an incumbent exists), from no incumbent or from a feasible point.
TEST_F(FixingDriverRun, KeepsTheModelAndCutsOffNoBetterPoint) {
  int runs = 0, found = 0, with_cuts = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const DenseLp dense = random_packing_mip(seed, 9);
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(dense, dense.lower, dense.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    if (points.size() < 2) continue;
    prepare(dense);
    if (seed % 2) offer(points[(seed * 3) % points.size()]);
    ctx.settings.strong_branch_level = 40;
    const HeuristicVisibleState before = visible_state();
    const double before_objective = seed % 2 ? incumbent_min_objective() : 1e30;
    for (const int cut_round : {0, 1}) {
      const int result = run(cut_round);
      ++runs;
      EXPECT_GE(result, 0) << seed;
      EXPECT_LE(result, 2) << seed;
      EXPECT_EQ(error, 0) << seed;
      EXPECT_EQ(ctx.settings.strong_branch_level, 40) << seed;
      EXPECT_EQ(ctx.heuristics.wall_deadline, -1) << seed << ": the cap ends with the driver";
      EXPECT_EQ(ctx.heuristics.work_deadline, -1) << seed << ": on both clocks";
      EXPECT_EQ(visible_state().params, before.params) << seed;
      with_cuts += cuts_added > 0;
    }
    if (ctx.outcome.mip_status != 3) continue;
    ++found;
    EXPECT_EQ(mip_point_violation(lp, incumbent_point()), "") << seed;
    const double final_objective = incumbent_min_objective();
    EXPECT_LE(final_objective, before_objective + 1e-9) << seed;
    for (const std::vector<double> &x : points) {
      double obj = 0;
      for (size_t j = 0; j < x.size(); ++j) obj += lp.costs[j] * x[j] * lp.sense;
      if (obj >= final_objective - 1e-9) continue;
      EXPECT_TRUE(holds_cuts(x)) << seed;
      for (size_t j = 0; j < x.size(); ++j) {
        EXPECT_GE(x[j], model->lower[j]) << seed << " column " << j;
        EXPECT_LE(x[j], model->upper[j]) << seed << " column " << j;
      }
    }
  }
  EXPECT_GT(runs, 40);
  EXPECT_GT(found, 15);
  EXPECT_GT(with_cuts, 0);
}

// With a work area too short for the searches nothing runs and nothing changes.
TEST_F(FixingDriverRun, ShortWorkAreaChangesNothing) {
  prepare(random_packing_mip(4, 9));
  offer(std::vector<double>(9, 0.0));
  const HeuristicVisibleState before = visible_state();
  const double objective = ctx.incumbent.incumbent_obj;
  EXPECT_EQ(run(1, -ctx.lpdata.col_count), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(stop, 0);
  EXPECT_EQ(cuts_added, 0);
  EXPECT_TRUE(visible_state() == before);
  EXPECT_EQ(ctx.incumbent.incumbent_obj, objective);
}

struct FixingDriverSearch : ModelFixture {};

// Whole searches with the driver switched on in the root cut rounds: the optimum of
// enumeration, either sense.
TEST_F(FixingDriverSearch, RandomSearchesEndAtTheEnumeratedOptimum) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const DenseLp lp = random_packing_mip(seed, 14);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    const int cut_level = model->mip_params->mip_cutlevel_top;
    const double found = run_search(
        model,
        [&](MipBnbContext &c) {
          c.settings.fixing_driver = 1;
          c.settings.cut_level_top = cut_level;
        },
        [&](const MipBnbContext &c) { return incumbent_objective(c); });
    EXPECT_NEAR(found >= 1e30 ? 1e30 : found * lp.sense, best, 1e-6) << seed;
  }
}

}  // namespace

namespace {

struct FixingDriverBlocks : FixingDriverRun {};

// The first call on a model split into independent blocks, with an incumbent and an open gap,
// runs the worker over the blocks' own sub-MIPs: every block ends holding its optimal part and
// the composed incumbent is the optimum, either sense.
TEST_F(FixingDriverBlocks, TheFirstCallLeavesEveryBlockAtItsOptimum) {
  std::mt19937 gen(11);
  int checked = 0;
  for (int t = 0; t < 40; ++t) {
    RandomMipShape shape;
    shape.max_width = 2;
    RandomBlockMip r = random_block_mip(gen, shape, 3);
    // Costs large against the worker's gap offset, so that its reduced costs fix columns.
    for (double &c : r.whole.costs) c *= 20;
    for (DenseLp &b : r.blocks)
      for (double &c : b.costs) c *= 20;
    const double best = random_block_mip_optimum(r);
    if (best >= 1e30) continue;
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(r.whole, r.whole.lower, r.whole.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    if (points.size() < 2) continue;
    prepare(r.whole);
    std::vector<std::vector<int>> lists(3);
    for (int b = 0; b < 3; ++b)
      for (int k = 0; k < 5; ++k) lists[b].push_back(5 * b + k);
    ASSERT_EQ(knapsolve_build_block_structure(&ctx, lists), 0);
    ctx.bounds.best_bound = r.whole.sense * ctx.relax.snapshot.obj;
    ASSERT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
    offer(points[points.size() / 2]);
    model->mip_active = 1;  // the column types change as inside a solve
    const int result = run(0);
    model->mip_active = 0;
    EXPECT_EQ(error, 0) << t;
    EXPECT_GE(result, 0) << t;
    EXPECT_NEAR(incumbent_min_objective(), best, 1e-6) << t;
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(ctx.blocks.block_status[b], kBlockHasPart) << t << " block " << b;
      const double part = enumerated_optimum(r.blocks[b], r.blocks[b].lower, r.blocks[b].upper);
      EXPECT_NEAR(ctx.blocks.block_inc_obj[b] * r.whole.sense, part, 1e-6) << t << " block " << b;
    }
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
