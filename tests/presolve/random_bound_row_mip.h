// Random models over six binaries for the clique pass's tests: aggregated bound rows (units of
// either sign, the big coefficient the unit count or one less, both orientations, some
// equations) and packing rows of two to four literals, some of them equations, and now and then
// a general row.
#ifndef TESTS_PRESOLVE_RANDOM_BOUND_ROW_MIP_H
#define TESTS_PRESOLVE_RANDOM_BOUND_ROW_MIP_H

#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

inline DenseLp random_bound_row_mip(std::mt19937 &gen) {
  const int n = 6;
  DenseLp d = binary_dense_lp({}, "", {}, {});
  std::uniform_int_distribution<int> cost(-3, 3);
  for (int j = 0; j < n; ++j) d.costs.push_back(cost(gen));
  d.lower.assign(n, 0.0);
  d.upper.assign(n, 1.0);
  d.var_types.assign(n, 'B');
  d.sense = gen() % 2 ? 1 : -1;
  const int bound_rows = 1 + static_cast<int>(gen() % 3), packing = 1 + static_cast<int>(gen() % 4);
  for (int i = 0; i < bound_rows; ++i) {
    std::vector<double> r(n, 0.0);
    const int y = static_cast<int>(gen() % n);
    double negative = 0;
    int units = 0;
    for (int t = 0; t < 4; ++t) {
      const int j = static_cast<int>(gen() % n);
      if (j == y || r[j] != 0) continue;
      r[j] = gen() % 4 == 0 ? -1 : 1;
      negative += r[j] < 0;
      ++units;
    }
    if (units == 0) continue;
    const int w = units > 1 && gen() % 4 == 0 ? units - 1 : units;
    // sum L_units + w L_y <= w with L_y = 1 - y or y.
    const bool y_positive = gen() % 3 == 0;
    r[y] = y_positive ? w : -w;
    double rhs = w - negative - (y_positive ? 0 : w);
    const int orient = gen() % 2 ? 1 : -1;
    for (double &v : r) v *= orient;
    d.a.push_back(r);
    d.rhs.push_back(orient * rhs);
    d.types += gen() % 5 == 0 ? 'E' : (orient > 0 ? 'L' : 'G');
  }
  for (int i = 0; i < packing; ++i) {
    std::vector<double> r(n, 0.0);
    double rhs = 1;
    const int len = 2 + static_cast<int>(gen() % 3);
    for (int t = 0; t < len; ++t) {
      const int j = static_cast<int>(gen() % n);
      if (r[j] != 0) continue;
      r[j] = gen() % 4 == 0 ? -1 : 1;
      if (r[j] < 0) rhs -= 1;
    }
    d.a.push_back(r);
    d.rhs.push_back(rhs);
    d.types += gen() % 6 == 0 ? 'E' : 'L';
  }
  if (gen() % 3 == 0) {
    std::vector<double> r(n, 0.0);
    for (int j = 0; j < n; ++j) r[j] = static_cast<double>(gen() % 4);
    d.a.push_back(r);
    d.rhs.push_back(4);
    d.types += 'L';
  }
  return d;
}

#endif
