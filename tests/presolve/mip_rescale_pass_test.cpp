// The first call's rescaling of the MIP presolve: continuous columns with large lower bounds
// shifted or scaled, rows of tiny coefficients multiplied by a power of two, coefficients too
// small to matter over their column's range dropped, and the columns' values given back by the
// postsolve.
#include "mippresolve/mip_rescale_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_replay.h"

namespace {

struct Rescale : DenseMipWork {
  void load_model(const DenseLp &dense_lp) {
    fresh();
    load(dense_lp);
  }
  int run(const MipPresolveTolerances *settings = nullptr) {
    return mippre_rescale_pass(&ctx(), &stack(), settings, &counters());
  }
  // Column j's coefficient in row i of the row-wise copy (0 when absent).
  double coef(int i, int j) {
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->index[p] == j) return rw->value[p];
    return 0;
  }
};

TEST_F(Rescale, LargeLowerBoundsAreShiftedOrScaled) {
  struct Case {
    std::string name;
    double lower, a0, a1;
    double new_lower, new_coef0;  // column 0 afterwards
  };
  const std::vector<Case> cases = {
      {"l 5000, m 2500: shifted", 5000, 0.5, -0.2, 0, 0.5},
      {"l 5000, m 10000: left", 5000, 1, -2, 5000, 1},
      {"l 2e6, m 2e6: scaled by 2e6", 2e6, 1, 0, 1, 2e6},
      {"l 2e6, m 2e5: shifted", 2e6, 0.1, 0, 0, 0.1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp lp{{{c.a0, 1}, {c.a1, 1}}, "LG",      {1e7, -1e7}, {1, 1},
                     {c.lower, 0},           {4e6, 10}, 1,           "CC"};
    load_model(lp);
    const int result = run();
    const bool changed = c.new_lower != c.lower;
    EXPECT_EQ(result, changed ? 1 : 0);
    EXPECT_DOUBLE_EQ(ctx().lower[0], c.new_lower);
    EXPECT_DOUBLE_EQ(coef(0, 0), c.new_coef0);
    // The postsolve gives column 0 its own value back: x' at its lower bound is x at c.lower.
    std::vector<double> x = {ctx().lower[0], 0};
    ASSERT_EQ(replay_mip_records(stack(), &x), "");
    EXPECT_DOUBLE_EQ(x[0], c.lower);
  }
}

TEST_F(Rescale, RowsOfTinyCoefficientsAreScaledByAPowerOfTwo) {
  struct Case {
    std::string name;
    std::vector<double> row;
    double rhs, factor;
  };
  const std::vector<Case> cases = {
      {"1e-9 x + 2e-9 y <= 1e-8: 2^36", {1e-9, 2e-9}, 1e-8, 68719476736.0},
      {"1e-7 x + 2e-7 y <= 1e-6: left", {1e-7, 2e-7}, 1e-6, 1},
      {"rhs 100: never scaled", {1e-9, 2e-9}, 100, 1},
      {"5e-9 x + y <= 5: 128 (the coefficients' target 100 beats the rhs's 20)", {5e-9, 1}, 5, 128},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp lp{{c.row}, "L", {c.rhs}, {1, 1}, {0, 0}, {1e6, 1e6}, 1, "CC"};
    load_model(lp);
    run();
    EXPECT_DOUBLE_EQ(coef(0, 0), c.row[0] * c.factor);
    EXPECT_DOUBLE_EQ(coef(0, 1), c.row[1] * c.factor);
    EXPECT_DOUBLE_EQ(ctx().rhs[0], c.rhs * c.factor);
  }
}

// A coefficient within the zero tolerance (1e-9 here) goes only when its term moves by at most
// the feasibility tolerance over the column's range; its share at the lower bound moves into the
// right-hand side.
TEST_F(Rescale, CoefficientsTooSmallToMatterAreDropped) {
  struct Case {
    std::string name;
    double upper0;
    int result;
    double coef0;
  };
  const std::vector<Case> cases = {
      {"range 10: dropped", 10, 2, 0},
      {"range 1e6: kept (the term can move the row by 5e-4)", 1e6, 0, 5e-10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp lp{{{5e-10, 1}}, "L", {200}, {1, 1}, {1, 0}, {c.upper0, 1000}, 1, "CC"};
    load_model(lp);
    const int nnz = counters().nnz;
    MipPresolveTolerances settings;
    settings.zero_tol = 1e-9;
    EXPECT_EQ(run(&settings), c.result);
    EXPECT_DOUBLE_EQ(coef(0, 0), c.coef0);
    if (c.result == 2) {
      EXPECT_EQ(counters().nnz, nnz - 1);
      EXPECT_EQ(ctx().col_status[0], 0);
      EXPECT_DOUBLE_EQ(ctx().rhs[0], 200 - 5e-10);
    }
  }
}

}  // namespace
