// The evaluation routines of a reduced nonlinear model: the reduced point expands through the
// records into the original's columns, the original's routines answer, and their values and
// derivatives come back in the reduced model's numbering with its constants and right-hand
// sides; repeated calls at one point replay nothing, and a record the replay cannot read makes
// the evaluation fail instead of evaluating a partial point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/solver_model.h"
#include "presolve/lp_nonlinear_solution.h"
#include "presolve/lp_postsolve.h"
#include "presolve/lp_presolve.h"
#include "presolve/lp_reduced_eval.h"
#include "presolve/presolve_stack.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// What the original's routines saw on their last call.
struct Seen {
  int calls = 0, row = -9, new_point = -9, count = 0;
  std::vector<double> x, direction;
  std::vector<int> vars;
};

// Columns x0..x5; x3 fixed at 1 (cost 2), x4 fixed at 2, so that row 1 fixes x2 at 1.
// Objective: 5 + (x0 - 1)^2 + (x1 - 2)^2 + (x5 - 3)^2 + x2 + 2 x3.
// Row 0: x0^2 + x1 + x3 <= 4 (x0 nonlinear); row 1: x2 + x4 = 3; row 2: x0 + x5 >= 1.
double objective_part(const double *x) {
  return std::pow(x[0] - 1, 2) + std::pow(x[1] - 2, 2) + std::pow(x[5] - 3, 2) + x[2] + 2 * x[3];
}

int original_eval(SolverModel *, void *data, int base, int row, int mode, const double *x,
                  int new_point, const int *vars, int count, double *value, double *gradient,
                  int *) {
  Seen &seen = *static_cast<Seen *>(data);
  ++seen.calls;
  seen.row = row - base;
  seen.new_point = new_point;
  seen.x.assign(x, x + 6);
  seen.vars.assign(vars, vars + count);
  const double obj_grad[6] = {2 * (x[0] - 1), 2 * (x[1] - 2), 1, 2, 0, 2 * (x[5] - 3)};
  const double row_grad[6] = {2 * x[0], 1, 0, 1, 0, 0};
  const double *g = seen.row < 0 ? obj_grad : row_grad;
  if (mode & 1) *value = seen.row < 0 ? objective_part(x) : x[0] * x[0] + x[1] + x[3];
  if (mode & 2)
    for (int k = 0; k < count; ++k) gradient[vars[k]] = g[vars[k] - base];
  return 0;
}

int original_hessian(SolverModel *, void *data, int row, const double *x, const double *direction,
                     const double *, const double *, int new_point, int count, const int *index,
                     double *values) {
  Seen &seen = *static_cast<Seen *>(data);
  ++seen.calls;
  seen.row = row;
  seen.new_point = new_point;
  seen.x.assign(x, x + 6);
  seen.direction.assign(direction, direction + 6);
  seen.vars.assign(index, index + count);
  for (int k = 0; k < count; ++k) values[k] = 10 + index[k];
  return 0;
}

