// Random small pure integer MIPs with parallel integer columns, for the oracle tests of the
// duplicate-column pass and of the whole presolve.
#ifndef TESTS_MIP_PARALLEL_INTEGER_MODELS_H
#define TESTS_MIP_PARALLEL_INTEGER_MODELS_H

#include <random>
#include <vector>

#include "tests/presolve/random_small_mip.h"

// A random pure integer MIP with copies of its columns (scaled by -1, 1 or 2, their costs alike
// or not) and, one time in two, a packing row over its binaries.
inline DenseLp random_parallel_integers(std::mt19937 &gen) {
  RandomMipShape shape;
  shape.half_unit_width = true;
  DenseLp lp = random_small_mip(gen, shape);
  const double scales[] = {-1, 1, 1, 2};
  for (int k = 0; k < 3; ++k) {
    const int base = static_cast<int>(gen() % 5);
    const double s = scales[gen() % 4];
    for (auto &row : lp.a) row.push_back(s * row[base]);
    lp.costs.push_back(gen() % 2 ? s * lp.costs[base] : double(int(gen() % 7) - 3));
    lp.lower.push_back(0);
    lp.upper.push_back(gen() % 2 ? 1 : 1 + gen() % 3);
    lp.var_types += lp.upper.back() == 1 ? 'B' : 'I';
  }
  if (gen() % 2) {
    std::vector<double> row(lp.costs.size(), 0.0);
    for (size_t j = 0; j < row.size(); ++j)
      if (lp.var_types[j] == 'B' && gen() % 2) row[j] = 1;
    lp.a.push_back(row);
    lp.types += gen() % 3 ? 'L' : 'G';
    lp.rhs.push_back(1);
  }
  return lp;
}

#endif
