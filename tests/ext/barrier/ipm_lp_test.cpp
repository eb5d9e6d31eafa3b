// The interior-point solver on small linear programs worked out by hand: every kind of column
// and row bound, an equality that fixes the answer, infeasible and unbounded programs, bad
// input, a program with a dense column, one scaled to large bounds and costs, and iterations that
// stop gaining.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "ext/barrier/ipm.h"
#include "tests/ext/barrier/test_lp.h"

namespace {

using barriertest::kInf;
using barriertest::Lp;
using barriertest::proves_infeasible;

barrier::IpmResult solve(const Lp &lp) {
  return barrier::solve_lp(lp.view(), {});
}

struct HandCase {
  const char *name;
  Lp lp;
  std::vector<double> x;
  std::vector<double> y;
  double objective;
};

// min -3x - 2y  s.t.  x + y <= 4,  x + 3y <= 7,  0 <= x <= 3,  y >= 0:  x = 3, y = 1, obj -11,
// duals (-2, 0).
// min 2a + 3b + c  s.t.  a + b + c = 10,  a - b >= 2,  b + c >= 3,  c <= 5:  a = 5, b = 0,
// c = 5, obj 15, duals (2, 0, 0).
// min x - y  s.t.  -1 <= x + y <= 1 (a ranged row),  x free,  y <= 2 (upper bound only):
// y = 2, x = -3 ... bounded by the row: x + y >= -1 gives x = -3, obj -5, dual 1.
// min x + y with x fixed at 2 and 1 <= y <= 4, row x - y free: x = 2, y = 1, obj 3, dual 0.
const HandCase kHandCases[] = {
    {"upper bound",
     {{0, 2, 4}, {0, 1, 0, 1}, {1, 1, 1, 3}, {-3, -2}, {0, 0}, {3, kInf}, {-kInf, -kInf}, {4, 7}},
     {3, 1},
     {-2, 0},
     -11},
    {"equality and surplus rows",
     {{0, 2, 5, 7},
      {0, 1, 0, 1, 2, 0, 2},
      {1, 1, 1, -1, 1, 1, 1},
      {2, 3, 1},
      {0, 0, 0},
      {kInf, kInf, 5},
      {10, 2, 3},
      {10, kInf, kInf}},
     {5, 0, 5},
     {2, 0, 0},
     15},
    {"ranged row, free and mirrored columns",
     {{0, 1, 2}, {0, 0}, {1, 1}, {1, -1}, {-kInf, -kInf}, {kInf, 2}, {-1}, {1}},
     {-3, 2},
     {1},
     -5},
    {"fixed column and free row",
     {{0, 1, 2}, {0, 0}, {1, -1}, {1, 1}, {2, 1}, {2, 4}, {-kInf}, {kInf}},
     {2, 1},
     {0},
     3},
};

TEST(IpmLp, HandWorkedProgramsReachTheirOptima) {
  for (const HandCase &c : kHandCases) {
    SCOPED_TRACE(c.name);
    const barrier::IpmResult r = solve(c.lp);
    ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
    for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(r.x[j], c.x[j], 1e-6);
    for (size_t i = 0; i < c.y.size(); ++i) EXPECT_NEAR(r.row_dual[i], c.y[i], 1e-6);
    EXPECT_NEAR(r.primal_obj, c.objective, 1e-7);
    EXPECT_NEAR(r.dual_obj, c.objective, 1e-6);
    EXPECT_LE(r.primal_infeas, 1e-7);
    EXPECT_LE(r.dual_infeas, 1e-7);
    EXPECT_GT(r.iterations, 0);
  }
}

TEST(IpmLp, InfeasibleAndUnboundedProgramsAreRecognised) {
  // x + y <= 1 and x + y >= 3, x, y >= 0.
  const Lp infeasible{{0, 2, 4}, {0, 1, 0, 1}, {1, 1, 1, 1}, {1, 1},
                      {0, 0},    {kInf, kInf}, {-kInf, 3},   {1, kInf}};
  EXPECT_EQ(solve(infeasible).status, barrier::IpmStatus::kPrimalInfeasible);
  // min -x - y  s.t.  x - y <= 1, x, y >= 0.
  const Lp unbounded{{0, 1, 2}, {0, 0}, {1, -1}, {-1, -1}, {0, 0}, {kInf, kInf}, {-kInf}, {1}};
  EXPECT_EQ(solve(unbounded).status, barrier::IpmStatus::kDualInfeasible);
  // Crossed bounds of a box: 0 <= x <= 1 with x >= 2 by a row.
  const Lp boxed{{0, 1}, {0}, {1}, {1}, {0}, {1}, {2}, {kInf}};
  EXPECT_EQ(solve(boxed).status, barrier::IpmStatus::kPrimalInfeasible);
}

TEST(IpmLp, AnInfeasibleProgramComesWithTheRowMultipliersOfItsCertificate) {
  const std::pair<const char *, Lp> cases[] = {
      // x + y <= 1 and x + y >= 3, x, y >= 0.
      {"two rows apart",
       {{0, 2, 4},
        {0, 1, 0, 1},
        {1, 1, 1, 1},
        {1, 1},
        {0, 0},
        {kInf, kInf},
        {-kInf, 3},
        {1, kInf}}},
      // 0 <= x <= 1 with x >= 2 by a row.
      {"box below a row", {{0, 1}, {0}, {1}, {1}, {0}, {1}, {2}, {kInf}}},
      // x - y = 0 and x + y = 1 with x, y >= 1: equalities whose point lies below the bounds.
      {"equalities beyond the bounds",
       {{0, 2, 4}, {0, 1, 0, 1}, {1, 1, -1, 1}, {0, 0}, {1, 1}, {kInf, kInf}, {0, 1}, {0, 1}}},
      // -w = 0 with w >= 10, beside x - z = 0 with x, z >= 0 and costs 55 and 15: the row of x
      // and z plays no part in the proof, and its multiplier must be 0, as any other value
      // reaches beyond a column without an upper bound. At the first certificate it was still
      // off 0 by a share of tau.
      {"a row apart from the proof between columns without upper bounds",
       {{0, 1, 2, 3}, {0, 1, 0}, {1, -1, -1}, {55, 0, 15}, {0, 10, 0}, {kInf, kInf, kInf},
        {0, 0}, {0, 0}}},
  };
  for (const auto &[name, lp] : cases) {
    SCOPED_TRACE(name);
    const barrier::IpmResult r = solve(lp);
    ASSERT_EQ(r.status, barrier::IpmStatus::kPrimalInfeasible);
    EXPECT_TRUE(r.x.empty());
    ASSERT_EQ(r.row_dual.size(), lp.row_lower.size());
    EXPECT_TRUE(proves_infeasible(lp, r.row_dual));
  }
}

TEST(IpmLp, BadInputIsRefused) {
  Lp crossed{{0, 1}, {0}, {1}, {1}, {2}, {1}, {0}, {kInf}};
  EXPECT_EQ(solve(crossed).status, barrier::IpmStatus::kInvalidInput);
  Lp bad_index{{0, 1}, {3}, {1}, {1}, {0}, {1}, {0}, {kInf}};
  EXPECT_EQ(solve(bad_index).status, barrier::IpmStatus::kInvalidInput);
  Lp nan_cost{{0, 1}, {0}, {1}, {NAN}, {0}, {1}, {0}, {kInf}};
  EXPECT_EQ(solve(nan_cost).status, barrier::IpmStatus::kInvalidInput);
}

TEST(IpmLp, ProgramWithoutRowsSitsOnItsBounds) {
  const Lp lp{{0, 0, 0}, {}, {}, {1, -1}, {-1, 0}, {5, 4}, {}, {}};
  const barrier::IpmResult r = solve(lp);
  ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
  EXPECT_NEAR(r.x[0], -1, 1e-7);
  EXPECT_NEAR(r.x[1], 4, 1e-7);
}

// One column meets every row: min sum_i x_i + t  s.t.  x_i + t >= i + 1 for 200 rows, all
// non-negative. With t = 200 every row holds and no x is needed; lowering t by 1 costs one
// unit in each row whose bound exceeds it, so the optimum is t = 200, objective 200 (t is the
// dense column the normal equations correct for).
TEST(IpmLp, DenseColumnIsHandledByTheCorrection) {
  const int m = 200;
  Lp lp;
  lp.start.push_back(0);
  for (int i = 0; i < m; ++i) {
    lp.index.push_back(i);
    lp.value.push_back(1.0);
    lp.start.push_back(static_cast<int>(lp.index.size()));
    lp.cost.push_back(1.0);
    lp.row_lower.push_back(i + 1.0);
    lp.row_upper.push_back(kInf);
  }
  for (int i = 0; i < m; ++i) {
    lp.index.push_back(i);
    lp.value.push_back(1.0);
  }
  lp.start.push_back(static_cast<int>(lp.index.size()));
  lp.cost.push_back(1.0);
  lp.col_lower.assign(m + 1, 0.0);
  lp.col_upper.assign(m + 1, kInf);
  const barrier::IpmResult r = solve(lp);
  ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
  EXPECT_NEAR(r.primal_obj, 200.0, 1e-6);
  EXPECT_LE(r.primal_infeas, 1e-6);
}

// A random sparse program (fixed seed) of 40 rows over 60 columns with entries in three distinct
// rows each: even
// columns in [0, 10], odd ones at least -1 with a positive cost; equations and >= rows from a
// point in the box, so that it is feasible and bounded.
Lp random_program() {
  std::mt19937 rng(20261219);
  std::uniform_int_distribution<int> row_of(0, 39), coefficient(1, 9), sign(0, 1), cost(-9, 9);
  std::uniform_real_distribution<double> point(0.0, 5.0);
  const int m = 40, n = 60;
  Lp lp;
  std::vector<double> activity(m, 0.0);
  lp.start.push_back(0);
  for (int j = 0; j < n; ++j) {
    const double x = point(rng);
    int rows[3];
    for (int k = 0; k < 3; ++k) {
      int i = row_of(rng);
      while (std::find(rows, rows + k, i) != rows + k) i = row_of(rng);
      rows[k] = i;
      const double a = coefficient(rng) * (sign(rng) ? 1.0 : -1.0);
      lp.index.push_back(i);
      lp.value.push_back(a);
      activity[i] += a * x;
    }
    lp.start.push_back(static_cast<int>(lp.index.size()));
    lp.cost.push_back(j % 2 ? std::abs(cost(rng)) + 1.0 : cost(rng));
    lp.col_lower.push_back(j % 2 ? -1.0 : 0.0);
    lp.col_upper.push_back(j % 2 ? kInf : 10.0);
  }
  for (int i = 0; i < m; ++i) {
    lp.row_lower.push_back(i % 2 ? activity[i] - 1.0 : activity[i]);
    lp.row_upper.push_back(i % 2 ? kInf : activity[i]);
  }
  return lp;
}

// The program with its bounds and right-hand sides times `primal` and its costs times `dual`
// has the same solution times `primal`, duals times `dual` and objective times both. Solutions
// of size 1e7 and more drew a claim of infeasibility, costs of 1e6 one of unboundedness: the
// method starts at 1 and reaches such sizes only by shrinking tau while kappa stays near 1.
TEST(IpmLp, AProgramScaledUpKeepsItsOptimum) {
  const Lp base = random_program();
  const barrier::IpmResult plain = solve(base);
  ASSERT_EQ(plain.status, barrier::IpmStatus::kOptimal);
  const struct {
    double primal, dual;
  } scales[] = {{1e7, 1}, {1e9, 1}, {1e12, 1}, {1, 1e6}, {1, 1e9}, {1e9, 1e6}};
  for (const auto &scale : scales) {
    SCOPED_TRACE(testing::Message() << "primal x " << scale.primal << ", dual x " << scale.dual);
    Lp lp = base;
    for (std::vector<double> *bounds : {&lp.col_lower, &lp.col_upper, &lp.row_lower, &lp.row_upper})
      for (double &b : *bounds)
        if (std::fabs(b) < kInf) b *= scale.primal;
    for (double &c : lp.cost) c *= scale.dual;
    const barrier::IpmResult r = solve(lp);
    ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
    const double objective = plain.primal_obj * scale.primal * scale.dual;
    EXPECT_NEAR(r.primal_obj, objective, 1e-7 * std::fabs(objective));
    EXPECT_NEAR(r.dual_obj, objective, 1e-6 * std::fabs(objective));
  }
}

// min -a  s.t.  0.5a <= -38.5,  0 >= -6,  0 <= -21 (an empty row that cannot hold),
// -3c <= -32.75,  -b >= 3,  a <= 0,  b >= -1e9,  c free. Bounds of 1e9 dwarf the empty row, and
// the residuals stop falling while mu goes on by large steps: the iterations ran to their limit,
// mu underflowed and the point came back as NaN. They now stop as stalled.
TEST(IpmLp, IterationsThatStopGainingEndWithAFinitePoint) {
  const Lp lp{{0, 1, 2, 3},
              {0, 4, 3},
              {0.5, -1, -3},
              {-1, 0, 0},
              {-kInf, -1e9, -kInf},
              {0, kInf, kInf},
              {-kInf, -6, -kInf, -kInf, 3},
              {-38.5, kInf, -21, -32.75, kInf}};
  const barrier::IpmResult r = solve(lp);
  EXPECT_NE(r.status, barrier::IpmStatus::kIterationLimit);
  EXPECT_LT(r.iterations, 100);
  ASSERT_EQ(r.x.size(), 3u);
  for (double x : r.x) EXPECT_TRUE(std::isfinite(x));
}

TEST(IpmLp, ProgressReceiverCanStopTheSolve) {
  const HandCase &c = kHandCases[1];
  barrier::IpmOptions options;
  int calls = 0;
  options.progress = [&calls](const barrier::IpmProgress &) { return ++calls == 2; };
  EXPECT_EQ(barrier::solve_lp(c.lp.view(), options).status, barrier::IpmStatus::kStopped);
  EXPECT_EQ(calls, 2);
}

}  // namespace
