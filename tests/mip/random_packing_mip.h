// Random maximising models of set-packing rows with nearly equal costs and a knapsack row over 12
// binaries, with one general integer in the knapsack (which keeps the model from the root's
// enumeration of 0-1 models): the plain split's children seldom decide anything, and sub-MIPs'
// presolves find points of their own.
#ifndef TESTS_MIP_RANDOM_PACKING_MIP_H
#define TESTS_MIP_RANDOM_PACKING_MIP_H

#include <cmath>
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

#endif
