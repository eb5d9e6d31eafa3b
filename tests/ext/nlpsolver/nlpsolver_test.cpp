// The nonlinear solver layer through its call surface, with a binding of the tests' own:
// problem hand-over in every row type and both directions, statuses of every way a solve ends,
// callbacks and their order, multipliers, control-vector errors and a silent stdout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "coi_binding.h"
#include "ext/nlpsolver/nlpsolver.h"

namespace {

// min (x1 - 1)^2 + (x2 - 2)^2 subject to row 1: x1 + x2 <= 2 (as the row type says). The
// optimum is x = (0.5, 1.5) with objective 0.5; the row's marginal (objective per unit of its
// right-hand side) is -1. With `sign` -1 the objective is negated and maximised instead.
CoiTestProblem circle_problem(int type = COI_ROW_L, double sign = 1.0) {
  CoiTestProblem p;
  p.n = 2;
  p.m = 1;
  p.dir = sign > 0 ? -1 : 1;
  p.type = {COI_ROW_N, type};
  const double a = type == COI_ROW_G ? -1.0 : 1.0;
  p.rhs = {0.0, 2.0 * a};
  p.entries = {{0, 0, 0.0, true}, {0, 1, 0.0, true}, {1, 0, a, false}, {1, 1, a, false}};
  p.eval = [sign](int row, const double *x, double *value, double *grad) {
    if (row != 0) return false;
    *value = sign * ((x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2));
    if (grad) {
      grad[0] = sign * 2 * (x[0] - 1);
      grad[1] = sign * 2 * (x[1] - 2);
    }
    return true;
  };
  p.hess_pattern = {{0, 0}, {1, 1}};
  p.hess = [sign](const double *, const double *u, double *values) {
    values[0] = values[1] = 2 * sign * u[0];
  };
  return p;
}

struct HandOverCase {
  const char *name;
  int type;
  double sign;
  bool hessian;
  std::vector<double> x;
  double objective;
};

class HandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandOver, SolvesToTheKnownPointAndReportsStatusBeforeSolution) {
  const HandOverCase &c = GetParam();
  CoiTestProblem p = circle_problem(c.type, c.sign);
  p.with_hessian = c.hessian;
  ASSERT_EQ(p.solve(), 0);
  EXPECT_EQ(p.calls, (std::vector<std::string>{"READMATRIX", "STATUS", "SOLUTION"}));
  EXPECT_EQ(p.solsta, COI_SOLSTA_NORMAL);
  EXPECT_EQ(p.modsta, COI_MODSTA_LOCAL_OPTIMAL);
  ASSERT_EQ(p.x.size(), 2u);
  EXPECT_NEAR(p.x[0], c.x[0], 1e-6);
  EXPECT_NEAR(p.x[1], c.x[1], 1e-6);
  EXPECT_NEAR(p.objval, c.objective, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    RowTypesAndDirections, HandOver,
    ::testing::Values(HandOverCase{"L_row", COI_ROW_L, 1.0, false, {0.5, 1.5}, 0.5},
                      HandOverCase{"L_row_exact_hessian", COI_ROW_L, 1.0, true, {0.5, 1.5}, 0.5},
                      HandOverCase{"maximised_negation", COI_ROW_L, -1.0, false, {0.5, 1.5}, -0.5},
                      HandOverCase{"E_row", COI_ROW_E, 1.0, true, {0.5, 1.5}, 0.5},
                      HandOverCase{"G_row", COI_ROW_G, 1.0, false, {0.5, 1.5}, 0.5},
                      HandOverCase{"N_row_never_binds", COI_ROW_N, 1.0, true, {1.0, 2.0}, 0.0}),
    [](const auto &info) { return std::string(info.param.name); });

// sum_i 100 (x_{i+1} - x_i^2)^2 + (1 - x_i)^2 over four variables with x0 fixed at 1.5, by its
// bounds or by the row x0 = 1.5: the fixing row costs the solve no more than a couple of
// iterations.
CoiTestProblem fixed_rosenbrock(bool by_row) {
  CoiTestProblem p;
  p.n = 4;
  p.m = by_row ? 1 : 0;
  p.type = by_row ? std::vector<int>{COI_ROW_N, COI_ROW_E} : std::vector<int>{COI_ROW_N};
  p.rhs = by_row ? std::vector<double>{0.0, 1.5} : std::vector<double>{0.0};
  p.lower = {by_row ? -COI_INFINITY : 1.5, -COI_INFINITY, -COI_INFINITY, -COI_INFINITY};
  p.upper = {by_row ? COI_INFINITY : 1.5, COI_INFINITY, COI_INFINITY, COI_INFINITY};
  p.start = {1.5, 0.0, 0.0, 0.0};
  for (int j = 0; j < 4; ++j) p.entries.push_back({0, j, 0.0, true});
  if (by_row) p.entries.push_back({1, 0, 1.0, false});
  p.eval = [](int row, const double *x, double *value, double *grad) {
    if (row != 0) return false;
    *value = 0.0;
    if (grad) std::fill(grad, grad + 4, 0.0);
    for (int i = 0; i < 3; ++i) {
      const double t = x[i + 1] - x[i] * x[i];
      *value += 100 * t * t + (1 - x[i]) * (1 - x[i]);
      if (grad) {
        grad[i] += -400 * x[i] * t - 2 * (1 - x[i]);
        grad[i + 1] += 200 * t;
      }
    }
    return true;
  };
  p.hess_pattern = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}};
  p.hess = [](const double *x, const double *u, double *v) {
    std::fill(v, v + 7, 0.0);
    for (int i = 0; i < 3; ++i) {
      v[2 * i] += u[0] * (1200 * x[i] * x[i] - 400 * x[i + 1] + 2);
      v[2 * i + 1] += u[0] * -400 * x[i];
      v[2 * i + 2] += u[0] * 200;
    }
  };
  p.with_hessian = true;
  return p;
}

