// Rounding a point to a MIP solution, the fixed-integer re-solve around it, and the start point
// taken as the first incumbent: rounding rules, fixing windows, the model left as it was after
// a failed re-solve, and the acceptance and repair of start points.
#include "mip/relaxation/fixed_resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/context/mip_params.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

std::vector<std::string> g_lines;
int g_callbacks = 0;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

int count_callback(SolverModel *, void *, double, const double *) {
  ++g_callbacks;
  return 0;
}

struct FixedResolveTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    g_lines.clear();
    g_callbacks = 0;
  }
  void logging(int print_level) {
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetMIPCallback(model, count_callback, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, print_level), 0);
  }
};

TEST_F(FixedResolveTest, RoundingMovesIntegersToTheNearestValueInsideTheBounds) {
  struct Case {
    double value, lower, upper, rounded;
  };
  const Case cases[] = {{2.4, 0, 10, 2},     {2.6, 0, 2.5, 2}, {2.5, 0, 10, 3},
                        {-2.5, -10, 10, -2}, {-0.4, -1, 1, 0}, {1e9 + 0.5, 0, 2e9, 1e9 + 0.5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    fresh();
    //   min x0 + y  s.t. x0 + y >= -100, x0 integer in [lower, upper], y in [0, 10]
    load_dense_lp(model,
                  DenseLp{{{1, 1}}, "G", {-100}, {1, 1}, {c.lower, 0}, {c.upper, 10}, 1, "IC"});
    double x[2] = {c.value, 0.25};
    double objective = 0, violation = -1;
    int status = -1;
    ASSERT_EQ(ZKgetRoundMIPsolution(model, x, nullptr, &objective, &violation, &status, 0), 0);
    EXPECT_EQ(x[0], c.rounded);
    EXPECT_EQ(x[1], 0.25);
    EXPECT_EQ(status, 5);
    EXPECT_DOUBLE_EQ(objective, c.rounded + 0.25);
    EXPECT_EQ(violation, 0);
  }
}

TEST_F(FixedResolveTest, RoundingWithoutPointNeedsAMipSolution) {
  load_dense_lp(model, DenseLp{{{1}}, "G", {1}, {1}, {0}, {5}, 1, "I"});
  EXPECT_EQ(ZKgetRoundMIPsolution(model, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
            ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetRoundMIPsolution(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
            ZKERR_NULL_POINTER);
}

TEST_F(FixedResolveTest, AllIntegerModelNeedsNoSolve) {
  load_dense_lp(model, DenseLp{{{1, 1}}, "L", {4}, {-1, -1}, {0, 0}, {3, 3}, 1, "II"});
  double x[2] = {1.2, 2.7};
  int status = -1;
  ASSERT_EQ(ZKgetRoundMIPsolution(model, x, nullptr, nullptr, nullptr, &status, 1), 0);
  EXPECT_EQ(status, 12);
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(x[1], 3);
}

//   max y  s.t. y - x <= 0, x integer in [-10, 10], y in [-10, 10]: the re-solved y shows the
//   window x was fixed to (its top end).
TEST_F(FixedResolveTest, IntegerColumnsAreFixedToTheirWindow) {
  struct Case {
    double value, top;
  };
  const Case cases[] = {{3 + 4e-8, 3}, {3 + 4e-7, 3 + 4e-7}, {-2 - 4e-8, -2}, {2.6, 2.6}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    fresh();
    load_dense_lp(model, DenseLp{{{-1, 1}}, "L", {0}, {0, 1}, {-10, -10}, {10, 10}, -1, "IC"});
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_INTTOL, 1e-6), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_FEASTOL, 1e-7), 0);
    double x[2] = {c.value, 0};
    int status = -1;
    ASSERT_EQ(bnbsolve_resolve_fixed(model, x, &status, kEdits), 0);
    EXPECT_TRUE(status == 1 || status == 2) << status;
    EXPECT_NEAR(x[1], c.top, 1e-12);
    double lower[2], upper[2];
    ASSERT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, lower, upper),
              0);
    EXPECT_EQ(lower[0], -10);
    EXPECT_EQ(upper[0], 10);
  }
}

