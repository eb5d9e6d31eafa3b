// Whole solves of small MIPs by ZKsolveMIP at a presolve level, for the end-to-end tests of the
// presolve's passes: a solve with a pass's level bit must agree with the solve without presolve
// on the status and the optimum, and its solution must satisfy the original model.
#ifndef TESTS_MIP_PRESOLVE_LEVEL_SOLVE_H
#define TESTS_MIP_PRESOLVE_LEVEL_SOLVE_H

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

struct LevelSolved {
  int status = 0;
  double objective = 0;
  std::vector<double> x;
};

struct PresolveLevelSolve : ModelFixture {
  LevelSolved solve(const DenseLp &lp, int level) {
    return solve_with(lp, ZK_IPARAM_MIP_PRELEVEL, level);
  }
  // The solve of `lp` with the integer parameter `parameter` set to `value`.
  LevelSolved solve_with(const DenseLp &lp, int parameter, int value) {
    LevelSolved out;
    fresh();
    load_dense_lp(model, lp);
    EXPECT_EQ(ZKsetModelIntParameter(model, parameter, value), 0);
    EXPECT_EQ(ZKsolveMIP(model, &out.status), 0);
    if (out.status != 1) return out;
    out.x.resize(lp.costs.size());
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &out.objective), 0);
    EXPECT_EQ(ZKgetMIPPrimalSolution(model, out.x.data()), 0);
    return out;
  }
  // The solve at `level` against `plain`, the solve of `lp` without presolve.
  void expect_same(const DenseLp &lp, const LevelSolved &plain, int level) {
    const LevelSolved with = solve(lp, level);
    EXPECT_EQ(with.status, plain.status) << "level " << level;
    if (plain.status != 1 || with.status != 1) return;
    EXPECT_NEAR(with.objective, plain.objective, 1e-6 * (1 + std::fabs(plain.objective)))
        << "level " << level;
    EXPECT_EQ(mip_point_violation(lp, with.x), "") << "level " << level;
  }
  // Both solves of `lp`; true when the one without presolve is optimal.
  bool expect_alike(const DenseLp &lp, int level) {
    const LevelSolved plain = solve(lp, 0);
    expect_same(lp, plain, level);
    return plain.status == 1;
  }
};

#endif
