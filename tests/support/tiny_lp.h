// Small LPs for the simplex and optimizer tests, and a model fixture that loads them. Each LP
// is written down with its solution worked out on paper where it is defined.
#ifndef TESTS_SUPPORT_TINY_LP_H
#define TESTS_SUPPORT_TINY_LP_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

// An LP in the form of ZKloadLPData: column-wise matrix, row types 'L', 'G', 'E', 'N'.
struct TinyLp {
  int sense;
  double constant;
  std::vector<double> cost;
  std::vector<double> rhs;
  std::string types;
  std::vector<int> begin;  // n + 1
  std::vector<int> rows;
  std::vector<double> values;
  std::vector<double> lower;
  std::vector<double> upper;
  int m() const { return static_cast<int>(rhs.size()); }
  int n() const { return static_cast<int>(cost.size()); }
};

// Loads `lp` into the (empty) model through the public loader.
inline int load_tiny_lp(SolverModel *model, const TinyLp &lp) {
  return ZKloadLPData(model, lp.m(), lp.n(), lp.sense, lp.constant, lp.cost.data(), lp.rhs.data(),
                      lp.types.data(), static_cast<int>(lp.values.size()), lp.begin.data(), nullptr,
                      lp.values.data(), lp.rows.data(), lp.lower.data(), lp.upper.data());
}

constexpr double kInf = 1e30;

// max 3x + 2y  s.t.  r0: x + y <= 4,  r1: x + 3y <= 7,  0 <= x <= 3,  y >= 0.
// Optimum x = 3 (at its upper bound), y = 1 (basic), objective 11. r0 holds (slack 0), r1 has
// slack 1 (basic). Duals y = (2, 0); reduced costs dj = c - A'y = (1, 0).
inline TinyLp max_lp() {
  return {-1, 0.0, {3, 2}, {4, 7}, "LL", {0, 2, 4}, {0, 1, 0, 1}, {1, 1, 1, 3}, {0, 0}, {3, kInf}};
}

// min 2a + 3b + c  s.t.  E: a + b + c = 10,  G1: a - b >= 2,  G2: b + c >= 3,
// a, b >= 0, 0 <= c <= 5, objective constant 1.
// With a = 10 - b - c the objective is 21 + b - c: b = 0, c = 5, a = 5, objective 16.
// Basic: a and the slacks of G1 (surplus 3) and G2 (surplus 2). Duals y = (2, 0, 0); reduced
// costs (0, 1, -1). Slacks (rhs - activity): (0, -3, -2).
inline TinyLp mixed_lp() {
  return {1,
          1.0,
          {2, 3, 1},
          {10, 2, 3},
          "EGG",
          {0, 2, 5, 7},
          {0, 1, 0, 1, 2, 0, 2},
          {1, 1, 1, -1, 1, 1, 1},
          {0, 0, 0},
          {kInf, kInf, 5}};
}

// x + y <= 1 and x + y >= 3 with x, y >= 0: no feasible point.
inline TinyLp infeasible_lp() {
  return {1,         0.0,          {1, 1},       {1, 3}, "LG",
          {0, 2, 4}, {0, 1, 0, 1}, {1, 1, 1, 1}, {0, 0}, {kInf, kInf}};
}

// min -x - y  s.t.  x - y <= 1,  x, y >= 0: unbounded along (1, 1) and (0, 1).
inline TinyLp unbounded_lp() {
  return {1, 0.0, {-1, -1}, {1}, "L", {0, 1, 2}, {0, 0}, {1, -1}, {0, 0}, {kInf, kInf}};
}

// A larger LP that needs many iterations: n columns, m rows of a fixed pseudo-random dense-ish
// pattern, feasible (x = 0 satisfies every <= row) and bounded (0 <= x <= 10).
inline TinyLp random_lp(int m, int n, unsigned seed) {
  TinyLp lp{-1, 0.0, {}, {}, std::string(m, 'L'), {0}, {}, {}, {}, {}};
  unsigned state = seed;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % 1000;
  };
  for (int i = 0; i < m; ++i) lp.rhs.push_back(100.0 + next());
  for (int j = 0; j < n; ++j) {
    lp.cost.push_back(1.0 + next() / 100.0);
    for (int i = 0; i < m; ++i) {
      if (next() % 4 != 0) continue;
      lp.rows.push_back(i);
      lp.values.push_back(1.0 + next() / 50.0);
    }
    lp.begin.push_back(static_cast<int>(lp.rows.size()));
    lp.lower.push_back(0.0);
    lp.upper.push_back(10.0);
  }
  return lp;
}

#endif
