// Appending the marked literals of a row to a set packing row: the coefficients and right-hand
// side for a row of each sign factor and for complemented literals, the order kept, nothing
// marked, literals that cannot join (nothing changes then), a full copy that refuses, and
// columns short of a slot made room for in one widening.
#include "mippresolve/mip_packing_append.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "tests/presolve/gub_pass_fixture.h"

namespace {

struct PackingAppend : GubPassFixture {
  // Marks the columns of `cols` as the finales do (above q's stored length + threshold) and
  // appends them from row q to row p.
  int append(int p, int q, const std::vector<int> &cols, int threshold = 2) {
    marks.assign(lp().col_count, 0);
    requests.assign(lp().col_count, 0);
    const SparseMatrix *rw = lp().row_matrix;
    const int len = rw->start[q + 1] - rw->start[q];
    for (int c : cols) marks[c] = len + threshold + 1;
    std::vector<int> literals(len);
    changed = 0;
    return mipgub_append_row_literals(&ctx(), p, q, marks.data(), literals.data(), &counters(),
                                      &changed, threshold, requests.data());
  }
  bool marks_clear() const {
    for (int v : marks)
      if (v) return false;
    for (int v : requests)
      if (v) return false;
    return true;
  }
  std::vector<int> marks, requests;
  int changed = 0;
};

std::vector<double> unit_costs(size_t n) {
  return std::vector<double>(n, -1.0);
}

TEST_F(PackingAppend, LiteralsJoinWithTheTargetRowsSignAndRightHandSide) {
  struct Case {
    const char *name;
    DenseLp model;
    std::vector<int> cols;
    std::map<int, double> row;
    double rhs;
  };
  // Row 0 = x3 + x5 is the target (of sign -1 written as -x3 - x5 >= -1); row 1 holds y =
  // column 3 beside x1, x2.
  const std::vector<Case> cases = {
      {"x_c into a row of sign +1",
       binary_dense_lp({{0, 0, 1, 0, 1}, {1, 1, 0, 1, 0}}, "LL", {1, 1}, unit_costs(5)),
       {3},
       {{2, 1.0}, {3, 1.0}, {4, 1.0}},
       1},
      {"1 - x_c into a row of sign +1",
       binary_dense_lp({{0, 0, 1, 0, 1}, {1, 1, 0, -1, 0}}, "LL", {1, 0}, unit_costs(5)),
       {3},
       {{2, 1.0}, {3, -1.0}, {4, 1.0}},
       0},
      {"x_c into a row of sign -1",
       binary_dense_lp({{0, 0, -1, 0, -1}, {1, 1, 0, 1, 0}}, "GL", {-1, 1}, unit_costs(5)),
       {3},
       {{2, -1.0}, {3, -1.0}, {4, -1.0}},
       -1},
      {"1 - x_c into a row of sign -1",
       binary_dense_lp({{0, 0, -1, 0, -1}, {1, 1, 0, -1, 0}}, "GL", {-1, 0}, unit_costs(5)),
       {3},
       {{2, -1.0}, {3, 1.0}, {4, -1.0}},
       0},
      {"two literals in order",
       binary_dense_lp({{0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}}, "LL", {1, 1}, unit_costs(5)),
       {0, 4},
       {{0, 1.0}, {1, 1.0}, {3, 1.0}, {4, 1.0}},
       1},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    ASSERT_TRUE(lp().row_class[0] == kRowSetPacking || lp().row_class[0] == kRowSetPackingReversed);
    const int nnz = counters().nnz;
    ASSERT_EQ(append(0, 1, c.cols), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(row(0), c.row);
    EXPECT_DOUBLE_EQ(ctx().rhs[0], c.rhs);
    EXPECT_EQ(counters().nnz, nnz + static_cast<int>(c.cols.size()));
    EXPECT_TRUE(marks_clear());
    const SparseMatrix *rw = lp().row_matrix;
    for (int e = rw->start[0] + 1; e < rw->start[1]; ++e)
      if (rw->value[e] != 0.0) {
        EXPECT_LT(rw->index[e - 1], rw->index[e]);
      }
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  }
}

TEST_F(PackingAppend, NothingMarkedLeavesTheRowAsItIs) {
  const DenseLp d = binary_dense_lp({{0, 0, 1, 0}, {1, 1, 0, 1}}, "LL", {1, 1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  const std::map<int, double> before = row(0);
  EXPECT_EQ(append(0, 1, {}), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(row(0), before);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
}

TEST_F(PackingAppend, AMarkOfAColumnTheRowDropsIsCleared) {
  // x1 + x3 + x5 <= 1 with x1 removed (its entry stays until the row is compacted) takes y.
  const DenseLp d =
      binary_dense_lp({{1, 0, 1, 0, 1}, {0, 1, 0, 1, 0}}, "LL", {1, 1}, unit_costs(5));
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(mipgub_fix_binary(&ctx(), &stack(), &counters(), 0, 0, 0, kCliqueFixingTag), 1);
  marks.assign(lp().col_count, 0);
  marks[0] = -1;  // the caller's mark of entry 0
  std::vector<int> literals(2);
  marks[3] = 2 + 2 + 1;
  requests.assign(lp().col_count, 0);
  ASSERT_EQ(mipgub_append_row_literals(&ctx(), 0, 1, marks.data(), literals.data(), &counters(),
                                       &changed, 2, requests.data()),
            1);
  EXPECT_EQ(row(0), (std::map<int, double>{{2, 1.0}, {3, 1.0}, {4, 1.0}}));
  EXPECT_TRUE(marks_clear());
}

TEST_F(PackingAppend, ALiteralThatCannotJoinChangesNothing) {
  struct Case {
    const char *name;
    DenseLp model;
    std::vector<int> cols;
  };
  // Row 0 = x3 + x4 <= 1 (columns 2 and 3); row 1 lists its columns to append.
  const std::vector<Case> cases = {
      {"a column of the row already",
       binary_dense_lp({{0, 0, 1, 1}, {1, 0, 1, 0}}, "LL", {1, 1}, unit_costs(4)),
       {0, 2}},
      {"a general integer",
       [] {
         DenseLp d = binary_dense_lp({{0, 0, 1, 1}, {1, 1, 0, 0}}, "LL", {1, 1}, unit_costs(4));
         d.upper[1] = 2;
         d.var_types[1] = 'I';
         return d;
       }(),
       {0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    const std::map<int, double> before = row(0);
    const double rhs = ctx().rhs[0];
    const int nnz = counters().nnz;
    EXPECT_EQ(append(0, 1, c.cols), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(row(0), before);
    EXPECT_EQ(ctx().rhs[0], rhs);
    EXPECT_EQ(counters().nnz, nnz);
    EXPECT_FALSE(marks_clear());  // the caller resets its marks
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  }
}

TEST_F(PackingAppend, ColumnsWithoutFreeSlotsAreGivenRoomOrNothingChanges) {
  // x1 + x2 <= 1 takes x3 and x4 of x3 + x4 + x5 <= 1 (both are 0 whenever x1 or x2 is 1 by
  // rows 2 and 3): the two columns need a slot each.
  const DenseLp d =
      binary_dense_lp({{1, 1, 0, 0, 0}, {0, 0, 1, 1, 1}, {1, 0, 1, 1, 0}, {0, 1, 1, 1, 0}}, "LLLL",
                      {1, 1, 1, 1}, unit_costs(5));
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(append(0, 1, {2, 3}), 1);
  EXPECT_EQ(row(0), (std::map<int, double>{{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}}));
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_TRUE(marks_clear());
  EXPECT_EQ(checked(d, 1), "");
  // With no free nonzero slot left in the column-wise copy nothing is written.
  ASSERT_TRUE(load_model(d));
  SparseMatrix *cw = lp().col_matrix;
  cw->nz_capacity = cw->start[cw->num_vectors];
  const std::map<int, double> before = row(0);
  EXPECT_EQ(append(0, 1, {2, 3}), 0);
  EXPECT_EQ(row(0), before);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
}

}  // namespace
