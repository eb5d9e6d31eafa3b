// Sizes of a model's data as the interior-point solver takes it (built by the barrier route's
// own reader, barlink/barrier_arrays.h), for the tests that read public model files and scale
// their tolerances by them.
#ifndef TESTS_EXT_BARRIER_MODEL_ARRAYS_H
#define TESTS_EXT_BARRIER_MODEL_ARRAYS_H

#include <algorithm>
#include <cmath>

#include "barlink/barrier_arrays.h"
#include "ext/barrier/ipm.h"

namespace barriertest {

// Size of the largest finite row or column bound.
inline double largest_bound(const barrier::LpArrays &lp) {
  double size = 0.0;
  for (const auto *v : {&lp.row_lower, &lp.row_upper, &lp.col_lower, &lp.col_upper})
    for (double b : *v)
      if (std::fabs(b) < lp.infinity) size = std::max(size, std::fabs(b));
  return size;
}

// Size of the largest cost.
inline double largest_cost(const barrier::LpArrays &lp) {
  double size = 0.0;
  for (double c : lp.cost) size = std::max(size, std::fabs(c));
  return size;
}

}  // namespace barriertest

#endif
