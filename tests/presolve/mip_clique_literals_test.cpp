// Fixing and adding literals of clique rows (set packing rows of class 3 or 15): which literals
// each fixing routine fixes and how it leaves the marks, and how literals join a row in both
// sparse copies, with the right-hand side, the activity data and the counts following, or the
// row left whole when the room is short.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/support/test_heap.h"

namespace {

struct CliqueRows : DenseMipWork {
  // Binaries under the rows; `classes` gives each row its class.
  void load_rows(std::vector<std::vector<double>> a, std::string types, std::vector<double> rhs,
                 std::vector<int> classes) {
    fresh();
    DenseLp d;
    const size_t n = a[0].size();
    d.a = std::move(a);
    d.types = std::move(types);
    d.rhs = std::move(rhs);
    d.costs.assign(n, 1.0);
    d.lower.assign(n, 0.0);
    d.upper.assign(n, 1.0);
    d.var_types.assign(n, 'B');
    load(d);
    lp().col_class.assign(n + 1, 1);
    for (size_t i = 0; i < classes.size(); ++i) lp().row_class[i] = static_cast<char>(classes[i]);
    marks.assign(n, 0);
    list.assign(n, -1);
    fixed.list = list.data();
    fixed.count = 0;
  }
  std::map<int, double> row(int i) {
    std::map<int, double> out;
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->value[p] != 0.0 && ctx().col_status[rw->index[p]] >= 0)
        out[rw->index[p]] = rw->value[p];
    return out;
  }
  // Row i's live entries in storage order, which must be ascending by column.
  std::vector<int> row_columns(int i) {
    std::vector<int> cols;
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->value[p] != 0.0 && ctx().col_status[rw->index[p]] >= 0) cols.push_back(rw->index[p]);
    return cols;
  }
  // Column j's live entries (row, value), ascending by row, each also in the row-wise copy.
  std::map<int, double> column(int j) {
    std::map<int, double> out;
    const SparseMatrix *cw = lp().col_matrix;
    int last = -1;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      if (cw->value[p] == 0.0) continue;
      EXPECT_GT(cw->index[p], last) << "column " << j;
      last = cw->index[p];
      out[cw->index[p]] = cw->value[p];
      EXPECT_EQ(row(cw->index[p]).count(j), 1u) << "column " << j;
    }
    EXPECT_EQ(static_cast<int>(out.size()), ctx().col_status[j]) << "column " << j;
    return out;
  }
  void mark_row(int i) {
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      marks[rw->index[p]] = -(p - rw->start[i] + 1);
  }
  std::vector<int> marks, list;
  MipFixedColumns fixed;
};

// ---- Fixing ----------------------------------------------------------------------------------

TEST_F(CliqueRows, CommonLiteralsAreFixedOnlyWhenBothRowsHoldTheSameLiteral) {
  // a: x0 + x1 <= 1; b: x0 + x2 <= 1 (the same literal x0) or -x0 + x2 <= 0 (1 - x0).
  const struct {
    double b0, rhs;
    bool fixed;
  } cases[] = {{1, 1, true}, {-1, 0, false}};
  for (const auto &c : cases) {
    load_rows({{1, 1, 0}, {c.b0, 0, 1}}, "LL", {1, c.rhs}, {kRowSetPacking, kRowSetPacking});
    mark_row(0);
    EXPECT_EQ(mipgub_fix_common_literals(&ctx(), &stack(), &counters(), marks.data(), 0, 1, &fixed),
              1);
    EXPECT_EQ(fixed.count, c.fixed ? 1 : 0) << c.b0;
    EXPECT_EQ(ctx().col_status[0] < 0, c.fixed) << c.b0;
    if (c.fixed) {
      EXPECT_EQ(ctx().upper[0], 0);
      EXPECT_EQ(marks[0], 0);
    }
  }
}

