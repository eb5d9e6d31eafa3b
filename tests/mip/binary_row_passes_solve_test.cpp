// The passes on rows of one binary (threshold rows among them), on switched columns and the dual
// fixing of binaries of one row, end to end: random small models are solved by ZKsolveMIP at the
// default presolve level with the pass's level bit and with the presolve off; both solves must
// agree on the status and the optimum, and the solution must satisfy the original model.
#include <gtest/gtest.h>

#include <random>

#include "presolve/mip_binary_expression_rows.h"
#include "presolve/mip_sign_dual_fixing.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/presolve/random_expression_rows.h"
#include "tests/presolve/random_odd_binary_row.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/presolve/random_switched_mip.h"
#include "tests/presolve/random_threshold_rows.h"

namespace {

constexpr int kDefaultLevel = 1022;

using BinaryRowPassesSolve = PresolveLevelSolve;

TEST_F(BinaryRowPassesSolve, SwitchedColumnModelsSolveAlikeWithTheBitOn) {
  std::mt19937 gen(30129);
  int optimal = 0;
  for (int trial = 0; trial < 80; ++trial) {
    SCOPED_TRACE(trial);
    optimal += expect_alike(random_switched_mip(gen), kDefaultLevel | kMipLevelOneBinaryRows);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 40);
}

// A switched model with one more continuous column of no switch, parallel (ratio 1 or 2) to a
// switched column over its group's two rows, of drawn cost and bounds (free, from 0, up to 3).
DenseLp with_parallel_plain_column(std::mt19937 &gen) {
  DenseLp lp = random_switched_mip(gen);
  const int twin = static_cast<int>(gen() % 12);
  const double r = gen() % 2 ? 2 : 1;
  std::uniform_int_distribution<int> cost(-8, 8);
  for (size_t i = 0; i < lp.a.size(); ++i) lp.a[i].push_back(i < 12 ? 0 : r * lp.a[i][twin]);
  lp.costs.push_back(lp.sense * cost(gen) / 2.0);
  lp.lower.push_back(gen() % 2 ? -1e30 : 0);
  lp.upper.push_back(gen() % 3 ? 1e30 : 3);
  lp.var_types += 'C';
  return lp;
}

TEST_F(BinaryRowPassesSolve, SwitchedColumnsBesideAParallelPlainColumnSolveAlikeWithTheBitOn) {
  std::mt19937 gen(301291);
  int optimal = 0;
  for (int trial = 0; trial < 80; ++trial) {
    SCOPED_TRACE(trial);
    optimal +=
        expect_alike(with_parallel_plain_column(gen), kDefaultLevel | kMipLevelOneBinaryRows);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 40);
}

TEST_F(BinaryRowPassesSolve, ExpressionRowModelsSolveAlikeWithTheBitOn) {
  std::mt19937 gen(30128);
  int optimal = 0;
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE(trial);
    optimal += expect_alike(random_expression_rows(gen), kDefaultLevel | kMipLevelOneBinaryRows);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 40);
}

TEST_F(BinaryRowPassesSolve, ThresholdRowModelsSolveAlikeWithTheBitOn) {
  std::mt19937 gen(301281);
  int optimal = 0;
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE(trial);
    optimal += expect_alike(random_threshold_rows(gen), kDefaultLevel | kMipLevelOneBinaryRows);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 40);
}

TEST_F(BinaryRowPassesSolve, SmallModelsSolveAlikeWithTheDualFixingBitOn) {
  std::mt19937 gen(30130);
  RandomMipShape shape;
  shape.half_unit_width = true;
  int optimal = 0;
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE(trial);
    optimal += expect_alike(random_small_mip(gen, shape), kDefaultLevel | kMipLevelSignDualFixing);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 40);
}

TEST_F(BinaryRowPassesSolve, OddBinaryRowModelsSolveAlikeWithTheDualFixingBitOn) {
  std::mt19937 gen(301307);
  int optimal = 0;
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE(trial);
    optimal += expect_alike(random_odd_binary_row(gen), kDefaultLevel | kMipLevelSignDualFixing);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 40);
}

}  // namespace
