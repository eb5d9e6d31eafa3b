// The single-row knapsack solver: its optimum against an exhaustive search and an independent
// capacity programme on random rows of both senses and all signs, and the statuses and contracts
// of the entry (the caller's weights unchanged, short work areas, a full state store, rows that
// cannot be met).
#include "mip/small_solvers/knapsack_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "tests/support/model_fixture.h"

namespace {

struct Row {
  int sense = 1;
  std::vector<double> weights, costs;
  double capacity = 0;
};

struct Answer {
  int rc = -1, status = -1;
  double objective = 0;
  std::vector<double> x;
};

struct KnapsackTest : ModelFixture {
  Answer solve(Row row, int doubles = 200000, int ints = 200000, double time_limit = -2) {
    const int n = static_cast<int>(row.weights.size());
    Answer a;
    a.x.assign(n, -1);
    std::vector<double> dwork(doubles);
    std::vector<int> iwork(ints);
    const std::vector<double> before = row.weights;
    a.rc =
        knapsolve_knapsack(model, row.sense, n, row.weights.data(), row.capacity, row.costs.data(),
                           nullptr, a.x.data(), dwork.data(), iwork.data(), doubles, ints,
                           &a.objective, &a.status, time_limit, 1e-12, 1e-6, 1e-6, tstamp_now());
    EXPECT_EQ(row.weights, before) << "the caller's weights come back unchanged";
    return a;
  }
};

bool fits(const Row &row, const std::vector<double> &x) {
  double s = 0;
  for (size_t j = 0; j < x.size(); ++j) s += row.weights[j] * x[j];
  return row.sense < 0 ? s >= row.capacity - 1e-9 : s <= row.capacity + 1e-9;
}

// The least objective over every 0/1 point; +inf when none fits.
double exhaustive(const Row &row) {
  const int n = static_cast<int>(row.weights.size());
  double best = INFINITY;
  std::vector<double> x(n);
  for (long mask = 0; mask < (1L << n); ++mask) {
    double c = 0;
    for (int j = 0; j < n; ++j) {
      x[j] = (mask >> j) & 1;
      c += row.costs[j] * x[j];
    }
    if (fits(row, x)) best = std::min(best, c);
  }
  return best;
}

// The same optimum by a programme over integral capacities: positive integer weights, a <= row.
double by_capacity(const Row &row) {
  const int cap = static_cast<int>(row.capacity);
  std::vector<double> best(cap + 1, 0);
  for (size_t j = 0; j < row.weights.size(); ++j) {
    const int w = static_cast<int>(row.weights[j]);
    const double gain = -row.costs[j];
    if (gain <= 0) continue;
    for (int c = cap; c >= w; --c) best[c] = std::max(best[c], best[c - w] + gain);
  }
  return -best[cap];
}

Row random_row(std::mt19937 &rng, int n, bool any_sign) {
  std::uniform_int_distribution<int> weight(any_sign ? -40 : 1, 40), cost(-30, any_sign ? 30 : -1);
  Row row;
  double total = 0;
  for (int j = 0; j < n; ++j) {
    row.weights.push_back(weight(rng));
    row.costs.push_back(cost(rng));
    total += std::fabs(row.weights.back());
  }
  row.capacity = std::trunc(total * std::uniform_real_distribution<double>(0.1, 0.6)(rng));
  return row;
}

TEST_F(KnapsackTest, OptimumEqualsExhaustiveSearchOnRandomRowsOfEitherSenseAndSign) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + trial % 14;
    Row row = random_row(rng, n, true);
    row.sense = trial % 3 == 0 ? -1 : 1;
    if (row.sense < 0) row.capacity = -row.capacity;
    const double expect = exhaustive(row);
    const Answer a = solve(row);
    ASSERT_EQ(a.rc, 0);
    if (std::isinf(expect)) {
      EXPECT_EQ(a.status, kKnapsackViolated) << "trial " << trial;
      continue;
    }
    ASSERT_EQ(a.status, kKnapsackSolved) << "trial " << trial;
    EXPECT_NEAR(a.objective, expect, 1e-9) << "trial " << trial;
    EXPECT_TRUE(fits(row, a.x)) << "trial " << trial;
  }
}

TEST_F(KnapsackTest, OptimumEqualsCapacityProgrammeOnRandomRowsOfUpToFiftyItems) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 15 + trial % 36;
    const Row row = random_row(rng, n, false);
    const Answer a = solve(row);
    ASSERT_EQ(a.rc, 0);
    ASSERT_EQ(a.status, kKnapsackSolved) << "trial " << trial;
    EXPECT_NEAR(a.objective, by_capacity(row), 1e-9) << "trial " << trial << " n " << n;
    EXPECT_TRUE(fits(row, a.x));
    double c = 0;
    for (int j = 0; j < n; ++j) c += row.costs[j] * a.x[j];
    EXPECT_NEAR(c, a.objective, 1e-9);
  }
}

