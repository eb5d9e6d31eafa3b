// The row combination that eliminates a column of two rows and the integer-row pass around it:
// which row is the pivot, the net fill, the coefficient limits, the single-row removal that
// follows, the bounds of two continuous columns of an equation, and random small integer MIPs
// whose optimum survives the pass and postsolves feasibly.
#include "mippresolve/mip_integer_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_postsolve.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct IntegerRows : DenseMipWork {
  void load_model(const DenseLp &model, int row_class = kRowInteger) {
    fresh();
    load(model);
    for (size_t i = 0; i < model.a.size(); ++i) lp().row_class[i] = static_cast<char>(row_class);
    counters().rows = static_cast<int>(model.a.size());
    counters().cols = static_cast<int>(model.costs.size());
  }
  int combine(int r0, double small = 1e-5) {
    return mippre_combine_doubleton_column(&ctx(), &stack(), nullptr, &counters(), r0, &work, small,
                                           0);
  }
  int pass(int merge = 1) {
    return mippre_pass_integer_rows(&ctx(), &stack(), nullptr, &counters(), &work, 0, merge);
  }
  // Row i of the working copy over the original columns, right-hand side last.
  std::vector<double> row_of(int i) {
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), dense(), &constant);
    int live = -1;
    for (int r = 0; r <= i; ++r) live += (lp().row_flags[r] & kRowIgnored) == 0;
    std::vector<double> row = reduced.a[live];
    row.push_back(reduced.rhs[live]);
    return row;
  }
  MipCombineWork work;
};

