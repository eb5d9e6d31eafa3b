// A model whose exact Hessian is too dense to build, solved with the library's Hessian routine
// asked for: the solve approximates the Hessian and says so in the log at the default print
// level, rather than building millions of entries. A model whose rows fault only at the start
// point keeps its exact Hessian.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

constexpr int NUM = EP_PUSH_NUM, VAR = EP_PUSH_VAR;

int collect_log(void *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

class NlpHessianFallbackTest : public NlpModelFixture {
 protected:
  static constexpr int kVars = 3000;

  // min exp((x_0 + ... + x_2999) / 1000) + sum_j x_j^2 with a free row on x_0: the exponential
  // couples all 4.5 million pairs of the variables. The library's Hessian routine is asked for
  // and the log is collected.
  void load_dense_hessian_model() {
    CodeModel m;
    m.num_vars = kVars;
    m.numbers = {1e-3};
    std::vector<int> objective;
    for (int j = 0; j < kVars; ++j) {
      objective.insert(objective.end(), {VAR, j});
      if (j > 0) objective.push_back(EP_PLUS);
    }
    objective.insert(objective.end(), {NUM, 0, EP_MULTIPLY, EP_EXP});
    for (int j = 0; j < kVars; ++j)
      objective.insert(objective.end(), {VAR, j, VAR, j, EP_MULTIPLY, EP_PLUS});
    m.objective(objective);
    m.constraint('N', {VAR, 0});
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  }

  void expect_optimum_and_notice() {
    // The optimum is x_j = -exp(s / 1000) / 2000 with s = sum x_j, so s = -1.5 exp(s / 1000).
    const double s = model->lp_solution->x[0] * kVars;
    EXPECT_NEAR(s, -1.5 * std::exp(s / 1000), 1e-5);
    EXPECT_NE(log.find("Exact second derivatives are not used"), std::string::npos) << log;
  }

  std::string log;
};

TEST_F(NlpHessianFallbackTest, TooDenseAHessianIsApproximatedAndTheLogSaysSo) {
  load_dense_hessian_model();
  // The model itself: the notice comes from the solve of the lists' own Hessian.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRELEVEL, 0), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  EXPECT_EQ(status, kSolStatusLocalOptimum);
  expect_optimum_and_notice();
}

// The default presolve drops the free row; the reduced model's solve logs through the caller's
// routine with the caller's user data, so its notice reaches the caller too.
TEST_F(NlpHessianFallbackTest, TheReducedModelsSolveLogsTheNoticeToTheCaller) {
  load_dense_hessian_model();
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  EXPECT_EQ(status, kSolStatusLocalOptimum);
  EXPECT_EQ(model->lp_solution->presolved_rows, 0);
  expect_optimum_and_notice();
}

// min x0 + x0^-1 + (x1 - 2)^2  s.t.  x0 + x1 >= 1, x0 and x1 in [0, 10], from (0, 0), with a free
// row on x0 that the default presolve drops: the power faults at the start, which lies on x0's
// bound, and the solver moves its first point into the bounds. The optimum is (1, 2).
class NlpStartFaultTest : public NlpModelFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(NlpStartFaultTest, ARowFaultingOnlyAtTheStartKeepsTheExactHessian) {
  CodeModel m;
  m.num_vars = 2;
  m.numbers = {2.0, -1.0, 1.0};
  m.objective(
      {VAR, 1, NUM, 0, EP_MINUS, EP_SQR, VAR, 0, EP_PLUS, VAR, 0, NUM, 1, EP_POWER, EP_PLUS});
  m.constraint('G', {VAR, 0, VAR, 1, EP_PLUS, NUM, 2, EP_MINUS});
  m.constraint('N', {VAR, 0});
  m.lower = {0.0, 0.0};
  m.upper = {10.0, 10.0};
  m.start = {0.0, 0.0};
  ASSERT_EQ(m.load(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, 0), 0);
  if (!GetParam()) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRELEVEL, 0), 0);
  }
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  EXPECT_EQ(status, kSolStatusLocalOptimum);
  EXPECT_NEAR(model->lp_solution->x[0], 1.0, 1e-6);
  EXPECT_NEAR(model->lp_solution->x[1], 2.0, 1e-6);
  EXPECT_EQ(log.find("Exact second derivatives are not used"), std::string::npos) << log;
}

// Presolve off (the lists' own Lagrangian) and the default presolve (a reduced model's, when it
// reduces the model).
INSTANTIATE_TEST_SUITE_P(Presolve, NlpStartFaultTest, ::testing::Bool());

}  // namespace
