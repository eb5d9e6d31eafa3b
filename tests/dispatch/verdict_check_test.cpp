// Verdicts of infeasibility and unboundedness are checked on the model's data as the solve ends:
// a claim whose certificate fails is settled another way, on every route, and the verdict LPs
// decide the three cases on their own.
#include "dispatch/verdict_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/simplex_work.h"
#include "tests/support/tiny_lp.h"

namespace {

// min 3x - 6y  s.t.  4x = `rhs`,  x, y >= 0: x = rhs / 4 is the only choice for x and y grows
// without limit, so the LP is unbounded along (0, 1). The engine's scaled simplex, primal and
// dual, called it infeasible (standalone too), as did the routes around it.
TinyLp unbounded_equation_lp(double rhs) {
  return {1, 0.0, {3, -6}, {rhs}, "E", {0, 1, 1}, {0}, {4}, {0, 0}, {kInf, kInf}};
}

struct Route {
  const char *name;
  int method;
  std::vector<std::pair<int, int>> params;
  bool mip;
};

const Route kRoutes[] = {
    {"free method", 0, {}, false},
    {"primal", 1, {{ZK_IPARAM_LP_PRELEVEL, 0}}, false},
    {"dual", 2, {{ZK_IPARAM_LP_PRELEVEL, 0}}, false},
    {"barrier", 3, {{ZK_IPARAM_LP_PRELEVEL, 0}}, false},
    {"presolved dual", 2, {{ZK_IPARAM_LP_PRELEVEL, 126}}, false},
    {"concurrent", 0, {{ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, 1}}, false},
    {"integer solve", 0, {}, true},
};

TEST_F(ModelFixture, UnboundedEquationModelIsUnboundedOnEveryRoute) {
  for (const double rhs : {4.0, 25.0}) {
    for (const Route &route : kRoutes) {
      SCOPED_TRACE(testing::Message() << route.name << ", rhs " << rhs);
      fresh();
      ASSERT_EQ(load_tiny_lp(model, unbounded_equation_lp(rhs)), 0);
      for (const auto &[id, value] : route.params)
        ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0);
      int status = -1;
      if (route.mip) {
        ASSERT_EQ(ZKloadVarType(model, "IC"), 0);
        EXPECT_EQ(ZKsolveMIP(model, &status), 0);
      } else {
        EXPECT_EQ(ZKoptimize(model, route.method, &status), 0);
      }
      // With x integer, 4x = 25 has no solution: the integer model is infeasible, whatever its
      // relaxation does.
      const bool integral_x = std::fmod(rhs, 4.0) == 0;
      EXPECT_EQ(status, route.mip && !integral_x ? kSolStatusInfeasible : kSolStatusUnbounded);
    }
  }
}

// min y  s.t.  -3 f + 2 y <= 2999997,  2 f + 3 y = -2000004,  f fixed at -1e6, y in [-2, 3]:
// with f in the sides the rows ask y <= -1.5 and y = -4/3. The proof's gap of 1/3 lay within
// the tolerance taken of f's terms of 3e6, no route could back the verdict, and the solve ended
// with 2019.
TinyLp infeasible_with_a_large_fixed_column() {
  return {1,         0.0,          {0, 1},        {2999997, -2000004}, "LE",
          {0, 2, 4}, {0, 1, 0, 1}, {-3, 2, 2, 3}, {-1e6, -2},          {-1e6, 3}};
}

TEST_F(ModelFixture, TrueInfeasibilityStandsOnEveryRoute) {
  for (const auto &[name, lp] :
       {std::pair{"two rows", infeasible_lp()},
        std::pair{"a large fixed column", infeasible_with_a_large_fixed_column()}})
    for (const Route &route : kRoutes) {
      SCOPED_TRACE(testing::Message() << name << ", " << route.name);
      fresh();
      ASSERT_EQ(load_tiny_lp(model, lp), 0);
      for (const auto &[id, value] : route.params)
        ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0);
      int status = -1;
      if (route.mip) {
        ASSERT_EQ(ZKloadVarType(model, "IC"), 0);
        EXPECT_EQ(ZKsolveMIP(model, &status), 0);
      } else {
        EXPECT_EQ(ZKoptimize(model, route.method, &status), 0);
      }
      EXPECT_EQ(status, kSolStatusInfeasible);
    }
}

// min -5 x0 + x1 - x2  s.t.  x1 within 1 of -13115920312 and x2 within 1 of 20505916397 by x0,
// 2 x0 + x1 + 3 x2 <= 48401828875, x0 in [0, 1], x1 in [-3e10, -1e10], x2 in [1e10, 3e10]: the
// optimum -33621836709 at (0, -13115920313, 20505916396). Without scaling the rows' activities
// lie near 1e10, whose rounding (2e-6) is wider than the feasibility tolerance: the engine found
// no point within it and claimed the model infeasible; the claim failed its check, the simplex
// from the verdict LPs' feasible point claimed it again and the solve ended with 2019 where the
// scaled simplex solves it at once. (A MIP root relaxation from the random differential tests.)
TinyLp rows_near_1e10() {
  return {1,
          0.0,
          {-5, 1, -1},
          {-13115920313, -13115920311, 20505916396, 20505916398, 48401828875},
          "GLGLL",
          {0, 5, 8, 11},
          {0, 1, 2, 3, 4, 0, 1, 4, 2, 3, 4},
          {-1, 1, -1, 1, 2, 1, 1, 1, 1, 1, 3},
          {0, -3e10, 1e10},
          {1, -1e10, 3e10}};
}

