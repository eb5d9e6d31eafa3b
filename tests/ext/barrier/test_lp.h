// A small program of the interior-point tests held in vectors: columns by their entries, costs,
// column bounds and row bounds, handed to the solver through `view`.
#ifndef TESTS_EXT_BARRIER_TEST_LP_H
#define TESTS_EXT_BARRIER_TEST_LP_H

#include <cstdint>
#include <vector>

#include "ext/barrier/ipm.h"
#include "simplex/infeasibility_proof.h"

namespace barriertest {

constexpr double kInf = 1e30;

using Lp = barrier::LpArrays;

// Whether the multipliers y prove `lp` infeasible by the library's own check, at the tolerance
// its verdicts are checked with.
inline bool proves_infeasible(const Lp &lp, const std::vector<double> &y) {
  const int32_t n = static_cast<int32_t>(lp.col_lower.size());
  if (y.size() != lp.row_lower.size()) return false;
  std::vector<int32_t> length(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) length[j] = lp.start[j + 1] - lp.start[j];
  const BoxedRows rows{static_cast<int32_t>(lp.row_lower.size()),
                       n,
                       lp.start.data(),
                       length.data(),
                       lp.index.data(),
                       lp.value.data(),
                       lp.col_lower.data(),
                       lp.col_upper.data(),
                       lp.row_lower.data(),
                       lp.row_upper.data(),
                       lp.infinity};
  return rows_prove_infeasible(rows, y.data(), 1e-7);
}

}  // namespace barriertest

#endif
