// The simplex methods' verdicts are the LP's own: the engine's dual simplex claims infeasibility
// of some feasible LPs with free columns, and its claim is settled by the primal from its basis.
#include <gtest/gtest.h>

#include "model/solution_records.h"
#include "tests/support/tiny_lp.h"

namespace {

// min 4a  s.t.  r0: 0.25b + 3c <= -61.75,  r1: -2a + 7b >= 23,  r2: a + 0.25b >= -6,  a >= 0,
// b and c free. a = 0, b = 23/7 and c <= -20.86 meet every row, so the optimum is 0. The
// engine's dual simplex called it infeasible after one iteration, with and without scaling.
TinyLp free_columns_lp() {
  return {1,
          0.0,
          {4, 0, 0},
          {-61.75, 23, -6},
          "LGG",
          {0, 2, 5, 6},
          {1, 2, 0, 1, 2, 0},
          {-2, 1, 0.25, 7, 0.25, 3},
          {0, -kInf, -kInf},
          {kInf, kInf, kInf}};
}

TEST_F(ModelFixture, VerdictsOfBothSimplexMethodsAreTheLpsOwn) {
  const struct {
    const char *name;
    TinyLp lp;
    int status;
    double objective;
  } cases[] = {{"feasible with free columns", free_columns_lp(), kSolStatusBasicOptimal, 0.0},
               {"infeasible", infeasible_lp(), kSolStatusInfeasible, 0.0}};
  for (const auto &c : cases) {
    for (const int method : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << ", method " << method);
      fresh();
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
      ASSERT_EQ(load_tiny_lp(model, c.lp), 0);
      int status = -1;
      EXPECT_EQ(ZKoptimize(model, method, &status), 0);
      EXPECT_EQ(status, c.status);
      if (c.status == kSolStatusBasicOptimal) {
        EXPECT_NEAR(model->lp_solution->pobj, c.objective, 1e-9);
      }
    }
  }
}

}  // namespace
