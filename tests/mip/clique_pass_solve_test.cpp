// The clique pass end to end: random small models of aggregated bound rows and packing rows over
// binaries, and of packing rows alone that meet in every way, are solved by ZKsolveMIP at the
// default presolve level with the clique pass's level bit (with and without the per-row clique
// reduction's) and with the presolve off; both solves must agree on the status and the optimum,
// and the solution must satisfy the original model.
#include <gtest/gtest.h>

#include <random>

#include "mippresolve/mip_clique_pass.h"
#include "mippresolve/mip_row_clique_reduce.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/presolve/random_bound_row_mip.h"
#include "tests/presolve/random_clique_rows.h"

namespace {

constexpr int kDefaultLevel = 1022;

using CliquePassSolve = PresolveLevelSolve;

TEST_F(CliquePassSolve, RandomBoundRowModelsSolveAlikeWithTheBitOn) {
  std::mt19937 gen(31108);
  int optimal = 0;
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp lp = random_bound_row_mip(gen);
    const int level = kDefaultLevel | kMipLevelCliquePass | (trial % 2 ? kMipLevelRowCliques : 0);
    optimal += expect_alike(lp, level);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 60);
}

TEST_F(CliquePassSolve, RandomPackingRowModelsSolveAlikeWithTheBitOn) {
  std::mt19937 gen(31111);
  int optimal = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp lp = random_clique_rows_model(gen, 7, 5, 12);
    const int level = kDefaultLevel | kMipLevelCliquePass | (trial % 2 ? kMipLevelRowCliques : 0);
    optimal += expect_alike(lp, level);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 100);
}

}  // namespace
