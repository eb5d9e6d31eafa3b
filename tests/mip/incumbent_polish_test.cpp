// The incumbent polish: the integer each value is fixed at; the row test of a single move; a
// model without costed continuous columns is left alone; and on random mixed models, in both
// senses, a poor incumbent is polished to at least the best continuous completion of its integer
// assignment (most of them further, by flips), never worsens, stays feasible, and the model
// (bounds, basis, cuts) and the integer bounds come back as they were.
#include "mip/heuristics/incumbent_polish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mip/tree/incumbent.h"
#include "tests/mip/root_pump_fixture.h"

namespace {

struct PolishTest : RootPumpFixture {
  std::vector<int> int_area;
  std::vector<double> dbl_area;

  // Makes x the incumbent (model sense objective z).
  void set_incumbent(const std::vector<double> &x) {
    int error = -1;
    bandb_new_incumbent(&ctx, x.data(), dense_objective(lp, x), -1, 0, 0, 0, -1.0, &error, 1);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(ctx.outcome.mip_status, 3);
  }
  int polish() {
    const size_t ints = 2 * ctx.ipdata.int_col_count + 4 * (lp.costs.size() + lp.a.size() + 8);
    int_area.assign(ints, -5);
    dbl_area.assign(lp.a.size() + 2 * lp.costs.size() + 1, 0);
    int found = -1;
    const int rc = bnbheu_polish_incumbent(&ctx, -1, 1, &found, int_area.data(), dbl_area.data(),
                                           static_cast<int>(int_area.size()),
                                           static_cast<int>(dbl_area.size()));
    EXPECT_EQ(found, 0);
    return rc;
  }
};

TEST(PolishNearest, HalvesGoTowardZero) {
  const struct {
    double v, n;
  } cases[] = {{2.5, 2}, {-2.5, -2}, {-2.7, -3}, {2.6, 3}, {0.4, 0}, {-0.4, 0}, {3, 3}, {-1, -1}};
  for (const auto &c : cases) EXPECT_EQ(bnbheu_polish_nearest(c.v), c.n) << c.v;
}

// Rows: x0 + x1 <= 2, x0 - x2 >= 0 and x1 + x2 = 1 at the point (1, 0, 1).
TEST_F(PolishTest, AMoveKeepsTheRowsOrNot) {
  const DenseLp m{{{1, 1, 0}, {1, 0, -1}, {0, 1, 1}}, "LGE", {2, 0, 1}, {1, 1, 1},
                  {0, 0, 0},                          {3, 3, 3}, 1,         "III"};
  ASSERT_NO_FATAL_FAILURE(use(m));
  const std::vector<double> x{1, 0, 1};
  const std::vector<double> slack{1, 0, 0};  // right-hand sides minus activities
  const double tol = 1e-9;
  const struct {
    int column;
    double to;
    int keeps;
  } cases[] = {
      {0, 2, 1},    // the <= row reaches its bound, the >= row gets more room
      {0, 3, 0},    // the <= row breaks
      {0, 0, 0},    // the >= row breaks
      {1, 0, 0},    // through the equality: always refused
      {2, 1, 0},    // likewise, even without a move
  };
  for (const auto &c : cases)
    EXPECT_EQ(bnbheu_column_move_keeps_rows(&ctx, c.column, c.to, x.data(), slack.data(), tol),
              c.keeps)
        << c.column << " to " << c.to;
  ctx.lpdata.row_flags[1] |= kRowTight;  // a row that may become an equality refuses too
  EXPECT_EQ(bnbheu_column_move_keeps_rows(&ctx, 0, 2, x.data(), slack.data(), tol), 0);
}

// A pure integer model: nothing continuous to re-optimise, no solve.
TEST_F(PolishTest, WithoutCostedContinuousColumnsNothingIsSolved) {
  const DenseLp m{{{1, 1, 1}}, "G", {1}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  ASSERT_NO_FATAL_FAILURE(use(m));
  ASSERT_NO_FATAL_FAILURE(solve_root());
  ASSERT_NO_FATAL_FAILURE(set_incumbent({1, 1, 1}));
  const double iterations = ctx.stats.sim_iters;
  const int solves = ctx.stats.lp_count;
  EXPECT_EQ(polish(), 0);
  EXPECT_EQ(ctx.stats.sim_iters, iterations);
  EXPECT_EQ(ctx.stats.lp_count, solves);
  EXPECT_EQ(ctx.incumbent.incumbent_user_obj, 6);
}

// Integer x (two binaries, two in 0..3), continuous y_k in [0, 50] with
// y_k >= sum_i a_ki x_i - b_k, a cover sum x >= 2 and a knapsack; costs of x in -3..3, of y in
// 1..3. For fixed x the best y_k is max(0, a_k x - b_k).
struct RandomMixed {
  DenseLp lp;
  int ints = 4, conts = 3;
};

RandomMixed random_mixed(uint32_t seed) {
  uint32_t state = seed * 2654435761u + 7u;
  const auto draw = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  RandomMixed r;
  DenseLp &m = r.lp;
  const int n = r.ints + r.conts;
  for (int k = 0; k < r.conts; ++k) {
    std::vector<double> row(n, 0);
    for (int i = 0; i < r.ints; ++i) row[i] = -draw(4);
    row[r.ints + k] = 1;
    m.a.push_back(row);
    m.types += 'G';
    m.rhs.push_back(-draw(5));
  }
  std::vector<double> cover(n, 0), knapsack(n, 0);
  for (int i = 0; i < r.ints; ++i) {
    cover[i] = 1;
    knapsack[i] = 1 + draw(3);
  }
  m.a.push_back(cover);
  m.types += 'G';
  m.rhs.push_back(2);
  m.a.push_back(knapsack);
  m.types += 'L';
  m.rhs.push_back(6 + draw(6));
  for (int i = 0; i < r.ints; ++i) m.costs.push_back(draw(7) - 3);
  for (int k = 0; k < r.conts; ++k) m.costs.push_back(1 + draw(3));
  m.lower.assign(n, 0);
  m.upper = {1, 1, 3, 3};
  m.upper.resize(n, 50);
  m.var_types = "BBIICCC";
  return r;
}

// The point of x (integer part) with every y_k at `y` or, with y < 0, at its best value.
std::vector<double> completed(const RandomMixed &r, std::vector<double> x, double y) {
  for (int k = 0; k < r.conts; ++k) {
    double need = -r.lp.rhs[k];
    for (int i = 0; i < r.ints; ++i) need -= r.lp.a[k][i] * x[i];
    x.push_back(y >= 0 ? y : std::max(0.0, need));
  }
  return x;
}

// The first integer assignment (in enumeration order) whose rows hold with y at its upper bound.
std::vector<double> feasible_assignment(const RandomMixed &r) {
  std::vector<double> x(r.ints, 0);
  for (;;) {
    if (dense_feasible(r.lp, completed(r, x, 50))) return x;
    int i = 0;
    while (i < r.ints && x[i] >= r.lp.upper[i]) x[i] = 0, ++i;
    if (i == r.ints) return {};
    x[i] += 1;
  }
}

TEST_F(PolishTest, RandomIncumbentsReachTheirBestCompletionAndTheModelComesBack) {
  int improved = 0, flipped = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    for (const bool maximise : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (maximise ? " max" : " min"));
      RandomMixed r = random_mixed(seed);
      if (maximise) r.lp = maximisation_twin(r.lp);
      const std::vector<double> x = feasible_assignment(r);
      if (x.empty()) continue;
      ASSERT_NO_FATAL_FAILURE(use(r.lp));
      ASSERT_NO_FATAL_FAILURE(solve_root());
      const std::vector<double> start = completed(r, x, 50);
      ASSERT_NO_FATAL_FAILURE(set_incumbent(start));
      const double s = lp.sense;
      const double before = ctx.incumbent.incumbent_user_obj;
      const double best_completion = dense_objective(lp, completed(r, x, -1));
      const ModelPrint print = print_of(model);
      const std::vector<int> int_lower = ctx.ipdata.int_lower, int_upper = ctx.ipdata.int_upper;
      ASSERT_EQ(polish(), 0);
      const double after = ctx.incumbent.incumbent_user_obj;
      EXPECT_LE(s * after, s * before + 1e-9) << "never worse";
      EXPECT_LE(s * after, s * best_completion + 1e-6);
      EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
      EXPECT_NEAR(dense_objective(lp, ctx.incumbent.incumbent_x), after, 1e-6);
      EXPECT_TRUE(print_of(model) == print);
      EXPECT_EQ(ctx.ipdata.int_lower, int_lower);
      EXPECT_EQ(ctx.ipdata.int_upper, int_upper);
      improved += s * after < s * before - 1e-9;
      flipped += s * after < s * best_completion - 1e-6;
    }
  }
  EXPECT_GT(improved, 30);
  EXPECT_GT(flipped, 20) << "flips that beat the best completion of the start assignment";
}

// Work areas too small for the bases: nothing happens.
TEST_F(PolishTest, TooSmallAreasLeaveEverything) {
  RandomMixed r = random_mixed(3);
  const std::vector<double> x = feasible_assignment(r);
  ASSERT_FALSE(x.empty());
  ASSERT_NO_FATAL_FAILURE(use(r.lp));
  ASSERT_NO_FATAL_FAILURE(solve_root());
  ASSERT_NO_FATAL_FAILURE(set_incumbent(completed(r, x, 50)));
  const double before = ctx.incumbent.incumbent_user_obj;
  std::vector<int> ints(2 * ctx.ipdata.int_col_count + 3);
  std::vector<double> doubles(lp.a.size() + 2 * lp.costs.size() + 1);
  int found = -1;
  EXPECT_EQ(bnbheu_polish_incumbent(&ctx, -1, 1, &found, ints.data(), doubles.data(),
                                    static_cast<int>(ints.size()),
                                    static_cast<int>(doubles.size())),
            0);
  EXPECT_EQ(ctx.incumbent.incumbent_user_obj, before);
  EXPECT_EQ(found, 0);
}

}  // namespace
