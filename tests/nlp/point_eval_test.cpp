// The evaluators every solver shares (row slacks, objective, largest violation, dual
// objective, finite differences) and the calculation exports built on them, checked on small
// linear, quadratic and nonlinear models with known values, and on one nonlinear model given
// once as instruction lists and once through the caller's routines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "nlp/eval_routines.h"
#include "nlp/nlp_eval.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

// A linear model of `types.size()` rows over two columns x0, x1 in [-10, 10]: row i is
// a_i0 x0 + a_i1 x1 with right-hand side rhs[i].
void load_linear(SolverModel *model, const std::string &types, const std::vector<double> &rhs,
                 const std::vector<double> &a, int sense = 1) {
  const int m = static_cast<int>(types.size());
  std::vector<int> begin = {0, m, 2 * m}, len = {m, m}, rows;
  std::vector<double> values;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < m; ++i) {
      rows.push_back(i);
      values.push_back(a[2 * i + j]);
    }
  const double cost[2] = {1.0, -2.0}, lower[2] = {-10.0, -10.0}, upper[2] = {10.0, 10.0};
  ASSERT_EQ(ZKloadLPData(model, m, 2, sense, 0.5, cost, rhs.data(), types.data(), 2 * m,
                         begin.data(), len.data(), values.data(), rows.data(), lower, upper),
            0);
}

using EvaluatorTest = NlpModelFixture;

TEST_F(EvaluatorTest, ModelWithoutRowsHasNoViolation) {
  load_linear(model, "", {}, {});
  int count = -1;
  EXPECT_EQ(nlpeval_max_violation(model, nullptr, &count), 0.0);
  EXPECT_EQ(count, 0);
}

// Row i has slack s_i; the violation each type sees, and whether it counts (tolerance 1e-6).
TEST_F(EvaluatorTest, LargestViolationByRowType) {
  struct Case {
    char type;
    double slack;
    double violation;
    int counted;
  };
  const Case cases[] = {
      {'E', -3.0, 3.0, 1},   {'E', 3.0, 3.0, 1},   {'E', 5e-7, 5e-7, 0}, {'L', 3.0, 0.0, 0},
      {'L', -2.0, 2.0, 1},   {'G', 4.0, 4.0, 1},   {'G', -1.0, 0.0, 0},  {'N', -9.0, 0.0, 0},
      {'L', -1e-6, 1e-6, 0}, {'G', 2e-6, 2e-6, 1},
  };
  for (const Case &c : cases) {
    NlpModelFixture::TearDown();
    NlpModelFixture::SetUp();
    load_linear(model, std::string(1, c.type), {0.0}, {1.0, 1.0});
    int count = -1;
    EXPECT_DOUBLE_EQ(nlpeval_max_violation(model, &c.slack, &count), c.violation)
        << c.type << " " << c.slack;
    EXPECT_EQ(count, c.counted) << c.type << " " << c.slack;
  }
}