// The least objective over every integer point within 0 <= x <= upper; +inf when none fits.
double exhaustive_bounded(const Row &row, const std::vector<int> &upper) {
  const size_t n = upper.size();
  double best = INFINITY;
  std::vector<double> x(n, 0);
  for (;;) {
    double c = 0;
    for (size_t j = 0; j < n; ++j) c += row.costs[j] * x[j];
    if (fits(row, x)) best = std::min(best, c);
    size_t j = 0;
    while (j < n && x[j] == upper[j]) x[j++] = 0;
    if (j == n) return best;
    x[j] += 1;
  }
}

// Solves the row over items bounded by `upper` and checks the answer against the exhaustive one.
void expect_bounded_optimum(SolverModel *model, Row row, const std::vector<int> &upper,
                            const std::string &what) {
  const int n = static_cast<int>(upper.size());
  const double expect = exhaustive_bounded(row, upper);
  std::vector<double> dwork(20000), got(n);
  std::vector<int> iwork(20000);
  double objective = 0;
  int status = -1;
  ASSERT_EQ(
      knapsolve_knapsack(model, row.sense, n, row.weights.data(), row.capacity, row.costs.data(),
                         upper.data(), got.data(), dwork.data(), iwork.data(), 20000, 20000,
                         &objective, &status, -2, 1e-12, 1e-6, 1e-6, tstamp_now()),
      0);
  if (std::isinf(expect)) {
    EXPECT_EQ(status, kKnapsackViolated) << what;
    return;
  }
  ASSERT_EQ(status, kKnapsackSolved) << what;
  EXPECT_NEAR(objective, expect, 1e-9) << what;
  EXPECT_TRUE(fits(row, got)) << what;
  for (int j = 0; j < n; ++j) EXPECT_TRUE(got[j] >= 0 && got[j] <= upper[j]) << what;
}

TEST_F(KnapsackTest, BoundedItemsReachTheExhaustiveOptimum) {
  std::mt19937 rng(23);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + trial % 6;
    Row row = random_row(rng, n, true);
    std::vector<int> upper(n);
    for (int &u : upper) u = std::uniform_int_distribution<int>(0, 5)(rng);
    expect_bounded_optimum(model, row, upper, "trial " + std::to_string(trial));
  }
}

// A bounded item that does not fit at its bound is the critical item of the relaxation even when
// the nearest whole level fits: at that level it leaves room that the relaxation bound must count.
TEST_F(KnapsackTest, BoundedItemOffAWholeLevelBoundsTheRelaxation) {
  // Eight binaries and one item of bound 2 and weight 16 that fits 1.4375 times after the
  // better ratios: the optimum takes it twice (-46); its level rounded to 1 gave -44.
  expect_bounded_optimum(
      model, {1, {3, 9, 15, 18, 5, 9, 3, 8, 16}, {-6, -1, -4, -3, -8, -6, -9, -7, -8}, 51},
      {1, 1, 1, 1, 1, 1, 1, 1, 2}, "the knapsack of the random-model hunt");
  std::mt19937 rng(29);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 6 + trial % 4;
    const Row row = random_row(rng, n, false);
    std::vector<int> upper(n);
    for (int &u : upper) u = std::uniform_int_distribution<int>(1, 3)(rng);
    expect_bounded_optimum(model, row, upper, "trial " + std::to_string(trial));
  }
}

// The greedy answer's swap takes a unit from an item before the critical one; when the reduction
// then fixes that item, it is fixed at its relaxation level, not at the swapped count.
TEST_F(KnapsackTest, ItemTheSwapLoweredIsFixedAtItsRelaxationLevel) {
  // The random-model hunt's row: the swap gives the critical weight-19 item the unit of the
  // weight-1 item of bound 2, which was then fixed at 1 and the optimum -39 (it at 2) lost.
  expect_bounded_optimum(model, {1, {1, 6, 19, 6, 14, 18, 1}, {-10, -10, -8, -7, -5, -6, -3}, 33},
                         {1, 1, 1, 1, 1, 1, 2}, "the knapsack of the random-model hunt");
  std::mt19937 rng(31);
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = 4 + trial % 5;
    Row row;
    std::vector<int> upper(n);
    double total = 0;
    for (int j = 0; j < n; ++j) {
      row.weights.push_back(std::uniform_int_distribution<int>(1, 20)(rng));
      row.costs.push_back(std::uniform_int_distribution<int>(-10, -1)(rng));
      upper[j] = std::uniform_int_distribution<int>(1, 3)(rng);
      total += row.weights.back() * upper[j];
    }
    row.capacity = std::trunc(total * std::uniform_real_distribution<double>(0.2, 0.7)(rng));
    expect_bounded_optimum(model, row, upper, "trial " + std::to_string(trial));
  }
}

