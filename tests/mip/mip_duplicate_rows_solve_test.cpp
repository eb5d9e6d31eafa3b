// The duplicate-row pass end to end: random small models whose rows come in pattern groups
// (parallel copies of a random sign and size, copies with entries doubled, shifted right-hand
// sides, every sense) over integer and continuous columns are solved by ZKsolveMIP at the default
// presolve level with level bit 0x800000 on and with the presolve off; both solves must agree on
// the status and the optimum, and the solution must satisfy the original model. Models with
// single-row columns in the groups' rows and pairs of rows over one integer and one other column
// take the rewrites and the two-row bound; set rows against knapsack rows over the same binaries
// take the class rules and their slack; set rows that a knapsack row implies take its cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "mippresolve/mip_duplicate_rows.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "zunka.h"

namespace {

constexpr int kDefaultLevel = 1022;

// Columns 0 to 3 integer in [0, 4], 4 and 5 continuous in [0, 5]; three base rows over random
// supports, each followed by one to three rows of its pattern. Right-hand sides lie around the
// rows' activity at a random point, mostly on its feasible side.
DenseLp random_pattern_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cost(-4, 4), coef(-3, 3), copies(1, 3);
  const std::vector<double> factors = {1, -1, 2, -2, 0.5, 3};
  DenseLp lp;
  lp.var_types = "IIIICC";
  lp.lower.assign(6, 0);
  lp.upper = {4, 4, 4, 4, 5, 5};
  std::vector<double> point(6);
  for (int j = 0; j < 6; ++j) {
    lp.costs.push_back(cost(gen));
    point[j] = static_cast<double>(gen() % 5);
  }
  for (int base = 0; base < 3; ++base) {
    std::vector<double> row(6, 0.0);
    for (int j = 0; j < 6; ++j)
      if (gen() % 2) row[j] = coef(gen) == 0 ? 1 : coef(gen);
    row[gen() % 6] = 1;
    for (int k = 0; k <= copies(gen); ++k) {
      const double f = k == 0 ? 1 : factors[gen() % factors.size()];
      const bool scatter = k > 0 && gen() % 3 == 0;
      std::vector<double> copy = row;
      double activity = 0;
      for (int j = 0; j < 6; ++j) {
        copy[j] *= scatter ? 1 + gen() % 2 : f;
        activity += copy[j] * point[j];
      }
      const char type = "LGE"[gen() % 3];
      const double shift = gen() % 10 == 0 ? -1 : static_cast<double>(gen() % 3);
      lp.a.push_back(copy);
      lp.types += type;
      lp.rhs.push_back(activity + (type == 'L' ? shift : type == 'G' ? -shift : 0));
    }
  }
  lp.sense = gen() % 2 ? 1 : -1;
  return lp;
}

// The pattern models with one or two columns of their own in random rows (integer or continuous
// in [0, 3]), so that parallel rows differ by single-row columns.
DenseLp random_single_column_model(std::mt19937 &gen) {
  DenseLp lp = random_pattern_model(gen);
  const int extra = 1 + static_cast<int>(gen() % 2);
  for (int t = 0; t < extra; ++t) {
    const size_t holder = gen() % lp.a.size();
    for (size_t i = 0; i < lp.a.size(); ++i)
      lp.a[i].push_back(i == holder ? static_cast<double>(gen() % 2 ? 1 : -2) : 0.0);
    lp.costs.push_back(static_cast<double>(gen() % 7) - 3);
    lp.lower.push_back(0);
    lp.upper.push_back(3);
    lp.var_types += gen() % 2 ? 'I' : 'C';
  }
  return lp;
}

// An integer K in [0, 4] and a column P in [0, 4] (integer or continuous) held by two rows that
// meet at P = 0 in a value X of K that is not whole, c K + a P >= c X and c K - b P <= c X, with
// two random rows over every column.
DenseLp random_two_row_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cost(-4, 4), coef(-3, 3), small(1, 3);
  DenseLp lp;
  lp.var_types = gen() % 2 ? "IIII" : "ICII";
  lp.lower.assign(4, 0);
  lp.upper.assign(4, 4);
  for (int j = 0; j < 4; ++j) lp.costs.push_back(cost(gen));
  const double x = (1 + 2 * static_cast<double>(gen() % 6)) / 4;
  const double c = small(gen);
  lp.a.push_back({c, static_cast<double>(small(gen)), 0, 0});
  lp.a.push_back({c, -static_cast<double>(small(gen)), 0, 0});
  lp.types = "GL";
  lp.rhs = {c * x, c * x};
  for (int i = 0; i < 2; ++i) {
    std::vector<double> row(4);
    double activity = 0;
    for (int j = 0; j < 4; ++j) {
      row[j] = coef(gen);
      activity += row[j] * static_cast<double>(gen() % 5);
    }
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(activity + static_cast<double>(gen() % 3));
  }
  lp.sense = gen() % 2 ? 1 : -1;
  return lp;
}

