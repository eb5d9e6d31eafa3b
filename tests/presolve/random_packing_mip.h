// Random feasible 0/1 models of many set packing rows: twelve binaries (by default), rows of two
// to four literals at most one of which holds (one literal in six complemented), knapsack rows
// and covering rows, all satisfied by a point drawn first, so that every model has an optimum
// and the packing rows are left to bind by mostly negative costs. Either objective sense.
#ifndef TESTS_PRESOLVE_RANDOM_PACKING_MIP_H
#define TESTS_PRESOLVE_RANDOM_PACKING_MIP_H

#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

inline DenseLp random_packing_mip(std::mt19937 &gen, int n = 12) {
  std::uniform_int_distribution<int> cost(-4, 2), rows(n, 2 * n), col(0, n - 1), weight(1, 5);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  std::vector<double> x0(n);
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(lp.sense * cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types += 'B';
    x0[j] = gen() % 3 == 0 ? 1 : 0;
  }
  for (int i = 0, m = rows(gen); i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const int kind = static_cast<int>(gen() % 5);
    double rhs = 0, act = 0;
    char type = 'L';
    if (kind <= 2) {  // packing: at most one literal holds at x0
      rhs = 1;
      int holding = 0;
      for (int t = 0, len = 2 + static_cast<int>(gen() % 3); t < len; ++t) {
        const int j = col(gen);
        if (row[j] != 0) continue;
        const bool complement = gen() % 6 == 0;
        const bool holds = complement ? x0[j] == 0 : x0[j] == 1;
        if (holds && holding > 0) continue;
        holding += holds;
        row[j] = complement ? -1 : 1;
        if (complement) rhs -= 1;
      }
      if (holding == 1 && gen() % 6 == 0) type = 'E';
    } else if (kind == 3) {  // knapsack around x0
      for (int t = 0; t < 4; ++t) {
        const int j = col(gen);
        row[j] = weight(gen);
      }
      for (int j = 0; j < n; ++j) act += row[j] * x0[j];
      rhs = act + static_cast<double>(gen() % 3);
    } else {  // cover: one of a few columns that hold at x0
      for (int t = 0; t < 3; ++t) row[col(gen)] = 1;
      for (int j = 0; j < n; ++j) act += row[j] * x0[j];
      if (act < 1) continue;
      rhs = 1;
      type = 'G';
    }
    lp.a.push_back(row);
    lp.types += type;
    lp.rhs.push_back(rhs);
  }
  return lp;
}

#endif
