// The coefficient pass and the bound propagation end to end: random small mixed models (integer
// and continuous columns, rows of integer coefficients, each model feasible) are solved by
// ZKsolveMIP with the presolve's default passes and the coefficient passes' level bit, with and
// without the coefficient tightening, and with the presolve off; the solves must agree on the
// status and the optimum, and the solution must satisfy the original model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "presolve/mip_coefficient_pass.h"
#include "presolve/mip_coefficient_tightening.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

struct Solved {
  int status = 0;
  double objective = 0;
  std::vector<double> x;
};

struct PresolveCoefficientPasses : ModelFixture {
  Solved solve(const DenseLp &lp, int level) {
    Solved out;
    fresh();
    load_dense_lp(model, lp);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, level), 0);
    EXPECT_EQ(ZKsolveMIP(model, &out.status), 0);
    if (out.status != 1) return out;
    out.x.resize(lp.costs.size());
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &out.objective), 0);
    EXPECT_EQ(ZKgetMIPPrimalSolution(model, out.x.data()), 0);
    return out;
  }
};

TEST_F(PresolveCoefficientPasses, RandomMixedModelsSolveAlikeWithAndWithoutThePasses) {
  const int levels[] = {1022 | kMipLevelCoefficientPasses,
                        1022 | kMipLevelCoefficientPasses | kMipLevelCoefficientTightening};
  int optimal = 0;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp lp = oracle_random_mip(seed, 4, 2 + seed % 2, 3 + seed % 3);
    const Solved plain = solve(lp, 0);
    for (int level : levels) {
      SCOPED_TRACE(level);
      const Solved with = solve(lp, level);
      ASSERT_EQ(with.status, plain.status);
      if (plain.status != 1) continue;
      EXPECT_NEAR(with.objective, plain.objective, 1e-6 * (1 + std::fabs(plain.objective)));
      EXPECT_EQ(mip_point_violation(lp, with.x), "");
    }
    optimal += plain.status == 1;
  }
  EXPECT_GT(optimal, 60);
}

}  // namespace
