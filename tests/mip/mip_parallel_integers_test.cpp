// The integer side of the duplicate-column pass: merges of parallel integer columns, the three
// dominance rules, and random models with parallel integer columns through the pass, each
// checked against the original model and the enumeration oracle.
#include "mippresolve/mip_parallel_integers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_integer_dominance.h"
#include "presolve/lp_presolve.h"
#include "tests/mip/integer_columns_oracle.h"
#include "tests/mip/parallel_integer_models.h"

namespace {

struct ParallelIntegers : IntegerColumnsWork {};

// ---- Merges -------------------------------------------------------------------------------------

//   min -sum x_i,  sum 2 x_i + y <= 100,  sum 3 x_i - y >= -50,  x_i binary, y in [0, 1].
// Alike binaries merge only when the first of them has eleven alike partners after it; then
// each merged column leaves the binaries and the next one takes it in, down to one column.
DenseLp alike_binaries(int n) {
  DenseLp lp;
  lp.a = {std::vector<double>(n, 2.0), std::vector<double>(n, 3.0)};
  lp.a[0].push_back(1);
  lp.a[1].push_back(-1);
  lp.types = "LG";
  lp.rhs = {100, -50};
  lp.costs.assign(n, -1);
  lp.costs.push_back(0);
  lp.lower.assign(n + 1, 0);
  lp.upper.assign(n + 1, 1);
  lp.var_types = std::string(n, 'B') + "C";
  return lp;
}

TEST_F(ParallelIntegers, AlikeBinariesMergeOnlyAmongMoreThanTen) {
  for (int n : {11, 12}) {
    SCOPED_TRACE(n);
    fresh();
    load_classified(alike_binaries(n));
    const int classes[2] = {row_class(0), row_class(1)};
    const int bins = mip.ip.bin_count;
    EXPECT_EQ(pass(), n == 12 ? kPassChanged : kPassNoChange);
    if (n == 11) {
      EXPECT_EQ(live_columns(), 12);
      continue;
    }
    EXPECT_EQ(live_columns(), 2);
    EXPECT_EQ(counters().int_cols, 1);
    EXPECT_EQ(counters().bin_cols, 0);
    EXPECT_EQ(mip.ip.bin_count, bins - 11);
    const int kept = n - 1;
    EXPECT_EQ(ctx().lower[kept], 0);
    EXPECT_EQ(ctx().upper[kept], 12);
    int lo, up;
    live_integer_bounds(kept, &lo, &up);
    EXPECT_EQ(up, 12);
    EXPECT_EQ(mip.binary[kept], 0);
    EXPECT_EQ(integer_list_fault(), "");
    for (int i = 0; i < 2; ++i) {
      const bool keeps = classes[i] == 10 || classes[i] == 16 || classes[i] == 24;
      EXPECT_EQ(row_class(i), keeps ? classes[i] : 9) << "row " << i;
    }
    EXPECT_EQ(round_trip(), "");
  }
}

// Two rows that bound the pair in neither direction through their free partners z.
DenseLp integer_pair(std::vector<double> cx, std::vector<double> cy, std::vector<double> costs,
                     std::vector<double> lower, std::vector<double> upper) {
  DenseLp lp{{{cx[0], cy[0], 1, 0}, {cx[1], cy[1], 0, 1}}, "EE", {3, 5}, {}, {}, {}, 1, "IICC"};
  lp.costs = {costs[0], costs[1], 0, 0};
  lp.lower = {lower[0], lower[1], -kInf, -kInf};
  lp.upper = {upper[0], upper[1], kInf, kInf};
  return lp;
}

TEST_F(ParallelIntegers, IntegerColumnsOfRatioOneAndEqualCostMergeIntoOne) {
  struct Case {
    const char *name;
    DenseLp lp;
    double f, lo, up;  // the record's factor, the kept column's bounds
    int int_up;        // the kept column's integer upper bound
  };
  const std::vector<Case> cases = {
      {"opposite coefficients and costs", integer_pair({1, 2}, {-1, -2}, {1, -1}, {0, 1}, {3, 4}),
       -1, 1 - 3, 4 - 0, 4},
      {"equal columns", integer_pair({1, 2}, {1, 2}, {2, 2}, {0, 1}, {3, 4}), 1, 1, 7, 7},
      {"an infinite side", integer_pair({1, 2}, {1, 2}, {2, 2}, {0, 0}, {kInf, 3}), 1, 0, kInf,
       kIntPlusInfinity},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load_classified(c.lp);
    EXPECT_EQ(pass(), kPassChanged);
    EXPECT_LT(ctx().col_status[0], 0);
    EXPECT_EQ(counters().int_cols, 1);
    // Kind 8 with the integer mark: g, t, -1 - t, 8.
    EXPECT_EQ(std::vector<int>(stack().int_items, stack().int_items + 4),
              (std::vector<int>{0, 1, -2, 8}));
    EXPECT_EQ(stack().double_items[4], c.f);
    EXPECT_EQ(ctx().lower[1], c.lo);
    EXPECT_EQ(ctx().upper[1], c.up);
    int lo, up;
    live_integer_bounds(1, &lo, &up);
    EXPECT_EQ(up, c.int_up);
    if (c.up < 1e28) {
      EXPECT_EQ(round_trip(), "");
    }
  }
}

// ---- The pairwise rule --------------------------------------------------------------------------

//   min -x - 0.5 y,  2x + 3y <= 12,  x, y integer in [0, 10]: x uses less of the row and costs
// less; once x took its 6 units the row leaves y nothing.
DenseLp knapsack_pair() {
  return DenseLp{{{2, 3}}, "L", {12}, {-1, -0.5}, {0, 0}, {10, 10}, 1, "II"};
}

TEST_F(ParallelIntegers, TheDominatedIntegerOfAKnapsackRowKeepsWhatTheRowLeaves) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    fresh();
    load_classified(knapsack_pair());
    int changed = 0;
    const int g = swapped ? 1 : 0;
    EXPECT_EQ(
        mipdup_dominate_integer_pair(g, 1 - g, &ctx(), &stack(), nullptr, &counters(), &changed),
        kPassChanged);
    EXPECT_EQ(changed, 1);
    EXPECT_LT(ctx().col_status[1], 0);
    EXPECT_EQ(ctx().upper[1], 0);
    EXPECT_GE(ctx().col_status[0], 0);
  }
}

