// A small program of the interior-point tests held in vectors: columns by their entries, costs,
// column bounds and row bounds, handed to the solver through `view`.
#ifndef TESTS_EXT_BARRIER_TEST_LP_H
#define TESTS_EXT_BARRIER_TEST_LP_H

#include "ext/barrier/ipm.h"

namespace barriertest {

constexpr double kInf = 1e30;

using Lp = barrier::LpArrays;

}  // namespace barriertest

#endif