TEST_F(EvaluatorTest, QuadraticTermsOfRowsAndObjective) {
  load_linear(model, "LG", {1.0, 2.0}, {1.0, 1.0, 2.0, -1.0});
  const double x[2] = {1.0, 2.0};
  std::vector<double> slacks(2);
  int failures = -1;
  nlpeval_row_slacks(model, x, slacks.data(), &failures, 0, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_DOUBLE_EQ(slacks[0], 1.0 - 3.0);
  EXPECT_DOUBLE_EQ(slacks[1], 2.0 - 0.0);
  EXPECT_DOUBLE_EQ(nlpeval_objective(model, x, nullptr), 0.5 + 1.0 - 4.0);
  // An off-diagonal term v x0 x1 in row 1 and one in the objective: x'Qx = 4v at (1, 2).
  const int rows[2] = {1, -1}, c1[2] = {0, 0}, c2[2] = {1, 1};
  const double v[2] = {3.0, 5.0};
  ASSERT_EQ(ZKloadQCData(model, 2, rows, c1, c2, v), 0);
  nlpeval_row_slacks(model, x, slacks.data(), &failures, 0, 0);
  EXPECT_DOUBLE_EQ(slacks[0], -2.0);
  EXPECT_DOUBLE_EQ(slacks[1], 2.0 - 2 * 3.0);
  EXPECT_DOUBLE_EQ(nlpeval_objective(model, x, nullptr), -2.5 + 2 * 5.0);
  // The exports: row 1 is 2 x0 - x1 + 3 x0 x1, the objective 0.5 + x0 - 2 x1 + 5 x0 x1.
  double value = 0.0;
  ASSERT_EQ(ZKcalcConFunc(model, 1, x, &value), 0);
  EXPECT_DOUBLE_EQ(value, 6.0);
  const int cols[2] = {1, 0};
  double g[2];
  ASSERT_EQ(ZKcalcConGrad(model, 1, x, 2, cols, g), 0);
  EXPECT_DOUBLE_EQ(g[0], -1.0 + 3.0);
  EXPECT_DOUBLE_EQ(g[1], 2.0 + 6.0);
  ASSERT_EQ(ZKcalcObjGrad(model, x, 2, cols, g), 0);
  EXPECT_DOUBLE_EQ(g[0], -2.0 + 5.0);
  EXPECT_DOUBLE_EQ(g[1], 1.0 + 10.0);
}

TEST_F(EvaluatorTest, ObjectiveOnlyBlockLeavesTheRowsLinear) {
  load_linear(model, "E", {0.0}, {1.0, 1.0});
  const int rows[1] = {-1}, c1[1] = {0}, c2[1] = {1};
  const double v[1] = {2.0};
  ASSERT_EQ(ZKloadQCData(model, 1, rows, c1, c2, v), 0);
  const double x[2] = {1.0, 2.0};
  double slack = 0.0;
  nlpeval_row_slacks(model, x, &slack, nullptr, 0, 0);
  EXPECT_DOUBLE_EQ(slack, -3.0);
  EXPECT_DOUBLE_EQ(nlpeval_objective(model, x, nullptr), 0.5 - 3.0 + 4.0);
}

// Dual objective: constant + b'y + each reduced cost priced at the bound it favours; a
// maximisation favours the other bound, and an infinite bound adds nothing.
TEST_F(EvaluatorTest, DualObjectivePricesReducedCostsAtTheirBound) {
  struct Case {
    int sense;
    double dj0, dj1;
    double upper1;
    double want;
  };
  const Case cases[] = {
      {1, 2.0, -1.0, 10.0, 0.5 + 3.0 + 2.0 * -10.0 + -1.0 * 10.0},
      {-1, 2.0, -1.0, 10.0, 0.5 + 3.0 + 2.0 * 10.0 + -1.0 * -10.0},
      {1, 0.0, -1.0, 1e30, 0.5 + 3.0},
  };
  for (const Case &c : cases) {
    NlpModelFixture::TearDown();
    NlpModelFixture::SetUp();
    load_linear(model, "L", {3.0}, {1.0, 1.0}, c.sense);
    const int col = 1;
    ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &col, &c.upper1), 0);
    const double x[2] = {0.0, 0.0}, y[1] = {1.0}, dj[2] = {c.dj0, c.dj1};
    int failure = -1;
    EXPECT_DOUBLE_EQ(nlpeval_dual_objective(model, x, y, dj, &failure), c.want)
        << "sense " << c.sense << " dj " << c.dj0;
    EXPECT_EQ(failure, 0);
  }
}

TEST_F(EvaluatorTest, DualObjectiveCountsQuadraticTerms) {
  load_linear(model, "L", {3.0}, {1.0, 1.0});
  const int rows[2] = {0, -1}, c1[2] = {0, 0}, c2[2] = {1, 1};
  const double v[2] = {1.0, 2.0};
  ASSERT_EQ(ZKloadQCData(model, 2, rows, c1, c2, v), 0);
  const double x[2] = {1.0, 2.0}, y[1] = {4.0}, dj[2] = {0.0, 0.0};
  // -1/2 x'Q0 x = -(2 * 2) and y/2 x'Q1 x = 4 * (1 * 2).
  EXPECT_DOUBLE_EQ(nlpeval_dual_objective(model, x, y, dj, nullptr), 0.5 + 12.0 - 4.0 + 8.0);
}