TEST_F(ParallelIntegers, OnlyTheFirstCallOfThePassTriesThePairwiseRule) {
  for (int prior : {1, 0}) {
    SCOPED_TRACE(prior);
    fresh();
    load_classified(knapsack_pair());
    EXPECT_EQ(pass(prior), prior ? kPassNoChange : kPassChanged);
    EXPECT_EQ(live_columns(), prior ? 2 : 1);
    EXPECT_EQ(round_trip(), "");
  }
}

// Part of the room a row leaves: x, y in [0, 5] with 2x + 3y <= 12 and x the better one: x takes
// its 5 units, y keeps the 0 units the 2 left over allow; with 4x + 3y <= 30 both ranges fit.
TEST_F(ParallelIntegers, TheDominatedIntegerIsCutOnlyWhereTheRowCannotHoldBothRanges) {
  struct Case {
    DenseLp lp;
    double y_upper;
  };
  const std::vector<Case> cases = {
      {{{{2, 3}}, "L", {12}, {-1, -0.5}, {0, 0}, {5, 5}, 1, "II"}, 0},
      {{{{2, 3}}, "L", {13}, {-1, -0.5}, {0, 0}, {4, 5}, 1, "II"}, 1},
      {{{{4, 3}}, "L", {35}, {-2, -1}, {0, 0}, {5, 5}, 1, "II"}, 5},
      // The mirror: -2x - 3y >= -12.
      {{{{-2, -3}}, "G", {-12}, {-1, -0.5}, {0, 0}, {5, 5}, 1, "II"}, 0},
  };
  for (const Case &c : cases) {
    fresh();
    load_classified(c.lp);
    int changed = 0;
    mipdup_dominate_integer_pair(0, 1, &ctx(), &stack(), nullptr, &counters(), &changed);
    EXPECT_EQ(ctx().upper[1], c.y_upper) << c.lp.rhs[0];
    EXPECT_EQ(round_trip(), "") << c.lp.rhs[0];
  }
}

//   x0 + x1 + x2 <= 1 and x0 + x1 + x3 <= 1 over binaries: x0 and x1 alike in both packing rows.
DenseLp packing_pair(double c0, double c1) {
  return DenseLp{{{1, 1, 1, 0}, {1, 1, 0, 1}},
                 "LL",
                 {1, 1},
                 {c0, c1, -1, -1},
                 {0, 0, 0, 0},
                 {1, 1, 1, 1},
                 1,
                 "BBBB"};
}

TEST_F(ParallelIntegers, OfTwoAlikeBinariesInPackingRowsTheCostlierGoesToZero) {
  struct Case {
    const char *name;
    double c0, c1;
    int fixed;
  };
  const std::vector<Case> cases = {
      {"costs 5 and 3", 5, 3, 0},
      {"costs 3 and 5", 3, 5, 1},
      {"equal costs: the smaller index", 4, 4, 0},
  };
  for (const Case &c : cases) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (swapped ? ", swapped" : ""));
      fresh();
      load_classified(packing_pair(c.c0, c.c1));
      ASSERT_EQ(row_class(0), kRowSetPacking);
      int changed = 0;
      const int g = swapped ? 1 : 0;
      EXPECT_EQ(
          mipdup_dominate_integer_pair(g, 1 - g, &ctx(), &stack(), nullptr, &counters(), &changed),
          kPassChanged);
      EXPECT_LT(ctx().col_status[c.fixed], 0);
      EXPECT_EQ(ctx().upper[c.fixed], 0);
      EXPECT_GE(ctx().col_status[1 - c.fixed], 0);
      EXPECT_EQ(round_trip(), "");
    }
  }
}

