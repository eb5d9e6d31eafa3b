// The interior-point solver on the public netlib programs, read with the MPS reader and handed
// over as plain arrays: each reaches its published optimum to a relative 1e-6 with small
// residuals; the infeasible set is reported primal infeasible with a certificate that proves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ext/barrier/ipm.h"
#include "model/solver_model.h"
#include "tests/ext/barrier/model_arrays.h"
#include "tests/ext/barrier/test_lp.h"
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

// The larger netlib programs within a budget of iterations near the peers' interior points
// (which take 16-21 on ganges, 30-33 on d2q06c, 41-43 on 80bau3b and pilot87, 35-40 on pilot):
// from x = s = 1, with the normal equations regularised by a share of their largest entry and
// without centrality correctors, these took 48, 56, 62, 87 and more than 80, and ganges,
// d2q06c and pilot87 then sat twenty iterations at a floor of their residuals. The runs are
// deterministic (one thread); the budgets leave a margin of about a fifth.
struct IterationBudget {
  const char *file;
  int budget;
  bool quick;  // quick enough for the sanitizer builds
};
inline void PrintTo(const IterationBudget &c, std::ostream *out) {
  *out << c.file;
}
struct IpmIterations : PublicLpFixture, ::testing::WithParamInterface<IterationBudget> {};

TEST_P(IpmIterations, StayWithinTheBudget) {
  const IterationBudget &c = GetParam();
  if (kSanitizedBuild && !c.quick) GTEST_SKIP() << "minutes under the sanitizers";
  read(c.file);
  const barrier::IpmResult r = barrier::solve_lp(barlink_lp_arrays(model).view(), {});
  EXPECT_EQ(r.status, barrier::IpmStatus::kOptimal);
  EXPECT_LE(r.iterations, c.budget);
}

const IterationBudget kIterationBudgets[] = {
    {"netlib/ganges.mps.gz", 26, true},   {"netlib/degen3.mps.gz", 14, true},
    {"netlib/d2q06c.mps.gz", 25, false},  {"netlib/80bau3b.mps.gz", 36, false},
    {"netlib/pilot87.mps.gz", 42, false}, {"netlib/pilot.mps.gz", 66, false},
};

INSTANTIATE_TEST_SUITE_P(Netlib, IpmIterations, ::testing::ValuesIn(kIterationBudgets),
                         zktest::ParamName());

// The certificate is one the library's check accepts on the program's own data: on itest6 and
// woodinfe the first certificate met left a wrong-signed reach on a column without a bound.
TEST_P(IpmInfeasible, IsReportedInfeasibleWithAProofOnItsData) {
  read(GetParam());
  const barrier::LpArrays arrays = barlink_lp_arrays(model);
  const barrier::IpmResult r = barrier::solve_lp(arrays.view(), {});
  EXPECT_EQ(r.status, barrier::IpmStatus::kPrimalInfeasible);
  EXPECT_TRUE(barriertest::proves_infeasible(arrays, r.row_dual));
}

INSTANTIATE_TEST_SUITE_P(Infeasible, IpmInfeasible, ::testing::ValuesIn(kInfeasible),
                         zktest::ParamName());

}  // namespace