TEST_F(ModelFixture, RowsNearTheRoundingOfTheirActivitiesSolveUnscaled) {
  for (const int scaling : {0, 1})
    for (const Route &route : kRoutes) {
      SCOPED_TRACE(testing::Message() << route.name << ", scaling " << scaling);
      fresh();
      ASSERT_EQ(load_tiny_lp(model, rows_near_1e10()), 0);
      for (const auto &[id, value] : route.params)
        ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_SCALE, scaling), 0);
      int status = -1;
      double objective = 0;
      if (route.mip) {
        ASSERT_EQ(ZKloadVarType(model, "BII"), 0);
        ASSERT_EQ(ZKsolveMIP(model, &status), 0);
        ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
        EXPECT_EQ(status, kSolStatusOptimal);
      } else {
        ASSERT_EQ(ZKoptimize(model, route.method, &status), 0);
        ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
        EXPECT_TRUE(status == ZK_STATUS_OPTIMAL || status == ZK_STATUS_BASIC_OPTIMAL) << status;
      }
      EXPECT_NEAR(objective, -33621836709, 1e-9 * 33621836709);
    }
}

// A barrier run that proves the rows infeasible leaves its certificate's multipliers in the
// record: the check takes them when the simplex left no proof, so the claim needs no simplex run,
// and refuses them when they do not prove the rows apart (then the claim is settled another way).
TEST_F(ModelFixture, TheBarriersCertificateBacksItsClaimOnlyWhenItHolds) {
  ASSERT_EQ(load_tiny_lp(model, infeasible_lp()), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusInfeasible);
  LpSolution *sol = model->lp_solution;
  EXPECT_GT(sol->bar_iters, 0);
  EXPECT_EQ(sol->sim_iters, 0);
  ASSERT_TRUE(!model->simplex_work || model->simplex_work->farkas.empty());
  const std::vector<double> proof(sol->ipm_y, sol->ipm_y + model->num_rows);
  bool holds = false;
  ASSERT_EQ(verdict_check(model, &holds), 0);
  EXPECT_TRUE(holds);
  const struct {
    const char *name;
    std::vector<double> y;
    int32_t barrier_status;
  } forged[] = {
      {"no multipliers", {0, 0}, kSolStatusInfeasible},
      {"the first row left out", {0, proof[1]}, kSolStatusInfeasible},
      {"the rows out of balance", {0.5 * proof[0], proof[1]}, kSolStatusInfeasible},
      {"a run that claimed no infeasibility", proof, kSolStatusOptimal},
  };
  for (const auto &f : forged) {
    SCOPED_TRACE(f.name);
    std::copy(f.y.begin(), f.y.end(), sol->ipm_y);
    sol->ipm_status = f.barrier_status;
    ASSERT_EQ(verdict_check(model, &holds), 0);
    EXPECT_FALSE(holds);
  }
}

// A simplex proof left from an earlier run that no longer holds (here zeroed after the runs) does
// not hide the certificate of the barrier run that made this claim.
TEST_F(ModelFixture, AStaleSimplexProofDoesNotHideTheBarriersCertificate) {
  ASSERT_EQ(load_tiny_lp(model, infeasible_lp()), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  ASSERT_EQ(status, kSolStatusInfeasible);
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  ASSERT_EQ(status, kSolStatusInfeasible);
  ASSERT_GT(model->lp_solution->bar_iters, 0);
  ASSERT_NE(model->simplex_work, nullptr);
  std::vector<double> &stale = model->simplex_work->farkas;
  ASSERT_FALSE(stale.empty());
  std::fill(stale.begin(), stale.end(), 0.0);
  bool holds = false;
  ASSERT_EQ(verdict_check(model, &holds), 0);
  EXPECT_TRUE(holds);
}

// The verdict LPs alone, on an infeasible, an unbounded and a bounded model.
TEST_F(ModelFixture, VerdictLpsDecideEachCase) {
  const struct {
    const char *name;
    TinyLp lp;
    SettledVerdict verdict;
  } cases[] = {
      {"infeasible", infeasible_lp(), SettledVerdict::kInfeasible},
      {"unbounded equation", unbounded_equation_lp(25), SettledVerdict::kUnbounded},
      {"unbounded", unbounded_lp(), SettledVerdict::kUnbounded},
      {"bounded", mixed_lp(), SettledVerdict::kBounded},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, c.lp), 0);
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    SettledVerdict verdict = SettledVerdict::kUndecided;
    std::vector<double> point, activity;
    ASSERT_EQ(verdict_settle(model, &verdict, &point, &activity), 0);
    EXPECT_EQ(verdict, c.verdict);
    if (c.verdict == SettledVerdict::kInfeasible) {
      EXPECT_EQ(model->lp_solution->model_status, kSolStatusInfeasible);
    }
    if (c.verdict == SettledVerdict::kUnbounded) {
      EXPECT_EQ(model->lp_solution->model_status, kSolStatusUnbounded);
    }
    if (c.verdict == SettledVerdict::kBounded) {
      ASSERT_EQ(point.size(), 3u);
      // a + b + c = 10 and a - b >= 2 hold at the point found.
      EXPECT_NEAR(point[0] + point[1] + point[2], 10.0, 1e-7);
      EXPECT_GE(point[0] - point[1], 2.0 - 1e-7);
      EXPECT_NEAR(activity[0], 10.0, 1e-7);
    }
  }
}

}  // namespace