// The nonlinear model of the export tests, in two forms:
//   min  x0^2 + x0 x1             (x0, x1 in [0.1, 5])
//   row 0 (L): x0 x1 + 2 x1 <= 4
//   row 1 (G): exp(x0) - x1 >= 1
//   row 2 (E): x0 + x1 = 3          (linear)
double function_of(int row, const double *x) {
  switch (row) {
    case -1:
      return x[0] * x[0] + x[0] * x[1];
    case 0:
      return x[0] * x[1] + 2 * x[1];
    case 1:
      return std::exp(x[0]) - x[1];
    default:
      return x[0] + x[1];
  }
}

std::vector<double> gradient_of(int row, const double *x) {
  switch (row) {
    case -1:
      return {2 * x[0] + x[1], x[0]};
    case 0:
      return {x[1], x[0] + 2};
    case 1:
      return {std::exp(x[0]), -1.0};
    default:
      return {1.0, 1.0};
  }
}

const double kRhs[3] = {4.0, 1.0, 3.0};

struct UserRoutines {
  int calls = 0;
  bool fail = false;
  std::vector<double> x0_seen;
};

int user_function(SolverModel *, void *data, int row, const double *x, int, double, double *value,
                  void *) {
  auto *user = static_cast<UserRoutines *>(data);
  ++user->calls;
  user->x0_seen.push_back(x[0]);
  if (user->fail) return 1;
  *value = function_of(row, x);
  return 0;
}

// The user form: the matrix holds every pair, the nonlinear ones marked through ZKloadNLPData.
void load_user_form(SolverModel *model, UserRoutines *user) {
  const int begin[3] = {0, 3, 6}, len[2] = {3, 3}, rows[6] = {0, 1, 2, 0, 1, 2};
  const double values[6] = {0.0, 0.0, 1.0, 0.0, -1.0, 1.0}, cost[2] = {0.0, 0.0};
  const double lower[2] = {0.1, 0.1}, upper[2] = {5.0, 5.0};
  ASSERT_EQ(ZKloadLPData(model, 3, 2, 1, 0.0, cost, kRhs, "LGE", 6, begin, len, values, rows, lower,
                         upper),
            0);
  const int nl_begin[2] = {0, 2}, nl_count[2] = {2, 1}, nl_rows[3] = {0, 1, 0},
            obj_cols[2] = {0, 1};
  ASSERT_EQ(ZKloadNLPData(model, nl_begin, nl_count, nullptr, nl_rows, 2, obj_cols, nullptr), 0);
  ASSERT_EQ(ZKsetFuncalc(model, user_function, user), 0);
}

// The instruction-list form: each row is f(x) - rhs compared with 0.
void load_code_form(SolverModel *model) {
  CodeModel c;
  c.num_vars = 2;
  c.lower = {0.1, 0.1};
  c.upper = {5.0, 5.0};
  c.objective({EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1,
               EP_MULTIPLY, EP_PLUS});
  std::vector<int> row0 = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY};
  const std::vector<int> rest0 = c.affine({{2.0, 1}}, 4.0);
  row0.insert(row0.end(), rest0.begin(), rest0.end());
  row0.push_back(EP_PLUS);
  c.constraint('L', row0);
  std::vector<int> row1 = {EP_PUSH_VAR, 0, EP_EXP};
  const std::vector<int> rest1 = c.affine({{-1.0, 1}}, 1.0);
  row1.insert(row1.end(), rest1.begin(), rest1.end());
  row1.push_back(EP_PLUS);
  c.constraint('G', row1);
  c.constraint('E', c.affine({{1.0, 0}, {1.0, 1}}, 3.0));
  ASSERT_EQ(c.load(model), 0);
}

struct ExportTest : NlpModelFixture {
  void SetUp() override {
    NlpModelFixture::SetUp();
    int error = 0;
    code_model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    load_user_form(model, &user);
    load_code_form(code_model);
  }
  SolverModel *code_model = nullptr;
  UserRoutines user;
  double x[2] = {0.7, 1.9};
};

