// The trial points of the multistart solver: the generator against a 64-bit reference, the row
// order with free variables, the repair of a row by its own free variable, the penalty and merit
// of a point, sampling by pairs (bounds, closeness, a full population), the reference set, the
// ranking with its penalty growth and the refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dispatch/mswquest.h"
#include "model/solver_model.h"
#include "tests/support/nlp_expression.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/tiny_lp.h"
#include "zunka.h"

namespace {

struct ContextDeleter {
  void operator()(MultistartContext *c) const { mswquest_free_context(c); }
};
using ContextPtr = std::unique_ptr<MultistartContext, ContextDeleter>;

class MswquestTest : public NlpModelFixture {
 protected:
  ContextPtr make_context(int r, int candidates, int capacity) {
    int error = -1;
    ContextPtr c(mswquest_create_context(model, &optima, r, candidates, capacity, &error));
    EXPECT_EQ(error, 0);
    return c;
  }
  void load(const TinyLp &lp) { ASSERT_EQ(load_tiny_lp(model, lp), 0); }
  LocalOptimaList optima;
};

TEST(MswquestDraws, FollowTwoMultiplicativeStepsModuloTheMersennePrime) {
  const int64_t modulus = 2147483647;
  int64_t reference = 1109;
  int32_t state = 1109;
  for (int i = 0; i < 1000; ++i) {
    reference = reference * 21309 % modulus;
    reference = reference * 34865 % modulus;
    const double draw = mswquest_next_draw(&state);
    ASSERT_EQ(state, reference) << "draw " << i;
    ASSERT_EQ(draw, static_cast<double>(reference) * 4.656612875e-10);
    ASSERT_GT(draw, 0.0);
    ASSERT_LT(draw, 1.0);
  }
}

TEST(MswquestSizes, FollowTheNumberOfVariables) {
  struct Case {
    int n, r, capacity, evaluations, populations;
  };
  const Case cases[] = {{1, 25, 1200, 100000, 6000}, {125, 25, 1200, 100000, 6000},
                        {126, 20, 760, 10000, 600},  {250, 20, 760, 10000, 600},
                        {251, 15, 420, 6000, 60},    {501, 10, 180, 2000, 20}};
  for (const Case &c : cases) {
    const MultistartSizes s = mswquest_sizes(c.n);
    EXPECT_EQ(s.r, c.r) << c.n;
    EXPECT_EQ(s.capacity, c.capacity) << c.n;
    EXPECT_EQ(s.evaluation_limit, c.evaluations) << c.n;
    EXPECT_EQ(s.population_limit, c.populations) << c.n;
    EXPECT_EQ(s.candidates, static_cast<int>(3.0 * c.r * c.r * std::log(c.n + 2.0))) << c.n;
  }
  EXPECT_EQ(mswquest_sizes(125).candidates, 9082);  // int(1875 ln 127)
}

TEST_F(MswquestTest, TheContextTakesItsSizesAndTheLeastPenaltyWeight) {
  load(max_lp());
  const ContextPtr c = make_context(25, 100, 1200);
  EXPECT_EQ(c->refset.candidates, 625);  // max(25 r, C)
  EXPECT_EQ(c->refset.slot_count, 100);
  EXPECT_EQ(c->population.capacity, 1200);
  EXPECT_EQ(c->population.work.size(), 5u * 2 + 2);
  EXPECT_EQ(c->sense, -1);
  EXPECT_EQ(c->penalty_weight, 2560.0);  // no solution yet: 10 x the base
  EXPECT_EQ(make_context(25, 9083, 1200)->refset.candidates, 9083);
  int error = 0;
  EXPECT_EQ(mswquest_create_context(nullptr, &optima, 2, 0, 2, &error), nullptr);
  EXPECT_EQ(error, ZKERR_NULL_POINTER);
}

// Rows: r0: x0 + x1 >= 1, r1: x1 <= 5, r2: x0 + x2 + x3 = 0 (two free variables, never one),
// r3: x3 - x2 <= 0 (both free, so r2 and r3 never come down to one). x0, x2, x3 free; x1 in
// [0, 10]. min x1.
TinyLp free_lp() {
  return {1,
          0.0,
          {0, 1, 0, 0},
          {1, 5, 0, 0},
          "GLEL",
          {0, 2, 4, 6, 8},
          {0, 2, 0, 1, 2, 3, 2, 3},
          {1, 1, 1, 1, 1, -1, 1, 1},
          {-kInf, 0, -kInf, -kInf},
          {kInf, 10, kInf, kInf}};
}

TEST_F(MswquestTest, RowsWithOneFreeVariableFollowTheRowsWithoutAndEveryRowIsPlacedOnce) {
  load(free_lp());
  const ContextPtr c = make_context(3, 0, 12);
  ASSERT_EQ(mswquest_order_rows(c.get(), model->lower, model->upper), 0);
  EXPECT_EQ(c->free_count, 3);
  EXPECT_EQ(c->var_flag[0], 2);  // the last row of its column
  EXPECT_EQ(c->var_flag[1], -1);
  const std::vector<int32_t> order(c->row_order.begin(), c->row_order.begin() + 4);
  const std::vector<int32_t> own(c->own_variable.begin(), c->own_variable.begin() + 4);
  // r1 has no free variable; r0 holds one and determines it; r2 and r3 keep two each and
  // follow in row order.
  EXPECT_EQ(order, (std::vector<int32_t>{1, 0, 2, 3}));
  EXPECT_EQ(own, (std::vector<int32_t>{-1, 0, -1, -1}));
}

TEST_F(MswquestTest, WithoutFreeVariablesEveryRowKeepsItsPlaceAndNoPointMoves) {
  load(mixed_lp());
  const ContextPtr c = make_context(3, 0, 12);
  ASSERT_EQ(mswquest_order_rows(c.get(), model->lower, model->upper), 0);
  EXPECT_EQ(c->free_count, 0);
  const std::vector<int32_t> order(c->row_order.begin(), c->row_order.begin() + 3);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2}));
  c->population.points[0] = {1, 1, 1};  // E: 10 - 3 = 7, G1: 2 - 0 = 2, G2: 3 - 2 = 1
  const std::vector<double> weights = {0.5, 2, 0};
  ASSERT_EQ(mswquest_evaluate_point(c.get(), 0, weights.data()), 0);
  EXPECT_EQ(c->population.points[0], (std::vector<double>{1, 1, 1}));
  const double f = 1 + 2 + 3 + 1;
  EXPECT_DOUBLE_EQ(c->population.objective[0], f);
  EXPECT_DOUBLE_EQ(c->population.merit[0].p, f + 2560 * (7 + 2 + 1));
  EXPECT_DOUBLE_EQ(c->population.merit[0].m, f + 0.5 * 7 + 2 * 2);
  EXPECT_DOUBLE_EQ(c->population.violation[0], 7);
  EXPECT_EQ(c->best.evaluations, 1);
}

