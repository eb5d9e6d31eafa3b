// Compressing a model's storage, and the column-wise to row-wise conversion of the optimization
// routes.
#include <gtest/gtest.h>

#include <vector>

#include "dispatch/optimize_matrix.h"
#include "tests/support/lp_fixture.h"

namespace {

struct LpView {
  std::vector<int> begin, len, rows;
  std::vector<double> values;
};

// Reads the columns back through the public query, with eight entries of room beyond nz. A failed
// query is only recorded as a test failure, so the view is still returned, with whatever it then
// holds.
LpView read_matrix(SolverModel *model, int n, int nz) {
  LpView v;
  v.begin.resize(n + 1);
  v.len.resize(n);
  v.rows.resize(nz + 8);
  v.values.resize(nz + 8);
  EXPECT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, v.begin.data(),
                        v.len.data(), v.values.data(), v.rows.data(), nullptr, nullptr),
            0);
  return v;
}

using CompressTest = ModelFixture;

TEST_F(CompressTest, ColumnsMoveTogetherAndKeepTheirEntries) {
  ASSERT_EQ(small_lp().load(model), 0);
  // Unequal room per column, none for one of them, so closing the gaps shifts columns by different
  // distances.
  const int extra[] = {3, 0, 2, 1};
  ASSERT_EQ(ZKaddEmptySpacesAcolumns(model, extra), 0);
  ASSERT_EQ(ZKsetProbAllocSizes(model, -1, 20, -1, -1, -1, -1), 0);
  // Without this the capacity check after compressing could pass on a model that never had spare
  // rows.
  EXPECT_EQ(model->row_capacity, 20);
  ASSERT_EQ(ZKcompressModel(model), 0);
  EXPECT_EQ(model->row_capacity, model->num_rows);
  // The entry one past the last column marks the end of storage, so equality with the nonzero
  // count means no gap remains.
  EXPECT_EQ(model->col_begin[model->num_cols], model->num_nz);
  const LpData lp = small_lp();
  LpView v = read_matrix(model, lp.n, 6);
  for (int j = 0; j < lp.n; ++j) {
    EXPECT_EQ(v.begin[j], lp.begins[j]) << j;
    for (int k = lp.begins[j]; k < lp.begins[j + 1]; ++k) {
      EXPECT_EQ(v.rows[k], lp.rows[k]);
      EXPECT_EQ(v.values[k], lp.values[k]);
    }
  }
  // Row data must survive the cut in row capacity too.
  EXPECT_EQ(model->rhs[1], 2);
  EXPECT_EQ(model->con_types[3], 'N');
}

TEST_F(CompressTest, ModelWithoutDataAndNullModel) {
  EXPECT_EQ(ZKcompressModel(nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcompressModel(model), 0);
}

TEST(OptimizeTransposeMatrix, RowsListTheirColumnsInOrder) {
  // 3 x 4:  row 0: (0,1) (1,-1);  row 1: (0,2) (3,0.5);  row 2: (1,3);  column 2 empty.
  const int col_start[] = {0, 2, 4, 4, 5};
  // Column 0 lists row 1 before row 0: rows within a column need not be sorted.
  const int row_index[] = {1, 0, 2, 0, 1};
  const double values[] = {2, 1, 3, -1, 0.5};
  std::vector<int> row_start(4), col_index(5);
  std::vector<double> row_values(5);
  optimize_transpose_matrix(3, 4, col_start, row_index, values, row_start.data(), col_index.data(),
                            row_values.data());
  EXPECT_EQ(row_start, (std::vector<int>{0, 2, 4, 5}));
  EXPECT_EQ(col_index, (std::vector<int>{0, 1, 0, 3, 1}));
  // Values travel with their indices: the 2 stored first belongs to row 1, which starts at
  // position 2.
  EXPECT_EQ(row_values, (std::vector<double>{1, -1, 2, 0.5, 3}));
  // Null for both value arrays converts the pattern alone.
  optimize_transpose_matrix(3, 4, col_start, row_index, nullptr, row_start.data(), col_index.data(),
                            nullptr);
  EXPECT_EQ(col_index, (std::vector<int>{0, 1, 0, 3, 1}));
}

TEST(OptimizeTransposeMatrix, EmptyMatrix) {
  const int col_start[] = {0};
  // Filled with 7 so that a zero proves the entry was written, even with no columns to go through.
  int row_start[3] = {7, 7, 7};
  optimize_transpose_matrix(2, 0, col_start, nullptr, nullptr, row_start, nullptr, nullptr);
  EXPECT_EQ(row_start[0], 0);
  EXPECT_EQ(row_start[2], 0);
}

}  // namespace