TEST(NlpSolverLayer, AVariableFixedByARowTakesTheIterationsOfItsBounds) {
  CoiTestProblem by_bounds = fixed_rosenbrock(false), by_row = fixed_rosenbrock(true);
  ASSERT_EQ(by_bounds.solve(), 0);
  ASSERT_EQ(by_row.solve(), 0);
  EXPECT_EQ(by_bounds.modsta, COI_MODSTA_LOCAL_OPTIMAL);
  EXPECT_EQ(by_row.modsta, COI_MODSTA_LOCAL_OPTIMAL);
  EXPECT_NEAR(by_row.x[0], 1.5, 1e-6);
  EXPECT_NEAR(by_row.objval, by_bounds.objval, 1e-6);
  EXPECT_LE(std::abs(by_row.iter - by_bounds.iter), 2) << by_row.iter << " " << by_bounds.iter;
}

TEST(NlpSolverLayer, BoundsAtTheInfinityAreNoBoundsAndFiniteOnesHold) {
  CoiTestProblem p = circle_problem();
  p.lower = {-1e20, -1e30};
  p.upper = {1e20, 0.5};
  ASSERT_EQ(p.solve(), 0);
  EXPECT_NEAR(p.x[0], 1.0, 1e-6);
  EXPECT_NEAR(p.x[1], 0.5, 1e-6);
  EXPECT_EQ(p.xbas[1], COI_BAS_UPPER);
  EXPECT_EQ(p.xbas[0], COI_BAS_BETWEEN);
}

// The marginal of the binding row is the change of the objective per unit of its right-hand
// side, in both directions; columns strictly inside their bounds have no reduced cost.
TEST(NlpSolverLayer, MarginalsFollowTheObjectiveInBothDirections) {
  for (const double sign : {1.0, -1.0}) {
    CoiTestProblem p = circle_problem(COI_ROW_L, sign);
    ASSERT_EQ(p.solve(), 0);
    EXPECT_NEAR(p.ymar[1], -sign, 1e-6) << "sign " << sign;
    EXPECT_NEAR(p.dj[0], 0.0, 1e-6);
    EXPECT_NEAR(p.yval[1], 2.0, 1e-6);
    EXPECT_EQ(p.ybas[1], COI_BAS_UPPER);
  }
}

// x1 fixed at 0.25: x2 = 1.75, the row's marginal 2 (x2 - 2) = -0.5 and x1's reduced cost
// 2 (x1 - 1) - (-0.5) = -1.
TEST(NlpSolverLayer, FixedColumnsGetTheirReducedCost) {
  CoiTestProblem p = circle_problem();
  p.lower = {0.25, -1e20};
  p.upper = {0.25, 1e20};
  ASSERT_EQ(p.solve(), 0);
  EXPECT_NEAR(p.x[0], 0.25, 1e-9);
  EXPECT_NEAR(p.x[1], 1.75, 1e-6);
  EXPECT_NEAR(p.ymar[1], -0.5, 1e-6);
  EXPECT_NEAR(p.dj[0], -1.0, 1e-6);
}

TEST(NlpSolverLayer, EmptyRowsAreCheckedAgainstTheirSides) {
  for (const double side : {0.0, 1.0}) {
    CoiTestProblem p = circle_problem();
    p.m = 2;
    p.type.push_back(COI_ROW_G);
    p.rhs.push_back(side);  // 0 >= side
    ASSERT_EQ(p.solve(), 0);
    EXPECT_EQ(p.modsta, side > 0 ? COI_MODSTA_INFEASIBLE : COI_MODSTA_LOCAL_OPTIMAL);
  }
}