TEST_F(MswquestTest, AFreeVariableIsMovedSoThatItsRowHoldsAndAddsNothing) {
  load(free_lp());
  const ContextPtr c = make_context(3, 0, 12);
  ASSERT_EQ(mswquest_order_rows(c.get(), model->lower, model->upper), 0);
  // r0 violated by 4: x0 moves from -5 to -1. r2 then reads -1 + 1 + 0 = 0 and holds.
  c->population.points[0] = {-5, 2, 1, 0};
  const std::vector<double> weights(4, 1.0);
  ASSERT_EQ(mswquest_evaluate_point(c.get(), 0, weights.data()), 0);
  EXPECT_EQ(c->population.points[0], (std::vector<double>{-1, 2, 1, 0}));
  // r3: 0 - 1 <= 0 holds; r2 holds after the move: P = M = f = x1.
  EXPECT_DOUBLE_EQ(c->population.merit[0].p, 2.0);
  EXPECT_DOUBLE_EQ(c->population.merit[0].m, 2.0);
  EXPECT_EQ(c->population.violation[0], 0.0);
}

TEST_F(MswquestTest, APointWhoseObjectiveCannotBeEvaluatedFailsWith2019) {
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 1;
  code.lower = {-10};
  code.upper = {10};
  code.objective(ln(w.x(0)).words());
  code.constraint('L', (w.x(0) - w.c(5)).words());
  ASSERT_EQ(code.load(model), 0);
  const ContextPtr c = make_context(3, 0, 12);
  ASSERT_EQ(mswquest_order_rows(c.get(), model->lower, model->upper), 0);
  c->population.points[0] = {-1};
  const double weight = 1.0;
  EXPECT_EQ(mswquest_evaluate_point(c.get(), 0, &weight), ZKERR_NUMERIC_INSTABILITY);
  EXPECT_GE(c->population.merit[0].p, 1e30);
  EXPECT_EQ(c->population.violation[0], 1e30);
  EXPECT_EQ(c->best.evaluations, 1);
  c->population.points[1] = {2};
  EXPECT_EQ(mswquest_evaluate_point(c.get(), 1, &weight), 0);
  EXPECT_NEAR(c->population.merit[1].p, std::log(2.0), 1e-12);
}

