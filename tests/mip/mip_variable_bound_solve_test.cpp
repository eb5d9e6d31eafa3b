// The variable-bound pass end to end: random small models of binaries that switch continuous and
// integer columns (variable upper bounds, complemented bounds, binary-integer equations, forcing
// rows over the binaries) are solved by ZKsolveMIP at the default presolve level and with the
// presolve off (and, every other model, with the aggregation of variable upper bounds too); both
// solves must agree on the status and the optimum, and the solution must satisfy the original
// model. Models of variable lower bounds of a continuous column and of bound rows, and models of
// integer columns in two rows, go the same way with level bit 0x80000 on.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mippresolve/mip_variable_bounds.h"
#include "mippresolve/mip_vub_aggregation.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "zunka.h"

namespace {

constexpr int kDefaultLevel = 1022;

// Columns 0 to 2 binaries, 3 and 4 continuous in [0, 6], 5 integer in [0, 8]. Each binary gets a
// two-column row of a drawn kind with one of columns 3 to 5, binary 0 may switch both continuous
// columns as well, two forcing rows join two binaries to the third, and a budget row holds
// everything.
DenseLp random_switch_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cost(-4, 4), kind(0, 3), small(1, 3);
  DenseLp lp;
  lp.var_types = "BBBCCI";
  lp.lower.assign(6, 0);
  lp.upper = {1, 1, 1, 6, 6, 8};
  for (int j = 0; j < 6; ++j) lp.costs.push_back(cost(gen));
  for (int P = 0; P < 3; ++P) {
    const int x = 3 + static_cast<int>(gen() % 3);
    std::vector<double> row(6, 0.0);
    switch (kind(gen)) {
      case 0:  // x <= ub(x) P
        row[x] = 1;
        row[P] = -lp.upper[x];
        lp.types += 'L';
        lp.rhs.push_back(0);
        break;
      case 1:  // x + ub(x) P <= ub(x)
        row[x] = 1;
        row[P] = lp.upper[x];
        lp.types += 'L';
        lp.rhs.push_back(lp.upper[x]);
        break;
      case 2:  // t P + x = b over the integer column
        row[P] = small(gen);
        row[5] = 1;
        lp.types += 'E';
        lp.rhs.push_back(row[P] * static_cast<double>(gen() % 2) + static_cast<double>(gen() % 6));
        break;
      default:  // -x + ub(x) P >= 0
        row[x] = -1;
        row[P] = lp.upper[x];
        lp.types += 'G';
        lp.rhs.push_back(0);
    }
    lp.a.push_back(row);
  }
  // Binary 0 switches both continuous columns, one time in two.
  for (int x = 3; x < 5 && gen() % 2 == 0; ++x) {
    std::vector<double> row(6, 0.0);
    row[x] = 1;
    row[0] = -lp.upper[x];
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(0);
  }
  for (int f = 0; f < 2; ++f) {
    std::vector<double> row(6, 0.0);
    const int large = static_cast<int>(gen() % 3);
    for (int j = 0; j < 3; ++j) row[j] = j == large ? -2 : 1;
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(0);
  }
  std::vector<double> budget(6, 0.0);
  for (int j = 0; j < 6; ++j) budget[j] = small(gen);
  lp.a.push_back(budget);
  lp.types += 'L';
  lp.rhs.push_back(4.0 + static_cast<double>(gen() % 10));
  lp.sense = gen() % 2 == 0 ? 1 : -1;
  return lp;
}