struct ReducedEvaluation : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    const double costs[6] = {0, 0, 1, 2, 0, 0}, rhs[3] = {4, 3, 1};
    const double lower[6] = {0, 0, 0, 1, 2, 0}, upper[6] = {10, 10, 10, 1, 2, 10};
    const int begins[7] = {0, 2, 3, 4, 5, 6, 7}, rows[7] = {0, 2, 0, 1, 0, 1, 2};
    const double values[7] = {1, 1, 1, 1, 1, 1, 1};
    ASSERT_EQ(ZKloadLPData(model, 3, 6, 1, 5.0, costs, rhs, "LEG", 7, begins, nullptr, values, rows,
                           lower, upper),
              0);
    const int nl_begins[6] = {0, 1, 1, 1, 1, 1}, nl_counts[6] = {1, 0, 0, 0, 0, 0};
    const int nl_rows[1] = {0}, obj_cols[3] = {0, 1, 5};
    ASSERT_EQ(ZKloadNLPData(model, nl_begins, nl_counts, nullptr, nl_rows, 3, obj_cols, nullptr),
              0);
    ASSERT_EQ(ZKsetFDECallback(model, original_eval, &seen), 0);
    ASSERT_EQ(ZKsetHessdccalc(model, original_hessian, &seen), 0);
    ASSERT_EQ(genpre_presolve(model, &reduced, &stack, 126, 1000, 0, -1, &status, 2, 0, 0), 0);
    ASSERT_EQ(status, kPresolveReduced);
    ASSERT_NE(reduced, nullptr);
    ASSERT_EQ(reduced->num_cols, 3);  // x0, x1, x5
    ASSERT_EQ(reduced->num_rows, 2);  // rows 0 and 2
  }
  void TearDown() override {
    mippresl_free_stack(&stack);
    if (reduced) ZKdeleteModel(&reduced);
    ModelFixture::TearDown();
  }
  int eval(int base, int row, int mode, const std::vector<double> &x, int new_point,
           const std::vector<int> &vars, double *value, std::vector<double> *gradient) {
    const auto routine = reinterpret_cast<FdeRoutine>(reduced->funcalc_cb);
    gradient->assign(4, -1.0);
    int failed = 0;
    routine(reduced, reduced->funcalc_cb_data, base, row, mode, x.data(), new_point, vars.data(),
            static_cast<int>(vars.size()), value, gradient->data(), &failed);
    return failed;
  }
  Seen seen;
  PresolveStack stack{};
  SolverModel *reduced = nullptr;
  int status = -9;
};

TEST_F(ReducedEvaluation, ValuesAndGradientsComeFromTheOriginalAtTheExpandedPoint) {
  ASSERT_EQ(reduced->funcalc_cb, reinterpret_cast<ModelRoutine>(genpre_eval_callback));
  EXPECT_EQ(reduced->nlp_row_count[0], 1);
  EXPECT_EQ(reduced->nlp_obj_nz, 3);
  const std::vector<double> x = {0.5, 1.5, 2.5};
  const double full[6] = {0.5, 1.5, 1, 1, 2, 2.5};
  double value = 0;
  std::vector<double> g;
  // Objective: the original's value (without its constant 5) plus 5 minus the reduced constant,
  // so that the reduced constant and the value add up to the original objective.
  EXPECT_EQ(eval(0, -1, 3, x, 1, {0, 1, 2}, &value, &g), 0);
  EXPECT_EQ(std::vector<double>(seen.x.begin(), seen.x.end()), std::vector<double>(full, full + 6));
  EXPECT_EQ(seen.row, -1);
  EXPECT_EQ(seen.vars, (std::vector<int>{0, 1, 5}));
  EXPECT_DOUBLE_EQ(reduced->obj_const + value, 5 + objective_part(full));
  EXPECT_DOUBLE_EQ(g[0], -1);
  EXPECT_DOUBLE_EQ(g[1], -1);
  EXPECT_DOUBLE_EQ(g[2], -1);
  // Row 0 lost x3's term to its right-hand side: the value is the remaining activity.
  EXPECT_EQ(eval(0, 0, 3, x, 0, {0}, &value, &g), 0);
  EXPECT_EQ(seen.row, 0);
  EXPECT_DOUBLE_EQ(value, 0.25 + 1.5);
  EXPECT_DOUBLE_EQ(reduced->rhs[0], 3);
  EXPECT_DOUBLE_EQ(g[0], 1);
}

TEST_F(ReducedEvaluation, TheSamePointTwiceIsNotReplayedAndAMovedPointIsNew) {
  double value = 0;
  std::vector<double> g;
  eval(0, 0, 1, {1, 1, 1}, 0, {}, &value, &g);
  EXPECT_EQ(seen.new_point, 1);  // nothing cached yet
  eval(0, -1, 1, {1, 1, 1}, 0, {}, &value, &g);
  EXPECT_EQ(seen.new_point, 0);
  eval(0, 0, 1, {1, 2, 1}, 0, {}, &value, &g);
  EXPECT_EQ(seen.new_point, 1);
  EXPECT_DOUBLE_EQ(seen.x[1], 2);
}

