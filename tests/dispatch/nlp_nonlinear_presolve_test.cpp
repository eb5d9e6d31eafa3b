// The nonlinear route's LP presolve of a model whose rows and objective the caller's evaluation
// routine computes: the route presolves, the reduced model is evaluated through the original's
// routine, and the optimum, the duals and the reduced costs are those of the solve without
// presolve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr int kMethodNonlinear = 4;

int collect_log(void *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

// Columns x0..x5; x3 fixed at 1, x4 fixed at 2, so that row 1 fixes x2 at 1.
// min 5 + (x0 - 1)^2 + (x1 - 2)^2 + (x5 - 3)^2 + x2 + 2 x3
// s.t. x0^2 + x1 + x3 <= 2, x2 + x4 = 3, x0 + x5 >= 1, x0, x1, x2, x5 in [-10, 10].
int evaluate(SolverModel *, void *, int base, int row, int mode, const double *x, int,
             const int *vars, int count, double *value, double *gradient, int *) {
  const int r = row - base;
  const double obj_grad[6] = {2 * (x[0] - 1), 2 * (x[1] - 2), 1, 2, 0, 2 * (x[5] - 3)};
  const double row0_grad[6] = {2 * x[0], 1, 0, 1, 0, 0};
  if (mode & 1) {
    if (r < 0)
      *value =
          std::pow(x[0] - 1, 2) + std::pow(x[1] - 2, 2) + std::pow(x[5] - 3, 2) + x[2] + 2 * x[3];
    else if (r == 0)
      *value = x[0] * x[0] + x[1] + x[3];
    else
      *value = r == 1 ? x[2] + x[4] : x[0] + x[5];
  }
  if (mode & 2) {
    for (int k = 0; k < count; ++k) {
      const int j = vars[k] - base;
      gradient[vars[k]] = r < 0 ? obj_grad[j] : r == 0 ? row0_grad[j] : 1.0;
    }
  }
  return 0;
}

void load_nlp(SolverModel *m) {
  const double costs[6] = {0, 0, 1, 2, 0, 0}, rhs[3] = {2, 3, 1};
  const double lower[6] = {-10, -10, -10, 1, 2, -10}, upper[6] = {10, 10, 10, 1, 2, 10};
  const int begins[7] = {0, 2, 3, 4, 5, 6, 7}, rows[7] = {0, 2, 0, 1, 0, 1, 2};
  const double values[7] = {1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(ZKloadLPData(m, 3, 6, 1, 5.0, costs, rhs, "LEG", 7, begins, nullptr, values, rows,
                         lower, upper),
            0);
  const int nl_begins[6] = {0, 1, 1, 1, 1, 1}, nl_counts[6] = {1, 0, 0, 0, 0, 0};
  const int nl_rows[1] = {0}, obj_cols[3] = {0, 1, 5};
  ASSERT_EQ(ZKloadNLPData(m, nl_begins, nl_counts, nullptr, nl_rows, 3, obj_cols, nullptr), 0);
  ASSERT_EQ(ZKsetFDECallback(m, evaluate, nullptr), 0);
}

struct Solved {
  std::vector<double> x, y, dj;
  double objective = 0;
  std::string log;
};

struct NonlinearPresolve : ModelFixture {
  Solved solve(int level) {
    fresh();
    Solved out;
    load_nlp(model);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRELEVEL, level), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, 1), 0);
    EXPECT_EQ(ZKsetModelLogfunc(model, collect_log, &out.log), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, kMethodNonlinear, &status), 0);
    out.x.resize(6);
    out.y.resize(3);
    out.dj.resize(6);
    EXPECT_EQ(ZKgetPrimalSolution(model, out.x.data()), 0);
    EXPECT_EQ(ZKgetDualSolution(model, out.y.data()), 0);
    EXPECT_EQ(ZKgetReducedCosts(model, out.dj.data()), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &out.objective), 0);
    EXPECT_EQ(ZKsetModelLogfunc(model, nullptr, nullptr), 0);
    return out;
  }
};

TEST_F(NonlinearPresolve, AnNlpHasTheSameOptimumWithAndWithoutThePresolve) {
  const Solved plain = solve(0);
  const Solved presolved = solve(126);
  EXPECT_EQ(plain.log.find("tpre"), std::string::npos);
  EXPECT_NE(presolved.log.find("tpre"), std::string::npos) << presolved.log;
  EXPECT_NEAR(presolved.objective, plain.objective, 1e-6);
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(presolved.x[j], plain.x[j], 1e-5) << j;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(presolved.y[i], plain.y[i], 1e-5) << i;
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(presolved.dj[j], plain.dj[j], 1e-5) << j;
}

}  // namespace
