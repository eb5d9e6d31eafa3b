// A small program of the interior-point tests held in vectors: columns by their entries, costs,
// column bounds and row bounds, handed to the solver as its plain arrays.
#ifndef TESTS_EXT_BARRIER_TEST_LP_H
#define TESTS_EXT_BARRIER_TEST_LP_H

#include <vector>

#include "ext/barrier/ipm.h"

namespace barriertest {

constexpr double kInf = 1e30;

struct Lp {
  std::vector<int> start;
  std::vector<int> index;
  std::vector<double> value;
  std::vector<double> cost, col_lower, col_upper, row_lower, row_upper;
  barrier::LpData data() const {
    barrier::LpData d;
    d.num_rows = static_cast<int>(row_lower.size());
    d.num_cols = static_cast<int>(cost.size());
    d.col_start = start.data();
    d.row_index = index.data();
    d.value = value.data();
    d.cost = cost.data();
    d.col_lower = col_lower.data();
    d.col_upper = col_upper.data();
    d.row_lower = row_lower.data();
    d.row_upper = row_upper.data();
    return d;
  }
};

}  // namespace barriertest

#endif
