// The clique pass and its aggregated bound rows against the cliques: the worked cases (a unit or
// the big binary fixed, the clique's units taken out of the row down to the big binary itself,
// the equations whose columns a clique fixes, the rows left alone, a packing row extended
// through its neighbours by the pass), and random models of aggregated bound rows and packing
// rows, and of packing rows alone, through the whole pass, after which the reduced model must
// keep the optimum and postsolve feasibly (brute force), both sparse copies and the activity
// data in step.
#include "mippresolve/mip_clique_bound_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_clique_pass.h"
#include "tests/presolve/gub_pass_fixture.h"
#include "tests/presolve/random_bound_row_mip.h"
#include "tests/presolve/random_clique_rows.h"

namespace {

struct CliqueBoundRows : GubPassFixture {
  int tighten(int k) {
    mipgub_build_clique_index(&ctx(), &index);
    mipgub_clique_bound_work_setup(&ctx(), index, &work);
    return mipgub_tighten_aggregated_row(&ctx(), &stack(), &counters(), &index, k, &work);
  }
  int pass(int row_reductions = 0, int doubletons = 0) {
    MipCliquePassArgs args;
    args.row_reductions = row_reductions;
    args.doubleton_equations = doubletons;
    return mipgub_clique_pass(&ctx(), &stack(), &counters(), args);
  }
  bool removed_at(int j, double v) { return ctx().col_status[j] < 0 && ctx().upper[j] == v; }
  CliqueIndex index;
  CliqueBoundRowWork work;
};

std::vector<double> costs(size_t n) {
  std::vector<double> c(n, -1.0);
  c[0] = 2.0;  // the big binary y costs, the units pay
  return c;
}

TEST_F(CliqueBoundRows, TheIndexHoldsPackingRowsAndTheTwoLiteralCliquesOfBoundRows) {
  // Columns y, x1, x2, x3: x1 + x2 + x3 <= 3y (class 6) and (1 - y) + x1 <= 1 (class 3).
  const DenseLp d = binary_dense_lp({{-3, 1, 1, 1}, {-1, 1, 0, 0}}, "LL", {0, 0}, costs(4));
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(lp().row_class[0], kRowOddBinaryForcing);
  mipgub_build_clique_index(&ctx(), &index);
  ASSERT_EQ(index.entries, (std::vector<int>{~0, ~0, ~0, 1}));
  EXPECT_EQ(index.slot_of_row, (std::vector<int>{1, 4}));
  std::vector<GubLiteral> lits;
  ASSERT_TRUE(mipgub_clique_literals(&ctx(), index, 1, &lits));
  ASSERT_EQ(lits.size(), 2u);
  EXPECT_EQ(lits[0].col, 0);
  EXPECT_EQ(lits[0].sign, -1);
  EXPECT_EQ(lits[1].col, 2);
  EXPECT_EQ(lits[1].sign, 1);
  index.kill_pair_cliques(0);
  EXPECT_FALSE(index.live(0));
  EXPECT_FALSE(index.live(2));
  EXPECT_TRUE(index.live(3));
  EXPECT_FALSE(mipgub_clique_literals(&ctx(), index, 1, &lits));
}

TEST_F(CliqueBoundRows, TheCliquesUnitsLeaveTheRowWithTheBigCoefficient) {
  struct Case {
    const char *name;
    DenseLp model;
    std::map<int, double> row;
  };
  const std::vector<Case> cases = {
      // x1 + x2 + x3 <= 3y with (1 - y) + x1 + x2 <= 1: x3 <= y.
      {"two units of three",
       binary_dense_lp({{-3, 1, 1, 1}, {-1, 1, 1, 0}}, "LL", {0, 0}, costs(4)),
       {{0, -1.0}, {3, 1.0}}},
      // x1 + (1 - x2) + x3 <= 3y written as 3y - x1 + x2 - x3 >= 1, with the clique
      // (1 - y) + x1 + (1 - x2) <= 1: x3 <= y.
      {"a greater-or-equal row with a complemented unit",
       binary_dense_lp({{3, -1, 1, -1}, {-1, 1, -1, 0}}, "GL", {1, -1}, costs(4)),
       {{0, 1.0}, {3, -1.0}}},
      // y's literal positive: x1 + x2 + 2y <= 2, clique y + x1 + x2 <= 1: nothing is left.
      {"every unit, the big coefficient dropped",
       binary_dense_lp({{2, 1, 1}, {1, 1, 1}}, "LL", {2, 1}, costs(3)),
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    ASSERT_EQ(lp().row_class[0], kRowOddBinaryForcing);
    const int r = tighten(0);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(row(0), c.row);
    EXPECT_EQ(checked(c.model, r), "");
  }
}

TEST_F(CliqueBoundRows, ACliqueAgainstTheRowFixesOneColumn) {
  struct Case {
    const char *name;
    DenseLp model;
    int col;
    double value;
  };
  const std::vector<Case> cases = {
      // x1 + x2 <= 2y and y + x1 <= 1: x1 = 1 would need y both ways.
      {"a unit", binary_dense_lp({{-2, 1, 1}, {1, 1, 0}}, "LL", {0, 1}, costs(3)), 1, 0.0},
      // (1 - y) + (1 - x1) <= 1: y = 0 would force x1 = 1, which the row forbids.
      {"the big binary", binary_dense_lp({{-2, 1, 1}, {-1, -1, 0}}, "LL", {0, -1}, costs(3)), 0,
       1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    const int r = tighten(0);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(removed_at(c.col, c.value));
    EXPECT_EQ(work.fixed, std::vector<int>{c.col});
    EXPECT_EQ(checked(c.model, r), "");
  }
}

TEST_F(CliqueBoundRows, ATwoLiteralCliqueOfAnotherBoundRowCounts) {
  // Columns y, x1, x2, w: x1 + x2 <= 2y, and x1 + w + 2y <= 2 gives the clique y + x1 <= 1.
  const DenseLp d = binary_dense_lp({{-2, 1, 1, 0}, {2, 1, 0, 1}}, "LL", {0, 2}, costs(4));
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(lp().row_class[1], kRowOddBinaryForcing);
  const int r = tighten(0);
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(removed_at(1, 0.0));
  EXPECT_EQ(checked(d, r), "");
}

TEST_F(CliqueBoundRows, EquationsFixTheirColumns) {
  struct Case {
    const char *name;
    DenseLp model;
    std::vector<std::pair<int, double>> fixed;
    bool row_live;
  };
  const std::vector<Case> cases = {
      // x1 + .. + x4 = 4y with (1 - y) + x1 + x2 + x3 <= 1: y = 1 would set three of the clique.
      {"the clique holds L_y and three units",
       binary_dense_lp({{-4, 1, 1, 1, 1}, {-1, 1, 1, 1, 0}}, "EL", {0, 0}, costs(5)),
       {{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, 0.0}, {4, 0.0}},
       false},
      // x1 + x2 = 2y with (1 - y) + x1 + z <= 1: one of (1 - y), x1 is 1, so z = 0.
      {"a clique member outside the row",
       binary_dense_lp({{-2, 1, 1, 0}, {-1, 1, 0, 1}}, "EL", {0, 0}, costs(4)),
       {{3, 0.0}},
       true},
      // x1 + x2 = 2y with y + (1 - x1) + (1 - x2) <= 1: y = 0 would set two of the clique.
      {"the clique holds the opposites",
       binary_dense_lp({{-2, 1, 1}, {1, -1, -1}}, "EL", {0, -1}, costs(3)),
       {{0, 1.0}, {1, 1.0}, {2, 1.0}},
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    const int r = tighten(0);
    EXPECT_EQ(r, 1);
    for (auto [j, v] : c.fixed) EXPECT_TRUE(removed_at(j, v)) << j;
    EXPECT_EQ(live(0), c.row_live);
    EXPECT_EQ(checked(c.model, r), "");
  }
}

TEST_F(CliqueBoundRows, AFixedColumnOfTheRowCountsInItsRightHandSide) {
  // Columns y, x1, x2, x3, z, f with f fixed at 1 but still in the row: x1 + x2 + x3 + f = 2y + 1
  // is x1 + x2 + x3 = 2y, whose room is 2, not 3. With the clique (1 - y) + x1 + z <= 1 the
  // point y = x2 = x3 = z = 1 stays feasible, so z must not be fixed.
  DenseLp d = binary_dense_lp({{-2, 1, 1, 1, 0, 1}, {-1, 1, 0, 0, 1, 0}}, "EL", {1, 0}, costs(6));
  d.lower[5] = 1;
  d.costs[4] = -5;
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(lp().row_class[0], kRowOddBinaryForcing);
  EXPECT_EQ(tighten(0), 0);
  EXPECT_EQ(ctx().col_status[4] >= 0, true);
  EXPECT_EQ(checked(d, 0), "");
}

TEST_F(CliqueBoundRows, RowsWithoutAUsableCliqueAreLeftAlone) {
  struct Case {
    const char *name;
    DenseLp model;
  };
  const std::vector<Case> cases = {
      {"two big coefficients",
       binary_dense_lp({{-2, 1, 2, 1}, {-1, 1, 0, 0}}, "LL", {0, 0}, costs(4))},
      // The clique holds y and columns outside the row only.
      {"a clique of y and other columns",
       binary_dense_lp({{-2, 1, 1, 0, 0}, {-1, 0, 0, 1, 1}}, "LL", {0, 0}, costs(5))},
      // One unit of an inequality whose big coefficient is below its unit count.
      {"an inequality that bounds the count too",
       binary_dense_lp({{-2, 1, 1, 1}, {-1, 1, 1, 0}}, "LL", {0, 0}, costs(4))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    const std::map<int, double> before = row(0);
    EXPECT_EQ(tighten(0), 0);
    EXPECT_EQ(row(0), before);
    EXPECT_TRUE(work.fixed.empty());
  }
}

TEST_F(CliqueBoundRows, OneActionPerCall) {
  // Two cliques could each fix a unit: (y + x1 <= 1) and (y + x2 <= 1); the first one acts.
  const DenseLp d =
      binary_dense_lp({{-3, 1, 1, 1}, {1, 1, 0, 0}, {1, 0, 1, 0}}, "LLL", {0, 1, 1}, costs(4));
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(tighten(0), 1);
  EXPECT_EQ(work.fixed.size(), 1u);
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(CliqueBoundRows, ThePassExtendsThePackingRowsThroughTheirNeighbours) {
  // x1 + x2 + x3 <= 1 with (1 - x1) + x2 + x4 <= 1: x2 = 1 would need x1 both ways, so x2 = 0.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 0}, {-1, 1, 0, 1}}, "LL", {1, 0}, {-1, -3, -1, -1});
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(pass(), kPassChanged);
  EXPECT_TRUE(removed_at(1, 0.0));
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(CliqueBoundRows, APassWithoutCliquesChangesNothing) {
  const DenseLp d = binary_dense_lp({{1, 2, 3}, {1, 1, -1}}, "LG", {4, 0}, costs(3));
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(pass(1), kPassNoChange);
  EXPECT_EQ(checked(d, 0), "");
}

TEST_F(CliqueBoundRows, RandomModelsKeepTheirOptimumThroughThePass) {
  std::mt19937 gen(31109);
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const DenseLp d = random_bound_row_mip(gen);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d)) continue;
    const int reductions = static_cast<int>(gen() % 2);
    const int r = pass(reductions, static_cast<int>(gen() % 2));
    ASSERT_TRUE(r == kPassNoChange || r == kPassChanged || r == kPassInfeasible) << r;
    changed += r != kPassNoChange;
    ASSERT_EQ(checked(d, r == kPassInfeasible ? r : 1), "");
  }
  EXPECT_GT(changed, 300);
}

// Packing rows over eight binaries that meet in every way: the extension rounds, the rows they
// append to and delete, and the second look all run over one model.
TEST_F(CliqueBoundRows, RandomPackingRowModelsKeepTheirOptimumThroughThePass) {
  std::mt19937 gen(31110);
  int changed = 0;
  for (int trial = 0; trial < 1200; ++trial) {
    const DenseLp d = random_clique_rows_model(gen, 8, 6);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d)) continue;
    const int r = pass(static_cast<int>(gen() % 2), static_cast<int>(gen() % 2));
    ASSERT_TRUE(r == kPassNoChange || r == kPassChanged || r == kPassInfeasible) << r;
    changed += r != kPassNoChange;
    ASSERT_EQ(checked(d, r == kPassInfeasible ? r : 1), "");
  }
  EXPECT_GT(changed, 300);
}

}  // namespace