// One variable in [0, 1], min x, reference points 0, 0.5 and 1.
class MswquestSampleTest : public MswquestTest {
 protected:
  ContextPtr three_points(int capacity) {
    if (model->num_cols == 0) load({1, 0.0, {1}, {1}, "L", {0, 1}, {0}, {1}, {0}, {1}});
    ContextPtr c = make_context(3, 0, capacity);
    EXPECT_EQ(mswquest_order_rows(c.get(), model->lower, model->upper), 0);
    c->refset.slots[0] = {0};
    c->refset.slots[1] = {0.5};
    c->refset.slots[2] = {1};
    return c;
  }
  const double lower_ = 0, upper_ = 1;
};

TEST_F(MswquestSampleTest, PairsGiveTheCandidatesWhosePointsLieInsideTheBounds) {
  const ContextPtr c = three_points(12);
  int size = 0;
  ASSERT_EQ(mswquest_sample(c.get(), &lower_, &upper_, &size), 0);
  // (0, .5): g+d and h+d inside (3); (0, 1): g-d and h+d outside, g+d inside (2);
  // (.5, 1): g-d and g+d inside, h+d outside (3).
  ASSERT_EQ(size, 3 + 8);
  const std::vector<std::pair<double, double>> range = {{0, .25}, {.25, .5}, {.5, .75}, {0, .5},
                                                        {.5, 1},  {.25, .5}, {.5, .75}, {.75, 1}};
  for (size_t t = 0; t < range.size(); ++t) {
    const double x = c->population.points[3 + t][0];
    EXPECT_GE(x, range[t].first) << t;
    EXPECT_LE(x, range[t].second) << t;
  }
  EXPECT_EQ(c->pop_counter, 1);
}

