// The MIP presolve of a nonlinear integer model: its reduced model evaluates the caller's
// functions at the point the records expand, so that values and derivatives agree with the
// caller's at every mapped point; the caller's model is handed back as it was after each call
// (also when its routine fails), with an error code it left moved to the reduced model; repeated
// calls at one point replay nothing; and the search ends at the same optimum with the presolve's
// nonlinear bit on and off.
#include "mippresolve/mip_reduced_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_presolve.h"
#include "mippresolve/mip_reduced_model.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "presolve/presolve_stack.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// What the caller's routines saw on their last call.
struct Seen {
  int calls = 0, row = -9, new_point = -9;
  std::vector<double> x, direction, lower;
  std::vector<int> vars;
  bool solution_detached = false;
  int fail_with = 0;  // an error code the routine leaves on the model it was called for
};

// Columns x0..x5; x0, x2 and x4 integers. x3 fixed at 1 (cost 2), x4 fixed at 2, so that row 1
// fixes x2 at 1. Objective: 5 + (x0 - 1)^2 + (x1 - 2)^2 + (x5 - 3)^2 + x2 + 2 x3.
// Row 0: x0^2 + x1 + x3 <= 4 (x0 nonlinear); row 1: x2 + x4 = 3; row 2: x0 + x5 >= 1.
double objective_part(const double *x) {
  return std::pow(x[0] - 1, 2) + std::pow(x[1] - 2, 2) + std::pow(x[5] - 3, 2) + x[2] + 2 * x[3];
}

void note_call(SolverModel *model, Seen *seen, int row, int new_point, const double *x) {
  ++seen->calls;
  seen->row = row;
  seen->new_point = new_point;
  seen->x.assign(x, x + 6);
  seen->lower.assign(model->lower, model->lower + 6);
  seen->solution_detached = model->lp_solution == nullptr;
  if (seen->fail_with != 0) model->last_solve_error = seen->fail_with;
}

int caller_eval(SolverModel *model, void *data, int base, int row, int mode, const double *x,
                int new_point, const int *vars, int count, double *value, double *gradient,
                int *failed) {
  Seen &seen = *static_cast<Seen *>(data);
  note_call(model, &seen, row - base, new_point, x);
  seen.vars.assign(vars, vars + count);
  const double obj_grad[6] = {2 * (x[0] - 1), 2 * (x[1] - 2), 1, 2, 0, 2 * (x[5] - 3)};
  const double row0_grad[6] = {2 * x[0], 1, 0, 1, 0, 0};
  const double row1_grad[6] = {0, 0, 1, 0, 1, 0};
  const double row2_grad[6] = {1, 0, 0, 0, 0, 1};
  const double *grads[4] = {obj_grad, row0_grad, row1_grad, row2_grad};
  const int r = row - base;
  const double values[4] = {objective_part(x), x[0] * x[0] + x[1] + x[3], x[2] + x[4], x[0] + x[5]};
  if (mode & 1) *value = values[r + 1];
  if (mode & 2)
    for (int k = 0; k < count; ++k) gradient[vars[k]] = grads[r + 1][vars[k] - base];
  if (seen.fail_with != 0) ++*failed;
  return 0;
}

int caller_hessian(SolverModel *model, void *data, int row, const double *x,
                   const double *direction, const double *, const double *, int new_point,
                   int count, const int *index, double *values) {
  Seen &seen = *static_cast<Seen *>(data);
  note_call(model, &seen, row, new_point, x);
  seen.direction.assign(direction, direction + 6);
  seen.vars.assign(index, index + count);
  for (int k = 0; k < count; ++k) values[k] = 10 + index[k];
  return seen.fail_with != 0 ? 1 : 0;
}

