// The singleton-column reduction: dual fixings and rows made equations, free column singletons
// eliminated through their rows (and integer ones only when the row keeps them whole),
// equations that take a column as their slack, and random small MIPs whose reduced optimum
// equals the original one and whose postsolved point is feasible.
#include "mippresolve/mip_singleton_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_removal.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_replay.h"

namespace {

constexpr double kInf = 1e30;

struct Singleton : DenseMipWork {
  int run(int j, int allow_slack = 0, bool outputs = false) {
    const int n = lp().col_count;
    work.assign(n, 0);
    lower_out.assign(n, -7);
    upper_out.assign(n, -7);
    return mippresl_singleton_column(&ctx(), &stack(), nullptr, &counters(), allow_slack, j, 1, n,
                                     work.data(), outputs ? lower_out.data() : nullptr,
                                     outputs ? upper_out.data() : nullptr);
  }
  std::vector<double> postsolved() {
    std::vector<double> x(ctx().lower, ctx().lower + dense().costs.size());
    EXPECT_EQ(replay_mip_records(stack(), &x), "");
    return x;
  }
  std::vector<int> work;
  std::vector<double> lower_out, upper_out;
};

TEST_F(Singleton, ColumnsOfTwoRowsOrOfAnExcludedRowAreLeftAlone) {
  load(DenseLp{{{1, 1}, {1, 0}}, "LL", {4, 3}, {-1, 0}, {0, 0}, {5, 5}});
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(ctx().upper[0], 5);
  lp().row_flags[0] |= kRowNonlinear;
  EXPECT_EQ(run(1), 0);
}

TEST_F(Singleton, TheDualStepFixesOrReportsUnboundedness) {
  struct Case {
    double cost, coef, lower, upper;
    int result;
    double value;  // of the removed column, when result is 2
  };
  const std::vector<Case> cases = {
      {-3, -2, 0, 5, 2, 5},      // raising relaxes the row and pays: to the upper bound
      {-3, -2, 0, kInf, -2, 0},  // ... without one
      {0, -2, 0, kInf, 0, 0},    // costless: nothing to gain
      {1, 1, -kInf, 5, -2, 0},   // lowering relaxes the row and pays, without a lower bound
      {2, 1, -1, 5, 2, -1},      // ... to the lower bound
  };
  for (const Case &c : cases) {
    fresh();
    // c x0 with x0 in one <= row with x1 in [0, 1]: coef x0 + x1 <= 4.
    load(DenseLp{{{c.coef, 1}}, "L", {4}, {c.cost, 0}, {c.lower, 0}, {c.upper, 1}});
    const int cols = counters().cols;
    EXPECT_EQ(run(0), c.result) << c.cost << " " << c.upper;
    if (c.result != 2) {
      EXPECT_EQ(ctx().col_status[0], 1);
      continue;
    }
    EXPECT_EQ(counters().cols, cols - 1);
    std::vector<double> x = postsolved();
    EXPECT_EQ(x[0], c.value);
    x[1] = 0;
    EXPECT_EQ(mip_point_violation(dense(), x), "");
  }
}

TEST_F(Singleton, ACostAgainstAnUnboundedSideMakesTheRowAnEquation) {
  // min -x0, x0 + x1 <= 4, x0 in [0, inf), x1 in [0, 1]: the row holds with equality.
  load(DenseLp{{{1, 1}}, "L", {4}, {-1, 0}, {0, 0}, {kInf, 1}});
  const int terms = lp().term_count[0], min_finite = lp().min_finite[0];
  EXPECT_EQ(run(0), 1);
  EXPECT_EQ(lp().row_sense[0], kSenseEqual);
  EXPECT_EQ(lp().term_count[0], terms - 1);
  EXPECT_EQ(lp().min_finite[0], min_finite - 1);
  EXPECT_EQ(ctx().col_status[0], 1);
}

TEST_F(Singleton, AnImpliedUpperBoundAloneChangesNothing) {
  // x + y <= 4, x in [0, 10] only here, y >= 0 unbounded; cost of x -1.
  load(DenseLp{{{1, 1}}, "L", {4}, {-1, 0}, {0, 0}, {10, kInf}});
  lp().col_class.assign(3, 1);
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(ctx().col_status[0], 1);
  EXPECT_EQ(ctx().lower[0], 0);
  EXPECT_EQ(ctx().upper[0], 10);
}

TEST_F(Singleton, AFreeColumnSingletonLeavesWithItsRow) {
  // x0 + x1 + x2 = 5, x0 in [-10, 10] only here, x1, x2 in [0, 2]; x0 costs 1, x1 2.
  load(DenseLp{{{1, 1, 1}, {0, 1, -1}}, "EL", {5, 1}, {1, 2, 0}, {-10, 0, 0}, {10, 2, 2}});
  EXPECT_EQ(run(0), 2);
  EXPECT_TRUE(lp().row_flags[0] & kRowIgnored);
  EXPECT_EQ(ctx().col_status[0], -1);
  EXPECT_EQ(ctx().col_status[1], 1);    // one active row left
  EXPECT_DOUBLE_EQ(ctx().costs[1], 1);  // 2 - 1 * 1 / 1
  EXPECT_DOUBLE_EQ(ctx().costs[2], -1);
  EXPECT_DOUBLE_EQ(lp().obj_constant, 5);
  EXPECT_EQ(counters().rows, 1);
  // Every point of the reduced model maps back to a feasible point of the same objective.
  for (const std::vector<double> &reduced :
       {std::vector<double>{0, 2, 1}, std::vector<double>{0, 0, 0}}) {
    std::vector<double> x = reduced;
    ASSERT_EQ(replay_mip_records(stack(), &x), "");
    EXPECT_EQ(mip_point_violation(dense(), x), "");
    EXPECT_DOUBLE_EQ(mip_objective(dense(), x),
                     ctx().costs[1] * x[1] + ctx().costs[2] * x[2] + lp().obj_constant);
  }
}

TEST_F(Singleton, AnIntegerFreeSingletonNeedsAWholeQuotient) {
  for (double rhs : {2.5, 2.0}) {
    fresh();
    // x0 + x1 = rhs, x0 integer in [-10, 10], x1 integer in [0, 2].
    load(DenseLp{{{1, 1}}, "E", {rhs}, {0, 0}, {-10, 0}, {10, 2}, 1, "II"});
    EXPECT_EQ(run(0), rhs == 2.0 ? 2 : 0) << rhs;
  }
  fresh();
  // 2 x0 + 4 x1 = 2: x0 = 1 - 2 x1 is whole, but the coefficients are not all |2|.
  load(DenseLp{{{2, 4}}, "E", {2}, {0, 0}, {-10, 0}, {10, 2}, 1, "II"});
  EXPECT_EQ(run(0), 0);
}

TEST_F(Singleton, TheBoundOutputsAskForAStrictlyTighterImpliedBound) {
  // x0 + x1 = 5, x0 in [0, 10], x1 in [0, 5]: the implied lower bound of x0 is its own, 0.
  const DenseLp lp_case{{{1, 1}}, "E", {5}, {0, 0}, {0, 0}, {10, 5}};
  load(lp_case);
  EXPECT_EQ(run(0, 0, true), 0);
  EXPECT_EQ(ctx().col_status[0], 1);
  fresh();
  load(lp_case);
  EXPECT_EQ(run(0, 0, false), 2);
}

TEST_F(Singleton, AnEquationTakesAColumnAsItsSlack) {
  // x0 + x1 + x2 = 5, x0 in [2, 10] (the row implies x0 in [1, 5]: its upper bound only), x1, x2
  // in [0, 2], x0 costs 1.
  load(DenseLp{{{1, 1, 1}}, "E", {5}, {1, 0, 0}, {2, 0, 0}, {10, 2, 2}});
  EXPECT_EQ(run(0, 0), 0);  // no slack substitution allowed
  EXPECT_EQ(run(0, 1), 1);
  EXPECT_EQ(lp().row_sense[0], kSenseLess);
  EXPECT_DOUBLE_EQ(ctx().rhs[0], 3);  // x1 + x2 <= 5 - 2
  EXPECT_DOUBLE_EQ(ctx().costs[1], -1);
  EXPECT_DOUBLE_EQ(lp().obj_constant, 5);
  // The sums agree with a recomputation of the row as it now stands.
  const double min_res = lp().min_residual[0], max_res = lp().max_residual[0];
  const int min_fin = lp().min_finite[0], max_fin = lp().max_finite[0];
  bblpdata_recompute_row(&lp(), ctx().rhs, ctx().lower, ctx().upper, nullptr, nullptr, nullptr, 0,
                         ctx().col_status);
  EXPECT_DOUBLE_EQ(lp().min_residual[0], min_res);
  EXPECT_DOUBLE_EQ(lp().max_residual[0], max_res);
  EXPECT_EQ(lp().min_finite[0], min_fin);
  EXPECT_EQ(lp().max_finite[0], max_fin);
  std::vector<double> x = {0, 1, 1};
  ASSERT_EQ(replay_mip_records(stack(), &x), "");
  EXPECT_EQ(mip_point_violation(dense(), x), "");
  EXPECT_DOUBLE_EQ(x[0], 3);
}

TEST_F(Singleton, AnIntegerColumnIsFixedAtItsIntegerBound) {
  // min -3 x0, -2 x0 + x1 <= 4, x0 integer with the double upper bound 4.7 (integer bound 4).
  load(DenseLp{{{-2, 1}}, "L", {4}, {-3, 0}, {0, 0}, {4.7, 1}, 1, "IC"});
  ASSERT_EQ(mip.ip.int_upper[0], 4);
  EXPECT_EQ(run(0), 2);
  EXPECT_DOUBLE_EQ(ctx().rhs[0], 12);  // 4 + 2 * 4
  EXPECT_EQ(postsolved()[0], 4);
}

TEST_F(Singleton, IntegerColumnsBeyondTheIntegerRangeAreNeitherFixedAtNorConvertedToInts) {
  // x0 integer in one <= row that raising it relaxes, with the integer bounds infinite: its upper
  // bound 3e9 gives the dual step no whole value to fix it at, and a column fixed at 3e9 is
  // recorded with the double.
  load(DenseLp{{{-1, 1}}, "L", {4e9}, {-1, 0}, {0, 0}, {1, 1}, 1, "IC"});
  ctx().upper[0] = 3e9;
  mip.ip.int_upper[0] = kIntPlusInfinity;
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(ctx().lower[0], 0);
  ctx().lower[0] = 3e9;
  mip.ip.int_lower[0] = kIntMinusInfinity;
  EXPECT_EQ(run(0), 2);
  EXPECT_EQ(mip.work.top_ints(2), (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(mip.work.top_doubles(1), (std::vector<double>{3e9}));
}

TEST_F(Singleton, TheRowPassRemovesEverySingletonColumnOfARow) {
  // r0: x0 + x1 + x2 <= 6, r1: x2 + x3 >= 1; x0 costs 1, x1 costs -1 (both only in r0): x0
  // goes to 0, x1 would rise but the row can stop it.
  load(DenseLp{{{1, 1, 1, 0}, {0, 0, 1, 1}},
               "LG",
               {6, 1},
               {1, -1, 1, 1},
               {0, 0, 0, 0},
               {3, 3, 3, 3},
               1,
               "IIII"});
  std::vector<int> work(4), deleted(4);
  int count = 0;
  EXPECT_EQ(mippresl_row_singleton_columns(0, &ctx(), &counters(), 4, work.data(), &count,
                                           deleted.data(), 4),
            1);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_EQ(ctx().col_status[1], 1);
  EXPECT_EQ(ctx().col_status[2], 2);
  EXPECT_EQ(count, 0);
}

// A random pure integer MIP of a few rows whose columns include single-row ones.
DenseLp random_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), cost(-4, 4), bound(1, 3), kind(0, 2), unit(0, 1);
  const int m = 3, n = 5;
  DenseLp lp;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j) {
    // Columns 0 to 2 in one row only, the others in two or three.
    const int rows = j < 3 ? 1 : 2 + unit(gen);
    std::vector<int> order = {0, 1, 2};
    std::shuffle(order.begin(), order.end(), gen);
    for (int r = 0; r < rows; ++r) {
      int a = 0;
      while (a == 0) a = unit(gen) ? (unit(gen) ? 1 : -1) : coef(gen);
      lp.a[order[r]][j] = a;
    }
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(unit(gen) ? -1 : 0);
    lp.upper.push_back(bound(gen));
  }
  for (int i = 0; i < m; ++i) {
    lp.types += "LGE"[kind(gen)];
    lp.rhs.push_back(std::uniform_int_distribution<int>(-2, 4)(gen));
  }
  lp.var_types = std::string(n, 'I');
  return lp;
}

