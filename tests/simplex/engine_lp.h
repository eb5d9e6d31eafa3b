// A random LP of tiny_lp.h (maximise c x subject to a x <= b, 0 <= x <= 10) in the engine's
// minimised form, for the tests that drive the engine interface directly.
#ifndef TESTS_SIMPLEX_ENGINE_LP_H
#define TESTS_SIMPLEX_ENGINE_LP_H

#include <cstdint>
#include <vector>

#include "simplex/lp_interface.h"
#include "tests/support/tiny_lp.h"

struct EngineLp {
  EngineLp(int rows, int cols, unsigned seed) : lp(random_lp(rows, cols, seed)) {
    for (int j = 0; j < cols; ++j) {
      count.push_back(lp.begin[j + 1] - lp.begin[j]);
      cost.push_back(-lp.cost[j]);
    }
    row_lower.assign(rows, -kLpiInfinity);
  }
  LpiProblem problem() const {
    return {lp.m(),         lp.n(),           lp.begin.data(), count.data(),
            lp.rows.data(), lp.values.data(), lp.lower.data(), lp.upper.data(),
            cost.data(),    row_lower.data(), lp.rhs.data(),   false,
            false};
  }
  TinyLp lp;
  std::vector<int32_t> count;
  std::vector<double> cost, row_lower;
};

#endif