TEST(NlpSolverLayer, OptionsAreAskedForUntilABlankName) {
  CoiTestProblem p = circle_problem();
  p.options = {{"RTNWMI", 'r', 1e-7}, {"LFILOG", 'i', 2}, {"LSSCAL", 'l', 0}, {"XXUNKN", 'r', 3}};
  ASSERT_EQ(p.solve(), 0);
  EXPECT_EQ(p.option_calls, 5);
  EXPECT_EQ(p.modsta, COI_MODSTA_LOCAL_OPTIMAL);
}

TEST(NlpSolverLayer, ProgressComesFromIterationZeroAndCanStopTheSolve) {
  CoiTestProblem p = circle_problem();
  ASSERT_EQ(p.solve(), 0);
  ASSERT_FALSE(p.progress_iterations.empty());
  for (size_t k = 0; k < p.progress_iterations.size(); ++k)
    EXPECT_EQ(p.progress_iterations[k], static_cast<int>(k));

  CoiTestProblem stopped = circle_problem();
  stopped.stop_at_iteration = 1;
  ASSERT_EQ(stopped.solve(), 0);
  EXPECT_EQ(stopped.solsta, COI_SOLSTA_USER_STOP);
  EXPECT_EQ(stopped.iter, 1);
  EXPECT_EQ(stopped.calls.back(), "SOLUTION");
}

// The reports after the run (objective, row values, reduced costs) are of its last iterate, which
// the run evaluated already: they ask nothing more of the evaluation routine there, and the
// objective is exactly what the routine gives at the reported point. With the optimum on a bound
// (x1 <= 0.25 for the circle), the reported point may be the iterate put back inside its bounds,
// which is evaluated anew.
TEST(NlpSolverLayer, ReportsOfTheLastIterateReuseItsEvaluations) {
  for (const bool on_bound : {false, true}) {
    SCOPED_TRACE(on_bound ? "optimum on a bound" : "optimum inside the bounds");
    CoiTestProblem p = circle_problem();
    if (on_bound) p.upper = {0.25, COI_INFINITY}, p.lower = {-COI_INFINITY, -COI_INFINITY};
    const auto eval = p.eval;
    std::vector<size_t> progress_seen;  // progress calls made before each evaluation
    p.eval = [&](int row, const double *x, double *value, double *grad) {
      progress_seen.push_back(p.progress_iterations.size());
      return eval(row, x, value, grad);
    };
    ASSERT_EQ(p.solve(), 0);
    ASSERT_EQ(p.modsta, COI_MODSTA_LOCAL_OPTIMAL);
    ASSERT_FALSE(p.progress_iterations.empty());
    double value = 0.0;
    std::vector<double> grad(2, 0.0);
    ASSERT_TRUE(eval(0, p.x.data(), &value, grad.data()));
    EXPECT_EQ(p.objval, value);
    if (on_bound) continue;
    EXPECT_EQ(std::count(progress_seen.begin(), progress_seen.end(), p.progress_iterations.size()),
              0);
  }
}

TEST(NlpSolverLayer, TheIterationLimitEndsWithSolverStatus2) {
  CoiTestProblem p = circle_problem();
  p.start = {-30.0, 40.0};
  p.itlim = 1;
  ASSERT_EQ(p.solve(), 0);
  EXPECT_EQ(p.solsta, COI_SOLSTA_ITERATIONS);
  EXPECT_TRUE(p.modsta == COI_MODSTA_INTER_FEASIBLE || p.modsta == COI_MODSTA_INTER_INFEASIBLE);
}

TEST(NlpSolverLayer, EvaluationErrorsFromTheStartEndWithSolverStatus5) {
  CoiTestProblem p = circle_problem();
  p.eval = [](int, const double *, double *, double *) { return false; };
  ASSERT_EQ(p.solve(), 0);
  EXPECT_EQ(p.solsta, COI_SOLSTA_EVAL_ERRORS);
  EXPECT_EQ(p.calls, (std::vector<std::string>{"READMATRIX", "STATUS", "SOLUTION"}));
}

TEST(NlpSolverLayer, HessianValuesAreAddedIntoAClearedArray) {
  CoiTestProblem p = circle_problem();
  p.with_hessian = true;
  ASSERT_EQ(p.solve(), 0);
  EXPECT_TRUE(p.hsvl_was_zero);
  EXPECT_EQ(p.modsta, COI_MODSTA_LOCAL_OPTIMAL);
}

