// The interior-point solver on the public quadratic and conic sample files, read with the MPS
// reader and handed over in the layout the solver model stores them: the convex quadratic
// program reaches the optimum of Clp's own quadratic solvers or better, proved optimal by a
// dual bound computed here; the cone sample is unbounded as it stands, and with most of its
// columns fixed reaches an optimum worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ext/barrier/ipm.h"
#include "model/solver_model.h"
#include "tests/ext/barrier/model_arrays.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/test_names.h"
#include "tests/support/tiny_lp.h"

namespace {

struct IpmSamples : ModelFixture {
  void read(const std::string &text) {
    const std::string path = dir.write("model.mps", text);
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);  // free format
  }
  barrier::IpmResult solve() const {
    const barrier::LpArrays arrays = barlink_lp_arrays(model);
    return barrier::solve(arrays.view(), barlink_quadratic_data(model), barlink_cone_data(model),
                          {});
  }
  double objective(const barrier::IpmResult &r) const {
    return model->obj_sense * r.primal_obj + model->obj_const;
  }
  zktest::TempFolder dir;
};

// The file ends its linear part with ENDATA and brings its quadratic objective after a second
// NAME line; joined, they make the quadratic program.
std::string quadratic_program_text() {
  const std::string text = mpstest::fixture_text("samples/share2qp.mps");
  return text.substr(0, text.find("ENDATA")) + text.substr(text.find("QUADOBJ"));
}

// What Clp's quadratic solvers give on the same joined file (CoinMpsIO::readMps and
// readQuadraticMps, ClpSimplex::loadProblem and loadQuadraticObjective): ClpSimplex::primal
// stops at the first value (status 0, 42 iterations), ClpSimplex::barrier(false) followed by
// primal at the second. Evaluated with Clp's own data, the point found here is feasible to
// 3.3e-8 and lower than both; the bound below proves it optimal.
constexpr double kClpPrimalOptimum = -4.009170114831e+02;
constexpr double kClpBarrierOptimum = -4.009225424269e+02;

// A lower bound on the optimum of a convex quadratic program from any point x and row
// multipliers y (the Wolfe dual): with d = c + Q x - A'y, every feasible point has objective at
// least sum_i y_i (row bound of y_i's sign) + sum_j d_j (column bound of d_j's sign)
// - 0.5 x'Qx. A multiplier whose bound is absent must be 0; it is left out, and its size
// returned in `unmatched`.
double wolfe_bound(const barrier::LpArrays &a, const barrier::QuadraticData &q,
                   const barrier::IpmResult &r, double &unmatched) {
  const int n = static_cast<int>(a.cost.size()), m = static_cast<int>(a.row_lower.size());
  std::vector<double> d(a.cost);
  double xqx = 0.0;
  for (int t = 0; t < q.block_len[0]; ++t) {
    const int i = q.col1[t], j = q.col2[t];
    const double v = q.coef[t];
    d[i] += v * r.x[j];
    if (i != j) d[j] += v * r.x[i];
    xqx += (i == j ? 1.0 : 2.0) * v * r.x[i] * r.x[j];
  }
  for (int j = 0; j < n; ++j)
    for (int p = a.start[j]; p < a.start[j + 1]; ++p) d[j] -= a.value[p] * r.row_dual[a.index[p]];
  double bound = -0.5 * xqx;
  unmatched = 0.0;
  auto add = [&bound, &unmatched](double multiplier, double lower, double upper) {
    const double limit = multiplier > 0.0 ? lower : upper;
    if (std::fabs(limit) < 1e30)
      bound += multiplier * limit;
    else
      unmatched = std::max(unmatched, std::fabs(multiplier));
  };
  for (int i = 0; i < m; ++i) add(r.row_dual[i], a.row_lower[i], a.row_upper[i]);
  for (int j = 0; j < n; ++j) add(d[j], a.col_lower[j], a.col_upper[j]);
  return bound;
}

TEST_F(IpmSamples, QuadraticProgramReachesTheOptimumOfClpOrBetter) {
  read(quadratic_program_text());
  ASSERT_EQ(model->qc_num_blocks, 1);
  ASSERT_EQ(model->obj_sense, 1);
  const barrier::IpmResult r = solve();
  ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
  EXPECT_LE(r.primal_infeas, 1e-6);
  EXPECT_LE(r.dual_infeas, 1e-6);
  EXPECT_LT(objective(r), kClpBarrierOptimum);
  EXPECT_LT(objective(r), kClpPrimalOptimum);
  const barrier::LpArrays arrays = barlink_lp_arrays(model);
  double unmatched = 0.0;
  const double bound = wolfe_bound(arrays, barlink_quadratic_data(model), r, unmatched);
  EXPECT_LE(unmatched, 1e-6);
  EXPECT_NEAR(objective(r), bound, 1e-7 * std::fabs(bound));
  EXPECT_NEAR(objective(r), -4.00923576e+02, 1e-8 * std::fabs(bound));
}