TEST_F(CliqueRows, LiteralsOutsideTheOtherRowAreFixed) {
  // a: x0 + x1 + x2 <= 1, b: x1 + x3 <= 1; x3 carries a positive mark of the caller's.
  load_rows({{1, 1, 1, 0}, {0, 1, 0, 1}}, "LL", {1, 1}, {kRowSetPacking, kRowSetPacking});
  mark_row(0);
  marks[3] = 5;
  EXPECT_EQ(mipgub_fix_literals_outside(&ctx(), &stack(), &counters(), marks.data(), 0, 1, &fixed),
            1);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + fixed.count), (std::vector<int>{0, 2}));
  EXPECT_EQ(marks[1], -2);
  EXPECT_EQ(marks[3], -5);
}

TEST_F(CliqueRows, UnmarkedAndNonnegativeLiteralsAreFixedByTheirSign) {
  // A class-15 row -x0 - x1 - x2 >= -1: coefficient -1 stands for x_j, fixed at 0 by its lower
  // bound; a complemented entry +1 (1 - x2 in the oriented row) goes to its upper bound.
  load_rows({{-1, -1, 1}}, "G", {-1}, {kRowSetPackingReversed});
  marks = {-1, 0, 3};
  EXPECT_EQ(mipgub_fix_unmarked_literals(&ctx(), &stack(), &counters(), marks.data(), 0, &fixed),
            1);
  EXPECT_EQ(fixed.count, 1);
  EXPECT_EQ(ctx().upper[1], 0);
  EXPECT_EQ(mipgub_fix_nonnegative_literals(&ctx(), &stack(), &counters(), marks.data(), 0, &fixed),
            1);
  EXPECT_EQ(ctx().lower[2], 1);
  EXPECT_EQ(fixed.count, 2);
  // Everything left is fixed or removed: nothing more to fix.
  marks = {0, 0, 0};
  ctx().upper[0] = ctx().lower[0];
  EXPECT_EQ(mipgub_fix_unmarked_literals(&ctx(), &stack(), &counters(), marks.data(), 0, &fixed),
            0);
  EXPECT_EQ(fixed.count, 2);
}

// ---- Adding literals ------------------------------------------------------------------------

TEST_F(CliqueRows, AComplementJoinsARowByItsOrientation) {
  const struct {
    int cls;
    double rhs, coef, new_rhs;
  } cases[] = {{kRowSetPacking, 1, -1, 0}, {kRowSetPackingReversed, -1, 1, 0}};
  for (const auto &c : cases) {
    const double s = c.cls == kRowSetPacking ? 1 : -1;
    load_rows({{s, s, 0}, {0, 0, 1}}, c.cls == kRowSetPacking ? "LL" : "GL", {c.rhs, 1},
              {c.cls, kRowUnitBinary});
    int literals[] = {~2};
    ASSERT_EQ(mipgub_extend_clique_row(&ctx(), 0, marks.data(), literals, 1, &counters(), nullptr),
              1);
    EXPECT_EQ(row(0).at(2), c.coef);
    EXPECT_EQ(ctx().rhs[0], c.new_rhs);
    EXPECT_EQ(column(2), (std::map<int, double>{{0, c.coef}, {1, 1}}));
    EXPECT_EQ(lp().term_count[0], 4);  // three columns and the slack
    EXPECT_EQ(counters().nnz, 4);
  }
}

