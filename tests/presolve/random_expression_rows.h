// Random small MIPs of rows of one binary over one common expression, for the tests of the
// reductions on such rows: two integers x1, x2 in [0, 3] and three binaries; 2 to 4 rows
// f (a1 x1 + a2 x2) + h y {<=, >=, =} b with random multiples f, binaries y and sides, and one
// row over the binaries; either objective sense.
#ifndef TESTS_PRESOLVE_RANDOM_EXPRESSION_ROWS_H
#define TESTS_PRESOLVE_RANDOM_EXPRESSION_ROWS_H

#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

inline DenseLp random_expression_rows(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(1, 3), mult(-2, 2), weight(-5, 5), rows(2, 4);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < 5; ++j) lp.costs.push_back(weight(gen));
  lp.lower.assign(5, 0);
  lp.upper = {3, 3, 1, 1, 1};
  lp.var_types = "IIBBB";
  const double a1 = coef(gen), a2 = gen() % 2 ? coef(gen) : -coef(gen);
  const int m = rows(gen);
  for (int i = 0; i < m; ++i) {
    int f = mult(gen);
    if (f == 0) f = 1;
    const int h = weight(gen);
    std::vector<double> row{f * a1, f * a2, 0, 0, 0};
    row[2 + gen() % 3] = h == 0 ? 1 : h;
    const int t = static_cast<int>(gen() % 5);
    lp.types += t == 0 ? 'E' : (t % 2 ? 'L' : 'G');
    lp.rhs.push_back(f * (a1 * (gen() % 4) + a2 * (gen() % 4)) + weight(gen) / 2);
    lp.a.push_back(row);
  }
  lp.a.push_back({0, 0, 1, 1, 1});
  lp.types += gen() % 2 ? 'L' : 'G';
  lp.rhs.push_back(1 + gen() % 2);
  return lp;
}

#endif
