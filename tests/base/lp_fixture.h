// A test fixture with one environment and one model, and a small column-wise LP that the
// loading, query and statistics tests share.
#ifndef TESTS_BASE_LP_FIXTURE_H
#define TESTS_BASE_LP_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/solver_env.h"
#include "base/solver_model.h"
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

struct ModelFixture : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    ASSERT_NE(env, nullptr);
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
  }
  void TearDown() override { EXPECT_EQ(ZKdeleteEnv(&env), 0); }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

#endif
