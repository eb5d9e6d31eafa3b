// A model whose exact Hessian is too dense to build, solved with the library's Hessian routine
// asked for: the solve approximates the Hessian and says so in the log at the default print
// level, rather than building millions of entries.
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

class NlpHessianFallbackTest : public NlpModelFixture {};

// min exp((x_0 + ... + x_2999) / 1000) + sum_j x_j^2: the exponential couples all 4.5 million
// pairs of the variables.
TEST_F(NlpHessianFallbackTest, TooDenseAHessianIsApproximatedAndTheLogSaysSo) {
  constexpr int kVars = 3000;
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
  // The model itself, not the reduced model the presolve makes by dropping the free row: the
  // notice comes from the solve of the lists' own Hessian.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRELEVEL, 0), 0);
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  EXPECT_EQ(status, kSolStatusLocalOptimum);
  // The optimum is x_j = -exp(s / 1000) / 2000 with s = sum x_j, so s = -1.5 exp(s / 1000).
  const double s = model->lp_solution->x[0] * kVars;
  EXPECT_NEAR(s, -1.5 * std::exp(s / 1000), 1e-5);
  EXPECT_NE(log.find("Exact second derivatives are not used"), std::string::npos) << log;
}

}  // namespace