TEST_F(KnapsackTest, ItemFixedBeyondTheLevelLimitIsReported) {
  // A weightless item with a gain is fixed at its bound, which is too large to be a level.
  struct Case {
    int bound, status;
  };
  for (const Case c : {Case{kKnapsackLevelLimit, kKnapsackSolved},
                       Case{kKnapsackLevelLimit + 1, kKnapsackViolated}}) {
    double weight = 0, x = -1, objective = 0;
    const double cost = -1;
    std::vector<double> dwork(1000);
    std::vector<int> iwork(1000);
    int status = -1;
    EXPECT_EQ(
        knapsolve_knapsack(model, 1, 1, &weight, 5, &cost, &c.bound, &x, dwork.data(), iwork.data(),
                           1000, 1000, &objective, &status, -2, 1e-12, 1e-6, 1e-6, tstamp_now()),
        0);
    EXPECT_EQ(status, c.status) << c.bound;
  }
}

TEST_F(KnapsackTest, RowsWithKnownAnswers) {
  struct Case {
    const char *what;
    Row row;
    int status;
    double objective;
    std::vector<double> x;
  };
  const std::vector<Case> cases = {
      {"a negative weight forced in by a negative capacity", {1, {-3}, {2}, -3}, 0, 2, {1}},
      {"a negative weight left out with room", {1, {-3}, {2}, 0}, 0, 0, {0}},
      {"no items and room", {1, {}, {}, 0}, 0, 0, {}},
      {"no items and a negative capacity", {1, {}, {}, -1}, kKnapsackViolated, 0, {}},
      {"items too heavy for a negative capacity",
       {1, {3, 4}, {-1, -1}, -6},
       kKnapsackViolated,
       0,
       {}},
      {"every item fits", {1, {1, 2, 3}, {-1, -1, -1}, 6}, 0, -3, {1, 1, 1}},
      {"a zero cost stays out", {1, {1, 2}, {-1e-13, -1}, 10}, 0, -1, {0, 1}},
      {"a >= row", {-1, {2, 3, 4}, {2, 3, 5}, 5}, 0, 5, {1, 1, 0}},
      // The row 1/3 x0 + 2 x1 >= 1/3 as the presolve left it (its right-hand side 1.7e-16 above
      // the coefficient): x0 alone holds it within the tolerance, and the item of weight 2 that
      // its complement makes passes the capacity 1.9999999999999998 by rounding alone; it was
      // never counted, and x1 = 1 at 5 came back.
      {"a >= row met within the tolerance by one item",
       {-1, {1.0 / 3, 2}, {3, 5}, 0.33333333333333348},
       0,
       3,
       {1, 0}},
  };
  for (const Case &c : cases) {
    const Answer a = solve(c.row);
    EXPECT_EQ(a.rc, 0) << c.what;
    EXPECT_EQ(a.status, c.status) << c.what;
    if (c.status != 0) continue;
    EXPECT_DOUBLE_EQ(a.objective, c.objective) << c.what;
    EXPECT_EQ(a.x, c.x) << c.what;
  }
}

TEST_F(KnapsackTest, ShortIntAreaIsTakenFromALongDoubleArea) {
  std::mt19937 rng(3);
  const Row row = random_row(rng, 30, false);
  const Answer carved = solve(row, 4000, 10);
  EXPECT_EQ(carved.status, kKnapsackSolved);
  EXPECT_NEAR(carved.objective, by_capacity(row), 1e-9);
  EXPECT_EQ(solve(row, 150, 10).status, kKnapsackShortWork);
}

TEST_F(KnapsackTest, FullStateStoreGivesUpWithoutError) {
  // Weights of many sizes make far more states than the 50 that the smallest areas hold.
  Row row;
  for (int j = 0; j < 40; ++j) {
    row.weights.push_back(101 + 7 * j + (j * j) % 13);
    row.costs.push_back(-(100 + 7 * j + (j * j * 3) % 11));
  }
  row.capacity = 2000.5;
  const Answer a = solve(row, 2 * 40 + 100, 2 * 40 + 100);
  EXPECT_EQ(a.rc, 0);
  EXPECT_EQ(a.status, kKnapsackGaveUp);
}

TEST_F(KnapsackTest, TimeLimitStopsAGreaterOrEqualRowWithTheWeightsRestored) {
  std::mt19937 rng(9);
  Row row = random_row(rng, 20, false);
  row.sense = -1;
  const Answer a = solve(row, 200000, 200000, 0.0);
  EXPECT_EQ(a.rc, ZKERR_TIME_LIMIT);
}

}  // namespace