// Five binaries and a continuous column in [0, 5]: a set row "at most e of these literals" over
// four or five binaries, a knapsack row over the same literals with weights 1 to 5 that needs a
// random level of them (or allows it), or of unit weights and one heavier one, and a random row
// over every column.
DenseLp random_set_knapsack_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cost(-4, 4), weight(1, 5), coef(-3, 3);
  DenseLp lp;
  lp.var_types = "BBBBBC";
  lp.lower.assign(6, 0);
  lp.upper = {1, 1, 1, 1, 1, 5};
  for (int j = 0; j < 6; ++j) lp.costs.push_back(cost(gen));
  const int n = 4 + static_cast<int>(gen() % 2);
  // One time in two the knapsack row is l_1 + ... + l_e + w l_0 >= I over the e + 1 literals,
  // w from 1 to e + 1 and I from 1 to e - 1 + w.
  const bool heavy = gen() % 2 == 0;
  const double e = heavy ? n - 1 : static_cast<double>(1 + gen() % 3);
  const double heavy_weight = static_cast<double>(1 + gen() % n);
  const double heavy_level =
      static_cast<double>(1 + gen() % static_cast<unsigned>(e - 1 + heavy_weight));
  std::vector<double> set(6, 0.0), knapsack(6, 0.0);
  double complements = 0, total = 0;
  for (int j = 0; j < n; ++j) {
    const double sign = gen() % 4 == 0 ? -1 : 1;
    set[j] = sign;
    complements += sign < 0;
    knapsack[j] = sign * (heavy ? (j == n - 1 ? heavy_weight : 1) : weight(gen));
    total += std::fabs(knapsack[j]);
  }
  lp.a = {set, knapsack};
  lp.types = "L";
  lp.rhs = {e - complements};
  // The knapsack row's level over the literals, written back over the columns.
  const double level =
      heavy ? heavy_level : static_cast<double>(gen() % static_cast<unsigned>(total + 1));
  double shift = 0;
  for (int j = 0; j < n; ++j)
    if (knapsack[j] < 0) shift += knapsack[j];
  lp.types += heavy || gen() % 3 ? 'G' : 'L';
  lp.rhs.push_back(level + shift);
  std::vector<double> row(6);
  for (double &v : row) v = coef(gen);
  lp.a.push_back(row);
  lp.types += 'L';
  lp.rhs.push_back(static_cast<double>(gen() % 6));
  lp.sense = gen() % 2 ? 1 : -1;
  return lp;
}

// Twelve binaries: a set row "at most e literals" over the first five, a knapsack row "at most
// I" over the same literals with weights 1 to 6 whose level lets c of the smallest fit but not
// c + 1 (e is c or c + 1, so the knapsack row implies the set row), and two random rows over
// every column.
DenseLp random_implied_set_model(std::mt19937 &gen) {
  constexpr int kCols = 12, kLiterals = 5;
  std::uniform_int_distribution<int> cost(-4, 4), weight(1, 6), coef(-3, 3);
  DenseLp lp;
  lp.var_types = std::string(kCols, 'B');
  lp.lower.assign(kCols, 0);
  lp.upper.assign(kCols, 1);
  for (int j = 0; j < kCols; ++j) lp.costs.push_back(cost(gen));
  std::vector<double> set(kCols, 0.0), knapsack(kCols, 0.0), weights;
  double complements = 0, shift = 0;
  for (int j = 0; j < kLiterals; ++j) {
    const double sign = gen() % 4 == 0 ? -1 : 1;
    weights.push_back(weight(gen));
    set[j] = sign;
    knapsack[j] = sign * weights.back();
    complements += sign < 0;
    if (sign < 0) shift += knapsack[j];
  }
  std::sort(weights.begin(), weights.end());
  const int c = 1 + static_cast<int>(gen() % 3);
  double fits = 0;
  for (int q = 0; q < c; ++q) fits += weights[q];
  const double level = fits + static_cast<double>(gen() % static_cast<unsigned>(weights[c]));
  lp.a = {set, knapsack};
  lp.types = "LL";
  lp.rhs = {c + static_cast<double>(gen() % 2) - complements, level + shift};
  for (int i = 0; i < 2; ++i) {
    std::vector<double> row(kCols);
    for (double &v : row) v = coef(gen);
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(static_cast<double>(gen() % 6));
  }
  lp.sense = gen() % 2 ? 1 : -1;
  return lp;
}

using DuplicateRowSolve = PresolveLevelSolve;

TEST_F(DuplicateRowSolve, RandomPatternGroupModelsSolveAlikeWithTheBitOn) {
  std::mt19937 gen(20261215);
  int optimal = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp lp = random_pattern_model(gen);
    optimal += expect_alike(lp, kDefaultLevel | kMipLevelDuplicateRows);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 80);
}

TEST_F(DuplicateRowSolve, RandomModelsWithSingleRowColumnsTwoRowPairsAndSetRowsSolveAlike) {
  std::mt19937 gen(20261225);
  int optimal = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp lp = trial % 3 == 0   ? random_two_row_model(gen)
                       : trial % 3 == 1 ? random_single_column_model(gen)
                                        : random_set_knapsack_model(gen);
    optimal += expect_alike(lp, kDefaultLevel | kMipLevelDuplicateRows);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 80);
}

TEST_F(DuplicateRowSolve, RandomSetRowsThatAKnapsackRowImpliesSolveAlike) {
  std::mt19937 gen(20261228);
  int optimal = 0;
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    optimal += expect_alike(random_implied_set_model(gen), kDefaultLevel | kMipLevelDuplicateRows);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(optimal, 80);
}

}  // namespace
