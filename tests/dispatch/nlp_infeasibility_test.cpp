// The infeasibility reduction of the nonlinear start-point procedure: row evaluation (violations,
// failures, the doubled linear violation), the model changes it makes and undoes, the
// coordinate search, and the acceptance of a point that is nearly feasible already.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dispatch/nlp_infeasibility.h"
#include "dispatch/nlp_start_point.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_expression.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

class NlpInfeasibilityTest : public NlpModelFixture {
 protected:
  // min (x0 - 1)^2 + x1 subject to
  //   row 0: x0^2 >= 4        (G, nonlinear)
  //   row 1: x1 - x0 <= 1     (L, linear)
  //   row 2: ln(x1) = 0       (E, nonlinear; cannot be evaluated for x1 <= 0)
  //   row 3: x1 - 5           (N, linear)
  // x0 in [0, 10], x1 in [-10, 10].
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel code;
    const NlpWriter w(&code);
    code.num_vars = 2;
    code.lower = {0, -10};
    code.upper = {10, 10};
    code.objective((sq(w.x(0) - w.c(1)) + w.x(1)).words());
    code.constraint('G', (sq(w.x(0)) - w.c(4)).words());
    code.constraint('L', (w.x(1) - w.x(0) - w.c(1)).words());
    code.constraint('E', ln(w.x(1)).words());
    code.constraint('N', (w.x(1) - w.c(5)).words());
    ASSERT_EQ(code.load(model), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    mark_nlp(model, &marks);
  }

  struct Evaluation {
    double viol = 0, failure_sum = 0;
    int errors = 0;
    std::vector<double> q = std::vector<double>(5, 0.0);
    std::vector<double> F = std::vector<double>(5, 9.0);  // stale values of an earlier use
  };
  Evaluation evaluate(std::vector<double> x, int kind) {
    Evaluation e;
    ctrylle_eval_rows(model, 0, e.q.data(), 1e-5, &e.viol, &e.errors, &e.failure_sum, e.F.data(),
                      kind, x.data());
    return e;
  }

  NlpMarks marks;
};

TEST_F(NlpInfeasibilityTest, RowEvaluationMeasuresViolationsAndCountsLinearOnesTwiceOnRequest) {
  // At (1, 3): row 0 short by 3, row 1 over by 1, row 2 off by ln 3, the free row never counts.
  const double ln3 = std::log(3.0);
  struct Case {
    int kind;
    double viol;
  };
  for (const Case c : {Case{kEvalCounting, 4 + ln3}, Case{kEvalStopping, 4 + ln3},
                       Case{kEvalStoppingLinearTwice, 5 + ln3}}) {
    const Evaluation e = evaluate({1, 3}, c.kind);
    EXPECT_EQ(e.errors, 0) << "kind " << c.kind;
    EXPECT_NEAR(e.viol, c.viol, 1e-12) << "kind " << c.kind;
    EXPECT_NEAR(e.q[0], 3.0, 1e-12);
    EXPECT_NEAR(e.q[1], -3.0, 1e-12);
    EXPECT_NEAR(e.q[2], 1.0, 1e-12);
    EXPECT_NEAR(e.q[3], ln3, 1e-12);
    EXPECT_EQ(e.F, std::vector<double>(5, 0.0));
  }
}

TEST_F(NlpInfeasibilityTest, AFailedRowStopsOrIsCountedAndNoStaleFailureMeasureSurvives) {
  // At (1, -1) row 2 (entry 3) cannot be evaluated.
  const Evaluation stop = evaluate({1, -1}, kEvalStopping);
  EXPECT_EQ(stop.errors, 4);
  EXPECT_GT(stop.F[3], 0.0);
  EXPECT_EQ(stop.F[4], 0.0);
  const Evaluation count = evaluate({1, -1}, kEvalCounting);
  EXPECT_EQ(count.errors, 1);
  EXPECT_GT(count.F[3], 0.0);
  EXPECT_EQ(count.F[0] + count.F[1] + count.F[2] + count.F[4], 0.0);
  EXPECT_NEAR(count.viol, 3.0, 1e-12);  // row 0 only: row 1 holds, the free row never counts
}

TEST_F(NlpInfeasibilityTest, TheRepairMovesAColumnOutOfWhereTheModelCannotBeEvaluated) {
  std::vector<double> x = {1, -1};
  Evaluation e = evaluate(x, kEvalCounting);
  int failures = -1;
  ctrylle_get_start_point(model, 0, x.data(), model->lower, model->upper, 4, &failures, e.F.data(),
                          marks);
  EXPECT_EQ(failures, 0);
  EXPECT_GT(x[1], 0.0);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(evaluate(x, kEvalStopping).errors, 0);
}

