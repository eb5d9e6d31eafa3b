// The implied-integer pass: marked continuous columns' bounds rounded inward, and columns that
// an equation forces whole turned into integer columns in their place of the integer list;
// columns whose marks hold only at some points stay continuous.
#include "mippresolve/mip_integer_reformulations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_reduction_support.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/stack_records.h"

namespace {

struct ImpliedIntegerPass : DenseMipWork {
  // Loads `lp` with the continuous columns in `marked` marked integral and `spare` free slots in
  // the integer list.
  void load_marked(const DenseLp &lp, const std::vector<int> &marked, int spare = 4) {
    fresh();
    load(lp);
    marks.assign(lp.costs.size(), 0);
    for (int j = 0; j < static_cast<int>(lp.var_types.size()); ++j)
      if (lp.var_types[j] != 'C') marks[j] = 1;
    for (int j : marked) marks[j] = 1;
    ctx().implied_int = marks.data();
    BbIpData &ip = mip.ip;
    ip.bin_count = counters().bin_cols;
    const size_t slots = ip.int_col_list.size() + spare;
    ip.int_col_list.resize(slots);
    ip.int_lower.resize(slots);
    ip.int_upper.resize(slots);
  }
  int run() { return mippre_implied_integer_pass(&ctx(), &stack(), nullptr, &counters()); }
  bool integer(int j) { return mippresl_integer_index(&ctx(), j) >= 0; }
  std::vector<int> integer_list() {
    const BbIpData &ip = mip.ip;
    return {ip.int_col_list.begin(), ip.int_col_list.begin() + ip.int_col_count};
  }
  std::vector<uint8_t> marks;
};

TEST_F(ImpliedIntegerPass, MarkedBoundsAreRoundedInward) {
  struct Case {
    std::string name;
    double lower, upper;
    int result;
    double new_lower, new_upper;
  };
  const std::vector<Case> cases = {
      {"[0.3, 4.7] becomes [1, 4]", 0.3, 4.7, 1, 1, 4},
      {"4.999999 lies within the tolerance below 5 and stays", 1, 4.999999, 0, 1, 4.999999},
      {"2.000001 lies within the tolerance above 2 and stays", 2.000001, 4, 0, 2.000001, 4},
      {"[-2.5, -0.5] becomes [-2, -1]", -2.5, -0.5, 1, -2, -1},
      {"[0.3, 0.7] holds no whole value", 0.3, 0.7, -1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // x integer, y continuous and marked, in x + y <= 9 (which leaves y unconverted).
    load_marked({{{1, 1}}, "L", {9}, {1, 1}, {0, c.lower}, {3, c.upper}, 1, "IC"}, {1});
    EXPECT_EQ(run(), c.result);
    if (c.result < 0) continue;
    EXPECT_EQ(ctx().lower[1], c.new_lower);
    EXPECT_EQ(ctx().upper[1], c.new_upper);
    EXPECT_FALSE(integer(1));
  }
}

TEST_F(ImpliedIntegerPass, ColumnsAnEquationForcesWholeBecomeIntegers) {
  struct Case {
    std::string name;
    DenseLp lp;
    std::vector<int> list;  // the integer list afterwards
    int binaries;
  };
  // Column 0 binary, column 1 general integer, column 2 continuous in [0, 1] or [3, 4], alone in
  // an equation of whole ratios.
  const std::vector<Case> cases = {
      {"x0 + 2 x1 + y2 = 3: y2 joins the binaries, before the general x1",
       {{{1, 2, 1}}, "E", {3}, {1, -1, 1}, {0, 0, 0}, {1, 2, 1}, 1, "BIC"},
       {0, 2, 1},
       2},
      {"2 x0 + 4 x1 - 2 y2 = -2 with y2 in [3, 4]: shifted to a binary",
       {{{2, 4, -2}}, "E", {-2}, {1, 1, -2}, {0, 0, 3}, {1, 2, 4}, 1, "BIC"},
       {0, 2, 1},
       2},
      {"a binary of a lower column number goes before",
       {{{1, 1, 2}}, "E", {2}, {1, 1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "CBB"},
       {0, 1, 2},
       3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int y = c.lp.var_types.find('C');
    load_marked(c.lp, {y});
    const int ints = counters().int_cols, bins = counters().bin_cols;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(integer_list(), c.list);
    EXPECT_EQ(mip.ip.bin_count, c.binaries);
    for (int q = 0; q < static_cast<int>(c.list.size()); ++q)
      EXPECT_EQ(mip.ip.int_map[c.list[q]], q);
    const int k = mip.ip.int_map[y];
    EXPECT_EQ(mip.ip.int_lower[k], 0);
    EXPECT_EQ(mip.ip.int_upper[k], 1);
    EXPECT_EQ(ctx().lower[y], 0);
    EXPECT_EQ(ctx().upper[y], 1);
    EXPECT_EQ(counters().int_cols, ints + 1);
    EXPECT_EQ(counters().bin_cols, bins + 1);
    EXPECT_EQ(ctx().binary_marks[y], 1);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, 1), "");
  }
}

TEST_F(ImpliedIntegerPass, ColumnsNotForcedWholeAtEveryPointStayContinuous) {
  struct Case {
    std::string name;
    DenseLp lp;
    int spare;
  };
  // y (column 1) is marked and has a feasible fractional value in each: its mark holds at
  // vertices only, or the equation's ratios are not whole.
  const std::vector<Case> cases = {
      {"only in an inequality: x + y <= 2 has x = 1, y = 0.5",
       {{{1, 1}}, "L", {2}, {-1, -1}, {0, 0}, {3, 1}, 1, "IC"},
       4},
      {"x + 2 y = 3 has x = 2, y = 0.5", {{{1, 2}}, "E", {3}, {1, 1}, {0, 0}, {3, 1}, 1, "IC"}, 4},
      {"x + y = 2.5 has no whole y", {{{1, 1}}, "E", {2.5}, {1, 1}, {0, 0}, {3, 1}, 1, "IC"}, 4},
      {"x + y + z = 2 with z continuous has z = y = 0.5",
       {{{1, 1, 1}}, "E", {2}, {1, 1, 1}, {0, 0, 0}, {3, 1, 1}, 1, "ICC"},
       4},
      {"x + y = 2 but the integer list has no free slot",
       {{{1, 1}}, "E", {2}, {1, 1}, {0, 0}, {3, 1}, 1, "IC"},
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_marked(c.lp, {1}, c.spare);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(integer(1));
    EXPECT_EQ(mip.ip.int_col_count, 1);
  }
}

// Random equations of integer columns and one continuous column y of unit range: when the pass
// converts y, y is whole at every integer point of the other columns that the equation and y's
// bounds allow, and the optimum is kept.
TEST_F(ImpliedIntegerPass, ConvertedColumnsAreWholeAtEveryFeasiblePoint) {
  std::mt19937 gen(1357);
  std::uniform_int_distribution<int> coef(-3, 3), rhs(-6, 6), low(0, 2), pick(0, 3);
  int converted = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 3;
    DenseLp lp;
    lp.var_types = "IIC";
    for (int j = 0; j < n; ++j) {
      lp.costs.push_back(coef(gen));
      lp.lower.push_back(j < 2 ? 0 : low(gen));
      lp.upper.push_back(lp.lower[j] + (j < 2 ? 2 : 1));
    }
    const double a_y = pick(gen) == 0 ? 2 : 1;
    lp.a = {{static_cast<double>(coef(gen)), static_cast<double>(coef(gen)), a_y}};
    lp.types = "E";
    lp.rhs = {static_cast<double>(rhs(gen))};
    load_marked(lp, {2});
    const int r = run();
    ASSERT_GE(r, 0);
    if (!integer(2)) continue;
    ++converted;
    for (int x0 = 0; x0 <= 2; ++x0)
      for (int x1 = 0; x1 <= 2; ++x1) {
        const double y = (lp.rhs[0] - lp.a[0][0] * x0 - lp.a[0][1] * x1) / a_y;
        if (y < lp.lower[2] || y > lp.upper[2]) continue;
        EXPECT_EQ(y, std::round(y)) << "trial " << trial;
      }
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, r), "") << "trial " << trial;
  }
  EXPECT_GT(converted, 30);
}

}  // namespace

