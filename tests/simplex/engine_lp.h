// A random LP of tiny_lp.h (maximise c x subject to a x <= b, 0 <= x <= 10) in the engine's
// minimised form, for the tests that drive the engine interface directly.
#ifndef TESTS_SIMPLEX_ENGINE_LP_H
#define TESTS_SIMPLEX_ENGINE_LP_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simplex/lp_interface.h"
#include "tests/support/tiny_lp.h"

// The engine settings of these tests: no time limit, tolerances of 1e-9 and the engine's own
// pricing; `iteration_limit` -1 for none.
inline LpiSettings engine_test_settings(double iteration_limit = -1, int scaling = 1) {
  LpiSettings s{};
  s.iteration_limit = iteration_limit;
  s.time_limit = -1;
  s.primal_tolerance = s.dual_tolerance = 1e-9;
  s.scaling = scaling;
  s.primal_pricing = s.dual_pricing = -1;
  return s;
}

// The primal and dual point an engine holds after a run.
struct EnginePoint {
  EnginePoint(int rows, int cols) : x(cols), activity(rows), y(rows), dj(cols) {}
  void read(const LpiSolver *solver) {
    lpi_get_primal(solver, x.data(), activity.data());
    lpi_get_dual(solver, y.data(), dj.data());
  }
  std::vector<double> x, activity, y, dj;
};

// Two runs that must have taken the same pivots end on the same point, bit for bit.
inline void expect_same_point(const EnginePoint &got, const EnginePoint &want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.activity, want.activity);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.dj, want.dj);
}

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
