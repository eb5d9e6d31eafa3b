// The multipliers of tableau rows after a relaxation solve with cut rows attached: the row of
// the basis inverse at each position satisfies y'B = e_p over the model and cut rows (scaling on),
// and below the root the rows that hold only at the node get multiplier 0.
#include "mip/cuts/tableau_row_multipliers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "simplex/simplex_params.h"
#include "simplex/simplex_work.h"
#include "tests/mip/cut_relax_fixture.h"

namespace {

// Four integer columns, two model rows; the pool holds an active cut (binding at the LP optimum)
// and an inactive one.
DenseLp small_mip() {
  return DenseLp{{{2, 3, 1, 4}, {1, -1, 2, 1}},
                 "LL",
                 {7.5, 3.5},
                 {-3, -4, -2, -5},
                 {0, 0, 0, 0},
                 {3, 3, 3, 3},
                 1,
                 "IIII"};
}

struct TableauRowMultipliersTest : ::testing::Test {
  TinyMip mip;
  // Rows of the relaxation over the columns: the model's rows, then the pool's cuts.
  std::vector<std::vector<double>> rows;

  void SetUp() override {
    const DenseLp lp = small_mip();
    ASSERT_EQ(build_with_relaxation(&mip, lp), 0);
    mip.model->simplex_params->lp_scale = 1;
    const char senses[] = {'L', 'L'};
    const int begin[] = {0, 4, 6};
    const int columns[] = {0, 1, 2, 3, 0, 1};
    const double values[] = {1, 1, 1, 1, 1, 1}, rhs[] = {2.5, 1};
    ASSERT_EQ(cutpool_add_cuts(mip.model, 2, nullptr, senses, begin, values, columns, rhs, 0), 0);
    const int inactive = 1;
    ASSERT_EQ(cutpool_deactivate_cuts(mip.model, 1, &inactive), 0);
    rows = lp.a;
    rows.push_back({1, 1, 1, 1});
    rows.push_back({1, 1, 0, 0});
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
    ASSERT_EQ(advanced_basis_is_factored(mip.model), 1);
  }

  int basis_size() const { return mip.model->simplex_work->num_rows; }

  // Column of the basis at position q over the relaxation's rows.
  std::vector<double> basis_column(int q) const {
    const int v = mip.model->simplex_work->basic[q];
    const int n = mip.cols();
    std::vector<double> column(basis_size(), 0.0);
    if (v >= n) {
      column[v - n] = 1.0;
      return column;
    }
    for (int i = 0; i < basis_size(); ++i) column[i] = rows[i][v];
    return column;
  }

  std::vector<double> multipliers(int p) {
    std::vector<int32_t> idx(basis_size());
    std::vector<double> val(basis_size()), dense(basis_size(), 0.0);
    int32_t count = -1;
    EXPECT_EQ(divbandb_tableau_row_multipliers(&mip.ctx, p, &count, idx.data(), val.data()), 0);
    for (int k = 0; k < count; ++k) dense[idx[k]] = val[k];
    return dense;
  }
};

TEST_F(TableauRowMultipliersTest, RowsOfTheBasisInverseOverModelAndCutRows) {
  ASSERT_EQ(basis_size(), mip.rows() + 2);  // both cut rows are attached, the inactive one too
  for (int p = 0; p < basis_size(); ++p) {
    const std::vector<double> y = multipliers(p);
    for (int q = 0; q < basis_size(); ++q) {
      const std::vector<double> column = basis_column(q);
      double product = 0;
      for (int i = 0; i < basis_size(); ++i) product += y[i] * column[i];
      EXPECT_NEAR(product, p == q ? 1.0 : 0.0, 1e-9) << p << " " << q;
    }
  }
}

TEST_F(TableauRowMultipliersTest, BelowTheRootNodeLocalRowsGetNoMultiplier) {
  const int m = mip.rows();
  std::vector<std::vector<double>> at_root;
  for (int p = 0; p < basis_size(); ++p) at_root.push_back(multipliers(p));
  // The active cut 0 is excluded from the pool's passes, model row 1 has a node-local change;
  // the inactive cut 1 is flagged too but takes part as it is.
  mip.model->cut_pool->flags[0] |= kCutFlagExcluded;
  mip.model->cut_pool->flags[1] |= kCutFlagExcluded;
  mip.ctx.lpdata.row_flags[1] |= kRowCoefChanged;
  const std::vector<int> zeroed = {1, m};
  // At the root the flags change nothing.
  for (int p = 0; p < basis_size(); ++p) EXPECT_EQ(multipliers(p), at_root[p]) << p;
  mip.at_node(2, 0);
  for (int p = 0; p < basis_size(); ++p) {
    std::vector<double> expected = at_root[p];
    for (int r : zeroed) expected[r] = 0;
    EXPECT_EQ(multipliers(p), expected) << p;
  }
}

TEST_F(TableauRowMultipliersTest, FailsOutsideTheBasis) {
  std::vector<int32_t> idx(basis_size());
  std::vector<double> val(basis_size());
  int32_t count = 0;
  for (int position : {-1, basis_size()})
    EXPECT_EQ(divbandb_tableau_row_multipliers(&mip.ctx, position, &count, idx.data(), val.data()),
              2012)
        << position;
}

TEST(TableauRowMultipliers, FailsWithoutAFactorizedBasis) {
  TinyMip mip;
  ASSERT_EQ(build_with_relaxation(&mip, small_mip()), 0);
  std::vector<int32_t> idx(mip.rows());
  std::vector<double> val(mip.rows());
  int32_t count = 0;
  EXPECT_EQ(divbandb_tableau_row_multipliers(&mip.ctx, 0, &count, idx.data(), val.data()), 2009);
}

}  // namespace