// With quadratic or nonlinear rows the window spans the value and its integer widened by the
// integrality tolerance: a negative value just beyond its integer keeps that integer.
TEST(FixingWindow, SmoothModelsWidenTheWindowByTheIntegralityTolerance) {
  struct Case {
    double value, lower, upper, low, high;
  };
  const Case cases[] = {
      {3, -10, 10, 3 - 1e-6, 3 + 1e-6},    {3 - 4e-7, -10, 10, 3 - 1e-6, 3 + 1e-6},
      {-3, -10, 10, -3 - 1e-6, -3 + 1e-6}, {-3 - 4e-7, -10, 10, -3 - 1e-6, -3 + 1e-6},
      {2.5, -10, 10, 2 - 1e-6, 2.5},       {3, 0, 3, 3 - 1e-6, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    double lo = c.lower, up = c.upper;
    bnbsolve_fixing_window(c.value, 1e-6, 1e-7, true, &lo, &up);
    EXPECT_DOUBLE_EQ(lo, c.low);
    EXPECT_DOUBLE_EQ(up, c.high);
  }
}

//   y - x >= 2 with x integer in [0, 5] and y in [0, 1]: fixed at x = 0 nothing is feasible.
TEST_F(FixedResolveTest, InfeasibleFixedSolveLeavesBoundsAndSettings) {
  load_dense_lp(model, DenseLp{{{-1, 1}}, "G", {2}, {1, 1}, {0, 0}, {5, 1}, 1, "IC"});
  int scale_before = -7, scale_after = -8;
  double tol_before = 0, tol_after = 1;
  ZKgetModelIntParameter(model, ZK_IPARAM_LP_SCALE, &scale_before);
  ZKgetModelDouParameter(model, ZK_DPARAM_SOLVER_FEASTOL, &tol_before);
  double x[2] = {0.2, 0.5};
  int status = -1;
  EXPECT_EQ(ZKgetRoundMIPsolution(model, x, nullptr, nullptr, nullptr, &status, 1),
            ZKERR_NUMERIC_INSTABILITY);
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[1], 0.5);
  ZKgetModelIntParameter(model, ZK_IPARAM_LP_SCALE, &scale_after);
  ZKgetModelDouParameter(model, ZK_DPARAM_SOLVER_FEASTOL, &tol_after);
  EXPECT_EQ(scale_after, scale_before);
  EXPECT_EQ(tol_after, tol_before);
  double lower[2], upper[2];
  ASSERT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, lower, upper),
            0);
  EXPECT_EQ(upper[0], 5);
  EXPECT_EQ(lower[0], 0);
}

//   min x + y  s.t. x + y >= 2, x integer in [0, 5], y in [0, 5].
struct StartPointTest : FixedResolveTest {
  void SetUp() override {
    FixedResolveTest::SetUp();
    load_dense_lp(model, DenseLp{{{1, 1}}, "G", {2}, {1, 1}, {0, 0}, {5, 5}, 1, "IC"});
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
  }
  int check(std::vector<double> start, int *accepted, int print_level = 1) {
    EXPECT_EQ(ZKloadVarStartPoint(model, start.data()), 0);
    settings = *model->mip_params;
    return bnbsolve_check_startpoint(model, &settings, accepted, print_level, kEdits);
  }
  MipParamBlock settings{};
};

TEST_F(StartPointTest, FeasibleStartPointBecomesTheIncumbent) {
  logging(1);
  int accepted = 0;
  ASSERT_EQ(check({1, 1.5}, &accepted), 0);
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(model->mip_solution->status, 5);
  EXPECT_EQ(model->mip_solution->obj, 2.5);
  // The cutoff is the solve's, never the caller's.
  EXPECT_EQ(settings.mip_usecutoffobj, 2);
  EXPECT_EQ(settings.mip_cutoffobj, 2.5);
  EXPECT_EQ(model->mip_params->mip_usecutoffobj, 0);
  EXPECT_EQ(g_callbacks, 1);
  ASSERT_EQ(g_lines.size(), 3u);
  EXPECT_EQ(g_lines[0], "\nObjvalue                         : 2.500000e+00  (startpoint)");
  EXPECT_EQ(g_lines[1], "\nInfeasibility of solution        : 0.0e+00");
  EXPECT_EQ(g_lines[2], "\nInteger infeasibility of solution: 0.0e+00\n\n");
}

