// Random 0/1 models of seven columns for the tests of lifting a probed binary: pair and triple
// set packing rows (some of them equations), class-6 rows (unit literals at most their count
// times one more literal, in either sense) and knapsack rows, so that probes find rows to lift
// into and rows to absorb. Either objective sense.
#ifndef TESTS_PRESOLVE_RANDOM_LIFTING_MIP_H
#define TESTS_PRESOLVE_RANDOM_LIFTING_MIP_H

#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

inline DenseLp random_lifting_mip(std::mt19937 &gen) {
  const int n = 7;
  std::uniform_int_distribution<int> cost(-4, 2), rows(4, 9), col(0, n - 1);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types += 'B';
  }
  auto literal = [&](std::vector<double> &row, double &rhs, int j, bool complement) {
    row[j] = complement ? -1 : 1;
    if (complement) rhs -= 1;
  };
  for (int i = 0, m = rows(gen); i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const int kind = static_cast<int>(gen() % 6);
    double rhs = 1;
    char type = 'L';
    if (kind <= 2) {  // a packing row of two or three literals
      for (int t = 0; t < (kind == 2 ? 3 : 2); ++t) {
        const int j = col(gen);
        if (row[j] == 0) literal(row, rhs, j, gen() % 4 == 0);
      }
      if (gen() % 8 == 0) type = 'E';
    } else if (kind <= 4) {  // k literals at most k l_z
      const int z = col(gen);
      rhs = 0;
      int k = 0;
      for (int t = 0; t < 3; ++t) {
        const int j = col(gen);
        if (j == z || row[j] != 0) continue;
        literal(row, rhs, j, gen() % 5 == 0);
        ++k;
      }
      if (k < 2) continue;
      const bool complement = gen() % 2;  // l_z = 1 - z: k literals at most k - k z
      row[z] = complement ? k : -k;
      if (complement) rhs += k;
      if (gen() % 3 == 0) {
        for (double &a : row) a = -a;
        rhs = -rhs;
        type = 'G';
      }
    } else {
      rhs = 0;
      for (int t = 0; t < 4; ++t) {
        const int j = col(gen);
        row[j] = 1 + static_cast<double>(gen() % 4);
        rhs += row[j] * static_cast<double>(gen() % 2);
      }
    }
    lp.a.push_back(row);
    lp.types += type;
    lp.rhs.push_back(rhs);
  }
  if (lp.a.empty()) {
    lp.a.push_back(std::vector<double>(n, 1.0));
    lp.types += 'L';
    lp.rhs.push_back(3);
  }
  return lp;
}

#endif