TEST_F(NlpInfeasibilityTest, TheCoordinateSearchRemovesALargeViolationUnlessSwitchedOff) {
  struct Case {
    int crash;
    bool moved;
  };
  for (const Case c : {Case{1, true}, Case{2, false}}) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, c.crash), 0);
    std::vector<double> x = {1, 1};  // row 0 short by 3, the others hold
    Evaluation e = evaluate(x, kEvalStopping);
    double viol = e.viol;
    ASSERT_EQ(ctrylle_kill_infeas(model, 0, x.data(), model->lower, model->upper, e.q.data() + 1,
                                  &viol, marks, 0),
              0);
    if (c.moved) {
      EXPECT_GE(x[0], 2.0);
      EXPECT_LT(x[0], 2.1);
      EXPECT_EQ(viol, 0.0);
      EXPECT_NEAR(e.q[1], x[0] * x[0] - 4, 1e-12);  // the residuals follow the point
    } else {
      EXPECT_EQ(x[0], 1.0);
      EXPECT_EQ(viol, e.viol);
    }
    EXPECT_EQ(x[1], 1.0);  // linear in its rows
  }
}

TEST_F(NlpInfeasibilityTest, ANearlyFeasiblePointIsAcceptedAtOnce) {
  // x0^2 = 3.995 leaves row 0 short by 0.005; everything else holds at x1 = 1.
  const double x0 = std::sqrt(3.995);
  std::vector<double> x = {x0, 1}, y = x, q(5);
  int status = 0, done = 0, retry = 0;
  ASSERT_EQ(ctrylle_reduce_infeasibility(model, 0, 2, &status, &done, 256, 1e6, q.data(), x.data(),
                                         model->lower, model->upper, y.data(), marks, 1, &retry),
            0);
  EXPECT_EQ(status, kStartPointReady);
  EXPECT_EQ(x, std::vector<double>({x0, 1}));
}

// What the model looked like at each linear program of the steps.
struct LpCall {
  double lower0, upper0, lower1, upper1, rhs1;
};
std::vector<LpCall> lp_calls;

// A stand-in optimization that records the model and finds no solution, so that every stage
// runs.
int record_lp(SolverModel *model, const SolveRequest &, SolveOutcome *) {
  lp_calls.push_back(
      {model->lower[0], model->upper[0], model->lower[1], model->upper[1], model->rhs[1]});
  model->lp_solution->model_status = kSolStatusInfeasible;
  return 0;
}

TEST_F(NlpInfeasibilityTest, TheLinearStepsWidenTheirBoxInSixStagesThenSolveWithinTheBounds) {
  // x1 made free: without failures its box is [1.567, 234.56]; x0 in [0, 10] is boxed by T on
  // both sides and the linear inequality (row 1) moves by T.
  const int col = 1;
  const double minus_inf = -1e30, plus_inf = 1e30;
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &col, &minus_inf), 0);
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &col, &plus_inf), 0);
  const std::vector<double> lo(model->lower, model->lower + 2), up(model->upper, model->upper + 2);
  const double rhs1 = model->rhs[1];
  std::vector<double> z = {1, 1}, q(5);
  int status = 0, errors = 0, retry = 0;
  double viol = 3, merit = 0, penalty = 256;
  lp_calls.clear();
  ASSERT_EQ(ctrylle_lp_steps(model, 0, z.data(), lo.data(), up.data(), &status, &errors, q.data(),
                             &viol, &merit, &penalty, 1e6, marks, 1, &retry, record_lp),
            0);
  ASSERT_EQ(lp_calls.size(), 7u);
  double T = 0.25;
  for (size_t k = 0; k < 6; ++k, T /= 100) {
    const LpCall &c = lp_calls[k];
    EXPECT_DOUBLE_EQ(c.lower0, T) << "stage " << k;
    EXPECT_DOUBLE_EQ(c.upper0, 10 - T) << "stage " << k;
    EXPECT_EQ(c.lower1, 1.567) << "stage " << k;
    EXPECT_EQ(c.upper1, 234.56) << "stage " << k;
    EXPECT_DOUBLE_EQ(c.rhs1, rhs1 - T) << "stage " << k;
  }
  const LpCall &last = lp_calls[6];
  EXPECT_EQ(last.lower0, 0.0);
  EXPECT_EQ(last.upper0, 10.0);
  EXPECT_EQ(last.lower1, -1e30);
  EXPECT_EQ(last.upper1, 1e30);
  EXPECT_EQ(last.rhs1, rhs1);
  // Everything written for the programs is put back.
  EXPECT_EQ(std::vector<double>(model->lower, model->lower + 2), lo);
  EXPECT_EQ(std::vector<double>(model->upper, model->upper + 2), up);
  EXPECT_EQ(model->rhs[1], rhs1);
}

// What a sub-solve of the linear steps finds: the caller's restart setting as the model holds it,
// and the restart its request asks for.
struct RestartSeen {
  int model_setting, requested;
};
std::vector<RestartSeen> restarts_seen;

int record_restart(SolverModel *model, const SolveRequest &request, SolveOutcome *) {
  restarts_seen.push_back({model->lp_params->solver_restart, request.restart});
  model->lp_solution->model_status = kSolStatusInfeasible;
  return 0;
}

