// Random small models of clique rows over n binaries (six by default), complements and equations
// (one row in equation_odds) included, whose row 0 (over the first pivot_cols columns) meets the
// other rows in every way: the random models of the tests of the reductions between clique rows.
#ifndef TESTS_PRESOLVE_RANDOM_CLIQUE_ROWS_H
#define TESTS_PRESOLVE_RANDOM_CLIQUE_ROWS_H

#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

inline DenseLp random_clique_rows_model(std::mt19937 &gen, int n = 6, int pivot_cols = 4,
                                        int equation_odds = 5) {
  const int m = n - 2 + static_cast<int>(gen() % n);
  DenseLp d = binary_dense_lp({}, "", {}, {});
  std::uniform_int_distribution<int> cost(-3, 3);
  for (int j = 0; j < n; ++j) d.costs.push_back(cost(gen));
  d.lower.assign(n, 0.0);
  d.upper.assign(n, 1.0);
  d.var_types.assign(n, 'B');
  d.sense = gen() % 2 ? 1 : -1;
  for (int i = 0; i < m; ++i) {
    std::vector<double> r(n, 0.0);
    double rhs = 1;
    const int len = 2 + static_cast<int>(gen() % (n - 2));
    for (int t = 0; t < len; ++t) {
      const int j = static_cast<int>(gen() % (i == 0 ? pivot_cols : n));
      if (r[j] != 0) continue;
      r[j] = gen() % 4 == 0 ? -1 : 1;
      if (r[j] < 0) rhs -= 1;
    }
    d.a.push_back(r);
    d.rhs.push_back(rhs);
    d.types += gen() % equation_odds == 0 ? 'E' : 'L';
  }
  return d;
}

#endif
