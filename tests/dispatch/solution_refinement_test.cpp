// A simplex optimum whose basic values miss the rows by the rounding of far larger terms is
// refined before the solution check counts it as failed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/model_fixture.h"
#include "tests/support/tiny_lp.h"
#include "zunka.h"

namespace {

// max x0 + 2 x1 + 5 x2 + x3 + x4  s.t.  x3 within 1 of 0 and x4 within 1 of 1e11 - 1 by x0,
// 3 x0 + 2 x3 - 3 x4 >= -3e11 + 5, x0, x1 in [0, 1], x2 in [0, 3], x3 in [0, 1e10], x4 <= 1e11:
// the optimum 1e11 + 17 at (0, 1, 3, 1, 1e11 - 1). The engine's basic values of x0 and x3 came
// from the row of terms of 3e11, whose rounding (1.5e-5) left x0 at -7.6e-6, outside its bound
// by far more than the tolerance; every method and scaling ended with 2019. (A MIP relaxation
// from the random differential tests.)
TinyLp rows_beside_terms_of_3e11() {
  return {-1,
          0.0,
          {1, 2, 5, 1, 1},
          {-1, 1, 99999999999, 100000000001, -299999999995},
          "GLGLG",
          {0, 5, 5, 5, 8, 11},
          {0, 1, 2, 3, 4, 0, 1, 4, 2, 3, 4},
          {-1, 1, -1, 1, 3, 1, 1, 2, 1, 1, -3},
          {0, 0, 0, 0, -kInf},
          {1, 1, 3, 1e10, 1e11}};
}

TEST_F(ModelFixture, BasicValuesMissingTheirRowsByTheRoundingOfLargeTermsAreRefined) {
  const TinyLp lp = rows_beside_terms_of_3e11();
  for (const int method : {0, 1, 2, 3})
    for (const int scaling : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "method " << method << ", scaling " << scaling);
      fresh();
      ASSERT_EQ(load_tiny_lp(model, lp), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_SCALE, scaling), 0);
      int status = -1;
      ASSERT_EQ(ZKoptimize(model, method, &status), 0);
      EXPECT_TRUE(status == ZK_STATUS_OPTIMAL || status == ZK_STATUS_BASIC_OPTIMAL) << status;
      double objective = 0;
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
      EXPECT_NEAR(objective, 100000000017, 1e-9 * 1e11);
      std::vector<double> x(5);
      ASSERT_EQ(ZKgetPrimalSolution(model, x.data()), 0);
      for (int j = 0; j < 5; ++j) {
        EXPECT_GE(x[j], lp.lower[j] - 1e-9) << j;
        EXPECT_LE(x[j], lp.upper[j] + 1e-9 * std::max(1.0, std::fabs(lp.upper[j]))) << j;
      }
    }
}

}  // namespace