// The caller's ZK_IPARAM_SOLVER_RESTART read by a progress routine.
int watch_restart(SolverModel *model, int, void *seen) {
  int value = -1;
  ZKgetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, &value);
  static_cast<std::vector<int> *>(seen)->push_back(value);
  return 0;
}

TEST_F(NlpInfeasibilityTest, TheLinearStepsAskTheirColdStartsWithoutChangingTheRestartSetting) {
  const std::vector<double> lo(model->lower, model->lower + 2), up(model->upper, model->upper + 2);
  for (const int setting : {0, 1}) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, setting), 0);
    std::vector<double> z = {1, 1}, q(5);
    int status = 0, errors = 0, retry = 0;
    double viol = 3, merit = 0, penalty = 256;
    restarts_seen.clear();
    ASSERT_EQ(ctrylle_lp_steps(model, 0, z.data(), lo.data(), up.data(), &status, &errors, q.data(),
                               &viol, &merit, &penalty, 1e6, marks, 1, &retry, record_restart),
              0);
    ASSERT_EQ(restarts_seen.size(), 7u) << "setting " << setting;
    for (const RestartSeen &seen : restarts_seen) {
      EXPECT_EQ(seen.model_setting, setting);
      EXPECT_EQ(seen.requested, 1) << "setting " << setting;
    }
    int after = -1;
    ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, &after), 0);
    EXPECT_EQ(after, setting);
  }

  // The same through the optimization itself, a progress routine watching every report.
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  std::vector<int> seen;
  ASSERT_EQ(ZKsetCallback(model, watch_restart, &seen), 0);
  const ParamBlockBytes blocks_before = param_block_bytes(model);
  std::vector<double> z = {1, 1}, q(5);
  int status = 0, errors = 0, retry = 0;
  double viol = 3, merit = 0, penalty = 256;
  ASSERT_EQ(ctrylle_lp_steps(model, 0, z.data(), lo.data(), up.data(), &status, &errors, q.data(),
                             &viol, &merit, &penalty, 1e6, marks, 1, &retry),
            0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(seen.size()));
  EXPECT_EQ(param_block_bytes(model), blocks_before);
}

TEST_F(NlpInfeasibilityTest, BoundsRightHandSidesAndElasticCostsAreWrittenAsAsked) {
  const std::vector<double> lower = {0, -1e17}, upper = {5e11, 10};
  ASSERT_EQ(ctrylle_set_bounds(model, lower.data(), upper.data(), 1), 0);
  EXPECT_EQ(model->lower[1], -1e30);
  EXPECT_EQ(model->upper[0], 1e11);
  ASSERT_EQ(ctrylle_set_bounds(model, lower.data(), upper.data(), 0), 0);
  EXPECT_EQ(model->lower[1], -1e17);
  EXPECT_EQ(model->upper[0], 5e11);
  // Only the linear inequality (row 1) moves: the free row and the nonlinear rows keep theirs.
  const std::vector<double> rhs(model->rhs, model->rhs + 4);
  ASSERT_EQ(ctrylle_shift_rhs(model, 0.25), 0);
  EXPECT_EQ(model->rhs[0], rhs[0]);
  EXPECT_EQ(model->rhs[1], rhs[1] - 0.25);
  EXPECT_EQ(model->rhs[2], rhs[2]);
  EXPECT_EQ(model->rhs[3], rhs[3]);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_OBJSENSE, -1), 0);
  ASSERT_EQ(ctrylle_set_elastic_costs(model, 1, 300), 0);
  EXPECT_EQ(model->obj_coef[1], -300.0);
}

using NlpInfeasibilityPushTest = NlpModelFixture;

TEST_F(NlpInfeasibilityPushTest, ARepeatedAttemptThatGainsLittlePushesThePointOffItsBound) {
  // min x subject to sqrt(x) >= 1000, x in [0, 1e6], from x = 0 with the coordinate search off:
  // the spread point gains less than a factor 10, so x leaves its bound by the attempt's cap.
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 1;
  code.lower = {0};
  code.upper = {1e6};
  code.objective(w.x(0).words());
  code.constraint('G', (sqrt(w.x(0)) - w.c(1000)).words());
  ASSERT_EQ(code.load(model), 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, 2), 0);
  NlpMarks marks;
  mark_nlp(model, &marks);
  struct Case {
    int attempt;
    double pushed_to;
  };
  for (const Case c : {Case{1, 1000}, Case{2, 10000}}) {
    std::vector<double> x = {0}, y = {0}, q(2);
    int status = -1, done = 0, retry = 0;
    ASSERT_EQ(ctrylle_reduce_infeasibility(model, 0, 2, &status, &done, 256, 1e6, q.data(),
                                           x.data(), model->lower, model->upper, y.data(), marks,
                                           c.attempt, &retry),
              0);
    EXPECT_EQ(status, 0) << "attempt " << c.attempt;
    EXPECT_EQ(x[0], c.pushed_to) << "attempt " << c.attempt;
  }
}

}  // namespace
