// Runs of the nonlinear solver layer that run off without bound. Without second derivatives the
// solver's quasi-Newton steps on an indefinite objective can crawl along a ray by a constant
// step per iteration (max x*y with y <= 60 gained 60 in x per iteration and never came near the
// divergence threshold of 1e20): the layer must still end such a run as unbounded, in a few
// iterations rather than at the iteration limit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "coi_binding.h"
#include "ext/nlpsolver/nlpsolver.h"

namespace {

// Far more iterations than a divergence test needs: a run that reaches this has crawled.
constexpr int kGenerousLimit = 100000;
constexpr int kFewIterations = 200;

// A problem in two columns x0, x1 >= 0 with the nonlinear objective `f` (its gradient `g`) in
// direction `dir` and linear rows given as (type, rhs, a0, a1).
struct DivergingCase {
  const char *name;
  int dir;
  double (*f)(const double *x);
  void (*g)(const double *x, double *grad);
  std::vector<std::vector<double>> rows;  // {type, rhs, a0, a1}
};

void PrintTo(const DivergingCase &c, std::ostream *os) {
  *os << c.name;
}

CoiTestProblem problem_of(const DivergingCase &c) {
  CoiTestProblem p;
  p.n = 2;
  p.m = static_cast<int>(c.rows.size());
  p.dir = c.dir;
  p.lower = {0.0, 0.0};
  p.start = {1.0, 1.0};
  p.itlim = kGenerousLimit;
  p.type = {COI_ROW_N};
  p.rhs = {0.0};
  p.entries = {{0, 0, 0.0, true}, {0, 1, 0.0, true}};
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const std::vector<double> &r = c.rows[i];
    const int row = static_cast<int>(i) + 1;
    p.type.push_back(static_cast<int>(r[0]));
    p.rhs.push_back(r[1]);
    if (r[2] != 0.0) p.entries.push_back({row, 0, r[2], false});
    if (r[3] != 0.0) p.entries.push_back({row, 1, r[3], false});
  }
  p.eval = [c](int row, const double *x, double *value, double *grad) {
    if (row != 0) return false;
    *value = c.f(x);
    if (grad) c.g(x, grad);
    return true;
  };
  return p;
}

const DivergingCase kCases[] = {
    // max x0*x1, x1 <= 60: x0 grows without bound at x1 = 60.
    {"ProductWithOneBoundedFactor",
     1,
     [](const double *x) { return x[0] * x[1]; },
     [](const double *x, double *g) {
       g[0] = x[1];
       g[1] = x[0];
     },
     {{COI_ROW_L, 60.0, 0.0, 1.0}}},
    // min -x0*x1 + x0, x0 + x1 >= 1, x1 <= 10: -9 x0 at x1 = 10.
    {"NegatedProductPlusLinearTerm",
     -1,
     [](const double *x) { return -x[0] * x[1] + x[0]; },
     [](const double *x, double *g) {
       g[0] = 1.0 - x[1];
       g[1] = -x[0];
     },
     {{COI_ROW_G, 1.0, 1.0, 1.0}, {COI_ROW_L, 10.0, 0.0, 1.0}}},
    // max x0*x0 + x1 with x0 - x1 = 0: the row keeps the ray on the diagonal.
    {"SquareAlongAnEqualityRow",
     1,
     [](const double *x) { return x[0] * x[0] + x[1]; },
     [](const double *x, double *g) {
       g[0] = 2.0 * x[0];
       g[1] = 1.0;
     },
     {{COI_ROW_E, 0.0, 1.0, -1.0}}},
};

class Diverging : public ::testing::TestWithParam<DivergingCase> {};

TEST_P(Diverging, EndsUnboundedLongBeforeTheIterationLimit) {
  CoiTestProblem p = problem_of(GetParam());
  ASSERT_EQ(p.solve(), 0);
  EXPECT_EQ(p.solsta, COI_SOLSTA_NORMAL);
  EXPECT_EQ(p.modsta, COI_MODSTA_UNBOUNDED);
  EXPECT_LT(p.iter, kFewIterations);
  // The point reported is one that shows it: within the rows and past the threshold.
  EXPECT_GE(GetParam().dir * p.objval, 1e20);
  EXPECT_EQ(p.calls, (std::vector<std::string>{"READMATRIX", "STATUS", "SOLUTION"}));
}

INSTANTIATE_TEST_SUITE_P(NlpSolverLayer, Diverging, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A bounded problem whose iterates travel far before they settle is no ray: max -(x0 - 1e4)^2
// - x1 with x1 <= 60 ends at its optimum.
TEST(NlpSolverLayer, ALongWalkToAnOptimumIsNoDivergence) {
  const DivergingCase walk{"walk",
                           1,
                           [](const double *x) { return -(x[0] - 1e4) * (x[0] - 1e4) - x[1]; },
                           [](const double *x, double *g) {
                             g[0] = -2.0 * (x[0] - 1e4);
                             g[1] = -1.0;
                           },
                           {{COI_ROW_L, 60.0, 0.0, 1.0}}};
  CoiTestProblem p = problem_of(walk);
  ASSERT_EQ(p.solve(), 0);
  EXPECT_EQ(p.modsta, COI_MODSTA_LOCAL_OPTIMAL);
  EXPECT_NEAR(p.x[0], 1e4, 1e-3);
}

}  // namespace
