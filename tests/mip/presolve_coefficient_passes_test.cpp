// The coefficient pass and the bound propagation end to end: random small mixed models (integer
// and continuous columns, rows of integer coefficients, each model feasible) are solved by
// ZKsolveMIP with the presolve's default passes and the coefficient passes' level bit, with and
// without the coefficient tightening, and with the presolve off; the solves must agree on the
// status and the optimum, and the solution must satisfy the original model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mippresolve/mip_coefficient_pass.h"
#include "mippresolve/mip_coefficient_tightening.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "zunka.h"

namespace {

using PresolveCoefficientPasses = PresolveLevelSolve;

TEST_F(PresolveCoefficientPasses, RandomMixedModelsSolveAlikeWithAndWithoutThePasses) {
  const int levels[] = {1022, 1022 | kMipLevelCoefficientPasses};
  int optimal = 0;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp lp = oracle_random_mip(seed, 4, 2 + seed % 2, 3 + seed % 3);
    const LevelSolved plain = solve(lp, 0);
    for (int level : levels) expect_same(lp, plain, level);
    ASSERT_FALSE(HasFailure());
    optimal += plain.status == 1;
  }
  EXPECT_GT(optimal, 60);
}

}  // namespace