// A caller that vouches for its flags (the local solver's layer) is believed when it says the
// point is not new: nothing is compared or replayed; a new point is still taken, and once the
// vouching ends a moved point is found by the comparison again. Each call tells the state it
// found, so that a vouching inside another hands the outer one back.
// The postsolve evaluates the original at the point the reduced solve ended on; what the
// original's routine answered there for the objective is taken as it was answered, and anything
// it was not asked at that point is evaluated.
TEST_F(ReducedEvaluation, ThePostsolveTakesTheObjectiveAsTheOriginalAnsweredItAtThePoint) {
  const std::vector<double> x = {0.5, 1.0 / 3.0, 2.5};
  double value = 0;
  std::vector<double> g;
  eval(0, -1, 1, x, 1, {}, &value, &g);
  eval(0, -1, 2, x, 0, {0, 1, 2}, &value, &g);
  eval(0, 0, 3, x, 0, {0}, &value, &g);  // a row's answer leaves the objective's alone
  std::vector<double> full = seen.x;
  seen.calls = 0;
  double objective = 0;
  ASSERT_EQ(genpre_nonlinear_objective(model, &stack, full.data(), &objective), 0);
  EXPECT_EQ(objective, 5 + objective_part(full.data()));
  const int cols[3] = {0, 1, 5};
  std::vector<double> served(6, -1.0);
  ASSERT_TRUE(genpre_answered_objective_gradient(&stack, full.data(), cols, 3, served.data()));
  EXPECT_EQ(served, (std::vector<double>{2 * (full[0] - 1), 2 * (full[1] - 2), -1, -1, -1,
                                         2 * (full[5] - 3)}));
  EXPECT_EQ(seen.calls, 0);
  // The reduced costs of the objective's columns take the answered derivatives; the nonlinear
  // row is evaluated (its value and its derivatives).
  std::vector<double> s(3, 0.0), y = {0.0, 0.0, 0.0}, d(6, 0.0);
  const OriginalVectors v{full.data(), s.data(), y.data(), d.data(), nullptr, nullptr};
  ASSERT_EQ(genpre_nonlinear_solution(model, &stack, v), 0);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(d[1], 2 * (full[1] - 2));
  // What was not answered at the point goes to the routine.
  const int with_fixed[2] = {0, 3};
  EXPECT_FALSE(
      genpre_answered_objective_gradient(&stack, full.data(), with_fixed, 2, served.data()));
  std::vector<double> moved = full;
  moved[1] = std::nextafter(moved[1], 1.0);
  EXPECT_FALSE(genpre_answered_objective(&stack, moved.data(), &value));
  EXPECT_FALSE(genpre_answered_objective_gradient(&stack, moved.data(), cols, 3, served.data()));
  eval(0, -1, 2, {1, 1, 1}, 1, {0, 1, 2}, &value, &g);  // a new point without the value
  EXPECT_FALSE(genpre_answered_objective(&stack, seen.x.data(), &value));
  EXPECT_FALSE(genpre_answered_objective(&stack, full.data(), &value));
  seen.calls = 0;
  ASSERT_EQ(genpre_nonlinear_objective(model, &stack, full.data(), &objective), 0);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(objective, 5 + objective_part(full.data()));
}

TEST_F(ReducedEvaluation, AVouchedFlagIsBelievedUntilTheVouchingEnds) {
  double value = 0;
  std::vector<double> g;
  EXPECT_FALSE(genpre_vouch_point_flags(reduced, true));
  EXPECT_TRUE(genpre_vouch_point_flags(reduced, true));
  eval(0, 0, 1, {1, 1, 1}, 1, {}, &value, &g);
  EXPECT_EQ(seen.new_point, 1);
  eval(0, 0, 1, {1, 2, 1}, 0, {}, &value, &g);
  EXPECT_EQ(seen.new_point, 0);
  EXPECT_DOUBLE_EQ(seen.x[1], 1);  // the cached point
  eval(0, 0, 1, {1, 2, 1}, 1, {}, &value, &g);
  EXPECT_EQ(seen.new_point, 1);
  EXPECT_DOUBLE_EQ(seen.x[1], 2);
  EXPECT_TRUE(genpre_vouch_point_flags(reduced, false));
  eval(0, 0, 1, {1, 3, 1}, 0, {}, &value, &g);
  EXPECT_EQ(seen.new_point, 1);
  EXPECT_DOUBLE_EQ(seen.x[1], 3);
}

