// The GUB implication sub-step and the GUB row extension: the worked cases (a contradiction
// fixes the tested column, an all-false GUB inequality takes the tested literal, a row inside a
// true row goes, literals common to covering rows join, knapsack rows lifted or broken, the
// conflict edge of an equation, the second level through flagged columns), and random models of
// GUB, cover and unit rows, after which the reduced model must keep the optimum and postsolve
// feasibly (brute force), both sparse copies and the activity data in step.
#include "mippresolve/mip_gub_strengthening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_gub_dual_fixing.h"
#include "mippresolve/mip_gub_row_extension.h"
#include "mippresolve/mip_gub_support.h"
#include "tests/presolve/gub_pass_fixture.h"

namespace {

struct GubStrengthening : GubPassFixture {
  int run(std::vector<int> columns, long long work_limit = -1) {
    MipGubStrengtheningArgs args;
    args.count = static_cast<int>(columns.size());
    args.columns = columns.data();
    args.first_new_row = lp().row_count;
    args.work_limit = work_limit;
    return mipgub_strengthen_by_implications(&ctx(), &stack(), &counters(), args);
  }
  bool removed_at(int j, double v) { return ctx().col_status[j] < 0 && ctx().upper[j] == v; }
};

std::vector<double> unit_costs(size_t n) {
  return std::vector<double>(n, -1.0);
}

TEST_F(GubStrengthening, AContradictionFixesTheTestedLiteralToZero) {
  struct Case {
    const char *name;
    DenseLp model;
  };
  const std::vector<Case> cases = {
      // x1 = 1 makes x2 = 0 (x1 + x2 + x3 <= 1) and x2 = 1 (x1 + (1 - x2) + x4 <= 1).
      {"both sides of a column",
       binary_dense_lp({{1, 1, 1, 0}, {1, -1, 0, 1}}, "LL", {1, 0}, unit_costs(4))},
      // x1 = 1 leaves x2 + x3 = 1 without a true literal.
      {"an equation with every literal false",
       binary_dense_lp({{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, "LLE", {1, 1, 1}, unit_costs(3))},
      // (1 - x1) + x2 + x3 = 1: x1 = 0 then makes x2 and x3 0 as well.
      {"an equation holding the tested complement",
       binary_dense_lp({{1, 1, 0}, {1, 0, 1}, {-1, 1, 1}}, "LLE", {1, 1, 0}, unit_costs(3))},
      // A cover row x2 + x3 + x4 >= 1 that x1 = 1 breaks.
      {"a broken cover row",
       binary_dense_lp({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 1}}, "LLLG",
                       {1, 1, 1, 1}, unit_costs(4))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    ASSERT_EQ(run({0}), 1);
    EXPECT_TRUE(removed_at(0, 0.0));
    EXPECT_EQ(checked(c.model, 1), "");
  }
}

TEST_F(GubStrengthening, AGubInequalityWhoseLiteralsAreFalseTakesTheTestedLiteral) {
  struct Case {
    const char *name;
    DenseLp model;
    std::map<int, double> row2;
    double rhs2;
  };
  const std::vector<Case> cases = {
      {"x1",
       binary_dense_lp({{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, "LLL", {1, 1, 1}, unit_costs(3)),
       {{0, 1}, {1, 1}, {2, 1}},
       1},
      // (1 - x1) in both of x1's rows: the row takes 1 - x1, so -x1 and the right-hand side 0.
      {"the complement of x1",
       binary_dense_lp({{-1, 1, 0}, {-1, 0, 1}, {0, 1, 1}}, "LLL", {0, 0, 1}, unit_costs(3)),
       {{0, -1}, {1, 1}, {2, 1}},
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    ASSERT_EQ(run({0}), 1);
    EXPECT_EQ(row(2), c.row2);
    EXPECT_EQ(ctx().rhs[2], c.rhs2);
    EXPECT_EQ(checked(c.model, 1), "");
  }
}

TEST_F(GubStrengthening, RowsInsideATrueRowGoAndCommonLiteralsJoin) {
  // x2 + x3 <= 1 lies inside x1 + x2 + x3 + x4 <= 1, which holds x1: it goes.
  DenseLp d = binary_dense_lp({{1, 1, 1, 1, 0}, {1, 0, 0, 0, 1}, {0, 1, 1, 0, 0}}, "LLL", {1, 1, 1},
                              unit_costs(5));
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(run({0}), 1);
  EXPECT_FALSE(live(2));
  EXPECT_EQ(checked(d, 1), "");
  // x1 + x2 + x4 <= 1 and x1 + x3 + x4 <= 1 cover x2 + x3 <= 1 and share x4: the row becomes
  // x1 + x2 + x3 + x4 <= 1, which holds both covering rows.
  d = binary_dense_lp({{1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 0}}, "LLL", {1, 1, 1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(run({0}), 1);
  EXPECT_EQ(row(2), (std::map<int, double>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
  EXPECT_FALSE(live(0));
  EXPECT_FALSE(live(1));
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(GubStrengthening, CommonLiteralsJoinOnlyWhenTheCoveringRowsHoldTheWholeRow) {
  // x1's rows x1 + x2 + y <= 1 and x1 + x3 + y <= 1 share y, but x5 of x2 + x3 + x5 <= 1 is
  // false through the flagged x4 ((1 - x4) + x5 <= 1), in no covering row: y and x5 do not
  // conflict (y = x4 = x5 = 1 is the optimum), so only x1 joins.
  const DenseLp d = binary_dense_lp({{1, 1, 0, 0, 0, 1},
                                     {1, 0, 1, 0, 0, 1},
                                     {1, 0, 0, 1, 0, 0},
                                     {0, 0, 0, -1, 1, 0},
                                     {0, 1, 1, 0, 1, 0}},
                                    "LLLLL", {1, 1, 1, 0, 1}, {0, 0, 0, -1, -1, -1});
  ASSERT_TRUE(load_model(d));
  lp().col_flags[3] |= kColGubBothLiterals;
  ASSERT_EQ(run({0}), 1);
  EXPECT_EQ(row(4), (std::map<int, double>{{0, 1}, {1, 1}, {2, 1}, {4, 1}}));
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(GubStrengthening, AnEquationInsideATrueRowFixesTheRest) {
  // x2 + x3 = 1 inside x1 + x2 + x3 + x4 <= 1: x1 and x4 go to 0 and the larger row goes.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 1}, {0, 1, 1, 0}}, "LE", {1, 1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  MipGubRowExtension ext;
  ASSERT_EQ(mipgub_prepare_row_extension(&ctx(), &stack(), &counters(), 1, {0, 1}, {0}, &ext), 1);
  EXPECT_EQ(ext.fixed, 2);
  EXPECT_TRUE(removed_at(0, 0.0));
  EXPECT_TRUE(removed_at(3, 0.0));
  EXPECT_FALSE(live(0));
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(GubStrengthening, KnapsackRowsOfDecidedColumnsAreLiftedWhenTheirGapCounts) {
  // x1 = 1 sets x2, x3 and x4 to 0 through x1's three pair rows.
  struct Case {
    const char *name;
    std::vector<double> knapsack;
    double rhs;
    int result;
    std::map<int, double> row3;
  };
  const std::vector<Case> cases = {
      // x2 + x3 + x4 <= 2 has the gap 2: it becomes 2 x1 + x2 + x3 + x4 <= 2.
      {"gap 2", {0, 1, 1, 1}, 2, 1, {{0, 2}, {1, 1}, {2, 1}, {3, 1}}},
      // x2 + x3 - x4 <= 0 has no gap.
      {"no gap", {0, 1, 1, -1}, 0, 0, {{1, 1}, {2, 1}, {3, -1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp d = binary_dense_lp({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, c.knapsack},
                                      "LLLL", {1, 1, 1, c.rhs}, unit_costs(4));
    ASSERT_TRUE(load_model(d));
    lp().row_class[3] = kRowUnitBinary;
    ASSERT_EQ(run({0}), c.result);
    EXPECT_EQ(row(3), c.row3);
    EXPECT_EQ(checked(d, c.result), "");
  }
}

TEST_F(GubStrengthening, AnEquationLeftWithOneOpenLiteralGivesAConflictEdge) {
  // x1 = 1 sets x2 to 0, so x2 + x4 = 1 needs x4: x1 and 1 - x4 conflict.
  const DenseLp d =
      binary_dense_lp({{1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}}, "LLE", {1, 1, 1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  mip.graph = bnbgraph_create(4, 16);
  ctx().graph = mip.graph;
  run({0});
  std::vector<int> out(8);
  int count = 0;
  bnbgraph_neighbors(mip.graph, 0, &count, out.data());
  out.resize(count);
  EXPECT_NE(std::find(out.begin(), out.end(), 3 + 4), out.end());
}

TEST_F(GubStrengthening, FlaggedColumnsCarryTheImplicationsOneLevelFurther) {
  // x1 = 1 sets x2 and x3 to 0; through (1 - x2) + x4 <= 1 that sets x4 to 0 as well, which
  // leaves x3 + x4 = 1 without a true literal. Only a flagged x2 is followed that far.
  const DenseLp d = binary_dense_lp({{1, 1, 0, 0}, {1, 0, 1, 0}, {0, -1, 0, 1}, {0, 0, 1, 1}},
                                    "LLLE", {1, 1, 0, 1}, unit_costs(4));
  for (bool flagged : {false, true}) {
    SCOPED_TRACE(flagged ? "flagged" : "not flagged");
    ASSERT_TRUE(load_model(d));
    if (flagged) lp().col_flags[1] |= kColGubBothLiterals;
    run({0});
    EXPECT_EQ(removed_at(0, 0.0), flagged);
    EXPECT_EQ(checked(d, 1), "");
  }
}

TEST_F(GubStrengthening, TheDualFixingFlagsColumnsWithBothLiteralsInGubRows) {
  // x2 stands as x2 in x1 + x2 <= 1 and as 1 - x2 in (1 - x2) + x4 <= 1; x3 only as itself.
  const DenseLp d = binary_dense_lp({{1, 1, 0, 0}, {1, 0, 1, 0}, {0, -1, 0, 1}, {0, 0, 1, 1}},
                                    "LLLE", {1, 1, 0, 1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  lp().col_flags[2] |= kColGubBothLiterals;
  std::vector<int> row_marks(d.a.size(), 0);
  const int r =
      mipgub_dual_fixing_rounds(&ctx(), &stack(), nullptr, &counters(), 0, row_marks.data());
  ASSERT_TRUE(r == 0 || r == 1) << r;
  ASSERT_GE(ctx().col_status[1], 0);
  EXPECT_NE(lp().col_flags[1] & kColGubBothLiterals, 0);
  if (ctx().col_status[2] >= 0) {
    EXPECT_EQ(lp().col_flags[2] & kColGubBothLiterals, 0);
  }
}

TEST_F(GubStrengthening, AWorkLimitStopsTheWalkAfterAnIdleColumn) {
  // Column 4 (taken first) finds nothing; with a limit below its work the walk ends there and
  // the triangle of columns 0 to 2 stays; without a limit it becomes one row.
  const DenseLp d = binary_dense_lp({{1, 1, 0, 0, 0, 0},
                                     {1, 0, 1, 0, 0, 0},
                                     {0, 1, 1, 0, 0, 0},
                                     {0, 0, 0, 1, 1, 0},
                                     {0, 0, 0, 0, 1, 1}},
                                    "LLLLL", {1, 1, 1, 1, 1}, unit_costs(6));
  for (long long limit : {-1LL, 1LL}) {
    SCOPED_TRACE(limit);
    ASSERT_TRUE(load_model(d));
    const int r = run({0, 4}, limit);
    EXPECT_EQ(r, limit < 0 ? 1 : 0);
    EXPECT_EQ(row(2).size(), limit < 0 ? 3u : 2u);
    EXPECT_EQ(checked(d, r), "");
  }
}

// Random binary models of GUB rows (complements and equations included), cover rows and unit
// rows, minimised or maximised, with some columns flagged.
DenseLp random_model(std::mt19937 &gen) {
  const int n = 6, m = 5 + static_cast<int>(gen() % 6);
  DenseLp d = binary_dense_lp({}, "", {}, {});
  std::uniform_int_distribution<int> cost(-3, 3);
  for (int j = 0; j < n; ++j) d.costs.push_back(cost(gen));
  d.lower.assign(n, 0.0);
  d.upper.assign(n, 1.0);
  d.var_types.assign(n, 'B');
  d.sense = gen() % 2 ? 1 : -1;
  for (int i = 0; i < m; ++i) {
    std::vector<double> r(n, 0.0);
    const unsigned kind = gen() % 6;
    double rhs = 1;
    char type = 'L';
    const int len = 2 + static_cast<int>(gen() % 3);
    for (int t = 0; t < len; ++t) {
      const int j = static_cast<int>(gen() % n);
      if (r[j] != 0) continue;
      r[j] = kind <= 3 && gen() % 4 == 0 ? -1 : 1;
      if (r[j] < 0) rhs -= 1;
    }
    if (kind <= 3) {
      if (gen() % 6 == 0) type = 'E';
    } else if (kind == 4) {
      type = 'G';
    } else {
      rhs = 1 + static_cast<int>(gen() % 2);
    }
    d.a.push_back(r);
    d.rhs.push_back(rhs);
    d.types += type;
  }
  return d;
}

TEST_F(GubStrengthening, RandomModelsKeepTheirOptimum) {
  std::mt19937 gen(31106);
  int changed = 0, fixed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const DenseLp d = random_model(gen);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d)) continue;
    for (int j = 0; j < lp().col_count; ++j)
      if (gen() % 2) lp().col_flags[j] |= kColGubBothLiterals;
    std::vector<int> columns(d.costs.size());
    std::iota(columns.begin(), columns.end(), 0);
    std::shuffle(columns.begin(), columns.end(), gen);
    const int r = run(columns);
    ASSERT_TRUE(r == 0 || r == 1) << r;
    changed += r == 1;
    for (int j = 0; j < lp().col_count; ++j) fixed += ctx().col_status[j] < 0;
    ASSERT_EQ(checked(d, r), "");
  }
  EXPECT_GT(changed, 1000);
  EXPECT_GT(fixed, 2000);
}

}  // namespace