// Derivatives by differences agree to 1e-5; the instruction lists' automatic derivatives are
// exact.
TEST_F(ExportTest, BothFormsGiveTheSameValuesAndDerivatives) {
  for (int pass = 0; pass < 3; ++pass) {
    SolverModel *m = pass == 0 ? model : code_model;
    if (pass == 2) {
      ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_NLP_AUTODERIV, 1), 0);
    }
    double value = 0.0;
    ASSERT_EQ(ZKcalcObjFunc(m, x, &value), 0);
    EXPECT_NEAR(value, function_of(-1, x), 1e-12) << "pass " << pass;
    std::vector<double> residuals(3);
    ASSERT_EQ(ZKcalcConFunc(m, -1, x, residuals.data()), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(residuals[i], kRhs[i] - function_of(i, x), 1e-12) << "row " << i;
      // One row's value excludes the right-hand side (the code form keeps it in the matrix).
      double row = 0.0;
      ASSERT_EQ(ZKcalcConFunc(m, i, x, &row), 0);
      EXPECT_NEAR(m->rhs[i] - row, kRhs[i] - function_of(i, x), 1e-12) << "row " << i;
    }
    const int cols[2] = {0, 1};
    for (int i = -1; i < 3; ++i) {
      double g[2] = {-99.0, -99.0};
      ASSERT_EQ(i < 0 ? ZKcalcObjGrad(m, x, 2, cols, g) : ZKcalcConGrad(m, i, x, 2, cols, g), 0);
      const std::vector<double> want = gradient_of(i, x);
      for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(g[j], want[j], pass == 2 ? 1e-12 : 1e-5) << "pass " << pass << " row " << i;
    }
  }
}