TEST_F(StartPointTest, NearlyIntegralStartPointIsRepairedByRounding) {
  logging(0);
  int accepted = 0;
  ASSERT_EQ(check({2.0005, 0}, &accepted, 0), 0);
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(model->mip_solution->x[0], 2);
  EXPECT_EQ(model->mip_solution->obj, 2);
  EXPECT_TRUE(g_lines.empty());  // print level 0
}

TEST_F(StartPointTest, NearlyFeasibleStartPointIsRepairedByTheFixedSolve) {
  int accepted = 0;
  // Rounded to x = 1, x + y = 1.99995 stays below 2: y is re-solved with x fixed.
  ASSERT_EQ(check({1.0004, 0.99995}, &accepted), 0);
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(model->mip_solution->x[0], 1);
  EXPECT_NEAR(model->mip_solution->x[1], 1, 1e-9);
}

TEST_F(StartPointTest, InfeasibleOrWorseStartPointIsRefused) {
  logging(1);
  int accepted = 0;
  ASSERT_EQ(check({0.5, 0.5}, &accepted), 0);
  EXPECT_EQ(accepted, 0);
  ASSERT_EQ(g_lines.size(), 4u);
  EXPECT_EQ(g_lines[0], "\nStartpoint info (not feasible):");
  EXPECT_EQ(g_lines[1], "\n  Objvalue                         : 1.000000e+00  (startpoint)");
  EXPECT_EQ(g_lines[2], "\n  Infeasibility of solution        : 1.0e+00");
  EXPECT_EQ(g_lines[3], "\n  Integer infeasibility of solution: 5.0e-01\n\n");
  // A solution already held with status 1 and objective 2 beats a feasible point of 3.
  MipSolution *mip = model->mip_solution;
  mip->status = 1;
  mip->obj = 2;
  mip->x[0] = 2;
  mip->x[1] = 0;
  ASSERT_EQ(check({3, 0}, &accepted), 0);
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(mip->status, 1);
  EXPECT_EQ(mip->obj, 2);
  EXPECT_EQ(mip->x[0], 2);
  EXPECT_EQ(g_callbacks, 0);
}

// The integer solve evaluates the start point first (one callback), the search then improves on
// it (a second one); the cutoff it sets lasts only the solve.
TEST_F(FixedResolveTest, IntegerSolveStartsFromAFeasibleStartPoint) {
  load_dense_lp(model, DenseLp{{{1, 1}}, "G", {2}, {1, 1}, {0, 0}, {5, 5}, 1, "IC"});
  double start[2] = {2, 1};
  ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
  logging(1);
  int status = -1;
  EXPECT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(model->mip_solution->obj, 2);
  EXPECT_EQ(g_callbacks, 2);
  ASSERT_FALSE(g_lines.empty());
  EXPECT_EQ(g_lines[0], "\nObjvalue                         : 3.000000e+00  (startpoint)");
  int use_cutoff = -1;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, &use_cutoff), 0);
  EXPECT_EQ(use_cutoff, 0);
}

// A solution held from before is checked again: kept as the incumbent while it is feasible,
// dropped once it is not; one the search cannot improve on is proven optimal as it stands. The
// presolve would settle the model by its dual bounds, so the search runs on the model itself.
TEST_F(FixedResolveTest, IntegerSolveChecksTheSolutionItHolds) {
  load_dense_lp(model, DenseLp{{{1, 1}}, "G", {2}, {1, 1}, {0, 0}, {5, 5}, 1, "IC"});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  MipSolution *mip = model->mip_solution;
  mip->status = 1;
  mip->obj = 4;
  mip->x[0] = 3;
  mip->x[1] = 1;
  logging(1);
  int status = -1;
  EXPECT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(g_callbacks, 2);
  ASSERT_GE(g_lines.size(), 3u);
  EXPECT_EQ(g_lines[0], "\nObjvalue                         : 4.000000e+00  (current solution)");
  mip = model->mip_solution;
  mip->x[0] = 0.5;
  EXPECT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(g_callbacks, 3);  // only the search's solution
  mip = model->mip_solution;
  mip->x[0] = 2;
  mip->x[1] = 0;
  mip->obj = 2;
  EXPECT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(g_callbacks, 4);  // only the check of the held solution
  mip = model->mip_solution;
  EXPECT_EQ(mip->obj, 2);
  EXPECT_EQ(mip->x[0], 2);
  EXPECT_EQ(mip->x[1], 0);
}

}  // namespace