// Column 0 continuous P in [0, 20] and columns 1 to 4 binaries, each with a bound P >= r y or
// P >= r (1 - y); two rows over the binaries (covers, implications, partitions); s (column 5,
// integer in [0, 4]) bounds x (column 6, integer in [0, 3]) through x <= s, and binary 1 switches
// s and x with a drawn coefficient; a budget row holds everything.
DenseLp random_lower_bound_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cost(-4, 4), ratio(1, 9), kind(0, 2);
  DenseLp lp;
  lp.var_types = "CBBBBII";
  lp.lower.assign(7, 0);
  lp.upper = {20, 1, 1, 1, 1, 4, 3};
  for (int j = 0; j < 7; ++j) lp.costs.push_back(cost(gen));
  for (int y = 1; y <= 4; ++y) {
    std::vector<double> row(7, 0.0);
    const double r = ratio(gen);
    const bool comp = gen() % 4 == 0;
    row[0] = 1;
    row[y] = comp ? r : -r;
    lp.a.push_back(row);
    lp.types += 'G';
    lp.rhs.push_back(comp ? r : 0);
  }
  for (int k = 0; k < 2; ++k) {
    std::vector<double> row(7, 0.0);
    const int a = 1 + static_cast<int>(gen() % 4), b = 1 + static_cast<int>(gen() % 4);
    row[a] = 1;
    row[b] = kind(gen) == 0 ? -1 : 1;
    lp.types += row[b] < 0 ? 'L' : "GE"[gen() % 2];
    lp.rhs.push_back(row[b] < 0 ? 0 : 1);
    lp.a.push_back(row);
  }
  lp.a.push_back({0, 0, 0, 0, 0, -1, 1});
  lp.types += 'L';
  lp.rhs.push_back(0);
  lp.a.push_back({0, -static_cast<double>(5 + gen() % 5), 0, 0, 0, 1, 1});
  lp.types += 'L';
  lp.rhs.push_back(0);
  std::vector<double> budget(7, 1.0);
  lp.a.push_back(budget);
  lp.types += 'L';
  lp.rhs.push_back(8.0 + static_cast<double>(gen() % 10));
  lp.sense = gen() % 2 == 0 ? 1 : -1;
  return lp;
}

// Integer columns 0 to 4 in [0, 3], binaries 5 and 6: three-term rows x + b y + c z (sense) r for
// x = 0 and x = 1, each x in one further row, rows over the other pairs alone and a budget row.
DenseLp random_two_row_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cost(-3, 3), coin(0, 1);
  DenseLp lp;
  lp.var_types = "IIIIIBB";
  lp.lower.assign(7, 0);
  lp.upper = {3, 3, 3, 3, 3, 1, 1};
  for (int j = 0; j < 7; ++j) lp.costs.push_back(cost(gen));
  for (int x = 0; x < 2; ++x) {
    const int y = 2 + x, z = 4 + x;
    std::vector<double> three(7, 0.0), other(7, 0.0), pair(7, 0.0);
    three[x] = coin(gen) ? 1 : -1;
    three[y] = 1 + static_cast<double>(gen() % 2);
    three[z] = coin(gen) ? 1 : -1;
    lp.a.push_back(three);
    lp.types += "LGE"[gen() % 3];
    lp.rhs.push_back(static_cast<double>(gen() % 3));
    other[x] = 1;
    other[6 - x] = coin(gen) ? 2 : -2;
    lp.a.push_back(other);
    lp.types += coin(gen) ? 'L' : 'G';
    lp.rhs.push_back(static_cast<double>(gen() % 3));
    pair[y] = three[y];
    pair[z] = three[z];
    lp.a.push_back(pair);
    lp.types += coin(gen) ? 'L' : 'G';
    lp.rhs.push_back(static_cast<double>(gen() % 4) - 1);
  }
  lp.a.push_back(std::vector<double>(7, 1.0));
  lp.types += 'L';
  lp.rhs.push_back(6.0 + static_cast<double>(gen() % 6));
  lp.sense = coin(gen) ? 1 : -1;
  return lp;
}

using VariableBoundSolve = PresolveLevelSolve;

TEST_F(VariableBoundSolve, RandomSwitchedModelsSolveAlikeWithAndWithoutThePresolve) {
  std::mt19937 gen(20261224);
  int optimal = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp lp = random_switch_model(gen);
    optimal += expect_alike(lp, kDefaultLevel | (trial % 2 ? kMipLevelBoundAggregation : 0));
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 100);
}

TEST_F(VariableBoundSolve, RandomLowerBoundModelsSolveAlikeWithTheMergeOn) {
  std::mt19937 gen(20261226);
  int optimal = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp lp = random_lower_bound_model(gen);
    optimal += expect_alike(lp, kDefaultLevel | kMipLevelLowerBoundMerge);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 100);
}

TEST_F(VariableBoundSolve, RandomTwoRowIntegerModelsSolveAlikeWithTheBitOn) {
  std::mt19937 gen(20261227);
  int optimal = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp lp = random_two_row_model(gen);
    optimal += expect_alike(lp, kDefaultLevel | kMipLevelLowerBoundMerge);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 100);
}

}  // namespace
