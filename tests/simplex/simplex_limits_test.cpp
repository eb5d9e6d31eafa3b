// Stopping a simplex run: a progress callback that asks to stop, the time limit, the iteration
// limit and the objective cut-off, each with its error code and statuses; the progress the
// callback sees; and the settings the parameter sets give the next run.
#include <gtest/gtest.h>

#include <vector>

#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "simplex/simplex_settings.h"
#include "simplex/simplex_work.h"
#include "tests/support/tiny_lp.h"

namespace {

struct Seen {
  int answer = 0;
  int stop_after = 0;  // calls at iteration locations before the answer is given
  std::vector<int> locations;
  std::vector<int> final_report;
  std::vector<double> iterations;
};

int watch(SolverModel *model, int location, void *data) {
  auto *seen = static_cast<Seen *>(data);
  seen->locations.push_back(location);
  seen->final_report.push_back(model->lp_solution ? model->lp_solution->final_report : -1);
  const SimplexWork *w = model->simplex_work;
  seen->iterations.push_back(w ? w->phase1_iters + w->phase2_iters : -1);
  if (location > 1) return 0;
  return --seen->stop_after < 0 ? seen->answer : 0;
}

struct LimitTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(load_tiny_lp(model, random_lp(60, 80, 7)), 0);
    // The plain route is watched here: the presolve reports at its own location and solves a
    // reduced model.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  }
  void watch_every_call(Seen *seen) {
    ASSERT_EQ(ZKsetCallback(model, watch, seen), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
  }
  double full_solve_objective() {
    SolverModel *other = nullptr;
    int error = 0;
    other = ZKcreateModel(env, &error);
    EXPECT_EQ(load_tiny_lp(other, random_lp(60, 80, 7)), 0);
    EXPECT_EQ(ZKoptimize(other, 2, nullptr), 0);
    double objective = other->lp_solution->pobj;
    ZKdeleteModel(&other);
    return objective;
  }
};

TEST_F(LimitTest, ACallbackThatAsksToStopEndsTheSolveWithUserInterrupt) {
  for (int answer : {1, 5, -7}) {
    for (int method : {1, 2}) {
      fresh();
      Seen seen;
      seen.answer = answer;
      seen.stop_after = 3;
      watch_every_call(&seen);
      int status = -1;
      EXPECT_EQ(ZKoptimize(model, method, &status), ZKERR_USER_INTERRUPT) << answer;
      EXPECT_EQ(model->last_solve_error, ZKERR_USER_INTERRUPT);
      EXPECT_EQ(model->lp_solution->sim_iters, 4);
      EXPECT_TRUE(status == kSolStatusFeasible || status == kSolStatusUnknown) << status;
      // Iterations report at the method's location; the closing reports follow, forced.
      const int location = method == 1 ? kLocPrimalSimplex : kLocDualSimplex;
      ASSERT_GE(seen.locations.size(), 6u);
      EXPECT_EQ(seen.locations[0], location);
      EXPECT_EQ(seen.locations[seen.locations.size() - 2], location);
      EXPECT_EQ(seen.locations.back(), kLocSolveEnd);
      EXPECT_EQ(seen.final_report.back(), 1);
      EXPECT_EQ(seen.final_report.front(), 0);
      EXPECT_EQ(model->lp_solution->final_report, 0);
    }
  }
}

TEST_F(LimitTest, TheCallbackSeesTheRunningIterationCount) {
  Seen seen;
  watch_every_call(&seen);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  const double total = model->lp_solution->sim_iters;
  ASSERT_GT(total, 3);
  for (size_t k = 0; k + 2 < seen.iterations.size(); ++k)
    EXPECT_EQ(seen.iterations[k], static_cast<double>(k + 1));
}

TEST_F(LimitTest, AnExpiredTimeLimitEndsTheSolveWithTimeLimit) {
  for (int method : {1, 2}) {
    fresh();
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 0.0), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, method, &status), ZKERR_TIME_LIMIT);
    EXPECT_EQ(model->last_solve_error, ZKERR_TIME_LIMIT);
    EXPECT_TRUE(status == kSolStatusFeasible || status == kSolStatusUnknown) << status;
  }
}

