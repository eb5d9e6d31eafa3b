// Groups of single-row columns of one row: the integer merges and dominance fixings, the merges
// of continuous columns with the elimination through an equation, the one-row dual fixing, and
// random rows of single-row columns, each checked against the original and the oracle.
#include "mippresolve/mip_singleton_groups.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "presolve/lp_presolve.h"
#include "tests/mip/integer_columns_oracle.h"

namespace {

struct SingletonGroups : IntegerColumnsWork {
  // The group merge as the row pass calls it, on the columns in `cols`.
  int groups(std::vector<int> cols) {
    list = cols;
    return mipdup_merge_singleton_groups(&ctx(), &stack(), nullptr, &counters(),
                                         static_cast<int>(list.size()), list.data());
  }
  std::vector<int> list;
};

// ---- Integer columns ----------------------------------------------------------------------------

// Row 0 holds the group; row 1 ties the anchor z (an integer of two rows) so that nothing else
// is single-row.
DenseLp integer_row(std::vector<double> a, std::vector<double> costs, std::vector<double> lower,
                    std::vector<double> upper, std::string types, char sense = 'L',
                    double rhs = 20) {
  DenseLp lp;
  const size_t n = a.size();
  lp.a = {a, std::vector<double>(n, 0.0)};
  lp.a[0].push_back(1);
  lp.a[1].push_back(1);
  lp.types = std::string(1, sense) + "L";
  lp.rhs = {rhs, 3};
  lp.costs = costs;
  lp.costs.push_back(-1);
  lp.lower = lower;
  lp.lower.push_back(0);
  lp.upper = upper;
  lp.upper.push_back(3);
  lp.var_types = types + "I";
  return lp;
}

TEST_F(SingletonGroups, IntegerColumnsOfEqualCoefficientAndCostMerge) {
  //   x in [0, 4], y in [1, 3], x + y + z <= 20, equal costs: one column in [1, 7].
  load_classified(integer_row({1, 1}, {-1, -1}, {0, 1}, {4, 3}, "II"));
  const int ints = counters().int_cols;
  EXPECT_EQ(groups({0, 1}), kPassChanged);
  EXPECT_EQ(counters().int_cols, ints - 1);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_EQ(ctx().lower[1], 1);
  EXPECT_EQ(ctx().upper[1], 7);
  EXPECT_EQ(integer_list_fault(), "");
  EXPECT_EQ(round_trip(), "");
}

TEST_F(SingletonGroups, CoefficientsOneAndTwoAreNeitherMergedNorFixed) {
  //   x + 2y + z <= 20: the column of coefficient 2 leads whatever its place.
  for (std::vector<int> order : {std::vector<int>{0, 1}, std::vector<int>{1, 0}}) {
    fresh();
    load_classified(integer_row({1, 2}, {-1, -2}, {0, 0}, {4, 4}, "II"));
    EXPECT_EQ(groups(order), kPassNoChange);
    EXPECT_EQ(live_columns(), 3);
    EXPECT_EQ(list[0], 1);
  }
}

TEST_F(SingletonGroups, AlikeBinariesAreNeverMergedButTheDearerIsFixed) {
  struct Case {
    const char *name;
    DenseLp lp;
    int result, fixed;  // fixed: -1 none
  };
  const std::vector<Case> cases = {
      {"equal costs", integer_row({1, 1}, {-1, -1}, {0, 0}, {1, 1}, "BB", 'L', 1), kPassNoChange,
       -1},
      //   x0 + x1 + z <= 1 implies both upper bounds: the cheaper x1 takes x0's place.
      {"different costs", integer_row({1, 1}, {-1, -2}, {0, 0}, {1, 1}, "BB", 'L', 1), kPassChanged,
       0},
      // With room for both the row implies neither bound: nothing to trade.
      {"different costs, loose row", integer_row({1, 1}, {-1, -2}, {0, 0}, {1, 1}, "BB"),
       kPassNoChange, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load_classified(c.lp);
    EXPECT_EQ(groups({0, 1}), c.result);
    EXPECT_EQ(counters().int_cols, 3 - (c.result == kPassChanged ? 1 : 0));
    if (c.fixed >= 0) {
      EXPECT_LT(ctx().col_status[c.fixed], 0);
    }
    EXPECT_EQ(round_trip(), "");
  }
}

// ---- Continuous columns -------------------------------------------------------------------------

//   x + y + z <= 10 (z in [0, 5] and in a second row), min -x - 2y, x, y in [0, 2].
DenseLp dual_fix_row() {
  return DenseLp{
      {{1, 1, 1}, {0, 0, 1}}, "LL", {10, 4}, {-1, -2, -0.5}, {0, 0, 0}, {2, 2, 5}, 1, "CCI"};
}

TEST_F(SingletonGroups, TheOneRowDualFixingMovesTheCheapestButNeverTheLast) {
  load_classified(dual_fix_row());
  EXPECT_EQ(groups({0, 1}), kPassChanged);
  // y (key -2) goes to 2 and is removed; x is the last record and stays.
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_EQ(ctx().lower[1], 2);
  EXPECT_GE(ctx().col_status[0], 0);
  EXPECT_EQ(ctx().lower[0], 0);
  EXPECT_EQ(ctx().upper[0], 2);
  EXPECT_EQ(round_trip(), "");
}

TEST_F(SingletonGroups, ContinuousColumnsOfOneCostPerUnitMergeAndLeaveWithTheirEquation) {
  //   x + 2y + z = 4 with x in [0, 10], y in [0, 10] free of their bounds through the row
  // (z integer in [0, 3], in a second row), costs 1 and 2: x and y merge into one column that the
  // equation then defines; the row goes.
  load_classified(
      DenseLp{{{1, 2, 1}, {0, 0, 1}}, "EL", {4, 2}, {1, 2, -3}, {0, 0, 0}, {10, 10, 3}, 1, "CCI"});
  const int rows = counters().rows;
  EXPECT_EQ(groups({0, 1}), 2);
  EXPECT_EQ(live_columns(), 1);
  EXPECT_EQ(counters().rows, rows - 1);
  EXPECT_TRUE(lp().row_flags[0] & kRowIgnored);
  EXPECT_EQ(round_trip(), "");
}

TEST_F(SingletonGroups, TheContinuousRoutineNeedsRecordsForEveryColumn) {
  load_classified(dual_fix_row());
  int cols[2] = {0, 1};
  ColumnKey records[2];
  EXPECT_EQ(mipdup_merge_singleton_continuous(&ctx(), &stack(), nullptr, &counters(), 2, cols,
                                              records, 1),
            kPassNoChange);
  // Without records the group entry treats its integer columns only.
  EXPECT_EQ(
      mipdup_singleton_column_groups(&ctx(), &stack(), nullptr, &counters(), 2, cols, nullptr, 0),
      kPassNoChange);
  EXPECT_EQ(live_columns(), 3);
}

TEST_F(SingletonGroups, OneIntegerAndThreeContinuousColumnsGoToTheContinuousRoutine) {
  //   x0 + x1 + x2 + w + z <= 10, w integer, z in a second row; x0, x1 cost -1, x2 -2.
  load_classified(DenseLp{{{1, 1, 1, 1, 1}, {0, 0, 0, 0, 1}},
                          "LL",
                          {10, 4},
                          {-1, -1, -2, -1, -0.5},
                          {0, 0, 0, 0, 0},
                          {2, 2, 2, 2, 5},
                          1,
                          "CCCII"});
  EXPECT_EQ(groups({0, 1, 2, 3}), kPassChanged);
  EXPECT_GE(ctx().col_status[3], 0);  // the lone integer is left
  EXPECT_LT(live_columns(), 5);
  EXPECT_EQ(round_trip(), "");
}

// ---- Random rows --------------------------------------------------------------------------------

// A random row of single-row columns (integer or continuous, coefficients of one or two
// magnitudes and either sign, costs often alike per unit) beside two anchor integers that other
// rows hold too.
DenseLp random_singleton_row(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cost(-3, 3), count(2, 5);
  const double coefs[] = {1, -1, 2, -2, 1, 1};
  const int n = count(gen);
  DenseLp lp;
  lp.sense = gen() % 3 == 0 ? -1 : 1;
  lp.a.assign(3, std::vector<double>(n + 2, 0.0));
  const double unit_cost = cost(gen);
  for (int j = 0; j < n; ++j) {
    const double a = coefs[gen() % 6];
    lp.a[0][j] = a;
    lp.costs.push_back(gen() % 2 ? unit_cost * a : cost(gen));
    lp.lower.push_back(gen() % 3 == 0 ? 1 : 0);
    lp.upper.push_back(lp.lower.back() + 1 + gen() % 3);
    lp.var_types += gen() % 2 ? 'I' : 'C';
  }
  for (int k = 0; k < 2; ++k) {
    lp.a[0][n + k] = 1 + k;
    lp.a[1 + k][n + k] = 1;
    lp.a[1 + k][n + 1 - k] = k ? -1 : 1;
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(2 + k);
    lp.var_types += 'I';
  }
  const int t = static_cast<int>(gen() % 3);
  lp.types = std::string(1, t == 0 ? 'E' : (t == 1 ? 'L' : 'G')) + "LG";
  double mid = 0;
  for (int j = 0; j < n + 2; ++j) mid += lp.a[0][j] * (lp.lower[j] + 1);
  lp.rhs = {mid + (t == 0 ? 0 : (t == 1 ? double(gen() % 3) : -double(gen() % 3))), 3, 0};
  return lp;
}

TEST_F(SingletonGroups, RandomRowsOfSingleRowColumnsKeepTheirOptimum) {
  std::mt19937 gen(20261223);
  int changed = 0;
  for (int trial = 0; trial < 200; ++trial) {
    fresh();
    const DenseLp lp = random_singleton_row(gen);
    load_classified(lp);
    std::vector<int> cols;
    for (int j = 0; j + 2 < static_cast<int>(lp.costs.size()); ++j) cols.push_back(j);
    const int r = groups(cols);
    ASSERT_GE(r, 0) << trial;
    ASSERT_LE(r, 2) << trial;
    changed += r > 0;
    EXPECT_EQ(integer_list_fault(), "") << "trial " << trial;
    EXPECT_EQ(round_trip(), "") << "trial " << trial;
  }
  EXPECT_GT(changed, 60);
}

}  // namespace

namespace {

// A dominated column whose target is an infinite bound proves only that the model is unbounded
// if it is feasible: the column is left, and the verdict stays the search's (never infeasible).
struct InfiniteTarget : SingletonGroups {};

TEST_F(InfiniteTarget, ADominatedSingleRowColumnWithAnInfiniteTargetIsLeft) {
  //   min -2x - y,  x + y + z <= 3,  z in [0, 3] also in z <= 2,  x >= 0, y <= 0: x is worth
  // more and could rise without end while y falls.
  for (const char *types : {"III", "CCI"}) {
    SCOPED_TRACE(types);
    fresh();
    const DenseLp lp{{{1, 1, 1}, {0, 0, 1}}, "LL",         {3, 2}, {-2, -1, 0},
                     {0, -kInf, 0},          {kInf, 0, 3}, 1,      types};
    load_classified(lp);
    EXPECT_EQ(groups({0, 1}), kPassNoChange);
    EXPECT_EQ(live_columns(), 3);
    fresh();
    load_dense_lp(model, lp);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_NE(status, 3);  // not infeasible
  }
}

TEST_F(InfiniteTarget, ADominatedParallelIntegerWithAnInfiniteTargetIsLeft) {
  //   The same with the pair in a second row, 2x + 2y - w >= -4 (w in [0, 1]), for the
  // duplicate-column pass.
  const DenseLp lp{{{1, 1, 1, 0}, {0, 0, 1, 0}, {2, 2, 0, -1}},
                   "LLG",
                   {3, 2, -4},
                   {-2, -1, 0, 0},
                   {0, -kInf, 0, 0},
                   {kInf, 0, 3, 1},
                   1,
                   "IIII"};
  load_classified(lp);
  EXPECT_EQ(pass(), kPassNoChange);
  EXPECT_EQ(live_columns(), 4);
  fresh();
  load_dense_lp(model, lp);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_NE(status, 3);
}

}  // namespace
