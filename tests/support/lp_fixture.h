// A test fixture with one environment and one model, a small column-wise LP that the loading,
// query and statistics tests share, and a small model given as instruction lists.
#ifndef TESTS_SUPPORT_LP_FIXTURE_H
#define TESTS_SUPPORT_LP_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/tiny_lp.h"
#include "zunka.h"

// A linear model in the form ZKloadLPData takes.
struct LpData {
  int m = 0;
  int n = 0;
  int sense = 1;
  double constant = 0.0;
  std::vector<double> costs;
  std::vector<double> rhs;
  std::string types;
  std::vector<int> begins{0};
  std::vector<int> lengths;  // empty: none given
  std::vector<double> values;
  std::vector<int> rows;
  std::vector<double> lower;  // empty: none given
  std::vector<double> upper;  // empty: none given
  int nnz = -1;               // -1: the number of values

  int load(SolverModel *model) const {
    return ZKloadLPData(
        model, m, n, sense, constant, costs.empty() ? nullptr : costs.data(),
        rhs.empty() ? nullptr : rhs.data(), types.empty() ? nullptr : types.data(),
        nnz < 0 ? static_cast<int>(values.size()) : nnz, begins.data(),
        lengths.empty() ? nullptr : lengths.data(), values.empty() ? nullptr : values.data(),
        rows.empty() ? nullptr : rows.data(), lower.empty() ? nullptr : lower.data(),
        upper.empty() ? nullptr : upper.data());
  }
};

// Rows E, L, G, N and columns (rows as listed, in slot order):
//   x0: r0 1, r1 2      cost 1   bounds 0..4
//   x1: r2 3, r0 -1     cost -2  bounds -1e30..1e30
//   x2: (empty)         cost 0   bounds 2..2
//   x3: r3 5, r1 0.5    cost 3   bounds -3..1e30
inline LpData small_lp() {
  LpData lp;
  lp.m = 4;
  lp.n = 4;
  lp.constant = 1.5;
  lp.costs = {1, -2, 0, 3};
  lp.rhs = {1, 2, 3, 0};
  lp.types = "ELGN";
  lp.begins = {0, 2, 4, 4, 6};
  lp.values = {1, 2, 3, -1, 5, 0.5};
  lp.rows = {0, 1, 2, 0, 3, 1};
  lp.lower = {0, -1e30, 2, -3};
  lp.upper = {4, 1e30, 2, 1e30};
  return lp;
}

// The same LP as LpData, for the fixtures that change its fields before loading it.
inline LpData lp_data(const TinyLp &lp) {
  LpData d;
  d.m = lp.m();
  d.n = lp.n();
  d.sense = lp.sense;
  d.constant = lp.constant;
  d.costs = lp.cost;
  d.rhs = lp.rhs;
  d.types = lp.types;
  d.begins = lp.begin;
  d.values = lp.values;
  d.rows = lp.rows;
  d.lower = lp.lower;
  d.upper = lp.upper;
  return d;
}

// minimize 2 x0 - x1 subject to x0 + x1 - 3 <= 0, as instruction lists: the objective is the
// first eight entries of the code, the constraint the last eight.
inline constexpr int kInstructionLpCode[16] = {
    EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_MINUS,
    EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS,     EP_PUSH_NUM, 1, EP_MINUS};

// Loads the instruction-list model above into an empty `model`; returns the load's code.
inline int load_instruction_lp(SolverModel *model) {
  const double numbers[] = {2, 3};
  const int sense = 1, obj_begin = 0, obj_len = 8, con_begin = 8, con_len = 8;
  return ZKloadNLPCode(model, 1, 1, 2, 2, &sense, "L", nullptr, kInstructionLpCode, 16, nullptr,
                       numbers, nullptr, &obj_begin, &obj_len, &con_begin, &con_len, nullptr,
                       nullptr);
}

#endif
