// Random small pure integer MIPs for the presolve's oracle tests: five columns, two to five short
// rows of coefficients -3..3 (a drawn 0 becomes 1) whose right-hand sides lie around the activity
// of a random point, so that most models are feasible, and either objective sense. The shape
// says how the columns and rows are drawn; each test keeps its own shape, so its models stay
// the ones it was written against.
#ifndef TESTS_PRESOLVE_RANDOM_SMALL_MIP_H
#define TESTS_PRESOLVE_RANDOM_SMALL_MIP_H

#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"

struct RandomMipShape {
  int zero_cost_one_in = 0;      // a cost is 0 one time in this many (0: every cost drawn)
  int low_lower = 1;             // the lower bound drawn one time in four; else 0
  int max_width = 3;             // upper bound less lower bound: 1 to max_width
  bool half_unit_width = false;  // one time in two the width is 1 without a draw
  bool binaries = true;          // 0-1 columns typed binary, else every column 'I'
  int min_length = 1;            // entries drawn per row: min_length to 4 (repeats allowed)
  int slack_range = 2;           // an inequality's right-hand side moves by 0 to slack_range - 1
};

inline DenseLp random_small_mip(std::mt19937 &gen, const RandomMipShape &shape) {
  std::uniform_int_distribution<int> coef(-3, 3), width(1, shape.max_width),
      length(shape.min_length, 4), type(0, 4), count(2, 5);
  const int n = 5, m = count(gen);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    const bool zero_cost = shape.zero_cost_one_in && gen() % shape.zero_cost_one_in == 0;
    lp.costs.push_back(zero_cost ? 0 : coef(gen));
    lp.lower.push_back(gen() % 4 == 0 ? shape.low_lower : 0);
    lp.upper.push_back(lp.lower.back() + (shape.half_unit_width && gen() % 2 ? 1 : width(gen)));
    const bool binary = lp.upper.back() - lp.lower.back() == 1 && lp.lower.back() == 0;
    lp.var_types += shape.binaries && binary ? 'B' : 'I';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const int len = length(gen);
    for (int t = 0; t < len; ++t) {
      const int j = static_cast<int>(gen() % n);
      const int c = coef(gen);
      row[j] = c == 0 ? 1 : c;
    }
    double act = 0;
    for (int j = 0; j < n; ++j)
      act += row[j] *
             (lp.lower[j] + static_cast<double>(gen() % (int(lp.upper[j] - lp.lower[j]) + 1)));
    const int t = type(gen);
    const unsigned s = static_cast<unsigned>(shape.slack_range);
    lp.types += t == 0 ? 'E' : (t % 2 ? 'L' : 'G');
    lp.rhs.push_back(act + (t == 0 ? 0 : (t % 2 ? gen() % s : -double(gen() % s))));
    lp.a.push_back(row);
  }
  return lp;
}

#endif
