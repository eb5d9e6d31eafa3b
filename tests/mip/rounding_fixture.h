// A small MIP set up as the root of a solve sees it, with its rows and columns classified, for
// the tests of the rounding passes: a working point with its slacks and objective, the
// maximisation twin of a model, and an independent check of a point against the dense model.
#ifndef TESTS_MIP_ROUNDING_FIXTURE_H
#define TESTS_MIP_ROUNDING_FIXTURE_H

#include <cmath>
#include <vector>

#include "mipdata/column_classes.h"
#include "mipdata/row_classes.h"
#include "tests/mip/small_mip_fixture.h"

// The same model with the objective negated and the sense turned: the same points are optimal.
inline DenseLp maximisation_twin(DenseLp lp) {
  for (double &c : lp.costs) c = -c;
  lp.sense = -lp.sense;
  return lp;
}

// The objective of x in the model's sense.
inline double dense_objective(const DenseLp &lp, const std::vector<double> &x) {
  double z = 0;
  for (size_t j = 0; j < x.size(); ++j) z += lp.costs[j] * x[j];
  return z;
}

// Whether x satisfies every row, bound and integrality of the dense model within tol.
inline bool dense_feasible(const DenseLp &lp, const std::vector<double> &x, double tol = 1e-6) {
  for (size_t j = 0; j < x.size(); ++j) {
    if (x[j] < lp.lower[j] - tol || x[j] > lp.upper[j] + tol) return false;
    const bool integer = !lp.var_types.empty() && lp.var_types[j] != 'C';
    if (integer && std::fabs(x[j] - std::round(x[j])) > tol) return false;
  }
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double act = 0;
    for (size_t j = 0; j < x.size(); ++j) act += lp.a[i][j] * x[j];
    const double r = lp.rhs[i] - act;
    const char t = lp.types[i];
    if ((t == 'L' && r < -tol) || (t == 'G' && r > tol) || (t == 'E' && std::fabs(r) > tol))
      return false;
  }
  return true;
}

// The integer points of a pure integer model's bounds that satisfy its rows.
inline std::vector<std::vector<double>> feasible_points(const DenseLp &lp) {
  std::vector<std::vector<double>> points;
  std::vector<double> x(lp.lower);
  const int n = static_cast<int>(x.size());
  for (;;) {
    if (dense_feasible(lp, x)) points.push_back(x);
    int j = 0;
    while (j < n && x[j] >= lp.upper[j]) x[j] = lp.lower[j], ++j;
    if (j == n) return points;
    x[j] += 1;
  }
}

struct RoundingFixture : SmallMipFixture {
  DenseLp lp;

  // Builds the context over `model_lp` with classified rows and columns.
  void build_classified(const DenseLp &model_lp) {
    lp = model_lp;
    if (built) fresh();
    build(lp);
    if (::testing::Test::HasFatalFailure()) return;
    BbLpData &d = ctx.lpdata;
    BbRowClassInput rows;
    rows.model = model;
    rows.int_map = ctx.ipdata.int_map.data();
    rows.int_lower = ctx.ipdata.int_lower.data();
    rows.int_upper = ctx.ipdata.int_upper.data();
    rows.lower = ctx.node.col_lower.data();
    rows.upper = ctx.node.col_upper.data();
    BbRowClassResult out;
    ASSERT_EQ(bblpdata_classify_rows(&d, d.row_class.data(), rows, &out), 0);
    BbColClassInput cols;
    cols.model = model;
    cols.row_classes = d.row_class.data();
    cols.int_map = ctx.ipdata.int_map.data();
    cols.lower = ctx.node.col_lower.data();
    cols.upper = ctx.node.col_upper.data();
    partner.assign(2 * static_cast<size_t>(d.col_count), -1);
    ASSERT_EQ(bblpdata_classify_columns(&d, d.col_class.data(), partner.data(), cols), 0);
    // The rounding goes by its own copy of the classes, as the search's preparation leaves it.
    ctx.heuristics.round_class = d.col_class;
  }

  // The working point x with its slacks (right-hand side minus activity) and objective.
  void start_at(const std::vector<double> &x) {
    w = x;
    s.assign(lp.a.size(), 0);
    for (size_t i = 0; i < lp.a.size(); ++i) {
      s[i] = lp.rhs[i];
      for (size_t j = 0; j < x.size(); ++j) s[i] -= lp.a[i][j] * x[j];
    }
    z = dense_objective(lp, x);
  }

  // Whether s and z still match w (the passes keep the three consistent).
  void expect_consistent() const {
    for (size_t i = 0; i < lp.a.size(); ++i) {
      double r = lp.rhs[i];
      for (size_t j = 0; j < w.size(); ++j) r -= lp.a[i][j] * w[j];
      EXPECT_NEAR(s[i], r, 1e-9) << "row " << i;
    }
    EXPECT_NEAR(z, dense_objective(lp, w), 1e-9);
  }

  int col_class(int j) const { return ctx.lpdata.col_class[j]; }

  std::vector<int> partner;
  std::vector<double> w, s;
  double z = 0;
};

#endif