TEST_F(ExportTest, RefusalsComeInTheirOrder) {
  double value = 5.0;
  double values[3];
  int cols[2] = {0, 2};
  double g[2];
  EXPECT_EQ(ZKcalcConFunc(nullptr, 0, x, &value), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcalcConFunc(model, 3, nullptr, &value), ZKERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcConFunc(model, 0, nullptr, &value), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcalcConFunc(model, -1, x, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcalcConFunc(model, -1, x, values), 0);
  EXPECT_EQ(ZKcalcObjFunc(model, nullptr, &value), ZKERR_NULL_POINTER);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(ZKcalcObjFunc(model, x, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcalcConGrad(nullptr, 0, x, 1, cols, g), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcalcConGrad(model, 0, x, 0, cols, g), ZKERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcConGrad(model, -1, x, 1, cols, g), ZKERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcConGrad(model, 3, x, 1, cols, g), ZKERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcConGrad(model, 0, x, 1, cols, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcalcConGrad(model, 0, x, 2, cols, g), ZKERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcObjGrad(model, x, 0, cols, g), ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcObjGrad(model, x, 2, cols, g), ZKERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcObjGrad(model, nullptr, 1, cols, g), ZKERR_NULL_POINTER);
}

// A failed evaluation is an error, not a value: every export reports it.
TEST_F(ExportTest, FailedEvaluationsAreReported) {
  user.fail = true;
  double value = 0.0;
  std::vector<double> residuals(3);
  const int cols[2] = {0, 1};
  double g[2];
  EXPECT_EQ(ZKcalcObjFunc(model, x, &value), ZKERR_NUMERIC_INSTABILITY);
  EXPECT_EQ(ZKcalcConFunc(model, -1, x, residuals.data()), ZKERR_NUMERIC_INSTABILITY);
  EXPECT_DOUBLE_EQ(residuals[2], kRhs[2] - function_of(2, x));  // the linear row is still there
  EXPECT_EQ(ZKcalcConFunc(model, 0, x, &value), ZKERR_NUMERIC_INSTABILITY);
  EXPECT_EQ(ZKcalcConGrad(model, 0, x, 2, cols, g), ZKERR_NUMERIC_INSTABILITY);
  EXPECT_EQ(ZKcalcObjGrad(model, x, 2, cols, g), ZKERR_NUMERIC_INSTABILITY);
}

// The caller's gradient routine answers for every row when installed (its values marked).
int user_gradient(SolverModel *, void *, int row, const double *x, const double *, const double *,
                  int new_point, int count, const int *vars, double *values) {
  const std::vector<double> g = gradient_of(row, x);
  for (int k = 0; k < count; ++k) values[k] = g[vars[k]] + 100.0 * new_point;
  return row == 1 ? 1 : 0;
}

TEST_F(ExportTest, GradientRoutineIsAsked) {
  ASSERT_EQ(ZKsetGradcalc(model, user_gradient, nullptr, -1, nullptr), 0);
  const int cols[2] = {1, 0};
  double g[2];
  ASSERT_EQ(ZKcalcConGrad(model, 0, x, 2, cols, g), 0);
  EXPECT_DOUBLE_EQ(g[0], gradient_of(0, x)[1] + 100.0);
  EXPECT_DOUBLE_EQ(g[1], gradient_of(0, x)[0] + 100.0);
  ASSERT_EQ(ZKcalcObjGrad(model, x, 1, cols, g), 0);
  EXPECT_DOUBLE_EQ(g[0], gradient_of(-1, x)[1] + 100.0);
  EXPECT_EQ(ZKcalcConGrad(model, 1, x, 2, cols, g), ZKERR_NUMERIC_INSTABILITY);
}

// A nonlinear row nothing can evaluate is not answered with its linear part.
TEST_F(ExportTest, NonlinearRowWithoutRoutineIsNotAvailable) {
  ASSERT_EQ(ZKsetFuncalc(model, nullptr, nullptr), 0);
  double value = 0.0;
  const int cols[1] = {0};
  double g[1];
  EXPECT_EQ(ZKcalcConFunc(model, 0, x, &value), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKcalcConGrad(model, 0, x, 1, cols, g), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKcalcConFunc(model, 2, x, &value), 0);
  EXPECT_DOUBLE_EQ(value, x[0] + x[1]);
  ASSERT_EQ(ZKcalcConGrad(model, 2, x, 1, cols, g), 0);
  EXPECT_EQ(g[0], 1.0);
}

// The slack evaluator tells the routine of a new point once, and a failing row keeps what the
// routine left.
struct SeenCalls {
  std::vector<int> new_point;
  int failing_row = -2;
};

int recording_routine(SolverModel *, void *data, int, int row, int, const double *, int new_point,
                      const int *, int, double *value, double *, int *failed) {
  auto *seen = static_cast<SeenCalls *>(data);
  seen->new_point.push_back(new_point);
  *value = 10.0 * (row + 1);
  if (row == seen->failing_row) ++*failed;
  return 0;
}

TEST_F(ExportTest, SlacksTellTheRoutineOfANewPointOnce) {
  SeenCalls seen;
  seen.failing_row = 1;
  ASSERT_EQ(ZKsetFDECallback(model, recording_routine, &seen), 0);
  std::vector<double> slacks(3);
  int failures = -1;
  nlpeval_row_slacks(model, x, slacks.data(), &failures, 0, 0);
  EXPECT_EQ(seen.new_point, (std::vector<int>{1, 0}));  // the two nonlinear rows
  EXPECT_EQ(failures, 1);
  EXPECT_DOUBLE_EQ(slacks[0], kRhs[0] - 10.0);
  EXPECT_DOUBLE_EQ(slacks[1], kRhs[1] - 20.0);
  EXPECT_DOUBLE_EQ(slacks[2], kRhs[2] - function_of(2, x));
}

// Forward differences never leave the box: in a box narrower than the step the wider side
// is taken; central differences of a fixed column give 0 without evaluating.
TEST_F(ExportTest, DifferencesStayInsideNarrowBoxes) {
  struct Case {
    int difftype;
    double lower, upper, x0;
    int evaluations;  // after the point's own
  };
  const Case cases[] = {
      {0, 0.7, 0.7 + 1e-8, 0.7, 1},         // room only above
      {0, 0.7 - 1e-8, 0.7 + 2e-9, 0.7, 1},  // more room below
      {3, 0.7, 0.7, 0.7, 0},                // fixed
  };
  for (const Case &c : cases) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_DERIV_DIFFTYPE, c.difftype), 0);
    const double lower[2] = {c.lower, 0.1}, upper[2] = {c.upper, 5.0};
    double point[2] = {c.x0, 1.9};
    double g[2] = {-99.0, -99.0};
    const int cols[1] = {0};
    int failures = 0;
    user.calls = 0;
    user.x0_seen.clear();
    nlpeval_fd_gradient(model, 1, 0, point, lower, upper, g, 1, cols, 0, &failures);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(user.calls, 1 + c.evaluations);
    EXPECT_EQ(point[0], c.x0);
    for (double seen : user.x0_seen) {
      EXPECT_GE(seen, c.lower);
      EXPECT_LE(seen, c.upper);
    }
    if (c.evaluations == 0)
      EXPECT_EQ(g[0], 0.0);
    else
      EXPECT_NEAR(g[0], 2 * c.x0 + 1.9, 1e-4);
  }
}

}  // namespace
