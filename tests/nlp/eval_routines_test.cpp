// The user evaluation routines: their setters, the adaptor that serves the solvers' evaluation
// slot, and finite-difference gradients for the rows without a gradient routine, checked on a
// small nonlinear model against its exact derivatives.
#include "nlp/eval_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "tests/support/model_access.h"
#include "tests/support/model_builder.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// The model: three variables, three rows, every function nonlinear in the variables it uses.
//   objective  x0^2 * x1 + sin(x2)
//   row 0      x0 * x1
//   row 1      exp(x0) + x2^2
//   row 2      x1^3
double row_value(int row, const double *x) {
  switch (row) {
    case -1:
      return x[0] * x[0] * x[1] + std::sin(x[2]);
    case 0:
      return x[0] * x[1];
    case 1:
      return std::exp(x[0]) + x[2] * x[2];
    default:
      return x[1] * x[1] * x[1];
  }
}

std::vector<double> exact_gradient(int row, const double *x) {
  switch (row) {
    case -1:
      return {2 * x[0] * x[1], x[0] * x[0], std::cos(x[2])};
    case 0:
      return {x[1], x[0], 0.0};
    case 1:
      return {std::exp(x[0]), 0.0, 2 * x[2]};
    default:
      return {0.0, 3 * x[1] * x[1], 0.0};
  }
}

// The columns each row is nonlinear in (the objective is row -1).
const std::vector<std::vector<int>> kRowColumns = {{0, 1}, {0, 2}, {1}};
const std::vector<int> kObjectiveColumns = {0, 1, 2};

// What the caller's routines saw.
struct Calls {
  int function = 0;
  int gradient = 0;
  int full_partial = 0;
  std::vector<int> gradient_rows;
  std::vector<int> changed;
  bool fail_function = false;
  double upper_seen = 1e30;  // the routine fails for x0 beyond this
};

int function_routine(SolverModel *, void *data, int row, const double *x, int changed, double,
                     double *value, void *reserved) {
  auto *calls = static_cast<Calls *>(data);
  ++calls->function;
  calls->changed.push_back(changed);
  if (calls->fail_function || reserved != nullptr) return 1;
  if (x[0] > calls->upper_seen) return 1;
  *value = row_value(row, x);
  return 0;
}

int gradient_routine(SolverModel *, void *data, int row, const double *x, const double *,
                     const double *, int, int count, const int *vars, double *values) {
  auto *calls = static_cast<Calls *>(data);
  ++calls->gradient;
  calls->gradient_rows.push_back(row);
  const std::vector<double> g = exact_gradient(row, x);
  for (int k = 0; k < count; ++k) values[k] = g[vars[k]];
  return 0;
}

// The full/partial form writes into the solver's array; marks its values to tell them apart.
int full_partial_routine(SolverModel *, void *data, int row, const double *x, const double *,
                         const double *, int, int count, const int *vars, double *gradient) {
  auto *calls = static_cast<Calls *>(data);
  ++calls->full_partial;
  calls->gradient_rows.push_back(row);
  const std::vector<double> g = exact_gradient(row, x);
  for (int k = 0; k < count; ++k) gradient[vars[k]] = g[vars[k]] + 1000.0;
  return 0;
}

int fde_routine(SolverModel *, void *, int, int, int, const double *, int, const int *, int,
                double *value, double *, int *) {
  *value = 42.0;
  return 0;
}

struct EvalTest : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
    load_model();
  }
  void TearDown() override { ZKdeleteEnv(&env); }

  // Stores the model's columns with one matrix entry per nonlinear (row, column) pair, all of
  // them nonlinear, and the nonlinear objective columns.
  void load_model() {
    std::vector<int> begin, len, rows, nlp_begin, nlp_len, slots;
    std::vector<double> values;
    std::vector<int> row_count(3, 0);
    for (int j = 0; j < 3; ++j) {
      begin.push_back(static_cast<int>(rows.size()));
      nlp_begin.push_back(static_cast<int>(slots.size()));
      int in_column = 0;
      for (int i = 0; i < 3; ++i) {
        for (int c : kRowColumns[i]) {
          if (c != j) continue;
          rows.push_back(i);
          values.push_back(7.0);
          slots.push_back(in_column++);
          ++row_count[i];
        }
      }
      len.push_back(in_column);
      nlp_len.push_back(in_column);
    }
    nlp_begin.push_back(static_cast<int>(slots.size()));
    build_columns(model, {3, begin, len, rows, values, std::vector<double>(3, -10.0),
                          std::vector<double>(3, 10.0)});
    build_nonlinear(model, {nlp_begin, nlp_len, slots, row_count, kObjectiveColumns});
  }

  // One evaluation through the slot, as a solver makes it (base 0, all three variables).
  int evaluate(int row, int mode, double *value, std::vector<double> *gradient,
               std::vector<int> vars = {0, 1, 2}) {
    int failed = 0;
    gradient->assign(3, -99.0);
    model_fde_routine(model)(model, model->funcalc_cb_data, 0, row, mode, x, 1, vars.data(),
                             static_cast<int>(vars.size()), value, gradient->data(), &failed);
    return failed;
  }

  void expect_gradient_near(int row, const std::vector<double> &got, double tol) {
    const std::vector<double> want = exact_gradient(row, x);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], want[j], tol) << "row " << row << " x" << j;
  }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
  double x[3] = {0.7, -1.3, 2.1};
  Calls calls;
};

