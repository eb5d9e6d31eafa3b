// Equation solving in the global search: the test that recognises a zero objective over the box.
#include "global/gop_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/timestamp.h"
#include "model/solution_records.h"
#include "tests/support/nlp_fixture.h"

namespace {

// Bounds the distance between the two ends of the objective's interval: in the table below, ends
// 2e-12 apart count as zero while ends 2e-7 apart do not.
constexpr double kFltTol = 1e-10;
// Bounds how far the ends may lie from zero, so a constant 5 fails although its two ends agree
// exactly.
constexpr double kBoxTol = 1e-6;

TEST(GopEquationsRule, ZeroObjectiveNeedsAgreeingEndsNearZero) {
  struct Case {
    double lo, hi;
    int zero;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0, 0, 1},        {-1e-12, 1e-12, 1}, {5, 5, 0},  // |5| > BOXTOL
      {-1e-7, 1e-7, 0},                                 // ends within BOXTOL but 2e-7 apart
      {0, 1, 0},        {-1e30, 1e30, 0},   {nan, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(gopbbman_objective_is_zero(c.lo, c.hi, kFltTol, kBoxTol), c.zero)
        << c.lo << " " << c.hi;
}

// Two variables in [0, 3] with the rows of x^2 + y^2 = 4, xy = 1 and the objective given.
class GopEquationsTest : public NlpModelFixture {
 protected:
  // The objective is the sum of the terms minus the constant, so a constant of -5 with no terms
  // gives 5. The bound is the upper bound of both variables, and an empty start gives no starting
  // point.
  void load(const std::vector<std::pair<double, int>> &objective, double constant, double bound = 3,
            std::vector<double> start = {}) {
    CodeModel m;
    m.start = std::move(start);
    m.num_vars = 2;
    m.objective(m.affine(objective, constant));
    // The operand of EP_PUSH_NUM is the index the next number will get, read before that number is
    // appended. The objective may already have put numbers in the list, so the index is not fixed,
    // and each push_back has to follow its own constraint.
    m.constraint('E',
                 {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PUSH_VAR, 1,
                  EP_MULTIPLY, EP_PLUS, EP_PUSH_NUM, static_cast<int>(m.numbers.size()), EP_MINUS});
    m.numbers.push_back(4);
    m.constraint('E', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_NUM,
                       static_cast<int>(m.numbers.size()), EP_MINUS});
    m.numbers.push_back(1);
    m.lower = {0, 0};
    m.upper = {bound, bound};
    ASSERT_EQ(m.load(model), 0);
  }
};

TEST_F(GopEquationsTest, SystemWithZeroObjectiveIsRecognised) {
  load({}, 0);
  // Both ends start away from zero, so the checks fail if the call leaves either one unwritten.
  double lo = -1, hi = 1;
  ASSERT_EQ(gopbbman_objective_interval(model, &lo, &hi), 0);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(gopbbman_objective_is_constant_zero(model, kFltTol, kBoxTol), 1);
}

TEST_F(GopEquationsTest, ObjectivesThatAreNotZeroOverTheBox) {
  struct Case {
    std::vector<std::pair<double, int>> terms;
    double constant, bound;
  };
  const Case cases[] = {
      {{}, -5, 3},             // the constant 5
      {{{1, 0}}, 0, 3},        // x over [0, 3]
      {{{1e-9, 0}}, 0, 1e30},  // a tiny coefficient on an unbounded variable
  };
  for (const Case &c : cases) {
    // Each case is loaded into a new, empty model, so no rows or objective carry over from the
    // case before.
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    load(c.terms, c.constant, c.bound);
    EXPECT_EQ(gopbbman_objective_is_constant_zero(model, kFltTol, kBoxTol), 0) << c.constant;
  }
}

TEST_F(GopEquationsTest, TinyObjectiveOverASmallBoxCountsAsZero) {
  load({{1e-9, 0}}, 0);
  // Over [0, 3] the objective reaches 3e-9, which is within the 1e-8 passed here but would be too
  // wide for kFltTol.
  EXPECT_EQ(gopbbman_objective_is_constant_zero(model, 1e-8, kBoxTol), 1);
}

// Nothing is loaded here: the interval call reports an error code, while the yes-or-no test
// answers 0.
TEST_F(GopEquationsTest, ModelWithoutCodeIsNotZero) {
  double lo = 0, hi = 0;
  EXPECT_EQ(gopbbman_objective_interval(model, &lo, &hi), ZKERR_INSTRUCT_NOT_LOADED);
  EXPECT_EQ(gopbbman_objective_is_constant_zero(model, kFltTol, kBoxTol), 0);
}

GopEqnsolvCall continuous_call(double time_limit = -1) {
  return {tstamp_now(), time_limit, 0, nullptr, 1, nullptr};
}

TEST_F(GopEquationsTest, PresolveSolvesTheSystem) {
  load({}, 0, 3, {1.5, 1});
  // The input model holds no answer yet: the point tested is the copy's.
  ASSERT_EQ(model->lp_solution, nullptr);
  SolverModel *r = nullptr;
  GopEqnsolvResult out;
  int status = -1;
  ASSERT_EQ(gopbbman_eqnsolv_presolve(model, continuous_call(), &r, &status, &out), 0);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(out.found, 1);
  EXPECT_EQ(status, out.optstat);
  ASSERT_EQ(out.x.size(), 2u);
  // The system is symmetric in x and y, so either order is a solution and the values are sorted
  // first. From (x + y)^2 = 6 and (x - y)^2 = 2 they are (sqrt 6 + sqrt 2) / 2 and (sqrt 6 - sqrt
  // 2) / 2.
  const double big = std::max(out.x[0], out.x[1]), small = std::min(out.x[0], out.x[1]);
  EXPECT_NEAR(big, 1.9318517, 1e-6);
  EXPECT_NEAR(small, 0.5176381, 1e-6);
  EXPECT_EQ(out.objval, 0);
  ASSERT_NE(model->gop_solution, nullptr);
  ASSERT_NE(model->lp_solution, nullptr);
  EXPECT_NEAR(model->lp_solution->x[0], out.x[0], 1e-12);
  ASSERT_EQ(ZKdeleteModel(&r), 0);
}

TEST_F(GopEquationsTest, PresolveThatFindsNothingLetsTheSearchGoOn) {
  // x^2 + y^2 = 4 and xy = 1 have no solution in [0, 0.5]^2.
  load({}, 0, 0.5);
  // In this box x^2 + y^2 is at most 0.5 and xy at most 0.25. Finding nothing is no error: the
  // call returns 0 and leaves the caller's status at -1.
  SolverModel *r = nullptr;
  GopEqnsolvResult out;
  int status = -1;
  ASSERT_EQ(gopbbman_eqnsolv_presolve(model, continuous_call(), &r, &status, &out), 0);
  EXPECT_EQ(out.found, 0);
  EXPECT_EQ(out.optstat, 0);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(out.x.empty());
  ASSERT_EQ(ZKdeleteModel(&r), 0);
}

TEST_F(GopEquationsTest, PresolveWithTheTimeUsedUp) {
  load({}, 0);
  SolverModel *r = nullptr;
  GopEqnsolvResult out;
  // A limit of 0 is used up at once, unlike the default of -1, with which the other presolve tests
  // run.
  GopEqnsolvCall late = continuous_call(0);
  EXPECT_EQ(gopbbman_eqnsolv_presolve(model, late, &r, nullptr, &out), ZKERR_TIME_LIMIT);
  EXPECT_EQ(out.found, 0);
  ASSERT_EQ(ZKdeleteModel(&r), 0);
}

}  // namespace