TEST_F(LimitTest, TheIterationLimitEndsTheSolveWithIterationLimit) {
  const double optimum = full_solve_objective();
  for (int method : {1, 2}) {
    fresh();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_ITRLMT, 5), 0);
    EXPECT_EQ(ZKoptimize(model, method, nullptr), ZKERR_ITERATION_LIMIT);
    EXPECT_EQ(model->last_solve_error, ZKERR_ITERATION_LIMIT);
    EXPECT_EQ(model->lp_solution->sim_iters, 5);
    if (method == 2) {
      // The dual simplex stops at a dual feasible basis: its objective bounds the maximum.
      EXPECT_EQ(model->lp_solution->dual_status, kSolStatusFeasible);
      EXPECT_GE(model->lp_solution->dobj, optimum - 1e-9);
    } else {
      // The primal simplex stops at a feasible point below the maximum.
      EXPECT_EQ(model->lp_solution->primal_status, kSolStatusFeasible);
      EXPECT_LE(model->lp_solution->pobj, optimum + 1e-9);
    }
    // Raising the limit lets the next solve finish from where this one stopped.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_ITRLMT, -1), 0);
    EXPECT_EQ(ZKoptimize(model, method, nullptr), 0);
    EXPECT_NEAR(model->lp_solution->pobj, optimum, 1e-7);
    EXPECT_EQ(model->last_solve_error, 0);
  }
}

TEST_F(LimitTest, AnObjectiveWorseThanTheCutOffGivesStatusCutoff) {
  const double optimum = full_solve_objective();  // a maximum
  struct Case {
    double cutoff;
    int status;
  };
  const Case cases[] = {{optimum + 1.0, kSolStatusCutoff}, {optimum - 1.0, kSolStatusBasicOptimal}};
  for (const Case &c : cases) {
    fresh();
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_CUTOFFVAL, c.cutoff), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
    EXPECT_EQ(status, c.status) << c.cutoff;
    // Clearing the flag solves to the optimum again.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_USECUTOFFVAL, 0), 0);
    EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_NEAR(model->lp_solution->pobj, optimum, 1e-7);
  }
}

// The sets store the values in the model's parameters; the next run reads them once, with the
// iteration limit truncated (negative: none) and the tolerances held inside 1e-11 .. 1e-4.
TEST_F(LimitTest, ParameterSetsReachTheSettingsOfTheNextRun) {
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  ASSERT_NE(model->simplex_work, nullptr);
  struct Case {
    int id;
    double value;
    double SimplexSettings::*field;
    double expected;
  };
  const Case cases[] = {
      {ZK_DPARAM_LP_ITRLMT, -1.0, &SimplexSettings::iter_limit, 2147483647.0},
      {ZK_DPARAM_LP_ITRLMT, 12.7, &SimplexSettings::iter_limit, 12.0},
      {ZK_DPARAM_SOLVER_TIMLMT, 3.5, &SimplexSettings::time_limit, 3.5},
      {ZK_DPARAM_SOLVER_TIMLMT, -4.0, &SimplexSettings::time_limit, -1.0},
      {ZK_DPARAM_SOLVER_FEASTOL, 1e-3, &SimplexSettings::feastol, 1e-4},
      {ZK_DPARAM_SOLVER_OPTTOL, 1e-8, &SimplexSettings::opttol, 1e-8},
      {ZK_DPARAM_SOLVER_CUTOFFVAL, 42.0, &SimplexSettings::cutoff, 42.0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ZKsetModelDouParameter(model, c.id, c.value), 0);
    EXPECT_EQ(simplex_read_settings(model).*c.field, c.expected) << c.id << " " << c.value;
  }
  EXPECT_TRUE(simplex_read_settings(model).use_cutoff);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_USECUTOFFVAL, 1), 0);
  EXPECT_TRUE(simplex_read_settings(model).use_cutoff);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_USECUTOFFVAL, 0), 0);
  EXPECT_FALSE(simplex_read_settings(model).use_cutoff);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_ITRLMT, 30), 0);
  EXPECT_EQ(simplex_read_settings(model).iter_limit, 30.0);
}

}  // namespace
