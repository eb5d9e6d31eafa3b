// Random small MIPs of one odd-binary row, for the tests of the dual fixing pass's links.
#ifndef TESTS_PRESOLVE_RANDOM_ODD_BINARY_ROW_H
#define TESTS_PRESOLVE_RANDOM_ODD_BINARY_ROW_H

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"

// An odd binary x (column 0) of P = 2 or 3 units (columns 1 to P) in one row P L_x + sum L_k
// {<=, =} P of random literals and sense, the units and an integer w in [0, 2] (the last
// column) in one or two more rows; unit costs mostly of the sign that turns their literals on.
inline DenseLp random_odd_binary_row(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-2, 2), cost(-3, 3);
  const int units = 2 + static_cast<int>(gen() % 2), n = units + 2;
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  std::vector<double> odd(n, 0.0);
  double rhs = units;
  for (int j = 0; j <= units; ++j) {
    const double weight = j == 0 ? units : 1;
    const bool complemented = gen() % 3 == 0;
    odd[j] = complemented ? -weight : weight;
    if (complemented) rhs -= weight;
    const int c = cost(gen);
    lp.costs.push_back(j > 0 && gen() % 3 ? -lp.sense * (complemented ? -1 : 1) * std::abs(c) : c);
  }
  lp.costs.push_back(cost(gen));
  const int t = static_cast<int>(gen() % 4);
  if (t == 1) {
    for (double &v : odd) v = -v;
    rhs = -rhs;
  }
  lp.a.push_back(odd);
  lp.types += t == 0 ? 'E' : (t == 1 ? 'G' : 'L');
  lp.rhs.push_back(rhs);
  const int more = 1 + static_cast<int>(gen() % 2);
  for (int r = 0; r < more; ++r) {
    std::vector<double> row(n, 0.0);
    for (int j = 1; j < n; ++j) row[j] = coef(gen);
    lp.a.push_back(row);
    lp.types += gen() % 2 ? 'L' : 'G';
    lp.rhs.push_back(coef(gen));
  }
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.upper[n - 1] = 2;
  lp.var_types = std::string(n - 1, 'B') + "I";
  return lp;
}

#endif
