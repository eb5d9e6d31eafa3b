// Random small MIPs of threshold rows over one common expression, for the tests of the threshold
// step of the rows of one binary: integers x1, x2 in [0, 3] (or [1, 3]) and three or four
// binaries; per binary up to two rows tau x literal <= a1 x1 + a2 x2 (the literal y or 1 - y,
// scaled by a random multiple, some of them shifted off the threshold form), and one or two
// covering rows over the binaries (random weights, some with a further column); either
// objective sense.
#ifndef TESTS_PRESOLVE_RANDOM_THRESHOLD_ROWS_H
#define TESTS_PRESOLVE_RANDOM_THRESHOLD_ROWS_H

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"

inline DenseLp random_threshold_rows(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(1, 3), mult(-2, 2), weight(-5, 5), tau(1, 6);
  const int binaries = 3 + static_cast<int>(gen() % 2), n = 2 + binaries;
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < n; ++j) lp.costs.push_back(weight(gen));
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.var_types = "II" + std::string(binaries, 'B');
  for (int j = 0; j < 2; ++j) {
    lp.lower[j] = gen() % 4 == 0 ? 1 : 0;
    lp.upper[j] = 3;
  }
  // A negative a2 now and then: no threshold rows.
  const double a1 = coef(gen), a2 = gen() % 8 ? coef(gen) : -coef(gen);
  for (int b = 0; b < binaries; ++b) {
    const int count = static_cast<int>(gen() % 3);
    for (int t = 0; t < count; ++t) {
      int f = mult(gen);
      if (f == 0) f = 1;
      const double lambda = std::abs(f), h = tau(gen) * lambda;
      const bool complemented = gen() % 3 == 0;
      // lambda tau lit - lambda E <= 0, with lit = y or 1 - y.
      std::vector<double> row(n, 0.0);
      row[0] = -lambda * a1;
      row[1] = -lambda * a2;
      row[2 + b] = complemented ? -h : h;
      double rhs = complemented ? -h : 0;
      if (gen() % 6 == 0) rhs += gen() % 2 ? 1 : -1;
      if (f < 0) {
        for (double &v : row) v = -v;
        rhs = -rhs;
      }
      lp.a.push_back(row);
      lp.types += f < 0 ? 'G' : 'L';
      lp.rhs.push_back(rhs);
    }
  }
  const int covers = 1 + static_cast<int>(gen() % 2);
  for (int c = 0; c < covers; ++c) {
    std::vector<double> row(n, 0.0);
    for (int b = 0; b < binaries; ++b) row[2 + b] = static_cast<double>(gen() % 3);
    if (gen() % 4 == 0) row[gen() % 2] = gen() % 2 ? 1 : -1;
    const double rhs = 1 + static_cast<double>(gen() % 3);
    const int t = static_cast<int>(gen() % 5);
    if (t == 0) {
      lp.types += 'E';
      lp.rhs.push_back(rhs);
    } else if (t % 2) {
      lp.types += 'G';
      lp.rhs.push_back(rhs);
    } else {
      for (double &v : row) v = -v;
      lp.types += 'L';
      lp.rhs.push_back(-rhs);
    }
    lp.a.push_back(row);
  }
  return lp;
}

#endif
