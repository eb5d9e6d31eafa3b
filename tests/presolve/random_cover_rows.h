// Random small MIPs of binaries in cover rows, for the tests of the dual fixing pass's rule for
// a binary of two cover rows.
#ifndef TESTS_PRESOLVE_RANDOM_COVER_ROWS_H
#define TESTS_PRESOLVE_RANDOM_COVER_ROWS_H

#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

// Five binaries in two or three cover rows of two or three random literals, written either way
// round, and one more row of random signs and sense; costs mostly positive.
inline DenseLp random_cover_rows(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-2, 2), cost(-2, 4);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < 5; ++j) lp.costs.push_back(lp.sense * cost(gen));
  const int covers = 2 + static_cast<int>(gen() % 2);
  for (int r = 0; r < covers; ++r) {
    std::vector<double> row(5, 0.0);
    double rhs = 1;
    const int size = 2 + static_cast<int>(gen() % 2);
    // Column 0 lies in the first two rows, the others at random.
    for (int t = 0; t < size; ++t) {
      const int j = t == 0 && r < 2 ? 0 : 1 + static_cast<int>(gen() % 4);
      if (row[j] != 0) continue;
      row[j] = gen() % 4 ? 1 : -1;
      if (row[j] < 0) rhs -= 1;
    }
    const bool mirrored = gen() % 2;
    if (mirrored)
      for (double &v : row) v = -v;
    lp.a.push_back(row);
    lp.types += mirrored ? 'L' : 'G';
    lp.rhs.push_back(mirrored ? -rhs : rhs);
  }
  std::vector<double> other(5, 0.0);
  for (int j = 1; j < 5; ++j) other[j] = coef(gen);
  lp.a.push_back(other);
  lp.types += gen() % 2 ? 'L' : 'G';
  lp.rhs.push_back(coef(gen));
  lp.lower.assign(5, 0);
  lp.upper.assign(5, 1);
  lp.var_types = "BBBBB";
  return lp;
}

#endif
