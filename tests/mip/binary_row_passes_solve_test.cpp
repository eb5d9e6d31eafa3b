// The passes on rows of one binary (threshold rows among them), on switched columns and the dual
// fixing of binaries of one row, end to end: random small models are solved by ZKsolveMIP at the
// default presolve level with the pass's level bit and with the presolve off; both solves must
// agree on the status and the optimum, and the solution must satisfy the original model.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mippresolve/mip_binary_expression_rows.h"
#include "mippresolve/mip_sign_dual_fixing.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/presolve/random_expression_rows.h"
#include "tests/presolve/random_odd_binary_row.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/presolve/random_switched_mip.h"
#include "tests/presolve/random_threshold_rows.h"
#include "tests/presolve/random_two_row_binaries.h"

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
  // The passes before it often rewrite these rows first: many models, for the few that reach it.
  std::mt19937 gen(301281);
  int optimal = 0;
  for (int trial = 0; trial < 500; ++trial) {
    SCOPED_TRACE(trial);
    optimal += expect_alike(random_threshold_rows(gen), kDefaultLevel | kMipLevelOneBinaryRows);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 160);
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

// Integers x1, x2 in [0, 3], a binary y and continuous s, t from 0 (unbounded, or up to 4): a row
// a1 x1 + a2 x2 + b y - s <= r that s can always repair, one c1 x1 + c2 x2 + t >= q that t can,
// and one more over x1, x2 and y of random signs and sense; costs of either sign, s and t's
// small and positive mostly.
DenseLp random_repair_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), cost(-4, 4), small(0, 4), side(-2, 4);
  DenseLp lp;
  lp.sense = 1;
  lp.costs = {static_cast<double>(cost(gen)), static_cast<double>(cost(gen)),
              static_cast<double>(cost(gen)), small(gen) / 2.0, small(gen) / 2.0};
  lp.lower.assign(5, 0);
  lp.upper = {3, 3, 1, gen() % 3 ? 1e30 : 4, gen() % 3 ? 1e30 : 4};
  lp.var_types = "IIBCC";
  lp.a = {{static_cast<double>(coef(gen)), static_cast<double>(coef(gen)),
           static_cast<double>(coef(gen)), -1, 0},
          {static_cast<double>(coef(gen)), static_cast<double>(coef(gen)), 0, 0, 1},
          {static_cast<double>(coef(gen)), static_cast<double>(coef(gen)),
           static_cast<double>(coef(gen)), 0, 0}};
  lp.types = std::string("LG") + (gen() % 2 ? 'L' : 'G');
  lp.rhs = {static_cast<double>(side(gen)), static_cast<double>(side(gen)),
            static_cast<double>(side(gen))};
  return lp;
}

TEST_F(BinaryRowPassesSolve, RepairableRowModelsSolveAlikeWithTheDualFixingBitOn) {
  std::mt19937 gen(301302);
  int optimal = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    optimal += expect_alike(random_repair_mip(gen), kDefaultLevel | kMipLevelSignDualFixing);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 60);
}

TEST_F(BinaryRowPassesSolve, TwoRowBinaryModelsSolveAlikeWithTheDualFixingBitOn) {
  std::mt19937 gen(301304);
  int optimal = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = trial % 2 ? random_two_row_binaries(gen) : random_cover_rows(gen);
    optimal += expect_alike(model, kDefaultLevel | kMipLevelSignDualFixing);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 90);
}

}  // namespace