TEST_F(EvalTest, SettersRefuseAMissingModel) {
  EXPECT_EQ(ZKsetFuncalc(nullptr, function_routine, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetFDECallback(nullptr, fde_routine, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetGradcalc(nullptr, gradient_routine, nullptr, 0, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetGradcalcFullPartial(nullptr, gradient_routine, nullptr, 0, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetHessdccalc(nullptr, nullptr, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetUsercalc(nullptr, nullptr, nullptr), ZKERR_NULL_POINTER);
}

TEST_F(EvalTest, FunctionRoutineInstallsTheAdaptorAndRemovingItEmptiesTheSlot) {
  ASSERT_EQ(ZKsetFuncalc(model, function_routine, &calls), 0);
  EXPECT_EQ(model_fde_routine(model), &funcalc_adaptor);
  EXPECT_EQ(model->funcalc_cb_data, &calls);
  ASSERT_EQ(ZKsetFDECallback(model, fde_routine, &calls), 0);
  EXPECT_EQ(model_fde_routine(model), &fde_routine);
  EXPECT_NE(model->user_funcalc_cb, nullptr);  // stored, no longer called
  double value = 0.0;
  std::vector<double> gradient;
  evaluate(0, 1, &value, &gradient);
  EXPECT_EQ(value, 42.0);
  EXPECT_EQ(calls.function, 0);
  // Removing the function routine also removes the routine installed directly.
  ASSERT_EQ(ZKsetFuncalc(model, nullptr, &calls), 0);
  EXPECT_EQ(model->funcalc_cb, nullptr);
  EXPECT_EQ(model->funcalc_cb_data, nullptr);
}

TEST_F(EvalTest, ValueModeCallsTheFunctionRoutineOnly) {
  ZKsetFuncalc(model, function_routine, &calls);
  double value = 0.0;
  std::vector<double> gradient;
  EXPECT_EQ(evaluate(1, 1, &value, &gradient), 0);
  EXPECT_DOUBLE_EQ(value, row_value(1, x));
  EXPECT_EQ(calls.function, 1);
  EXPECT_EQ(calls.changed, std::vector<int>{-1});  // a new point
  EXPECT_EQ(gradient, std::vector<double>(3, -99.0));
}

// The gradient routine serves the objective only; the rows get finite differences.
TEST_F(EvalTest, RowsWithoutAGradientRoutineGetFiniteDifferences) {
  ZKsetFuncalc(model, function_routine, &calls);
  int rows[] = {-1, 5};
  ASSERT_EQ(ZKsetGradcalc(model, gradient_routine, &calls, 2, rows), 0);
  for (int row = -1; row < 3; ++row) {
    double value = 0.0;
    std::vector<double> gradient;
    EXPECT_EQ(evaluate(row, 3, &value, &gradient), 0);
    EXPECT_DOUBLE_EQ(value, row_value(row, x));
    // A listed variable the row does not use keeps what the solver had there.
    if (row >= 0)
      for (int j = 0; j < 3; ++j)
        if (exact_gradient(row, x)[j] == 0.0) gradient[j] = 0.0;
    expect_gradient_near(row, gradient, row < 0 ? 0.0 : 1e-5);
  }
  EXPECT_EQ(calls.gradient, 1);
  EXPECT_EQ(calls.gradient_rows, std::vector<int>{-1});
}

TEST_F(EvalTest, CentralDifferencesAreCloserThanForwardOnes) {
  ZKsetFuncalc(model, function_routine, &calls);
  double value = 0.0;
  std::vector<double> forward, central;
  evaluate(1, 2, &value, &forward);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_DERIV_DIFFTYPE, 3), 0);
  evaluate(1, 2, &value, &central);
  const std::vector<double> want = exact_gradient(1, x);
  EXPECT_NEAR(central[0], want[0], 1e-8);
  EXPECT_NEAR(central[2], want[2], 1e-8);
  EXPECT_LT(std::fabs(central[0] - want[0]), std::fabs(forward[0] - want[0]));
  EXPECT_EQ(central[1], -99.0);  // row 1 is not nonlinear in x1
}

TEST_F(EvalTest, GradientModeLeavesTheFunctionCallsToTheDifferences) {
  ZKsetFuncalc(model, function_routine, &calls);
  double value = -5.0;
  std::vector<double> gradient;
  EXPECT_EQ(evaluate(-1, 2, &value, &gradient), 0);
  EXPECT_EQ(value, -5.0);
  EXPECT_EQ(calls.function, 4);  // the point, then one step per variable
  EXPECT_EQ(calls.changed, (std::vector<int>{-1, 0, 1, 2}));
  expect_gradient_near(-1, gradient, 1e-5);
}

// A variable at its upper bound steps backwards; a fixed variable gives 0 without a step.
TEST_F(EvalTest, DifferencesKeepInsideTheBounds) {
  ZKsetFuncalc(model, function_routine, &calls);
  x[0] = 1.0;
  const int cols[2] = {0, 1};
  const double upper[2] = {1.0, x[1]};
  ASSERT_EQ(ZKmodifyUpperBounds(model, 2, cols, upper), 0);
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &cols[1], &x[1]), 0);
  calls.upper_seen = 1.0;
  double value = 0.0;
  std::vector<double> gradient;
  EXPECT_EQ(evaluate(0, 2, &value, &gradient, {0, 1}), 0);
  EXPECT_NEAR(gradient[0], x[1], 1e-5);
  EXPECT_EQ(gradient[1], 0.0);
  EXPECT_EQ(calls.function, 2);
}

TEST_F(EvalTest, FailedEvaluationsAreCountedAndLeaveTheGradient) {
  ZKsetFuncalc(model, function_routine, &calls);
  calls.fail_function = true;
  double value = 0.0;
  std::vector<double> gradient;
  EXPECT_EQ(evaluate(0, 3, &value, &gradient), 4);  // value, point, two steps
  EXPECT_EQ(gradient, std::vector<double>(3, -99.0));
}

// Which rows each gradient setter's list serves, on the model of three rows.
struct RowListCase {
  bool full_partial;
  int count;
  bool with_rows;
  std::vector<int> served;  // rows -1..2 that reach the routine
};

TEST_F(EvalTest, RowListsOfTheGradientSetters) {
  const RowListCase cases[] = {
      {false, 2, true, {-1}},            // rows {-1, 5}: 5 is ignored
      {false, 0, true, {}},              // an empty list
      {false, -1, true, {-1, 0, 1, 2}},  // no list
      {false, 2, false, {-1, 0, 1, 2}},  // no rows given
      {true, 0, true, {-1, 0, 1, 2}},    // count 0: every row
      {true, -1, true, {}},              // a negative count with rows: an empty list
      {true, 2, true, {-1}},
  };
  ZKsetFuncalc(model, function_routine, &calls);
  int rows[] = {-1, 5};
  for (const RowListCase &c : cases) {
    calls = Calls();
    ZKsetGradcalc(model, nullptr, nullptr, 0, nullptr);
    ZKsetGradcalcFullPartial(model, nullptr, nullptr, 0, nullptr);
    const int rc = c.full_partial ? ZKsetGradcalcFullPartial(model, full_partial_routine, &calls,
                                                             c.count, c.with_rows ? rows : nullptr)
                                  : ZKsetGradcalc(model, gradient_routine, &calls, c.count,
                                                  c.with_rows ? rows : nullptr);
    ASSERT_EQ(rc, 0);
    for (int row = -1; row < 3; ++row) {
      double value = 0.0;
      std::vector<double> gradient;
      evaluate(row, 2, &value, &gradient);
    }
    EXPECT_EQ(calls.gradient_rows, c.served)
        << (c.full_partial ? "full/partial" : "plain") << " count " << c.count;
  }
}

// One list and one user pointer serve both forms; the full/partial form is asked first.
TEST_F(EvalTest, BothGradientFormsShareTheirListAndTheFullPartialFormComesFirst) {
  ZKsetFuncalc(model, function_routine, &calls);
  ASSERT_EQ(ZKsetGradcalc(model, gradient_routine, &calls, -1, nullptr), 0);
  int rows[] = {0};
  ASSERT_EQ(ZKsetGradcalcFullPartial(model, full_partial_routine, &calls, 1, rows), 0);
  EXPECT_NE(model->gradcalc_cb, nullptr);
  double value = 0.0;
  std::vector<double> gradient;
  evaluate(0, 2, &value, &gradient);
  EXPECT_EQ(gradient[0], x[1] + 1000.0);
  evaluate(1, 2, &value, &gradient);  // not in the list: differences, not the plain routine
  EXPECT_EQ(calls.full_partial, 1);
  EXPECT_EQ(calls.gradient, 0);
  // Removing one form leaves the other with no list and no user data.
  ASSERT_EQ(ZKsetGradcalcFullPartial(model, nullptr, &calls, 1, rows), 0);
  EXPECT_EQ(model->gradcalc_rows, nullptr);
  EXPECT_EQ(model->gradcalc_cb_data, nullptr);
  EXPECT_NE(model->gradcalc_cb, nullptr);
}

TEST_F(EvalTest, RowListThatCannotBeMadeChangesNothing) {
  int rows[] = {-1};
  ASSERT_EQ(ZKsetGradcalc(model, gradient_routine, &calls, 1, rows), 0);
  const uint8_t *list = model->gradcalc_rows;
  {
    RefusingHeap heap(1);
    EXPECT_EQ(ZKsetGradcalcFullPartial(model, full_partial_routine, nullptr, 1, rows),
              ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(model->gradcalc_fp_cb, nullptr);
  EXPECT_EQ(model->gradcalc_rows, list);
  EXPECT_EQ(model->gradcalc_cb_data, &calls);
}

// A solver numbering rows and variables from 1 gets the same gradient, one place on.
TEST_F(EvalTest, IndexBaseOneShiftsRowsVariablesAndGradient) {
  ZKsetFuncalc(model, function_routine, &calls);
  int rows[] = {-1};
  ZKsetGradcalc(model, gradient_routine, &calls, 1, rows);
  for (int row = -1; row < 3; row += 3) {  // the objective by routine, row 2 by differences
    std::vector<double> gradient(4, -99.0);
    int vars[] = {1, 2, 3};
    double value = 0.0;
    int failed = 0;
    funcalc_adaptor(model, &calls, 1, row + 1, 3, x, 1, vars, 3, &value, gradient.data(), &failed);
    EXPECT_EQ(failed, 0);
    EXPECT_DOUBLE_EQ(value, row_value(row, x));
    EXPECT_EQ(gradient[0], -99.0);
    if (row == 2) gradient[1] = gradient[3] = 0.0;
    expect_gradient_near(row, {gradient[1], gradient[2], gradient[3]}, 1e-5);
  }
}

// A call may list a variable more than once; the scratch grows to hold every entry.
TEST_F(EvalTest, LongVariableListsFitTheScratch) {
  ZKsetFuncalc(model, function_routine, &calls);
  ZKsetGradcalc(model, gradient_routine, &calls, -1, nullptr);
  std::vector<int> vars(50);
  for (int k = 0; k < 50; ++k) vars[k] = k % 3;
  double value = 0.0;
  std::vector<double> gradient;
  EXPECT_EQ(evaluate(-1, 2, &value, &gradient, vars), 0);
  EXPECT_GE(model->eval_scratch_capacity, 50);
  expect_gradient_near(-1, gradient, 0.0);
}

// Without the row pattern the column lists stand in, and the derivatives found are stored as
// the coefficients of the nonlinear entries.
TEST_F(EvalTest, DifferencesWithoutThePatternUseTheColumnLists) {
  ZKsetFuncalc(model, function_routine, &calls);
  std::vector<double> gradient(3, -99.0);
  int vars[] = {0, 1, 2};
  int failed = 0;
  {
    RefusingHeap heap(1, true);
    nlpeval_fd_gradient(model, 1, 0, x, model->lower, model->upper, gradient.data(), 3, vars, 1,
                        &failed);
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(model->rowwise_matrix1, nullptr);
  gradient[2] = 0.0;
  expect_gradient_near(0, gradient, 1e-5);
  EXPECT_EQ(model->a_values[model->col_begin[0]], gradient[0]);  // row 0 of column 0
}

TEST_F(EvalTest, ObjectiveWithNonlinearPartsIsTheRoutinesValue) {
  ASSERT_EQ(ZKsetFDECallback(model, fde_routine, nullptr), 0);
  ASSERT_EQ(ZKmodifyObjConstant(model, 1.5), 0);
  double value = 0;
  ASSERT_EQ(ZKcalcObjFunc(model, x, &value), 0);
  EXPECT_EQ(value, 43.5);
}

TEST_F(EvalTest, SecondDerivativeAndUserFunctionRoutinesAreStored) {
  auto hessian = [](SolverModel *, void *, int, const double *, const double *, const double *,
                    const double *, int, int, const int *, double *) { return 0; };
  auto user = [](SolverModel *, int, double *, void *, double *) { return 0; };
  ASSERT_EQ(ZKsetHessdccalc(model, hessian, &calls), 0);
  EXPECT_EQ(model->hessdc_cb_data, &calls);
  ASSERT_EQ(ZKsetHessdccalc(model, nullptr, &calls), 0);
  EXPECT_EQ(model->hessdc_cb, nullptr);
  EXPECT_EQ(model->hessdc_cb_data, nullptr);
  ASSERT_EQ(ZKsetUsercalc(model, user, &calls), 0);
  EXPECT_NE(model->usercalc_cb, nullptr);
  EXPECT_EQ(model->usercalc_cb_data, &calls);
}

}  // namespace