TEST_F(MswquestSampleTest, AFullPopulationOrClosePairsGiveTooFewPoints) {
  const ContextPtr c = three_points(5);
  int size = 0;
  EXPECT_EQ(mswquest_sample(c.get(), &lower_, &upper_, &size), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(c->population.count, 5);
  const ContextPtr close = three_points(12);
  close->refset.slots[1] = {0.0005};
  close->refset.slots[2] = {0.0009};
  EXPECT_EQ(mswquest_sample(close.get(), &lower_, &upper_, &size), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(close->population.count, 3);
}

TEST_F(MswquestTest, TheReferenceSetKeepsItsSeedsAndSpreadsInsideTheBounds) {
  load(max_lp());
  const ContextPtr c = make_context(6, 0, 60);
  const std::vector<double> lower = {0, 0}, upper = {3, 10}, centre = {1.5, 5};
  ASSERT_EQ(mswquest_order_rows(c.get(), lower.data(), upper.data()), 0);
  std::vector<double> s0(2), s1(2), s2(2);
  double *seeds[3] = {s0.data(), s1.data(), s2.data()};
  int k = 0;
  ASSERT_EQ(mswquest_seed_set(seeds, &k, lower.data(), upper.data(), centre.data(), 2), 0);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(s1, centre);
  for (int j = 0; j < 2; ++j) {
    EXPECT_GT(s0[j], lower[j]);
    EXPECT_LT(s0[j], lower[j] + 1e-5);
    EXPECT_LT(s2[j], upper[j]);
    EXPECT_GT(s2[j], upper[j] - 1e-5);
  }
  ASSERT_EQ(mswquest_build_refset(c.get(), seeds, k, lower.data(), upper.data()), 0);
  EXPECT_NEAR(c->refset.slots[1][0], 1.5, 1e-12);
  EXPECT_NEAR(c->refset.slots[0][1], s0[1], 1e-12);
  for (int s = 0; s < 6; ++s) {
    for (int j = 0; j < 2; ++j) {
      EXPECT_GE(c->refset.slots[s][j], lower[j]);
      EXPECT_LE(c->refset.slots[s][j], upper[j]);
    }
    for (int t = 0; t < s; ++t)
      EXPECT_GT(mswquest_distance(c->refset.slots[s].data(), c->refset.slots[t].data(), 2), 0.1);
  }
  const std::vector<double> fixed = {1, 2};
  EXPECT_EQ(mswquest_build_refset(c.get(), nullptr, 0, fixed.data(), fixed.data()), -1);
}

TEST_F(MswquestTest, RankingTakesTheSmallestPenaltyAndAnInfeasibleBestSquaresTheWeight) {
  load(max_lp());
  const ContextPtr c = make_context(2, 0, 4);
  MultistartPopulation &pop = c->population;
  pop.count = 3;
  pop.points[0] = {1, 1};
  pop.points[1] = {2, 2};
  pop.points[2] = {3, 3};
  pop.objective = {5, 6, 7, 0};
  pop.violation = {0, 0.5, 0, 0};
  pop.merit[0] = {0, -5, -5};
  pop.merit[1] = {1, -20, -6};
  pop.merit[2] = {2, -7, -7};
  ASSERT_EQ(mswquest_rank_population(c.get()), 0);
  EXPECT_EQ(pop.merit[0].index, 1);
  EXPECT_EQ(pop.merit[1].index, 2);
  EXPECT_EQ(c->best.index, 1);
  EXPECT_EQ(c->best.value, -20);  // infeasible: its P
  EXPECT_EQ(c->best.x, (std::vector<double>{2, 2}));
  EXPECT_EQ(c->penalty_weight, 2560.0 * 2560.0);
  double average = 0;
  ASSERT_EQ(mswquest_refresh_refset(c.get(), &average), 0);
  EXPECT_EQ(average, (-20 - 7) / 2.0);
  EXPECT_EQ(c->refset.slots[1], (std::vector<double>{3, 3}));
  EXPECT_EQ(pop.count, 0);
  // A feasible point better by P takes over with its objective value (not multiplied by the
  // sense of this maximisation); a worse one does not.
  pop.count = 2;
  pop.merit[0] = {0, -5, -5};
  pop.merit[1] = {2, -30, -7};
  pop.objective[2] = 30;
  ASSERT_EQ(mswquest_rank_population(c.get()), 0);
  EXPECT_EQ(c->best.value, 30);
  pop.count = 1;
  pop.merit[0] = {0, -10, -10};
  ASSERT_EQ(mswquest_rank_population(c.get()), 0);
  EXPECT_EQ(c->best.index, 2);
  double value = 0, violation = 1;
  int index = -1;
  ASSERT_EQ(mswquest_report_best(c.get(), nullptr, &value, &violation, &index), 0);
  EXPECT_EQ(value, 30);
  EXPECT_EQ(violation, 0);
  EXPECT_EQ(index, 2);
}

}  // namespace
