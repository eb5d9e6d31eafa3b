// The one-row reduction route: knapsack rows with and without cost rows folded into them, each
// point checked here against the model, and the statuses of the shapes it refuses.
#include "mip/small_solvers/one_row_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/mip/small_mip_fixture.h"

namespace {

// The -1 defaults differ from the return code 0 that the tests expect, so a result that was never
// written can't pass as a success.
struct Answer {
  int rc = -1, status = -1;
  double objective = 0;
  std::vector<double> x;
};

struct OneRowTest : SmallMipFixture {
  DenseLp lp;
  // Loads `lp` into the fixture's context, then hands the solver the same right-hand sides, bounds
  // and costs as arrays. The point starts at -1, outside the 0-1 bounds, so an entry left
  // unwritten shows up when a test compares the point.
  Answer solve() {
    build(lp);
    Answer a;
    a.x.assign(lp.costs.size(), -1);
    a.rc = knapsolve_solve_one_row(&ctx, lp.rhs.data(), lp.lower.data(), lp.upper.data(),
                                   lp.costs.data(), a.x.data(), &a.objective, 1, &a.status, -1);
    return a;
  }
};

TEST_F(OneRowTest, PlainKnapsackRowOverBinaries) {
  //   min -5 x1 - 4 x2 - 3 x3  s.t.  4 x1 + 3 x2 + 2 x3 <= 5
  lp = DenseLp{{{4, 3, 2}}, "L", {5}, {-5, -4, -3}, {0, 0, 0}, {1, 1, 1}, 1, "III"};
  // x2 and x3 fill the row exactly (3 + 2 = 5) for -7; x1 alone gives -5, and x1 with either other
  // column weighs 6 or more.
  const Answer a = solve();
  EXPECT_EQ(a.rc, 0);
  ASSERT_EQ(a.status, kOneRowSolved);
  EXPECT_DOUBLE_EQ(a.objective, -7);
  EXPECT_EQ(a.x, (std::vector<double>{0, 1, 1}));
}

TEST_F(OneRowTest, CostRowIsFoldedIntoTheItems) {
  //   min -3 x1 - 2 x2 + z  s.t.  2 x1 + 3 x2 <= 4,  z - x1 - x2 = 0,  z >= 0
  lp = DenseLp{
      {{2, 3, 0}, {-1, -1, 1}}, "LE", {4, 0}, {-3, -2, 1}, {0, 0, 0}, {1, 1, 1e30}, 1, "IIC"};
  // The equation makes z = x1 + x2, so the net costs are -2 and -1. Both columns together weigh 5
  // > 4, which leaves x1 alone with z = 1 and objective -3 + 1 = -2.
  const Answer a = solve();
  ASSERT_EQ(a.status, kOneRowSolved);
  EXPECT_DOUBLE_EQ(a.objective, -2);
  EXPECT_EQ(a.x, (std::vector<double>{1, 0, 1}));
}

TEST_F(OneRowTest, GreaterOrEqualRowInAMaximisation) {
  //   max x1 + 2 x2 + 3 x3  s.t.  -2 x1 - 3 x2 - 4 x3 >= -6
  lp = DenseLp{{{-2, -3, -4}}, "G", {-6}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, -1, "III"};
  // Negated, the row reads 2 x1 + 3 x2 + 4 x3 <= 6: x1 and x3 weigh 6 and earn 4, while x1 and x2
  // earn only 3.
  const Answer a = solve();
  ASSERT_EQ(a.status, kOneRowSolved);
  EXPECT_DOUBLE_EQ(a.objective, 4);
}

TEST_F(OneRowTest, StatusesOfShapesItRefuses) {
  struct Case {
    const char *what;
    DenseLp lp;
    int status;
  };
  const std::vector<Case> cases = {
      {"a second <= row",
       {{{1, 1}, {1, 2}}, "LL", {1, 2}, {-1, -1}, {0, 0}, {1, 1}, 1, "II"},
       kOneRowWrongShape},
      {"a continuous cost column in two rows",
       {{{1, 1, 1}, {1, 0, 1}}, "EE", {1, 1}, {-1, -1, 1}, {0, 0, 0}, {1, 1, 1e30}, 1, "IIC"},
       kOneRowNotHandled},
      {"a slack column with lower bound 0",
       {{{1, 1, 1}}, "E", {1}, {-1, -1, 0}, {0, 0, 0}, {1, 1, 1e30}, 1, "IIC"},
       kOneRowSlackAtZero},
  };
  for (const Case &c : cases) {
    fresh();
    lp = c.lp;
    const Answer a = solve();
    // A refusal is reported through the status alone; the return code stays 0.
    EXPECT_EQ(a.rc, 0) << c.what;
    EXPECT_EQ(a.status, c.status) << c.what;
  }
}

TEST_F(OneRowTest, SolvedPointsAreOptimalOnRandomKnapsacksWithACostRow) {
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> coef(-4, 6), cost(-6, 4);
  int solved = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const int n = 3 + trial % 5;
    lp = DenseLp{};
    lp.sense = trial % 2 ? -1 : 1;
    std::vector<double> row(n + 1, 0), link(n + 1, 0);
    for (int j = 0; j < n; ++j) {
      row[j] = coef(rng);
      link[j] = -coef(rng);
      lp.costs.push_back(cost(rng));
      lp.lower.push_back(0);
      lp.upper.push_back(1);
    }
    link[n] = 1;
    lp.costs.push_back(lp.sense);  // the cost column: worse as it grows
    lp.lower.push_back(-1e30);
    lp.upper.push_back(1e30);
    lp.a = {row, link};
    lp.types = "LE";
    // The capacity lies in 0 to 10, so the all-zero point is feasible and `best` below ends
    // finite.
    lp.rhs = {static_cast<double>(coef(rng) + 4), 0};
    lp.var_types = std::string(n, 'I') + "C";
    fresh();
    const Answer a = solve();
    ASSERT_EQ(a.rc, 0);
    if (a.status != kOneRowSolved) continue;
    ++solved;
    double best = INFINITY;
    // The equation fixes z once the binaries are chosen, so enumerating at most 2^7 masks covers
    // the whole model.
    for (int mask = 0; mask < (1 << n); ++mask) {
      double s = 0, z = 0, c = 0;
      for (int j = 0; j < n; ++j) {
        const int b = (mask >> j) & 1;
        s += row[j] * b;
        z -= link[j] * b;
        c += lp.costs[j] * b;
      }
      // Multiplying by the sense turns a maximisation into a minimisation, so one `min` serves
      // both.
      if (s <= lp.rhs[0]) best = std::min(best, lp.sense * (c + lp.costs[n] * z));
    }
    EXPECT_DOUBLE_EQ(lp.sense * a.objective, best) << "trial " << trial;
  }
  // Refused trials are skipped above; this floor keeps the test from passing with few comparisons
  // made.
  EXPECT_GT(solved, 40);
}

}  // namespace
