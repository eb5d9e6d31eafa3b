// Random models of set-packing rows. random_packing_mip(gen): maximising models of set-packing rows
// with nearly equal costs and a knapsack row over 12 binaries, with one general integer in the
// knapsack (which keeps the model from the root's enumeration of 0-1 models): the plain split's
// children seldom decide anything, and sub-MIPs' presolves find points of their own.
#ifndef TESTS_MIP_RANDOM_PACKING_MIP_H
#define TESTS_MIP_RANDOM_PACKING_MIP_H

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

inline DenseLp random_packing_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> pick(0, 2), cost(5, 6), rows(3, 5);
  DenseLp lp;
  const int n = 12, m = rows(gen);
  lp.sense = -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types.push_back('B');
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n);
    for (int j = 0; j < n; ++j) row[j] = pick(gen) == 0 ? 1 : 0;
    lp.a.push_back(row);
    lp.types.push_back('L');
    lp.rhs.push_back(1);
  }
  std::vector<double> knap(n);
  double sum = 0;
  for (int j = 0; j < n; ++j) sum += knap[j] = 1 + pick(gen);
  lp.a.push_back(knap);
  lp.types.push_back('L');
  lp.rhs.push_back(std::floor(sum / 3) + 0.5);
  for (auto &row : lp.a) row.push_back(0);
  lp.a.back().back() = 2;
  lp.costs.push_back(3);
  lp.lower.push_back(0);
  lp.upper.push_back(2);
  lp.var_types.push_back('I');
  return lp;
}

// A random pure binary model of `seed`: n binaries, two or three set-packing rows over random
// subsets (the first one an equality one time in three) and one knapsack row, either sense.
inline DenseLp random_packing_mip(uint32_t seed, int n) {
  std::mt19937 gen(seed);
  DenseLp lp;
  lp.sense = seed % 2 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(static_cast<double>(gen() % 19) - 9);
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types += 'B';
  }
  const int packs = 2 + static_cast<int>(gen() % 2);
  for (int i = 0; i < packs; ++i) {
    std::vector<double> row(n, 0.0);
    const int size = 2 + static_cast<int>(gen() % 4);
    for (int k = 0; k < size; ++k) row[gen() % n] = 1;
    lp.a.push_back(row);
    lp.types += i == 0 && gen() % 3 == 0 ? 'E' : 'L';
    lp.rhs.push_back(1);
  }
  std::vector<double> row(n, 0.0);
  double sum = 0;
  for (int j = 0; j < n; ++j)
    if (gen() % 2) sum += row[j] = 1 + static_cast<double>(gen() % 5);
  lp.a.push_back(row);
  lp.types += 'L';
  lp.rhs.push_back(std::floor(sum / 2));
  return lp;
}

#endif