TEST_F(Singleton, RandomSmallMipsKeepTheirOptimumAndPostsolveFeasibly) {
  std::mt19937 gen(20261219);
  int reduced_models = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const DenseLp original = random_mip(gen);
    const double optimum = brute_force_minimum(original);
    fresh();
    load(original);
    lp().col_class.assign(6, 1);
    std::vector<int> work(5);
    int result = 0;
    for (int j = 0; j < 5 && result >= 0 && result <= 2; ++j)
      result = mippresl_singleton_column(&ctx(), &stack(), nullptr, &counters(), 1, j, 1, 5,
                                         work.data(), nullptr, nullptr);
    ASSERT_LE(result, 2) << trial;
    if (result < 0) {
      // Unbounded is claimed only for a model with feasible points and no finite optimum: the
      // box is finite here, so that never happens once both sides of the column are bounded.
      ADD_FAILURE() << "trial " << trial << " reported " << result;
      continue;
    }
    if (stack().int_top > 0) ++reduced_models;
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), original, &constant);
    std::vector<double> best;
    double reduced_optimum = std::numeric_limits<double>::infinity();
    std::vector<int> cols;
    for (int j = 0; j < 5; ++j)
      if (ctx().col_status[j] >= 0) cols.push_back(j);
    enumerate_box(std::vector<double>(5, 0.0), cols, reduced.lower, reduced.upper,
                  [&](const std::vector<double> &x) {
                    if (!mip_point_violation(reduced, x).empty()) return;
                    const double v = mip_objective(reduced, x) + constant;
                    if (v < reduced_optimum) {
                      reduced_optimum = v;
                      best = x;
                    }
                  });
    ASSERT_EQ(reduced_optimum, optimum) << "trial " << trial;
    if (best.empty()) continue;
    ASSERT_EQ(replay_mip_records(stack(), &best), "");
    EXPECT_EQ(mip_point_violation(original, best), "") << "trial " << trial;
    EXPECT_DOUBLE_EQ(mip_objective(original, best), optimum) << "trial " << trial;
  }
  EXPECT_GT(reduced_models, 100);
}

}  // namespace