struct MipReducedEvaluation : ModelFixture {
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
    ASSERT_EQ(ZKloadVarType(model, "ICICIC"), 0);
    ASSERT_EQ(ZKsetFDECallback(model, caller_eval, &seen), 0);
    ASSERT_EQ(ZKsetHessdccalc(model, caller_hessian, &seen), 0);
  }
  void TearDown() override {
    if (reduced) ZKdeleteModel(&reduced);
    mippresl_free_stack(&stack);
    ModelFixture::TearDown();
  }
  void presolve() {
    MipPresolveArgs args;
    args.level = 1022 | kMipLevelNonlinear;
    int status = -9;
    ASSERT_EQ(mippre_presolve(model, &reduced, &stack, args, &status), 0);
    ASSERT_EQ(status, kMipPresolveReduced);
    ASSERT_NE(reduced, nullptr);
    ASSERT_EQ(reduced->num_cols, 3);  // x0, x1, x5
    ASSERT_EQ(reduced->num_rows, 2);  // rows 0 and 2
    ASSERT_EQ(reduced->funcalc_cb, reinterpret_cast<ModelRoutine>(mippre_reduced_funcalc));
  }
  int eval(int base, int row, int mode, const std::vector<double> &x, int new_point,
           const std::vector<int> &vars, double *value, std::vector<double> *gradient) {
    gradient->assign(3, -1.0);
    int failed = 0;
    mippre_reduced_funcalc(reduced, reduced->funcalc_cb_data, base, row, mode, x.data(), new_point,
                           vars.data(), static_cast<int>(vars.size()), value, gradient->data(),
                           &failed);
    return failed;
  }
  std::vector<double> expand(const std::vector<double> &x) {
    std::vector<double> full(6, -7.0);
    EXPECT_EQ(mippre_postsolve(stack, nullptr, full.data(), x.data()), 0);
    return full;
  }
  Seen seen;
  PresolveStack stack{};
  SolverModel *reduced = nullptr;
};