TEST_F(ReducedEvaluation, GradientEntriesOfABaseOneCallLandBelowTheirVariables) {
  double value = 0;
  std::vector<double> g;
  // Variables 1 and 3 are x0 and x5; the objective is row 0 in base 1.
  EXPECT_EQ(eval(1, 0, 2, {2, 0, 4}, 1, {1, 3}, &value, &g), 0);
  EXPECT_EQ(seen.vars, (std::vector<int>{0, 5}));
  EXPECT_DOUBLE_EQ(g[0], 2);
  EXPECT_DOUBLE_EQ(g[1], -1);
  EXPECT_DOUBLE_EQ(g[2], 2);
}

TEST_F(ReducedEvaluation, ALinearRowIsEvaluatedFromTheReducedData) {
  double value = 0;
  std::vector<double> g;
  EXPECT_EQ(eval(0, 1, 3, {0.5, 1.5, 2.5}, 1, {0, 2}, &value, &g), 0);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_DOUBLE_EQ(value, 3);  // x0 + x5
  EXPECT_DOUBLE_EQ(g[0], 1);
  EXPECT_DOUBLE_EQ(g[2], 1);
}

TEST_F(ReducedEvaluation, ARecordTheReplayCannotReadFailsTheEvaluation) {
  // A MIP shift record (j, 9 | delta) on top of the LP records.
  int32_t *ints = nullptr;
  double *doubles = nullptr;
  ASSERT_TRUE(presolve_push_record(&stack, 2, 1, &ints, &doubles));
  ints[0] = 0;
  ints[1] = 9;
  doubles[0] = 1;
  std::vector<double> x(6, -7.0);
  const std::vector<double> point = {1, 1, 1};
  EXPECT_EQ(genpre_expand_point(&stack, model, x.data(), point.data(), nullptr), 0);
  double value = 0;
  std::vector<double> g;
  EXPECT_EQ(eval(0, 0, 1, point, 1, {}, &value, &g), 1);
  EXPECT_EQ(seen.calls, 0);
}

TEST_F(ReducedEvaluation, SecondDerivativesTakeTheDirectionInTheOriginalColumns) {
  const auto routine = reinterpret_cast<HessdccalcRoutine>(reduced->hessdc_cb);
  ASSERT_NE(routine, nullptr);
  const double x[3] = {0.5, 1.5, 2.5}, direction[3] = {7, 8, 9};
  const int index[2] = {0, 2};
  double values[2] = {0, 0};
  EXPECT_EQ(routine(reduced, reduced->hessdc_cb_data, 0, x, direction, nullptr, nullptr, 0, 2,
                    index, values),
            0);
  EXPECT_EQ(seen.row, 0);
  EXPECT_EQ(seen.new_point, 1);
  EXPECT_EQ(seen.direction, (std::vector<double>{7, 8, 0, 0, 0, 9}));
  EXPECT_DOUBLE_EQ(seen.x[2], 1);
  EXPECT_EQ(seen.vars, (std::vector<int>{0, 5}));
  EXPECT_DOUBLE_EQ(values[1], 15);
  // The same point and direction again: not new.
  routine(reduced, reduced->hessdc_cb_data, -1, x, direction, nullptr, nullptr, 0, 2, index,
          values);
  EXPECT_EQ(seen.row, -1);
  EXPECT_EQ(seen.new_point, 0);
}

}  // namespace