// Netlib programs with 0.5 x_j^2 added to the objective for every column: one small cone per
// column in the rewrite, sizes of the optimum from 1e-4 to 1e5. Each point must meet the dual
// bound computed from it.
struct IpmSquaredTerms : IpmSamples, ::testing::WithParamInterface<const char *> {};

TEST_P(IpmSquaredTerms, ReachTheOptimum) {
  const char *file = GetParam();
  const std::string path = dir.write("model.mps", mpstest::fixture_text(file));
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  const barrier::LpArrays arrays = barlink_lp_arrays(model);
  const int n = model->num_cols;
  std::vector<int> row{-1}, start{0}, len{n}, cols(n);
  std::vector<double> coef(n, 1.0);
  for (int j = 0; j < n; ++j) cols[j] = j;
  barrier::QuadraticData q;
  q.num_blocks = 1;
  q.block_row = row.data();
  q.block_start = start.data();
  q.block_len = len.data();
  q.col1 = q.col2 = cols.data();
  q.coef = coef.data();
  const barrier::IpmResult r = barrier::solve(arrays.view(), q, {}, {});
  ASSERT_EQ(r.status, barrier::IpmStatus::kOptimal);
  EXPECT_LE(r.primal_infeas, 1e-6 * (1.0 + barriertest::largest_bound(arrays)));
  double unmatched = 0.0;
  const double bound = wolfe_bound(arrays, q, r, unmatched);
  EXPECT_LE(unmatched, 1e-6);
  EXPECT_LE(r.primal_obj - bound, 1e-6 * (1.0 + std::fabs(bound)));
  EXPECT_GE(r.primal_obj - bound, -1e-6 * (1.0 + std::fabs(bound)));
}

INSTANTIATE_TEST_SUITE_P(Netlib, IpmSquaredTerms,
                         ::testing::Values("netlib/afiro.mps.gz", "netlib/adlittle.mps.gz",
                                           "netlib/blend.mps.gz", "netlib/sc105.mps.gz",
                                           "netlib/kb2.mps.gz", "netlib/share2b.mps.gz",
                                           "netlib/stocfor1.mps.gz", "netlib/recipe.mps.gz"),
                         zktest::ParamName());

// The linear part and the cones of the sample; its set section is no section of the format
// and its quadratic objective excludes cones, so both are left out.
std::string cone_text(const std::string &extra_bounds) {
  const std::string text = mpstest::fixture_text("samples/conic.mps");
  const std::string linear = text.substr(0, text.find("SOS\n"));
  const std::string cones = text.substr(text.find("CSECTION"));
  return linear + extra_bounds + cones;
}

// Raising x11 by 5 and x2 by 1 keeps the ranged row c1 where it is (-5 + 5), keeps the rotated
// cone (x11, ...) a cone and lowers the objective by 5 + 9: the model is unbounded.
TEST_F(IpmSamples, ConeSampleIsUnbounded) {
  read(cone_text(""));
  ASSERT_EQ(model->num_cones, 2);
  EXPECT_EQ(solve().status, barrier::IpmStatus::kDualInfeasible);
}

// With every column outside the quadratic cone (x8, x9, x10) fixed, x1 at 2 and x11, x12 at 1,
// the row reads 8000 <= 20 + 8 x8 + x9 + x10 <= 10000 and the objective
// -5 - 6 x8 - 2 x9 - 3 x10, with x8 >= |(x9, x10)|. On the cone's boundary, x9 = r cos t,
// x10 = r sin t, x8 = r, a unit of the row buys (6 + 2 cos t + 3 sin t) / (8 + cos t + sin t),
// more than the 6/8 of x8 alone; the ratio is largest where 18 cos t - 10 sin t = -1. All of
// the row's 9980 goes there.
TEST_F(IpmSamples, ConeSampleWithFixedColumnsReachesItsOptimum) {
  std::string fixed;
  for (const char *column : {"x0", "x2", "x3", "x4", "x5", "x6", "x7", "x13", "x14"})
    fixed += std::string(" FX BOUND     ") + column + "  0\n";
  fixed += " FX BOUND     x1  2\n FX BOUND     x11  1\n FX BOUND     x12  1\n";
  read(cone_text(fixed));
  const double phase = std::atan2(10.0, 18.0);
  const double t = std::acos(-1.0 / std::sqrt(424.0)) - phase;
  const double c = std::cos(t), s = std::sin(t);
  const double r = 9980.0 / (8.0 + c + s);
  const double optimum = -5.0 - r * (6.0 + 2.0 * c + 3.0 * s);
  const barrier::IpmResult res = solve();
  ASSERT_EQ(res.status, barrier::IpmStatus::kOptimal);
  EXPECT_NEAR(objective(res), optimum, 1e-7 * std::fabs(optimum));
  const int x8 = 8, x9 = 9, x10 = 10;
  EXPECT_NEAR(res.x[x8], r, 1e-5 * r);
  EXPECT_NEAR(res.x[x9], r * c, 1e-5 * r);
  EXPECT_NEAR(res.x[x10], r * s, 1e-5 * r);
}

}  // namespace
