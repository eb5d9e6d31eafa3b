// A small LP loaded through the exports from a dense row-major matrix, for the tests of the
// branch-and-bound data records.
#ifndef TESTS_PRESOLVE_LP_MODEL_H
#define TESTS_PRESOLVE_LP_MODEL_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/model_fixture.h"
#include "zunka.h"

struct DenseLp {
  std::vector<std::vector<double>> a;  // rows
  std::string types;                   // one letter per row
  std::vector<double> rhs, costs, lower, upper;
  int sense = 1;
  std::string var_types = {};  // empty: all continuous
};

// Loads the LP into `model`; entries equal to 0 are left out.
inline void load_dense_lp(SolverModel *model, const DenseLp &lp) {
  const int m = static_cast<int>(lp.a.size()), n = static_cast<int>(lp.costs.size());
  std::vector<int> begins, lengths, rows;
  std::vector<double> values;
  for (int j = 0; j < n; ++j) {
    begins.push_back(static_cast<int>(rows.size()));
    for (int i = 0; i < m; ++i) {
      if (lp.a[i][j] == 0) continue;
      rows.push_back(i);
      values.push_back(lp.a[i][j]);
    }
    lengths.push_back(static_cast<int>(rows.size()) - begins.back());
  }
  begins.push_back(static_cast<int>(rows.size()));
  ASSERT_EQ(
      ZKloadLPData(model, m, n, lp.sense, 0.0, lp.costs.data(), lp.rhs.data(), lp.types.data(),
                   static_cast<int>(rows.size()), begins.data(), lengths.data(), values.data(),
                   rows.data(), lp.lower.data(), lp.upper.data()),
      0);
  if (!lp.var_types.empty()) {
    ASSERT_EQ(ZKloadVarType(model, lp.var_types.c_str()), 0);
  }
}

// A model over binaries (bounds 0 and 1, type 'B') of the dense rows `a` with their row types,
// right-hand sides and costs.
inline DenseLp binary_dense_lp(std::vector<std::vector<double>> a, std::string types,
                               std::vector<double> rhs, std::vector<double> costs) {
  DenseLp d;
  d.a = std::move(a);
  d.types = std::move(types);
  d.rhs = std::move(rhs);
  d.costs = std::move(costs);
  d.lower.assign(d.costs.size(), 0.0);
  d.upper.assign(d.costs.size(), 1.0);
  d.var_types.assign(d.costs.size(), 'B');
  return d;
}

#endif