TEST(NlpSolverLayer, NoSecondDerivativesFallsBackToAnApproximation) {
  CoiTestProblem p = circle_problem();
  p.with_hessian = true;
  p.hessian_gives_nothing = true;
  p.with_message = true;
  ASSERT_EQ(p.solve(), 0);
  EXPECT_EQ(p.modsta, COI_MODSTA_LOCAL_OPTIMAL);
  EXPECT_NEAR(p.x[0], 0.5, 1e-6);
  // The log says so, as a notice.
  ASSERT_EQ(p.notices.size(), 1u);
  EXPECT_NE(p.notices[0].find("limited-memory"), std::string::npos);
}

// x1 + x2 <= 2 and x1^2 + x2^2 >= 9 inside the unit box: no point satisfies both.
TEST(NlpSolverLayer, AnInfeasibleProblemIsReportedLocallyInfeasible) {
  CoiTestProblem p = circle_problem();
  p.m = 2;
  p.lower = {0, 0};
  p.upper = {1, 1};
  p.type.push_back(COI_ROW_G);
  p.rhs.push_back(9.0);
  p.entries.push_back({2, 0, 0.0, true});
  p.entries.push_back({2, 1, 0.0, true});
  const auto objective = p.eval;
  p.eval = [objective](int row, const double *x, double *value, double *grad) {
    if (row == 0) return objective(row, x, value, grad);
    *value = x[0] * x[0] + x[1] * x[1];
    if (grad) {
      grad[0] = 2 * x[0];
      grad[1] = 2 * x[1];
    }
    return true;
  };
  ASSERT_EQ(p.solve(), 0);
  EXPECT_EQ(p.solsta, COI_SOLSTA_NORMAL);
  EXPECT_EQ(p.modsta, COI_MODSTA_LOCAL_INFEASIBLE);
}

// min -x1 - x2^2 with x1 <= 1 and no other limit: the objective falls without bound.
TEST(NlpSolverLayer, AnUnboundedProblemIsReportedUnbounded) {
  CoiTestProblem p;
  p.n = 2;
  p.m = 0;
  p.type = {COI_ROW_N};
  p.rhs = {0.0};
  p.upper = {1.0, 1e20};
  p.entries = {{0, 0, -1.0, false}, {0, 1, 0.0, true}};
  p.eval = [](int, const double *x, double *value, double *grad) {
    *value = -x[0] - x[1] * x[1];
    if (grad) {
      grad[0] = -1;
      grad[1] = -2 * x[1];
    }
    return true;
  };
  p.start = {0.0, 1.0};
  ASSERT_EQ(p.solve(), 0);
  EXPECT_EQ(p.modsta, COI_MODSTA_UNBOUNDED);
}

TEST(NlpSolverLayer, BrokenDefinitionsAreRefused) {
  std::vector<int> cv(COIDEF_SIZE(), 0);
  const int n = 2, bad = -1;
  EXPECT_EQ(COIDEF_NUMVAR(cv.data(), &n), COI_ERR_DEFINITION);  // not initialised
  EXPECT_EQ(COI_SOLVE(cv.data()), COI_ERR_DEFINITION);
  ASSERT_EQ(COIDEF_INI(cv.data()), 0);
  EXPECT_EQ(COIDEF_NUMVAR(cv.data(), &bad), COI_ERR_DEFINITION);
  EXPECT_EQ(COIDEF_READMATRIX(cv.data(), nullptr), COI_ERR_DEFINITION);
  EXPECT_EQ(COI_SOLVE(cv.data()), COI_ERR_DEFINITION);  // nothing registered
  EXPECT_EQ(COI_SOLVE(nullptr), COI_ERR_DEFINITION);

  CoiTestProblem unknown_type = circle_problem();
  unknown_type.type[1] = 7;
  EXPECT_EQ(unknown_type.solve(), COI_ERR_DEFINITION);
  EXPECT_EQ(unknown_type.calls, std::vector<std::string>{"READMATRIX"});
}

TEST(NlpSolverLayer, NothingReachesStdoutWhileTheLogGoesToMessage) {
  CoiTestProblem p = circle_problem();
  p.with_message = true;
  testing::internal::CaptureStdout();
  const int rc = p.solve();
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(p.messages.empty());
}

TEST(NlpSolverLayer, ConcurrentSolvesEachGetTheirOwnAnswer) {
  std::vector<CoiTestProblem> problems = {circle_problem(), circle_problem(COI_ROW_E, -1.0),
                                          circle_problem(COI_ROW_N), circle_problem()};
  std::vector<int> answers(problems.size(), -1);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < problems.size(); ++k)
    threads.emplace_back([&, k] { answers[k] = problems[k].solve(); });
  for (std::thread &t : threads) t.join();
  for (size_t k = 0; k < problems.size(); ++k) {
    EXPECT_EQ(answers[k], 0);
    const double expected = k == 2 ? 1.0 : 0.5;
    EXPECT_NEAR(problems[k].x[0], expected, 1e-6) << k;
  }
}

}  // namespace