// ---- Set packing groups and covering rows -------------------------------------------------------

TEST_F(ParallelIntegers, TheSetPackingRuleFixesTheCostlierLiteral) {
  struct Case {
    const char *name;
    DenseLp lp;
    int result, fixed;  // fixed: the column fixed at its lower bound, or -1
  };
  const std::vector<Case> cases = {
      // x0 + x1 + x2 <= 1 and x0 + x1 + x3 >= 1: x0 is dearer.
      {"packing and covering",
       {{{1, 1, 1, 0}, {1, 1, 0, 1}},
        "LG",
        {1, 1},
        {2, 1, 0, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       kPassChanged,
       0},
      // Covering rows alone: both literals may be 1, which x0's negative cost wants.
      {"covering with a negative cost",
       {{{1, 1, 1, 0}, {1, 1, 0, 1}},
        "GG",
        {1, 1},
        {-1, -2, 0, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       kPassNoChange,
       -1},
      {"covering with positive costs",
       {{{1, 1, 1, 0}, {1, 1, 0, 1}},
        "GG",
        {1, 1},
        {3, 2, 0, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       kPassChanged,
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load_classified(c.lp);
    int list[2] = {0, 1}, count = 2;
    EXPECT_EQ(
        mipdup_setpack_dominated_columns(&ctx(), &stack(), nullptr, &counters(), &count, list),
        c.result);
    if (c.fixed >= 0) {
      EXPECT_LT(ctx().col_status[c.fixed], 0);
      EXPECT_EQ(ctx().upper[c.fixed], 0);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(list[0], 1 - c.fixed);
    }
    EXPECT_EQ(round_trip(), "");
  }
  // A row of another class (here 10) leaves the group alone.
  fresh();
  load_classified(cases[0].lp);
  lp().row_class[1] = kRowSkipped;
  int list[2] = {0, 1}, count = 2;
  EXPECT_EQ(mipdup_setpack_dominated_columns(&ctx(), &stack(), nullptr, &counters(), &count, list),
            kPassNoChange);
  EXPECT_EQ(live_columns(), 4);
}

TEST_F(ParallelIntegers, TheCostlierMembersOverCoveringRowsGoToTheirLowerLiteral) {
  struct Case {
    const char *name;
    DenseLp lp;
    int fixed;  // -1: none
  };
  const std::vector<Case> cases = {
      // x0 + x1 + x2 >= 1 and x0 + x1 + x3 <= 5 (the other row takes from both alike).
      {"covering row",
       {{{1, 1, 1, 0}, {1, 1, 0, 1}},
        "GL",
        {1, 5},
        {3, 2, 0, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       0},
      {"a negative literal cost stays",
       {{{1, 1, 1, 0}, {1, 1, 0, 1}},
        "GL",
        {1, 5},
        {-1, -2, 0, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       -1},
      // The head's equality ends the rule at once.
      {"an equality",
       {{{1, 1, 1, 0}, {1, 1, 0, 1}},
        "GE",
        {1, 1},
        {3, 2, 0, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"},
       -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load_classified(c.lp);
    int list[2] = {0, 1}, count = 2;
    EXPECT_EQ(mipdup_fix_costlier_columns(&ctx(), &stack(), nullptr, &counters(), &count, list),
              c.fixed >= 0 ? kPassChanged : kPassNoChange);
    if (c.fixed >= 0) {
      EXPECT_LT(ctx().col_status[c.fixed], 0);
      EXPECT_EQ(count, 1);
    } else {
      EXPECT_EQ(live_columns(), 4);
    }
    EXPECT_EQ(round_trip(), "");
  }
}

// ---- Random models ------------------------------------------------------------------------------

TEST_F(ParallelIntegers, RandomModelsWithParallelIntegersKeepTheirOptimumThroughThePass) {
  std::mt19937 gen(20261222);
  int changed = 0;
  for (int trial = 0; trial < 160; ++trial) {
    fresh();
    load_classified(random_parallel_integers(gen));
    const int r = pass(trial % 4 == 3 ? 1 : 0);
    ASSERT_GE(r, 0) << trial;
    ASSERT_LE(r, 1) << trial;
    changed += r;
    EXPECT_EQ(integer_list_fault(), "") << "trial " << trial;
    EXPECT_EQ(round_trip(), "") << "trial " << trial;
  }
  EXPECT_GT(changed, 40);
}

}  // namespace