// At each point the reduced model's objective and row slacks, as the solvers evaluate them, are
// the caller's at the expanded point, and each derivative the caller's in the mapped column.
TEST_F(MipReducedEvaluation, ValuesAndDerivativesAreTheCallersAtTheExpandedPoint) {
  std::vector<double> start = {1, 2, 0, 1, 2, 3};
  ASSERT_EQ(ZKloadVarStartPoint(model, start.data()), 0);
  presolve();
  ASSERT_NE(reduced->start_point, nullptr);  // the caller's start in the reduced columns
  EXPECT_EQ(std::vector<double>(reduced->start_point, reduced->start_point + 3),
            (std::vector<double>{1, 2, 3}));
  const std::vector<std::vector<double>> points = {
      {0, 0, 0}, {1, 2, 3}, {2, 0.5, 7.25}, {0, 10, 1}, {3, 4, 0.125}};
  for (const auto &x : points) {
    SCOPED_TRACE(::testing::PrintToString(x));
    const std::vector<double> full = expand(x);
    EXPECT_EQ(full[0], x[0]);
    EXPECT_EQ(full[1], x[1]);
    EXPECT_EQ(full[5], x[2]);
    EXPECT_EQ(full[3], 1);
    EXPECT_EQ(full[2], 1);
    EXPECT_EQ(full[4], 2);
    int failures = -1;
    EXPECT_DOUBLE_EQ(nlpeval_objective(reduced, x.data(), &failures),
                     nlpeval_objective(model, full.data(), nullptr));
    EXPECT_EQ(failures, 0);
    std::vector<double> reduced_slacks(2), caller_slacks(3);
    nlpeval_row_slacks(reduced, x.data(), reduced_slacks.data(), &failures, 0, 0);
    EXPECT_EQ(failures, 0);
    nlpeval_row_slacks(model, full.data(), caller_slacks.data(), nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(reduced_slacks[0], caller_slacks[0]);
    EXPECT_DOUBLE_EQ(reduced_slacks[1], caller_slacks[2]);
    double value = 0;
    std::vector<double> g;
    EXPECT_EQ(eval(0, -1, 2, x, 1, {0, 1, 2}, &value, &g), 0);
    EXPECT_EQ(g, (std::vector<double>{2 * (x[0] - 1), 2 * (x[1] - 2), 2 * (x[2] - 3)}));
    EXPECT_EQ(seen.vars, (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(eval(0, 0, 3, x, 1, {0, 1}, &value, &g), 0);
    EXPECT_EQ(seen.row, 0);
    EXPECT_DOUBLE_EQ(value - reduced->rhs[0], full[0] * full[0] + full[1] + full[3] - 4);
    EXPECT_EQ(g[0], 2 * x[0]);
    EXPECT_EQ(g[1], 1);
  }
}

// The caller's routine runs with the presolved bounds and without its LP solution link; both are
// put back after the call, also when the routine fails, and the error code the routine left on
// the caller moves to the reduced model.
TEST_F(MipReducedEvaluation, TheCallersModelIsHandedBackAsItWasAndItsErrorMoves) {
  presolve();
  double *const lower = model->lower, *const upper = model->upper;
  LpSolution *const solution = model->lp_solution;
  for (const int fail_with : {0, ZKERR_USER_INTERRUPT}) {
    SCOPED_TRACE(fail_with);
    seen.fail_with = fail_with;
    double value = 0;
    std::vector<double> g;
    EXPECT_EQ(eval(0, -1, 1, {1, 1, 1}, 1, {}, &value, &g), fail_with != 0 ? 1 : 0);
    EXPECT_TRUE(seen.solution_detached);
    EXPECT_EQ(seen.lower[2], 1);  // row 1 fixed x2 at 1: the presolved bound
    EXPECT_EQ(model->lower, lower);
    EXPECT_EQ(model->upper, upper);
    EXPECT_EQ(model->lp_solution, solution);
    EXPECT_EQ(model->lower[2], 0);
    EXPECT_EQ(model->last_solve_error, 0);
    EXPECT_EQ(reduced->last_solve_error, fail_with);
    std::vector<double> values(1, 0);
    const int index[1] = {0};
    const double direction[3] = {1, 2, 3};
    const double x[3] = {1, 1, 1};
    EXPECT_EQ(mippre_reduced_hesscalc(reduced, reduced->hessdc_cb_data, 0, x, direction, nullptr,
                                      nullptr, 1, 1, index, values.data()),
              fail_with != 0 ? 1 : 0);
    EXPECT_EQ(model->lower, lower);
    EXPECT_EQ(model->lp_solution, solution);
    EXPECT_EQ(reduced->last_solve_error, fail_with);
    EXPECT_EQ(model->last_solve_error, 0);
    reduced->last_solve_error = 0;
  }
}

// A call at the point last seen with the changed flag 0 tells the caller's routine the point is
// not new; a different point with the flag 0 is found changed. With index base 1, row 0 is the
// objective and the variables are one-based.
TEST_F(MipReducedEvaluation, RepeatedPointsReplayNothingAndBaseOneShiftsTheNumbers) {
  presolve();
  double value = 0;
  std::vector<double> g;
  EXPECT_EQ(eval(0, -1, 1, {1, 2, 3}, 1, {}, &value, &g), 0);
  EXPECT_EQ(seen.new_point, 1);
  EXPECT_EQ(eval(0, 0, 1, {1, 2, 3}, 0, {}, &value, &g), 0);
  EXPECT_EQ(seen.new_point, 0);
  EXPECT_EQ(eval(0, 0, 1, {1, 2, 4}, 0, {}, &value, &g), 0);
  EXPECT_EQ(seen.new_point, 1);
  EXPECT_EQ(seen.x[5], 4);
  EXPECT_EQ(eval(1, 0, 3, {2, 2, 3}, 1, {1, 3}, &value, &g), 0);
  EXPECT_EQ(seen.row, -1);
  EXPECT_DOUBLE_EQ(value + reduced->obj_const, 5 + objective_part(seen.x.data()));
  EXPECT_EQ(g[0], 2);  // d/dx0 at x0 = 2
  EXPECT_EQ(g[2], 0);  // d/dx5 at x5 = 3
  // The linear row 2 (reduced row 1) is evaluated from the reduced model's own data.
  const int calls = seen.calls;
  EXPECT_EQ(eval(0, 1, 3, {2, 2, 3}, 0, {0, 2}, &value, &g), 0);
  EXPECT_EQ(seen.calls, calls);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(g[0], 1);
  EXPECT_EQ(g[2], 1);
}

// A working copy of the reduced model that took on a row (a cut) keeps the routines: the new row
// is linear, evaluated from the copy's own data, and the reduced rows keep their values.
TEST_F(MipReducedEvaluation, ARowAddedAfterTheBuildIsEvaluatedFromItsOwnData) {
  presolve();
  const int begins[2] = {0, 2}, cols[2] = {0, 2};
  const double values[2] = {3, -1}, rhs[1] = {7};
  ASSERT_EQ(ZKaddConstraints(reduced, 1, "L", nullptr, begins, values, cols, rhs), 0);
  double value = 0;
  std::vector<double> g;
  EXPECT_EQ(eval(0, 2, 3, {2, 1, 4}, 1, {0, 2}, &value, &g), 0);
  EXPECT_EQ(value, 3 * 2 - 4);
  EXPECT_EQ(g[0], 3);
  EXPECT_EQ(g[2], -1);
  std::vector<double> hessian(2, -1);
  const double x[3] = {2, 1, 4}, direction[3] = {1, 1, 1};
  const int index[2] = {0, 2};
  EXPECT_EQ(mippre_reduced_hesscalc(reduced, reduced->hessdc_cb_data, 2, x, direction, nullptr,
                                    nullptr, 1, 2, index, hessian.data()),
            0);
  EXPECT_EQ(hessian, (std::vector<double>{0, 0}));
  EXPECT_EQ(eval(0, 1, 1, {2, 1, 4}, 0, {}, &value, &g), 0);
  EXPECT_EQ(value, 6);  // reduced row 1: x0 + x5
}

// The second-derivative routine hands the caller the expanded point, the direction scattered into
// the caller's columns and the translated index list.
TEST_F(MipReducedEvaluation, SecondDerivativesSeeTheDirectionInTheCallersColumns) {
  presolve();
  const double x[3] = {2, 1, 4}, direction[3] = {0.5, -1, 2};
  const int index[2] = {2, 0};
  std::vector<double> values(2, 0);
  ASSERT_EQ(mippre_reduced_hesscalc(reduced, reduced->hessdc_cb_data, 0, x, direction, nullptr,
                                    nullptr, 1, 2, index, values.data()),
            0);
  EXPECT_EQ(seen.direction, (std::vector<double>{0.5, -1, 0, 0, 0, 2}));
  EXPECT_EQ(seen.x, (std::vector<double>{2, 1, 1, 1, 2, 4}));
  EXPECT_EQ(seen.vars, (std::vector<int>{5, 0}));
  EXPECT_EQ(values, (std::vector<double>{15, 10}));
}

// Without its level bit the presolve leaves a nonlinear model whole.
TEST_F(MipReducedEvaluation, WithoutItsBitTheModelStaysWhole) {
  MipPresolveArgs args;
  args.level = 1022;
  int status = -9;
  ASSERT_EQ(mippre_presolve(model, &reduced, &stack, args, &status), 0);
  EXPECT_EQ(status, kMipPresolveNoModel);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_EQ(stack.int_top, 0);
}

// The search over the model ends at the same optimum with the bit on and off: x0 = 1 (integer,
// x0^2 + x1 <= 3), x1 = 2, x5 = 3, objective 5 + 0 + 0 + 0 + 1 + 2 = 8. The flat objective leaves
// the continuous values less exact than the optimum.
TEST_F(MipReducedEvaluation, TheSearchEndsAtTheSameOptimumWithTheBitOnAndOff) {
  // The second-derivative routine of the fixture answers made-up values: without it the solvers
  // take the derivatives the evaluation routine gives.
  ASSERT_EQ(ZKsetHessdccalc(model, nullptr, nullptr), 0);
  for (const int level : {1022 | kMipLevelNonlinear, 1022}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, level), 0);
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, ZK_STATUS_OPTIMAL);
    double objective = 0;
    std::vector<double> x(6);
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, 8, 1e-5);
    EXPECT_NEAR(x[0], 1, 1e-6);
    EXPECT_NEAR(x[1], 2, 1e-3);
    EXPECT_NEAR(x[5], 3, 1e-3);
    // The first solve searched the reduced model.
    int searched_cols = -1;
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_RDVARS, &searched_cols), 0);
    if (level & kMipLevelNonlinear) {
      EXPECT_EQ(searched_cols, 3);
    }
  }
}

}  // namespace
