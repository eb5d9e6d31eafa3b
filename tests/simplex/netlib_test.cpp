// The public LP test sets read with ZKreadMPSFile and solved through ZKoptimize: every netlib
// LP to its published optimum by the primal and by the dual simplex (and the dual simplex
// without scaling), with the solution passing the check on the model's data and a second solve
// taking no iterations; every LP of the infeasible set reported infeasible by both methods.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "model/solution_records.h"
#include "simplex/simplex_params.h"
#include "tests/support/public_lps.h"
#include "tests/support/test_names.h"

namespace {

struct Setting {
  const char *name;
  int method;
  int scaling;
};
const Setting kSettings[] = {{"primal", 1, 1}, {"dual", 2, 1}, {"dual unscaled", 2, 0}};

struct PublicSetTest : PublicLpFixture {
  // The information items report what the solution record holds.
  void expect_info_agrees(int method) {
    const LpSolution *sol = model->lp_solution;
    double value = 0;
    int count = -1;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &value), 0);
    EXPECT_EQ(value, sol->pobj);
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_PINFEAS, &value), 0);
    EXPECT_EQ(value, sol->pinfeas);
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_DINFEAS, &value), 0);
    EXPECT_EQ(value, sol->dinfeas);
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_SIM_ITER, &count), 0);
    EXPECT_EQ(count, static_cast<int>(sol->sim_iters));
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MODEL_STATUS, &count), 0);
    EXPECT_EQ(count, kSolStatusBasicOptimal);
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_METHOD, &count), 0);
    EXPECT_EQ(count, method);
  }
};

struct NetlibSolve : PublicSetTest, ::testing::WithParamInterface<std::tuple<NetlibLp, Setting>> {};

TEST_P(NetlibSolve, ReachesThePublishedOptimum) {
  const auto &[lp, s] = GetParam();
  read(lp.file);
  model->simplex_params->lp_scale = s.scaling;
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, s.method, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  const LpSolution *sol = model->lp_solution;
  EXPECT_LE(std::fabs(sol->pobj - lp.optimum), 1e-7 * std::fabs(lp.optimum));
  EXPECT_EQ(sol->pobj, sol->dobj);
  EXPECT_LE(sol->pinfeas, 1e-6);
  EXPECT_LE(sol->dinfeas, 1e-6);
  EXPECT_GT(sol->sim_iters, 0);
  EXPECT_EQ(sol->method, s.method + 1);
  expect_info_agrees(s.method);
  ASSERT_EQ(ZKoptimize(model, s.method, &status), 0);
  EXPECT_EQ(sol->sim_iters, 0);
  EXPECT_LE(std::fabs(sol->pobj - lp.optimum), 1e-7 * std::fabs(lp.optimum));
}

INSTANTIATE_TEST_SUITE_P(Netlib, NetlibSolve,
                         ::testing::Combine(::testing::ValuesIn(kNetlib),
                                            ::testing::ValuesIn(kSettings)),
                         zktest::ParamName());

struct InfeasibleSolve : PublicSetTest,
                         ::testing::WithParamInterface<std::tuple<const char *, Setting>> {};

TEST_P(InfeasibleSolve, IsReportedInfeasible) {
  const auto &[file, s] = GetParam();
  read(file);
  model->simplex_params->lp_scale = s.scaling;
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, s.method, &status), 0);
  EXPECT_EQ(status, kSolStatusInfeasible);
  EXPECT_EQ(model->lp_solution->primal_status, kSolStatusInfeasible);
}

INSTANTIATE_TEST_SUITE_P(Infeasible, InfeasibleSolve,
                         ::testing::Combine(::testing::ValuesIn(kInfeasible),
                                            ::testing::ValuesIn(kSettings)),
                         zktest::ParamName());

}  // namespace