namespace {

// The shift of unit-range integers: [3, 4] becomes [0, 1] with its rows' right-hand sides moved
// by 3 times its coefficients, the objective constant by 3 times its cost and a shift record
// pushed; [0, 1] and [3, 5] stay.
TEST_F(DenseMipWork, UnitRangeIntegersAwayFromZeroBecomeBinaries) {
  struct Case {
    const char *name;
    double lower, upper;
    bool shifted;
  };
  const Case cases[] = {
      {"[3, 4] is shifted", 3, 4, true},
      {"[-2, -1] is shifted", -2, -1, true},
      {"[0, 1] stays", 0, 1, false},
      {"[3, 5] stays", 3, 5, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // x0 binary, x1 the case's integer: 2 x0 + 5 x1 <= 40, x0 - x1 >= -9; costs 1 and 7.
    const DenseLp lp{{{2, 5}, {1, -1}}, "LG",         {40, -9}, {1, 7},
                     {0, c.lower},      {1, c.upper}, 1,        "II"};
    load(lp);
    const double constant = ctx().lp->obj_constant;
    const int binaries = counters().bin_cols;
    ASSERT_EQ(mippre_shift_unit_range_integers(&ctx(), &stack(), &counters()), c.shifted ? 1 : 0);
    const double k = c.shifted ? c.lower : 0;
    EXPECT_EQ(ctx().rhs[0], 40 - 5 * k);
    EXPECT_EQ(ctx().rhs[1], -9 + k);
    EXPECT_EQ(ctx().lp->obj_constant, constant + 7 * k);
    EXPECT_EQ(counters().bin_cols, binaries + (c.shifted ? 1 : 0));
    const int q = mippresl_integer_index(&ctx(), 1);
    EXPECT_EQ(ctx().ip->int_lower[q], c.shifted ? 0 : c.lower);
    EXPECT_EQ(ctx().ip->int_upper[q], c.shifted ? 1 : c.upper);
    EXPECT_EQ(mip_stack_records(stack()).size(), c.shifted ? 1u : 0u);
  }
}

}  // namespace