namespace {

// x0 fixed at 3 is the only nonlinear column of row 0: x0^2 + x1 + 2 x2 <= 20, x1, x2 in
// [0, 10], minimise -x1 - x2.
int row_of_fixed_column(SolverModel *, void *, int base, int row, int mode, const double *x, int,
                        const int *, int, double *value, double *, int *failed) {
  if (row - base != 0) ++*failed;
  if (mode & 1) *value = x[0] * x[0] + x[1] + 2 * x[2];
  return 0;
}

struct LinearisedRow : ModelFixture {
  void TearDown() override {
    mippresl_free_stack(&stack);
    if (reduced) ZKdeleteModel(&reduced);
    ModelFixture::TearDown();
  }
  PresolveStack stack{};
  SolverModel *reduced = nullptr;
};

TEST_F(LinearisedRow, ARowWhoseNonlinearColumnsAreGoneTakesTheirFunctionIntoItsRightHandSide) {
  const double costs[3] = {0, -1, -1}, rhs[1] = {20};
  const double lower[3] = {3, 0, 0}, upper[3] = {3, 10, 10};
  const int begins[4] = {0, 1, 2, 3}, rows[3] = {0, 0, 0};
  const double values[3] = {1, 1, 2};
  ASSERT_EQ(ZKloadLPData(model, 1, 3, 1, 0.0, costs, rhs, "L", 3, begins, nullptr, values, rows,
                         lower, upper),
            0);
  const int nl_begins[3] = {0, 1, 1}, nl_counts[3] = {1, 0, 0}, nl_rows[1] = {0};
  ASSERT_EQ(ZKloadNLPData(model, nl_begins, nl_counts, nullptr, nl_rows, 0, nullptr, nullptr), 0);
  ASSERT_EQ(ZKsetFDECallback(model, row_of_fixed_column, nullptr), 0);
  int status = -9;
  ASSERT_EQ(genpre_presolve(model, &reduced, &stack, 126, 1000, 0, -1, &status, 2, 0, 0), 0);
  ASSERT_EQ(status, kPresolveReduced);
  ASSERT_EQ(reduced->num_rows, 1);
  ASSERT_EQ(reduced->num_cols, 2);
  // x0^2 = 9 leaves the right-hand side; the row is linear in x1 and x2 now.
  EXPECT_DOUBLE_EQ(reduced->rhs[0], 11);
  EXPECT_EQ(reduced->nlp_nz, 0);
}

}  // namespace

namespace {

// min (x0 - 1)^2 + x1 + x2 with x0 fixed at 3, x0 + x1 + x2 >= 5, x1 - x2 <= 1: the objective's
// only nonlinear column is removed. The user data holds whether the evaluation fails.
int objective_of_fixed_column(SolverModel *, void *data, int, int, int mode, const double *x, int,
                              const int *, int, double *value, double *, int *failed) {
  if (*static_cast<bool *>(data)) ++*failed;
  if (mode & 1) *value = (x[0] - 1) * (x[0] - 1) + x[1] + x[2];
  return 0;
}

struct FoldedObjective : LinearisedRow {};

TEST_F(FoldedObjective, ANonlinearObjectiveOfRemovedColumnsBecomesAConstantOrRefusesTheBuild) {
  for (bool fails : {false, true}) {
    fresh();
    const double costs[3] = {0, 1, 1}, rhs[2] = {5, 1};
    const double lower[3] = {3, 0, 0}, upper[3] = {3, 10, 10};
    const int begins[4] = {0, 1, 3, 5}, rows[5] = {0, 0, 1, 0, 1};
    const double values[5] = {1, 1, 1, 1, -1};
    ASSERT_EQ(ZKloadLPData(model, 2, 3, 1, 0.5, costs, rhs, "GL", 5, begins, nullptr, values, rows,
                           lower, upper),
              0);
    const int nl_begins[3] = {0, 0, 0}, nl_counts[3] = {0, 0, 0}, obj_cols[1] = {0};
    ASSERT_EQ(ZKloadNLPData(model, nl_begins, nl_counts, nullptr, obj_cols, 1, obj_cols, nullptr),
              0);
    ASSERT_EQ(ZKsetFDECallback(model, objective_of_fixed_column, &fails), 0);
    int status = -9;
    ASSERT_EQ(genpre_presolve(model, &reduced, &stack, 126, 1000, 0, -1, &status, 2, 0, 0), 0);
    if (fails) {
      EXPECT_EQ(status, kPresolveNotEvaluable);
      EXPECT_EQ(reduced, nullptr);
    } else {
      ASSERT_EQ(status, kPresolveReduced);
      EXPECT_DOUBLE_EQ(reduced->obj_const, 0.5 + 4);
    }
    mippresl_free_stack(&stack);
    stack = PresolveStack{};
    if (reduced) ZKdeleteModel(&reduced);
  }
}

}  // namespace
