// The nonlinear route's LP presolve of quadratic models: the route presolves, solves the
// reduced model and maps its solution back, and the optimum is the one of the solve without
// presolve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr int kMethodNonlinear = 4;

int collect_log(void *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

// min (x0 - 1)^2 + (x1 - 2)^2 + (x2 - 3)^2 + x0 x3 + x3^2 + x3 with x3 fixed at 1;
// x0 + x1 + x2 <= 4, x1 <= 1.5 as a row, x0^2 / 2 + x2 <= 3.
void load_convex_qp(SolverModel *m) {
  DenseLp lp{{{1, 1, 1, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
             "LLL",
             {4, 1.5, 3},
             {-2, -4, -6, 1},
             {-10, -10, -10, 1},
             {10, 10, 10, 1}};
  load_dense_lp(m, lp);
  const int rows[] = {-1, -1, -1, -1, -1, 2}, cols1[] = {0, 1, 2, 0, 3, 0},
            cols2[] = {0, 1, 2, 3, 3, 0};
  const double values[] = {2, 2, 2, 1, 2, 1};
  ASSERT_EQ(ZKloadQCData(m, 6, rows, cols1, cols2, values), 0);
}

struct Solved {
  std::vector<double> x, y;
  double objective = 0;
  std::string log;
};

struct NlpPresolve : ModelFixture {
  Solved solve(int level) {
    fresh();
    Solved out;
    load_convex_qp(model);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, level), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, 1), 0);
    EXPECT_EQ(ZKsetModelLogfunc(model, collect_log, &out.log), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, kMethodNonlinear, &status), 0);
    out.x.resize(4);
    out.y.resize(3);
    EXPECT_EQ(ZKgetPrimalSolution(model, out.x.data()), 0);
    EXPECT_EQ(ZKgetDualSolution(model, out.y.data()), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &out.objective), 0);
    EXPECT_EQ(ZKsetModelLogfunc(model, nullptr, nullptr), 0);
    return out;
  }
};

TEST_F(NlpPresolve, AConvexQpHasTheSameOptimumWithAndWithoutThePresolve) {
  const Solved plain = solve(0);
  const Solved presolved = solve(126);
  EXPECT_EQ(plain.log.find("tpre"), std::string::npos);
  EXPECT_NE(presolved.log.find("tpre"), std::string::npos) << presolved.log;
  EXPECT_NEAR(presolved.objective, plain.objective, 1e-6);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(presolved.x[j], plain.x[j], 1e-5) << j;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(presolved.y[i], plain.y[i], 1e-5) << i;
}

}  // namespace
