// ZKoptimize's method 3: every netlib LP through the barrier route, without a basis (interior
// optimum, relative 1e-6) and with one (the simplex finishes; relative 1e-7, and a second
// simplex solve takes no iterations); the infeasible set reported infeasible, and proved by the
// barrier's certificate alone without the presolve; one barrier run, its iterations kept after
// the crossover, with and without the presolve; progress reported at the barrier location; a
// small LP's answer worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/param_blocks.h"
#include "model/solution_records.h"
#include "tests/support/public_lps.h"
#include "tests/support/tiny_lp.h"

namespace {

using BarrierRoute = PublicLpFixture;
struct BarrierRouteNetlib : PublicLpFixture, ::testing::WithParamInterface<NetlibLp> {};
struct BarrierRouteInfeasible : PublicLpFixture, ::testing::WithParamInterface<const char *> {};

TEST_P(BarrierRouteNetlib, WithoutABasisReachesTheOptimum) {
  const NetlibLp &lp = GetParam();
  read(lp.file);
  model->lp_params->solver_ipmsol = 1;
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusOptimal);
  const LpSolution *sol = model->lp_solution;
  EXPECT_LE(std::fabs(sol->pobj - lp.optimum), 1e-6 * std::fabs(lp.optimum));
  EXPECT_LE(std::fabs(sol->ipm_dobj - lp.optimum), 1e-6 * std::fabs(lp.optimum));
  EXPECT_GT(sol->bar_iters, 0);
  EXPECT_EQ(sol->sim_iters, 0);
  EXPECT_EQ(sol->method, 4);
}

TEST_P(BarrierRouteNetlib, WithABasisIsFinishedByTheSimplex) {
  const NetlibLp &lp = GetParam();
  read(lp.file);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  const LpSolution *sol = model->lp_solution;
  EXPECT_LE(std::fabs(sol->pobj - lp.optimum), 1e-7 * std::fabs(lp.optimum));
  EXPECT_GT(sol->bar_iters, 0);
  EXPECT_EQ(sol->method, 4);
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  EXPECT_EQ(sol->sim_iters, 0);
}

INSTANTIATE_TEST_SUITE_P(Netlib, BarrierRouteNetlib, ::testing::ValuesIn(kNetlib),
                         zktest::ParamName());

TEST_P(BarrierRouteInfeasible, IsReportedInfeasible) {
  read(GetParam());
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusInfeasible);
}

// The barrier's certificate passes the check of the claim on the model's own data: without it
// the claim was settled by a simplex run from scratch.
TEST_P(BarrierRouteInfeasible, IsProvedByTheBarriersCertificateAlone) {
  read(GetParam());
  model->lp_params->lp_prelevel = 0;
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusInfeasible);
  EXPECT_GT(model->lp_solution->bar_iters, 0);
  EXPECT_EQ(model->lp_solution->sim_iters, 0);
}

INSTANTIATE_TEST_SUITE_P(Infeasible, BarrierRouteInfeasible, ::testing::ValuesIn(kInfeasible),
                         zktest::ParamName());

int count_barrier_reports(SolverModel *, int location, void *data) {
  if (location == 2) ++*static_cast<int *>(data);
  return 0;
}

// Counts the barrier runs a solve makes. A run reports its iteration 0 first and, on a slow
// machine, again between the long steps of its first iteration; a new run is an iteration 0
// after a report of a later one.
struct BarrierStarts {
  int starts = 0;
  int last_iteration = -1;
};

int count_barrier_starts(SolverModel *model, int location, void *data) {
  auto *seen = static_cast<BarrierStarts *>(data);
  int iteration = -1;
  if (location == 2 && !model->lp_solution->final_report &&
      ZKgetCallbackInfo(model, 2, ZK_IINFO_BAR_ITER, &iteration) == 0) {
    if (iteration == 0 && seen->last_iteration != 0) ++seen->starts;
    seen->last_iteration = iteration;
  }
  return 0;
}

TEST_F(BarrierRoute, OneBarrierRunWhoseIterationsAreKeptAfterTheCrossover) {
  // With the presolve the reduced model's basis is restarted on the model by the simplex, not by
  // a second barrier run.
  for (const bool presolve : {false, true}) {
    read("netlib/boeing2.mps.gz");
    if (!presolve) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
    }
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
    BarrierStarts seen;
    ASSERT_EQ(ZKsetCallback(model, count_barrier_starts, &seen), 0);
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal) << presolve;
    EXPECT_EQ(seen.starts, 1) << presolve;
    int bar_iters = 0, method = -1;
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_BAR_ITER, &bar_iters), 0);
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_METHOD, &method), 0);
    EXPECT_GT(bar_iters, 0) << presolve;
    EXPECT_EQ(method, 3) << presolve;
  }
}

TEST_F(BarrierRoute, HandWorkedLpAndProgressAtTheBarrierLocation) {
  // max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 7,  0 <= x <= 3,  y >= 0:  x = 3, y = 1, 11,
  // duals (2, 0).
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  model->lp_params->solver_ipmsol = 1;
  int reports = 0;
  ASSERT_EQ(ZKsetCallback(model, count_barrier_reports, &reports), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusOptimal);
  const LpSolution *sol = model->lp_solution;
  EXPECT_NEAR(sol->x[0], 3, 1e-7);
  EXPECT_NEAR(sol->x[1], 1, 1e-7);
  EXPECT_NEAR(sol->y[0], 2, 1e-7);
  EXPECT_NEAR(sol->y[1], 0, 1e-7);
  EXPECT_NEAR(sol->pobj, 11, 1e-7);
  EXPECT_GT(reports, 0);
}

}  // namespace
