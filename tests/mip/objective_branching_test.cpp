// Objective branching: the child bounds of strong branching at the root become the two-column
// cut "BOBJ" on a one-column objective (bounds rounded to the objective grid when it applies),
// nothing below the root, no cut from a candidate with a child the walk did not solve, and a
// best-bound raise for a wider objective only from both children of the chosen column; whole
// searches with it end at the enumerated optimum.
#include "mip/branching/objective_branching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "model/cut_pool.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip/solved_root_fixture.h"

namespace {

// min y with y >= 3 x0 + 2 x1 + 4 x2 and x0 + x1 + x2 >= 1.5: one objective column, y.
DenseLp one_column_objective() {
  return DenseLp{{{-3, -2, -4, 1}, {1, 1, 1, 0}},
                 "GG",
                 {0, 1.5},
                 {0, 0, 0, 1},
                 {0, 0, 0, 0},
                 {1, 1, 1, 100},
                 1,
                 "BBBC"};
}

struct ObjectiveBranchingTest : SolvedRootFixture {
  int pool_size() {
    int count = 0;
    cutpool_get_status(model, &count, nullptr);
    return count;
  }
  struct Cut {
    int length = 0;
    std::vector<int> cols;
    std::vector<double> coefs;
    double rhs = 0;
    char sense = 0;
    uint8_t type = 0;
  };
  Cut last_cut() {
    Cut c;
    int *cols = nullptr;
    double *coefs = nullptr;
    cutpool_get_cut(model, pool_size() - 1, nullptr, &c.sense, &c.type, &c.length, &cols, &coefs,
                    &c.rhs);
    c.cols.assign(cols, cols + c.length);
    c.coefs.assign(coefs, coefs + c.length);
    return c;
  }
  static SbLogEntry entry(int column, double frac, bool down, double down_obj, bool up,
                          double up_obj) {
    SbLogEntry e;
    e.column = column;
    e.frac = frac;
    e.down_recorded = down;
    e.down_obj = down_obj;
    e.up_recorded = up;
    e.up_obj = up_obj;
    return e;
  }
};

TEST_F(ObjectiveBranchingTest, TheCutJoinsTheRoundedChildBoundsOnlyAtTheRoot) {
  ASSERT_NO_FATAL_FAILURE(start(one_column_objective()));
  ASSERT_EQ(ctx.lpdata.obj_count, 1);
  ASSERT_EQ(ctx.lpdata.obj_index[0], 3);
  ctx.bounds.obj_step = 0.5;
  ctx.bounds.obj_lattice = 0;
  // grid, expected coefficient of x0 (minus the jump) and right-hand side
  const struct {
    double grid, jump, rhs;
  } cases[] = {{1, 3, 10}, {0.25, 2.5, 10}, {0.0005, 2.4, 10}};
  const std::vector<SbLogEntry> log = {entry(1, 0.3, true, 9.5, true, 9.8),
                                       entry(0, 0.5, true, 10.0, true, 12.4)};
  for (const auto &c : cases) {
    ctx.bounds.obj_grid = c.grid;
    int err = 0;
    const int before = pool_size();
    EXPECT_EQ(node_objective_branching(&ctx, log, 0, 9.0, 1, &err), 0) << "below the root";
    EXPECT_EQ(pool_size(), before);
    ASSERT_EQ(node_objective_branching(&ctx, log, 0, 9.0, 0, &err), 1) << c.grid;
    EXPECT_EQ(err, 0);
    ASSERT_EQ(pool_size(), before + 1);
    const Cut cut = last_cut();
    ASSERT_EQ(cut.length, 2);
    EXPECT_EQ(cut.cols, (std::vector<int>{0, 3}));
    EXPECT_NEAR(cut.coefs[0], -c.jump, 1e-9) << c.grid;
    EXPECT_NEAR(cut.coefs[1], 1, 1e-12);
    EXPECT_NEAR(cut.rhs, c.rhs, 1e-9);
    EXPECT_EQ(cut.sense, 'G');
    EXPECT_EQ(cut.type, kCutTypeObjective);
  }
}

TEST_F(ObjectiveBranchingTest, AChildTheWalkDidNotSolveGivesNoCutAndNoBound) {
  ASSERT_NO_FATAL_FAILURE(start(one_column_objective()));
  ctx.bounds.obj_step = 0;
  const int before = pool_size();
  int err = 0;
  // Only down children: the up side of x0 is unknown, so no cut may claim 12.4 for it.
  const std::vector<SbLogEntry> down_only = {entry(0, 0.5, true, 10.0, false, 0),
                                             entry(1, 0.5, true, 11.0, false, 0)};
  EXPECT_EQ(node_objective_branching(&ctx, down_only, 0, 9.0, 0, &err), 0);
  EXPECT_EQ(pool_size(), before);
  // A cut the node's point already satisfies is not offered again.
  const std::vector<SbLogEntry> met = {entry(0, 0.5, true, 9.0, true, 9.0)};
  EXPECT_EQ(node_objective_branching(&ctx, met, 0, 9.0, 0, &err), 0);
  EXPECT_EQ(pool_size(), before);
}

// min x0 + 2 x1 + 3 x2 + x3 over a covering row: several objective columns.
DenseLp wide_objective() {
  return DenseLp{{{2, 2, 2, 2}}, "G", {3}, {1, 2, 3, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"};
}

TEST_F(ObjectiveBranchingTest, TheBestBoundRisesOnlyWithBothChildrenOfTheChosenColumn) {
  ASSERT_NO_FATAL_FAILURE(start(wide_objective()));
  ASSERT_GT(ctx.lpdata.obj_count, 1);
  const double z = ctx.relax.snapshot.obj;
  const double before = ctx.bounds.best_bound;
  int err = 0;
  const std::vector<SbLogEntry> one_side = {entry(0, 0.5, true, z + 5, false, 0)};
  node_objective_branching(&ctx, one_side, 0, z, 0, &err);
  EXPECT_EQ(ctx.bounds.best_bound, before) << "the up child bounds nothing it was not solved";
  const std::vector<SbLogEntry> both = {entry(0, 0.5, true, z + 5, true, z + 2)};
  node_objective_branching(&ctx, both, 0, z, 1, &err);
  EXPECT_EQ(ctx.bounds.best_bound, before) << "below the root";
  node_objective_branching(&ctx, both, 0, z, 0, &err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(ctx.bounds.best_bound, z + 2, 1e-9);
}

// Whole searches: random models whose objective is one continuous column fixed to the costs by
// an equation (the cut's case) and the random MIPs as they are (the bound's case), in both
// senses, against enumeration.
DenseLp with_objective_column(DenseLp lp) {
  const size_t n = lp.costs.size();
  std::vector<double> row(n + 1, 0);
  for (size_t j = 0; j < n; ++j) row[j] = lp.costs[j];
  row[n] = -1;
  for (auto &r : lp.a) r.push_back(0);
  lp.a.push_back(row);
  lp.types.push_back('E');
  lp.rhs.push_back(0);
  for (double &c : lp.costs) c = 0;
  lp.costs.push_back(1);
  lp.lower.push_back(-1000);
  lp.upper.push_back(1000);
  if (lp.var_types.empty()) lp.var_types.assign(n, 'I');
  lp.var_types.push_back('C');
  return lp;
}

// The bit of the tree presolve level that switches objective branching on.
constexpr int kObjectiveBranchingBit = 0x8000;

struct ObjectiveBranchingSearch : ModelFixture {
  int branchings = 0;
  double search(const DenseLp &lp) {
    fresh();
    load_dense_lp(model, lp);
    return run_search(
        model, [](MipBnbContext &ctx) { ctx.settings.prelevel_tree |= kObjectiveBranchingBit; },
        [this](const MipBnbContext &ctx) {
          branchings += ctx.stats.objective_branchings;
          return incumbent_objective(ctx);
        });
  }
};

TEST_F(ObjectiveBranchingSearch, RandomMipsReachTheEnumeratedOptimum) {
  for (int t = 0; t < 16; ++t) {
    DenseLp lp = search_test_mip(t + 40, 8, 5, 7, 3, 11);
    lp.sense = t % 2 ? -1 : 1;
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    const double best = optimum * lp.sense;
    EXPECT_NEAR(search(lp), best, 1e-6 * (1 + std::fabs(best))) << "case " << t;
    EXPECT_NEAR(search(with_objective_column(lp)), best, 1e-6 * (1 + std::fabs(best)))
        << "case " << t << " with an objective column";
  }
  EXPECT_GT(branchings, 0);
}

}  // namespace