TEST_F(CliqueRows, LiteralsJoinInColumnOrderAndTheMarksFollow) {
  // x1 + x3 <= 1 takes x4, x0 and 1 - x2 (given out of order): the row is ascending by column
  // and the marks name the new positions.
  load_rows({{0, 1, 0, 1, 0}, {1, 1, 1, 1, 1}}, "LL", {1, 4}, {kRowSetPacking, kRowUnitBinary});
  int literals[] = {4, 0, ~2};
  std::vector<int> work(5, 0);
  ASSERT_EQ(
      mipgub_extend_clique_row(&ctx(), 0, marks.data(), literals, 3, &counters(), work.data()), 1);
  EXPECT_EQ(row_columns(0), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(marks, (std::vector<int>{-1, -2, -3, -4, -5}));
  EXPECT_EQ(ctx().rhs[0], 0);
  for (int j = 0; j < 5; ++j) column(j);
  EXPECT_EQ(work, std::vector<int>(5, 0));
  // A list already in column order keeps its order.
  load_rows({{0, 1, 0, 0}}, "L", {1}, {kRowSetPacking});
  int sorted[] = {0, ~2, 3};
  ASSERT_EQ(mipgub_extend_clique_row(&ctx(), 0, nullptr, sorted, 3, &counters(), nullptr), 1);
  EXPECT_EQ(std::vector<int>(sorted, sorted + 3), (std::vector<int>{0, ~2, 3}));
}

TEST_F(CliqueRows, AnExtensionThatCannotReserveItsSlotsChangesNothing) {
  load_rows({{1, 1, 0, 0}, {0, 0, 1, 1}}, "LL", {1, 1}, {kRowSetPacking, kRowSetPacking});
  const auto before = row(0);
  // Too little free room in the column-wise copy.
  SparseMatrix *cw = lp().col_matrix;
  const int capacity = cw->nz_capacity;
  cw->nz_capacity = cw->start[lp().col_count] + 1;
  int two[] = {2, 3};
  EXPECT_EQ(mipgub_extend_clique_row(&ctx(), 0, nullptr, two, 2, &counters(), nullptr), 0);
  cw->nz_capacity = capacity;
  EXPECT_EQ(row(0), before);
  EXPECT_EQ(column(2), (std::map<int, double>{{1, 1}}));
  EXPECT_EQ(counters().nnz, 4);
  // A column already in the row, or listed twice, is refused.
  int again[] = {1};
  EXPECT_EQ(mipgub_extend_clique_row(&ctx(), 0, nullptr, again, 1, &counters(), nullptr), 0);
  int twice[] = {2, ~2};
  EXPECT_EQ(mipgub_extend_clique_row(&ctx(), 0, nullptr, twice, 2, &counters(), nullptr), 0);
  EXPECT_EQ(row(0), before);
  // Two full columns are widened once within the free room, so no allocation is needed and the
  // copies stay transposes of each other.
  ASSERT_EQ(presolve_rebuild_colwise(&lp()), 1);  // no column keeps a spare slot
  std::vector<int> work(4, 0);
  {
    RefusingHeap heap(1, true);
    EXPECT_EQ(mipgub_extend_clique_row(&ctx(), 0, nullptr, two, 2, &counters(), work.data()), 1);
  }
  EXPECT_EQ(column(2), (std::map<int, double>{{0, 1}, {1, 1}}));
  EXPECT_EQ(column(3), (std::map<int, double>{{0, 1}, {1, 1}}));
  EXPECT_EQ(work, std::vector<int>(4, 0));
}

TEST_F(CliqueRows, AColumnJoinsSeveralCliqueRows) {
  // x2 joins row 0 and, as 1 - x2, row 1; row 2 is no clique row and is passed over.
  load_rows({{1, 1, 0}, {1, 0, 0}, {1, 1, 0}}, "LLL", {1, 1, 2},
            {kRowSetPacking, kRowSetPacking, kRowUnitBinary});
  int rows[] = {~1, 0, 2};
  ASSERT_EQ(mipgub_add_column_to_clique_rows(&ctx(), &counters(), 2, 3, rows), 1);
  EXPECT_EQ(column(2), (std::map<int, double>{{0, 1}, {1, -1}}));
  EXPECT_EQ(ctx().rhs[1], 0);
  EXPECT_EQ(lp().min_residual[1], 1);  // b - (0 + min(-x2)) with b = 0
  EXPECT_EQ(row_columns(0), (std::vector<int>{0, 1, 2}));
  int none[] = {2};
  EXPECT_EQ(mipgub_add_column_to_clique_rows(&ctx(), &counters(), 0, 1, none), 0);
}

}  // namespace
