// The small-rows programme: exact optima against an exhaustive search on random models with
// small integer ranges and equality slacks, and the statuses of the models it refuses or proves
// infeasible.
#include "mip/small_solvers/small_rows_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/mip/small_mip_fixture.h"

namespace {

struct Answer {
  // Both start at -1, so an rc that is left unset fails the checks for 0.
  int rc = -1, status = -1;
  double objective = 0;
  std::vector<double> x;
};

struct SmallRowsTest : SmallMipFixture {
  DenseLp lp;
  // Builds a new context from `lp`, so a test fills `lp` first. The bounds, right-hand sides and
  // costs go to the solver from `lp` itself, not from the context. x starts at -1, below the lower
  // bound 0 that the models here share, so an unwritten entry shows.
  Answer solve(int work_factor = 1) {
    build(lp);
    Answer a;
    a.x.assign(lp.costs.size(), -1);
    a.rc = knapsolve_solve_small_rows(&ctx, lp.lower.data(), lp.upper.data(), lp.rhs.data(),
                                      lp.costs.data(), a.x.data(), &a.objective, work_factor,
                                      &a.status, -1);
    return a;
  }
};

TEST_F(SmallRowsTest, SingleEqualityOverBinariesIsSolvedExactly) {
  //   min 3 x1 + 2 x2 + 4 x3 + x4  s.t.  2 x1 + 3 x2 + x3 + 4 x4 = 5
  lp = DenseLp{{{2, 3, 1, 4}}, "E", {5}, {3, 2, 4, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "IIII"};
  const Answer a = solve();
  EXPECT_EQ(a.rc, 0);
  ASSERT_EQ(a.status, kSmallRowsSolved);
  EXPECT_DOUBLE_EQ(a.objective, 5);
  // Two points fill the row, x1 = x2 = 1 (2 + 3) and x3 = x4 = 1 (1 + 4), and both cost 5. This
  // check therefore pins which of the tied optima comes back, not just the optimum.
  EXPECT_EQ(a.x, (std::vector<double>{1, 1, 0, 0}));
}

TEST_F(SmallRowsTest, StatusesOfRefusedAndInfeasibleModels) {
  struct Case {
    const char *what;
    DenseLp lp;
    int status;
  };
  std::vector<std::vector<double>> wide(17, std::vector<double>{1, 1});
  // The parity case needs integrality: 2, 4 and 6 times 0 or 1 sum to an even number, while a
  // fractional point could reach 5. The continuous column of the last case differs from the slack
  // of the next test in costing 1 instead of 0.
  const std::vector<Case> cases = {
      {"17 rows all opened by the first column",
       {wide, std::string(17, 'L'), std::vector<double>(17, 1), {1, 1}, {0, 0}, {1, 1}, 1, "II"},
       kSmallRowsTooManyOpen},
      {"an integer range of 8",
       {{{1, 1}}, "L", {3}, {-1, -1}, {0, 0}, {8, 1}, 1, "II"},
       kSmallRowsRefused},
      {"even coefficients and an odd right-hand side",
       {{{2, 4, 6}}, "E", {5}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "III"},
       kSmallRowsInfeasible},
      {"a continuous column with a cost",
       {{{1, 1}}, "E", {1}, {1, 1}, {0, 0}, {1, 1e30}, 1, "IC"},
       kSmallRowsRefused},
  };
  for (const Case &c : cases) {
    fresh();
    lp = c.lp;
    const Answer a = solve();
    EXPECT_EQ(a.rc, 0) << c.what;
    EXPECT_EQ(a.status, c.status) << c.what;
  }
}

TEST_F(SmallRowsTest, EqualitySlackColumnTakesTheRowsRemainder) {
  //   min -x1 - x2  s.t.  x1 + 2 x2 + s = 2,  s >= 0 continuous
  lp = DenseLp{{{1, 2, 1}}, "E", {2}, {-1, -1, 0}, {0, 0, 0}, {1, 1, 1e30}, 1, "IIC"};
  const Answer a = solve();
  ASSERT_EQ(a.status, kSmallRowsSolved);
  EXPECT_DOUBLE_EQ(a.objective, -1);
  // x1 + 2 x2 <= 2 leaves (1, 0) with s = 1 and (0, 1) with s = 0, both at -1, so the row and the
  // sign of s are checked and not the point.
  EXPECT_NEAR(a.x[0] + 2 * a.x[1] + a.x[2], 2, 1e-12);
  EXPECT_GE(a.x[2], 0);
}

TEST_F(SmallRowsTest, OptimumEqualsExhaustiveSearchOnRandomModels) {
  std::mt19937 rng(21);
  std::uniform_int_distribution<int> coef(-3, 3), cost(-4, 4), range(1, 3);
  for (int trial = 0; trial < 80; ++trial) {
    const int n = 3 + trial % 4, m = 1 + trial % 4;
    lp = DenseLp{};
    lp.sense = trial % 2 ? -1 : 1;
    lp.var_types = std::string(n, 'I');
    for (int j = 0; j < n; ++j) {
      lp.costs.push_back(cost(rng));
      lp.lower.push_back(0);
      lp.upper.push_back(range(rng));
    }
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(n);
      for (double &a : row) a = coef(rng);
      lp.a.push_back(row);
      lp.types += "LGE"[(i + trial) % 3];
      lp.rhs.push_back(coef(rng) + 2);
    }
    // Holds sense * cost, so the smallest value is the best in both senses, and infinity means no
    // feasible point.
    double best = INFINITY;
    std::vector<int> v(n, 0);
    for (;;) {
      bool ok = true;
      for (int i = 0; i < m && ok; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j) s += lp.a[i][j] * v[j];
        ok = lp.types[i] == 'L'   ? s <= lp.rhs[i]
             : lp.types[i] == 'G' ? s >= lp.rhs[i]
                                  : s == lp.rhs[i];
      }
      double c = 0;
      for (int j = 0; j < n; ++j) c += lp.costs[j] * v[j];
      if (ok) best = std::min(best, lp.sense * c);
      // Counts v up like an odometer, column 0 fastest: with upper bounds 1 and 2 it runs 00, 10,
      // 01, 11, 02, 12. Running off the last column ends the search after the top point was
      // judged.
      int j = 0;
      while (j < n && v[j] == lp.upper[j]) v[j++] = 0;
      if (j == n) break;
      v[j] += 1;
    }
    fresh();
    const Answer a = solve();
    ASSERT_EQ(a.rc, 0);
    if (std::isinf(best)) {
      EXPECT_EQ(a.status, kSmallRowsInfeasible) << "trial " << trial;
      continue;
    }
    ASSERT_EQ(a.status, kSmallRowsSolved) << "trial " << trial;
    EXPECT_DOUBLE_EQ(lp.sense * a.objective, best) << "trial " << trial;
  }
}

}  // namespace
