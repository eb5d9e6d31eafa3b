// The interior-point solver on the public netlib programs, read with the MPS reader and handed
// over as plain arrays: each reaches its published optimum to a relative 1e-6 with small
// residuals; the infeasible set is reported primal infeasible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ext/barrier/ipm.h"
#include "model/solver_model.h"
#include "tests/ext/barrier/model_arrays.h"
#include "tests/support/public_lps.h"

namespace {

struct IpmNetlib : PublicLpFixture, ::testing::WithParamInterface<NetlibLp> {};
struct IpmInfeasible : PublicLpFixture, ::testing::WithParamInterface<const char *> {};

TEST_P(IpmNetlib, ReachesThePublishedOptimum) {
  const NetlibLp &lp = GetParam();
  read(lp.file);
  const barrier::LpArrays arrays = barlink_lp_arrays(model);
  const barrier::IpmResult r = barrier::solve_lp(arrays.view(), {});
  ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
  const double objective = model->obj_sense * r.primal_obj + model->obj_const;
  EXPECT_LE(std::fabs(objective - lp.optimum), 1e-6 * std::fabs(lp.optimum));
  const double scale = 1.0 + std::fabs(lp.optimum);
  EXPECT_LE(std::fabs(r.primal_obj - r.dual_obj), 1e-6 * scale);
  EXPECT_LE(r.primal_infeas, 1e-6 * (1.0 + barriertest::largest_bound(arrays)));
  EXPECT_LE(r.dual_infeas, 1e-6 * (1.0 + barriertest::largest_cost(arrays)));
}

INSTANTIATE_TEST_SUITE_P(Netlib, IpmNetlib, ::testing::ValuesIn(kNetlib), zktest::ParamName());

TEST_P(IpmInfeasible, IsReportedInfeasible) {
  read(GetParam());
  const barrier::LpArrays arrays = barlink_lp_arrays(model);
  EXPECT_EQ(barrier::solve_lp(arrays.view(), {}).status, barrier::IpmStatus::kPrimalInfeasible);
}

INSTANTIATE_TEST_SUITE_P(Infeasible, IpmInfeasible, ::testing::ValuesIn(kInfeasible),
                         zktest::ParamName());

}  // namespace