TEST_F(IntegerRows, ACombinationShortensTheTargetOrIsRefused) {
  struct Case {
    std::string name;
    DenseLp lp;
    int r0, result;
    int target;               // the row that changes (when made)
    std::vector<double> row;  // the target afterwards
  };
  const std::vector<Case> cases = {
      {"equations of 4 and 6 terms: the shorter is the pivot",
       {{{1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1}},
        "EE",
        {3, 5},
        {1, 2, 1, 2, 1, 1},
        {0, 0, 0, 0, 0, 0},
        {2, 2, 2, 2, 2, 2},
        1,
        "IIIIII"},
       1,
       1,
       1,
       {0, 0, 0, 0, 1, 1, 2}},
      {"net fill -1: x0 + x1 + x3 <= 2 less x0 + x1 + x2 = 2",
       {{{1, 1, 1, 0}, {1, 1, 0, 1}},
        "EL",
        {2, 2},
        {1, 2, 1, -1},
        {0, 0, 0, 0},
        {2, 2, 2, 2},
        1,
        "IIII"},
       0,
       1,
       1,
       {0, 0, -1, 1, 0}},
      {"net fill 0 is refused",
       {{{1, 1, 1, 0, 1}, {1, 1, 0, 1, 0}},
        "EL",
        {2, 2},
        {1, 2, 1, -1, 1},
        {0, 0, 0, 0, 0},
        {2, 2, 2, 2, 2},
        1,
        "IIIII"},
       0,
       0,
       1,
       {1, 1, 0, 1, 0, 2}},
      {"a new coefficient of 1e-6 is refused",
       {{{1, 1, 1e-6, 0}, {1, 1, 0, 1}},
        "EL",
        {2, 2},
        {1, 2, 1, -1},
        {0, 0, 0, 0},
        {2, 2, 2, 2},
        1,
        "IIII"},
       0,
       0,
       1,
       {1, 1, 0, 1, 2}},
      {"a new coefficient of 2e8 is refused",
       {{{1, 1, 2e8, 0}, {1, 1, 0, 1}},
        "EL",
        {2, 2},
        {1, 2, 1, -1},
        {0, 0, 0, 0},
        {2, 2, 2, 2},
        1,
        "IIII"},
       0,
       0,
       1,
       {1, 1, 0, 1, 2}},
      {"two inequalities: nothing",
       {{{1, 1, 1, 0}, {1, 1, 0, 1}},
        "LL",
        {2, 2},
        {1, 2, 1, -1},
        {0, 0, 0, 0},
        {2, 2, 2, 2},
        1,
        "IIII"},
       0,
       0,
       1,
       {1, 1, 0, 1, 2}},
      {"a target of two entries: nothing",
       {{{1, 1, 1, 0}, {1, 1, 0, 0}},
        "EL",
        {2, 1},
        {1, 2, 1, -1},
        {0, 0, 0, 0},
        {2, 2, 2, 2},
        1,
        "IIII"},
       0,
       0,
       1,
       {1, 1, 0, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    const int result = combine(c.r0);
    EXPECT_EQ(result, c.result);
    if (result >= 0 && (lp().row_flags[c.target] & kRowIgnored) == 0) {
      EXPECT_EQ(row_of(c.target), c.row);
    }
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
  }
}

// After a made combination the eliminated column has one row left, and the single-row
// reduction takes it out through the pivot equation when its bounds allow.
TEST_F(IntegerRows, TheEliminatedColumnGoesThroughThePivot) {
  //   x0 + x1 + x2 = 2 (pivot), x0 + x1 + x3 <= 2; x0 free enough to be implied free
  const DenseLp model{{{1, 1, 1, 0}, {1, 1, 0, 1}},
                      "EL",
                      {2, 2},
                      {0, 2, 1, -1},
                      {-5, 0, 0, 0},
                      {5, 2, 2, 2},
                      1,
                      "CIII"};
  load_model(model);
  EXPECT_EQ(combine(0), 1);
  EXPECT_LT(ctx().col_status[0], 0);
}

TEST_F(IntegerRows, AnEquationBoundsItsTwoContinuousColumns) {
  //   x + y + z = 2.5, x integer in [0, 3], y and z continuous in [0, 10]
  const DenseLp model{{{1, 1, 1}}, "E", {2.5}, {1, 1, 1}, {0, 0, 0}, {3, 10, 10}, 1, "ICC"};
  load_model(model, kRowIntegerManyContinuous);
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(ctx().upper[1], 2.5);
  EXPECT_EQ(ctx().upper[2], 2.5);
  EXPECT_EQ(ctx().lower[1], 0);
}

// 2x + 3y - 3z = 7 (x integer; y, z continuous whose costs do not cancel) takes y and z out of a
// row that holds them in the same ratio, leaving a multiple of x: 4y - 4z + w <= 5 becomes
// w - 8/3 x <= -13/3; in another ratio the row stays.
TEST_F(IntegerRows, AThreeTermEquationTakesItsContinuousPairOutOfOtherRows) {
  struct Case {
    std::string name;
    double z_coef;
    int result;
    std::vector<double> row;
  };
  const std::vector<Case> cases = {
      {"the same ratio", -4, 1, {-8.0 / 3, 0, 0, 1, -13.0 / 3}},
      {"another ratio", -5, 0, {0, 4, -5, 1, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{{{2, 3, -3, 0}, {0, 4, c.z_coef, 1}},
                        "EL",
                        {7, 5},
                        {1, 1, 1, 1},
                        {0, 0, 0, 0},
                        {3, 10, 10, 10},
                        1,
                        "ICCC"};
    for (int merge : {0, 1}) {
      load_model(model, kRowMixed);
      EXPECT_EQ(pass(merge), c.result);
      const std::vector<double> row = row_of(1);
      ASSERT_EQ(row.size(), c.row.size());
      for (size_t k = 0; k < row.size(); ++k) EXPECT_NEAR(row[k], c.row[k], 1e-12) << k;
    }
  }
}

// Rows of a fractional coefficient on an integer column and a column of two rows are offered
// to the combination only when they hold more than two entries.
TEST_F(IntegerRows, AFractionalRowOffersItsTwoRowColumn) {
  //   0.5 x0 + x1 + x2 <= 2 (class 16 in the pass's eyes) and x1 + x2 + x3 = 1: the first row
  //   becomes 0.5 x0 - x3 <= 1
  const DenseLp model{{{0.5, 1, 1, 0}, {0, 1, 1, 1}},
                      "LE",
                      {2, 1},
                      {-1, 1, -1, 1},
                      {0, 0, 0, 0},
                      {2, 1, 2, 1},
                      1,
                      "IIII"};
  load_model(model, kRowContinuous);
  const int result = pass();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(row_of(0), (std::vector<double>{0.5, 0, 0, -1, 1}));
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
}

// Small integer MIPs of equations and inequalities, some with halved coefficients, where columns
// share two rows often.
DenseLp random_rows(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cols(3, 5), rows(2, 4), coef(-2, 3), upper(1, 3), rhs(0, 5);
  const int n = cols(gen), m = rows(gen);
  DenseLp lp;
  lp.var_types = std::string(n, 'I');
  for (int j = 0; j < n; ++j) {
    lp.lower.push_back(0);
    lp.upper.push_back(upper(gen));
    lp.costs.push_back(coef(gen));
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n);
    const double scale = gen() % 4 == 0 ? 0.5 : 1.0;
    for (double &a : row) a = gen() % 3 == 0 ? 0 : scale * coef(gen);
    lp.a.push_back(row);
    lp.rhs.push_back(rhs(gen));
    lp.types += "EEL"[gen() % 3];
  }
  lp.sense = gen() % 2 == 0 ? 1 : -1;
  return lp;
}

TEST_F(IntegerRows, RandomMipsKeepTheirOptimum) {
  std::mt19937 gen(20261220);
  int made = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_rows(gen);
    load_model(model, trial % 2 ? kRowInteger : kRowMixed);
    const int result = pass();
    if (result == -2) continue;
    ASSERT_TRUE(result == -1 || result == 0 || result == 1) << result;
    made += result == 1;
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(made, 100);
}

}  // namespace

namespace {

// The merge of two opposite continuous columns of an equation, on x1 + a y - a z = 4 (x1 integer
// in [0, 5], y and z continuous in [0, inf)) and the rows that block it.
struct ContinuousMerge : IntegerRows {
  void load_merge(const DenseLp &model) {
    load_model(model, kRowIntegerManyContinuous);
    implied.assign(model.costs.size() + model.a.size(), 0);
    ctx().implied_int = implied.data();
  }
  // The postsolved point of the reduced point x (removed columns ignored).
  std::vector<double> postsolved(std::vector<double> x) {
    PresolveStack columns = stack();
    columns.orig_ncols = columns.reduced_ncols = static_cast<int32_t>(x.size());
    columns.appended_count = 0;
    EXPECT_EQ(mippre_postsolve(columns, nullptr, x.data(), x.data()), 0);
    return x;
  }
  std::vector<uint8_t> implied;
};

TEST_F(ContinuousMerge, OppositeColumnsMergeIntoTheirDifference) {
  const double inf = 1e30;
  struct Case {
    std::string name;
    DenseLp lp;
    bool merged, marked;
  };
  const std::vector<Case> cases = {
      {"costs 2 and -2: z goes, y stands for y - z and is whole",
       {{{1, 1, -1}}, "E", {4}, {1, 2, -2}, {0, 0, 0}, {5, inf, inf}, 1, "ICC"},
       true,
       true},
      {"x1 + 3y - 3z = 4: merged, but y - z = (4 - x1) / 3 is not whole",
       {{{1, 3, -3}}, "E", {4}, {1, 2, -2}, {0, 0, 0}, {5, inf, inf}, 1, "ICC"},
       true,
       false},
      {"a right-hand side of 4.0000001: no merge",
       {{{1, 1, -1}}, "E", {4.0000001}, {1, 2, -2}, {0, 0, 0}, {5, inf, inf}, 1, "ICC"},
       false,
       false},
      {"costs 2 and -1.5: no merge",
       {{{1, 1, -1}}, "E", {4}, {1, 2, -1.5}, {0, 0, 0}, {5, inf, inf}, 1, "ICC"},
       false,
       false},
      {"a lower bound of 2.5 on y: no merge",
       {{{1, 1, -1}}, "E", {4}, {1, 2, -2}, {0, 2.5, 0}, {5, inf, inf}, 1, "ICC"},
       false,
       false},
      {"y bounded on both sides: no merge",
       {{{1, 1, -1}}, "E", {4}, {1, 2, -2}, {0, 0, 0}, {5, 9, inf}, 1, "ICC"},
       false,
       false},
      {"an other row of y holding z: no merge",
       {{{1, 1, -1, 0}, {0, 1, 1, 1}},
        "EL",
        {4, 10},
        {1, 2, -2, 0},
        {0, 0, 0, 0},
        {5, inf, inf, 5},
        1,
        "ICCC"},
       false,
       false},
      {"an other row of y that is an equation: no merge",
       {{{1, 1, -1, 0}, {0, 1, 0, 1}},
        "EE",
        {4, 10},
        {1, 2, -2, 0},
        {0, 0, 0, 0},
        {5, inf, inf, 5},
        1,
        "ICCC"},
       false,
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_merge(c.lp);
    EXPECT_EQ(pass(), c.merged ? 1 : 0);
    EXPECT_EQ(ctx().col_status[2] < 0, c.merged);
    EXPECT_EQ(implied[1], c.marked ? 1 : 0);
    if (c.merged) {
      EXPECT_EQ(ctx().lower[1], -1e30);
    }
  }
}

TEST_F(ContinuousMerge, NothingMergesUnlessTheCallerAsks) {
  const DenseLp model{{{1, 1, -1}}, "E", {4}, {1, 2, -2}, {0, 0, 0}, {5, 1e30, 1e30}, 1, "ICC"};
  load_merge(model);
  EXPECT_EQ(pass(0), 0);
  EXPECT_EQ(ctx().col_status[2], 1);
}

// z's other row moves onto y with the sign that reads the difference's negative part, and the
// postsolve splits the difference back into a feasible point of the original.
TEST_F(ContinuousMerge, TheRemovedColumnsRowsMoveAndTheSplitIsFeasible) {
  //   x1 + y - z = 4, z + w <= 3 (w in [0, 1]): min x1 + 2y - 2z
  const double inf = 1e30;
  const DenseLp model{{{1, 1, -1, 0}, {0, 0, 1, 1}},
                      "EL",
                      {4, 3},
                      {1, 2, -2, 0},
                      {0, 0, 0, 0},
                      {5, inf, inf, 1},
                      1,
                      "ICCC"};
  load_merge(model);
  ASSERT_EQ(pass(), 1);
  ASSERT_LT(ctx().col_status[2], 0);
  EXPECT_EQ(row_of(1), (std::vector<double>{0, -1, 0, 1, 3}));
  // The reduced optimum: x1 = 5, y = -1 (z = 1 in the original), w = 0.
  const std::vector<double> x = postsolved({5, -1, 0, 0});
  EXPECT_EQ(mip_point_violation(model, x), "");
  EXPECT_DOUBLE_EQ(mip_objective(model, x), 3);
}

}  // namespace
