// Linear-algebra containers: sizing and its failures, transpositions, and the products on
// identity and small factors worked out by hand.
#include "core/linalg_containers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/diag_capture.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// Exercises the dense and sparse vectors, the column matrix, the Cholesky factor and the triplet
// matrix through the same life cycle: initialise, size, fill the arrays directly, compute, free.
// Two helpers turn readable lists of columns into the compressed arrays of a matrix or a factor,
// and a third reads a matrix back so that whole matrices can be compared. The numeric tests use
// exact small values, and RefusingHeap drives the failure paths. A refused resize is expected to
// leave its container empty, not in its former state.
TEST(DenseVecTest, ResizeFreeAndFailures) {
  DenseVec v;
  linalg_dvec_init(&v);
  EXPECT_EQ(v.length, 0);
  EXPECT_EQ(v.values, nullptr);
  ASSERT_EQ(linalg_dvec_resize(&v, 3), 0);
  EXPECT_EQ(v.length, 3);
  double *before = v.values;
  {
    RefusingHeap heap(1);  // a resize to the same length asks for nothing
    EXPECT_EQ(linalg_dvec_resize(&v, 3), 0);
  }
  EXPECT_EQ(v.values, before);
  // A nonzero count is set so that the checks after the refused resize can show it being reset
  // along with the length.
  v.count = 2;
  {
    RefusingHeap heap(1);
    EXPECT_EQ(linalg_dvec_resize(&v, 1000), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(v.length, 0);
  EXPECT_EQ(v.count, 0);
  EXPECT_EQ(v.values, nullptr);
  EXPECT_EQ(linalg_dvec_resize(&v, -1), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(v.length, 0);
  // A vector emptied by a failure needs no new initialisation and can be sized again at once.
  ASSERT_EQ(linalg_dvec_resize(&v, 2), 0);
  EXPECT_EQ(linalg_dvec_free(&v), 0);
  EXPECT_EQ(v.values, nullptr);
  EXPECT_EQ(v.length, 0);
}

TEST(DenseVecTest, DotProduct) {
  const double x[] = {1, 2, 3}, y[] = {4, -5, 6};
  double out = -1;
  EXPECT_EQ(linalg_ddot(x, y, 3, &out), 0);
  // 1*4 - 2*5 + 3*6 = 12. With length 0 the result is still written, as 0, which replaces the 12.
  EXPECT_EQ(out, 12.0);
  EXPECT_EQ(linalg_ddot(x, y, 0, &out), 0);
  EXPECT_EQ(out, 0.0);
  linalg_ddot(x, y, -2, &out);
  EXPECT_EQ(out, 0.0);
}

TEST(SparseVecTest, ResizeKeepsTheCountAndFailureEmpties) {
  SparseVec v;
  linalg_svec_init(&v);
  ASSERT_EQ(linalg_svec_resize(&v, 4), 0);
  v.count = 3;
  ASSERT_EQ(linalg_svec_resize(&v, 2), 0);
  EXPECT_EQ(v.capacity, 2);
  EXPECT_EQ(v.count, 3);  // lowering it is the caller's business
  {
    RefusingHeap heap(2);  // the values go through, the indices are refused
    EXPECT_EQ(linalg_svec_resize(&v, 100), ZKERR_OUT_OF_MEMORY);
  }
  // The value array had already been obtained when the index array was refused. Both must be gone
  // afterwards, since a vector with only one of its arrays could not be used.
  EXPECT_EQ(v.capacity, 0);
  EXPECT_EQ(v.count, 0);
  EXPECT_EQ(v.values, nullptr);
  EXPECT_EQ(v.indices, nullptr);
  linalg_svec_free(&v);
}

TEST(SparseVecTest, DotProducts) {
  SparseVec v;
  linalg_svec_init(&v);
  ASSERT_EQ(linalg_svec_resize(&v, 2), 0);
  v.count = 2;
  // The indices are out of order on purpose, as the product must not depend on sorted entries.
  v.indices[0] = 3;
  v.values[0] = 2.0;
  v.indices[1] = 0;
  v.values[1] = -1.0;
  const double x[] = {10, 20, 30, 40};
  double out = 0;
  linalg_svec_dot(&v, x, &out);
  // The first product looks up x by stored index: 2*x[3] - 1*x[0] = 80 - 10 = 70. The second
  // ignores the indices and pairs the values with x by position: 2*x[0] - 1*x[1] = 20 - 20 = 0.
  EXPECT_EQ(out, 2.0 * 40 - 10);
  linalg_svec_dense_dot(&v, x, &out);
  EXPECT_EQ(out, 2.0 * 10 - 20);
  linalg_svec_free(&v);
  EXPECT_EQ(v.capacity, 0);
}

// Fills a sparse ColMatrix from columns of (row, value).
void fill(ColMatrix *a, int rows, const std::vector<std::vector<std::pair<int, double>>> &cols) {
  int nnz = 0;
  for (const auto &c : cols) nnz += static_cast<int>(c.size());
  // The entries are counted first because the arrays are sized once, before filling. A failing
  // ASSERT returns only from this helper, which has to be void for that reason.
  ASSERT_EQ(linalg_cmat_resize(a, rows, static_cast<int>(cols.size()), nnz), 0);
  int pos = 0;
  for (size_t j = 0; j < cols.size(); ++j) {
    a->starts[j] = pos;
    for (const auto &[r, x] : cols[j]) {
      a->row_indices[pos] = r;
      a->values[pos] = x;
      ++pos;
    }
  }
  // The closing start marks the end of the last column, so column j always spans starts[j] to
  // starts[j + 1]. For the 2 x 3 matrix below, the starts are 0, 1, 2, 4 and the row indices 0, 1,
  // 0, 1.
  a->starts[cols.size()] = pos;
  a->num_rows = rows;
  a->num_cols = static_cast<int>(cols.size());
  a->num_entries = nnz;
}

// Entries come back in storage order, so comparing the result also checks the order of rows within
// each column.
std::vector<std::vector<std::pair<int, double>>> columns_of(const ColMatrix &a) {
  std::vector<std::vector<std::pair<int, double>>> out(a.num_cols);
  for (int j = 0; j < a.num_cols; ++j)
    for (int k = a.starts[j]; k < a.starts[j + 1]; ++k)
      out[j].emplace_back(a.row_indices[k], a.values[k]);
  return out;
}

using Cols = std::vector<std::vector<std::pair<int, double>>>;

// The 2 x 3 matrix [1 0 2; 0 3 4].
Cols two_by_three() {
  return {{{0, 1.0}}, {{1, 3.0}}, {{0, 2.0}, {1, 4.0}}};
}

TEST(ColMatrixTest, ResizeAsksOnlyForWhatChanged) {
  ColMatrix a;
  linalg_cmat_init(&a);
  // The limit is far beyond what the test requests, so nothing is refused and the heap serves only
  // as a counter.
  RefusingHeap counting(1000000);
  ASSERT_EQ(linalg_cmat_resize(&a, 2, 3, 4), 0);
  EXPECT_EQ(RefusingHeap::requests(), 3);
  ASSERT_EQ(linalg_cmat_resize(&a, 2, 3, 4), 0);
  EXPECT_EQ(RefusingHeap::requests(), 3);
  // One more column changes only the array of column starts. The two entry arrays keep their
  // capacity of 4, so the count rises by one, from 3 to 4.
  ASSERT_EQ(linalg_cmat_resize(&a, 2, 4, 4), 0);
  EXPECT_EQ(RefusingHeap::requests(), 4);
  EXPECT_EQ(a.sized_cols, 4);
  EXPECT_EQ(a.nz_capacity, 4);
  linalg_cmat_free(&a);
  EXPECT_EQ(a.starts, nullptr);
  EXPECT_EQ(a.sized_cols, 0);
}

TEST(ColMatrixTest, DenseResizeAndFailures) {
  ColMatrix a;
  linalg_cmat_init(&a);
  // An entry count of -1 selects dense storage: the capacity becomes 2 * 3 = 6, and num_entries
  // keeps the -1 as the mark of that form. The sparse product and the transposition below refuse
  // such a matrix.
  ASSERT_EQ(linalg_cmat_resize(&a, 2, 3, -1), 0);
  EXPECT_EQ(a.num_entries, -1);
  EXPECT_EQ(a.nz_capacity, 6);
  EXPECT_EQ(a.num_rows, 2);
  EXPECT_EQ(a.num_cols, 3);
  double y[3];
  const double x[3] = {1, 1, 1};
  EXPECT_EQ(linalg_spmv(&a, x, y), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(linalg_cmat_transpose(&a), ZKERR_INTERNAL_ERROR);
  {
    RefusingHeap heap(2);
    EXPECT_EQ(linalg_cmat_resize(&a, 5, 5, 10), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(a.values, nullptr);
  EXPECT_EQ(a.nz_capacity, 0);
  EXPECT_EQ(linalg_cmat_resize(&a, -1, 2, 0), ZKERR_INTERNAL_ERROR);
  linalg_cmat_free(&a);
}

TEST(ColMatrixTest, TransposeInPlace) {
  ColMatrix a;
  linalg_cmat_init(&a);
  fill(&a, 2, two_by_three());
  ASSERT_EQ(linalg_cmat_transpose(&a), 0);
  EXPECT_EQ(a.num_rows, 3);
  EXPECT_EQ(a.num_cols, 2);
  // The starts array now belongs to two columns instead of three, so the recorded size must
  // follow, or a later resize would misjudge what it already has.
  EXPECT_EQ(a.sized_cols, 2);
  EXPECT_EQ(columns_of(a), (Cols{{{0, 1.0}, {2, 2.0}}, {{1, 3.0}, {2, 4.0}}}));
  {
    RefusingHeap heap(1);
    // Unlike a refused resize, a refused transposition leaves the matrix as it was, which the
    // comparison below confirms.
    EXPECT_EQ(linalg_cmat_transpose(&a), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(columns_of(a), (Cols{{{0, 1.0}, {2, 2.0}}, {{1, 3.0}, {2, 4.0}}}));
  ASSERT_EQ(linalg_cmat_transpose(&a), 0);
  EXPECT_EQ(columns_of(a), two_by_three());
  linalg_cmat_free(&a);
}

TEST(ColMatrixTest, TransposeIntoAnotherMatrix) {
  ColMatrix s, t;
  linalg_cmat_init(&s);
  linalg_cmat_init(&t);
  fill(&s, 2, two_by_three());
  ASSERT_EQ(linalg_cmat_transpose_into(&s, &t), 0);
  EXPECT_EQ(t.num_rows, 3);
  EXPECT_EQ(t.num_cols, 2);
  EXPECT_EQ(t.num_entries, 4);
  EXPECT_EQ(columns_of(t), (Cols{{{0, 1.0}, {2, 2.0}}, {{1, 3.0}, {2, 4.0}}}));
  // An empty source gives an empty target of the transposed shape.
  ColMatrix e;
  linalg_cmat_init(&e);
  ASSERT_EQ(linalg_cmat_resize(&e, 4, 1, 0), 0);
  // One column needs two starts, and both must be set even without entries, since the column's
  // range is read from them.
  e.starts[0] = e.starts[1] = 0;
  e.num_rows = 4;
  e.num_cols = 1;
  // The target still holds the 3 x 2 result, so this also checks that old entries and the old
  // shape are replaced.
  ASSERT_EQ(linalg_cmat_transpose_into(&e, &t), 0);
  EXPECT_EQ(t.num_rows, 1);
  EXPECT_EQ(t.num_cols, 4);
  EXPECT_EQ(t.num_entries, 0);
  EXPECT_EQ(columns_of(t), (Cols{{}, {}, {}, {}}));
  linalg_cmat_free(&e);
  linalg_cmat_free(&s);
  linalg_cmat_free(&t);
}

TEST(ColMatrixTest, Products) {
  ColMatrix a;
  linalg_cmat_init(&a);
  fill(&a, 2, two_by_three());
  const double x[] = {1, 10, 100};
  double y[3] = {-1, -1, -1};
  ASSERT_EQ(linalg_spmv(&a, x, y), 0);
  // Row 0 gives 1*1 + 2*100 = 201 and row 1 gives 3*10 + 4*100 = 430. The transposed product then
  // yields one value per column, the last being 2*1 + 4*10 = 42.
  EXPECT_EQ(y[0], 201.0);
  EXPECT_EQ(y[1], 430.0);
  const double u[] = {1, 10};
  ASSERT_EQ(linalg_spmtv(&a, u, y), 0);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[1], 30.0);
  EXPECT_EQ(y[2], 42.0);
  SparseVec s;
  linalg_svec_init(&s);
  ASSERT_EQ(linalg_svec_resize(&s, 1), 0);
  s.count = 1;
  s.indices[0] = 2;
  s.values[0] = 0.5;
  y[0] = y[1] = 99;
  // The sparse vector picks column 2 with weight 0.5, so y is 0.5 * (2, 4) = (1, 2). The 99s must
  // be overwritten, not added to.
  ASSERT_EQ(linalg_svmv(&a, &s, y), 0);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[1], 2.0);
  linalg_svec_free(&s);
  linalg_cmat_free(&a);
}

// A sparse factor of dimension n from columns of (row, value), diagonal first, with a permutation
// and a work array.
void make_factor(CholFactor *f, const Cols &cols, const std::vector<int> &perm) {
  const int n = static_cast<int>(cols.size());
  int nnz = 0;
  for (const auto &c : cols) nnz += static_cast<int>(c.size());
  // The factor must have been through linalg_chol_init before this call, as the sizing works on
  // its existing fields. The 1 asks for a value array as well as the pattern.
  ASSERT_EQ(linalg_mat_init(f, 1, n, nnz), 0);
  int pos = 0;
  for (int j = 0; j < n; ++j) {
    f->col_starts[j] = pos;
    for (const auto &[r, x] : cols[j]) {
      f->row_indices[pos] = r;
      f->values[pos] = x;
      ++pos;
    }
    f->perm[j] = perm[j];
  }
  f->col_starts[n] = pos;
  f->num_entries = nnz;
  f->dim = n;
  // Any work array already present is freed before it is replaced, or it would leak. The new one
  // starts zeroed.
  free(f->work);
  f->work = static_cast<double *>(calloc(n, sizeof(double)));
}

TEST(CholFactorTest, IdentityFactorGivesTheVectorBack) {
  CholFactor f;
  linalg_chol_init(&f);
  make_factor(&f, {{{0, 1.0}}, {{1, 1.0}}, {{2, 1.0}}}, {0, 1, 2});
  const double x[] = {3, -4, 5};
  double y[3];
  ASSERT_EQ(linalg_chol_mult(&f, x, y), 0);
  EXPECT_EQ(std::vector<double>(y, y + 3), std::vector<double>(x, x + 3));
  ASSERT_EQ(linalg_chol_mult_plain(&f, x, y), 0);
  EXPECT_EQ(std::vector<double>(y, y + 3), std::vector<double>(x, x + 3));
  linalg_chol_free(&f);
}

TEST(CholFactorTest, SmallFactorWithPermutation) {
  // L = [1 0; 0.5 1], D = (4, 9), perm = (1, 0). For x = (1, 2): P x = (2, 1),
  // L D^1/2 (2, 1) = (4, 5), and y[perm[i]] = z[i] gives y = (5, 4). Without the inner
  // permutation: L D^1/2 (1, 2) = (2, 7), y = (7, 2).
  CholFactor f;
  linalg_chol_init(&f);
  // The diagonal slot of each column holds D and the slots below it hold L, whose unit diagonal is
  // implied. The product therefore works with [2 0; 1 3].
  make_factor(&f, {{{0, 4.0}, {1, 0.5}}, {{1, 9.0}}}, {1, 0});
  const double x[] = {1, 2};
  double y[2];
  ASSERT_EQ(linalg_chol_mult(&f, x, y), 0);
  EXPECT_DOUBLE_EQ(y[0], 5.0);
  EXPECT_DOUBLE_EQ(y[1], 4.0);
  ASSERT_EQ(linalg_chol_mult_plain(&f, x, y), 0);
  EXPECT_DOUBLE_EQ(y[0], 7.0);
  EXPECT_DOUBLE_EQ(y[1], 2.0);
  linalg_chol_free(&f);
}

TEST(CholFactorTest, InitKindsAndErrors) {
  CholFactor f;
  linalg_chol_init(&f);
  EXPECT_EQ(f.status, -1);
  // An unknown negative kind is rejected before anything changes, so the factor still looks
  // freshly initialised.
  EXPECT_EQ(linalg_mat_init(&f, 1, 3, -3), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(f.status, -1);
  EXPECT_EQ(f.values, nullptr);
  EXPECT_EQ(f.num_entries, 0);

  ASSERT_EQ(linalg_mat_init(&f, 1, 3, -1), 0);
  EXPECT_EQ(f.num_entries, -1);
  EXPECT_EQ(f.dim, 3);
  // Full dense storage takes 3 * 3 = 9 values. The packed triangle chosen with -2 takes 3 * 4 / 2
  // = 6.
  EXPECT_EQ(f.nz_capacity, 9);
  ASSERT_EQ(linalg_mat_init(&f, 1, 3, -2), 0);
  EXPECT_EQ(f.nz_capacity, 6);

  // Back to the sparse form: the per-column arrays appear, aux2 cleared, entries sized.
  ASSERT_EQ(linalg_mat_init(&f, 0, 4, 7), 0);
  EXPECT_EQ(f.sized_dim, 4);
  EXPECT_EQ(f.nz_capacity, 7);
  EXPECT_EQ(f.num_entries, 0);
  ASSERT_NE(f.col_starts, nullptr);
  ASSERT_NE(f.row_indices, nullptr);
  EXPECT_EQ(f.values, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.aux2[i], 0);
  // The same capacity only adds the missing value array.
  ASSERT_EQ(linalg_mat_init(&f, 1, 4, 7), 0);
  EXPECT_NE(f.values, nullptr);
  ASSERT_EQ(linalg_mat_init(&f, 1, 4, 0), 0);
  EXPECT_EQ(f.row_indices, nullptr);
  EXPECT_EQ(f.values, nullptr);
  {
    RefusingHeap heap(1);
    EXPECT_EQ(linalg_mat_init(&f, 1, 5, 3), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(f.col_starts, nullptr);
  EXPECT_EQ(f.sized_dim, 0);
  EXPECT_EQ(f.status, -1);
  linalg_chol_free(&f);
}

TEST(CholFactorTest, TransposePatternOrValues) {
  CholFactor f;
  linalg_chol_init(&f);
  make_factor(&f, {{{0, 4.0}, {1, 0.5}, {2, 0.25}}, {{1, 9.0}, {2, 2.0}}, {{2, 1.0}}}, {0, 1, 2});
  ASSERT_EQ(linalg_mat_transpose(&f), 0);
  // The lower pattern with rows 0 1 2, 1 2 and 2 becomes an upper one with 1, 2 and 3 entries per
  // column, hence the starts 0, 1, 3, 6.
  EXPECT_EQ(std::vector<int>(f.col_starts, f.col_starts + 4), (std::vector<int>{0, 1, 3, 6}));
  EXPECT_EQ(std::vector<int>(f.row_indices, f.row_indices + 6),
            (std::vector<int>{0, 0, 1, 0, 1, 2}));
  EXPECT_EQ(f.values[1], 0.5);  // the values stayed where they were
  ASSERT_EQ(linalg_mat_transpose(&f), 0);
  // The pattern is turned back first, so the values are reordered from the original layout. They
  // end up row by row: 4, then 0.5 and 9, then 0.25, 2 and 1.
  ASSERT_EQ(linalg_mat_transpose_values(&f), 0);
  EXPECT_EQ(std::vector<double>(f.values, f.values + 6),
            (std::vector<double>{4.0, 0.5, 9.0, 0.25, 2.0, 1.0}));
  linalg_chol_free(&f);
}

std::string table(const char *label, const std::vector<std::vector<double>> &rows) {
  std::string out = std::string(label) + "\n";
  char cell[64];
  for (const auto &row : rows) {
    for (double x : row) {
      std::snprintf(cell, sizeof cell, "%15.7f ", x);
      out += cell;
    }
    out += "\n";
  }
  return out;
}

TEST(CholFactorTest, PrintShowsLTimesRootD) {
  DiagCapture diag;
  CholFactor f;
  linalg_chol_init(&f);
  make_factor(&f, {{{0, 4.0}, {1, 0.5}}, {{1, 9.0}}}, {0, 1});
  EXPECT_EQ(linalg_chol_print(&f, "L"), 0);
  EXPECT_EQ(diag.text(), table("L", {{2, 0}, {1, 3}}));

  diag.clear();
  // The packed form is printed as stored, without taking roots, and the places below the diagonal
  // appear as 0.
  ASSERT_EQ(linalg_mat_init(&f, 1, 2, -2), 0);
  f.values[0] = 1;  // (0,0)
  f.values[1] = 2;  // (0,1)
  f.values[2] = 3;  // (1,1)
  EXPECT_EQ(linalg_chol_print(&f, "packed"), 0);
  EXPECT_EQ(diag.text(), table("packed", {{1, 2}, {0, 3}}));
  {
    RefusingHeap heap(1);
    EXPECT_EQ(linalg_chol_print(&f, "x"), ZKERR_OUT_OF_MEMORY);
  }
  linalg_chol_free(&f);
}

TEST(TripletMatrixTest, ResizeAndRelease) {
  TripletMatrix t;
  linalg_spmat_init(&t);
  ASSERT_EQ(linalg_spmat_resize(&t, 3), 0);
  EXPECT_EQ(t.capacity, 3);
  // New entries start at zero, and the 7 written next must survive the growth to five.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.rows[i], 0);
    EXPECT_EQ(t.cols[i], 0);
    EXPECT_EQ(t.values[i], 0.0);
  }
  t.rows[2] = 7;
  ASSERT_EQ(linalg_spmat_resize(&t, 5), 0);
  EXPECT_EQ(t.rows[2], 7);
  t.dimension = 4;
  t.num_entries = 3;
  {
    RefusingHeap heap(1);
    EXPECT_EQ(linalg_spmat_resize(&t, 50), ZKERR_OUT_OF_MEMORY);
  }
  // As with the other containers, a refused growth drops the old entries, so the count has to
  // return to 0 with them.
  EXPECT_EQ(t.capacity, 0);
  EXPECT_EQ(t.num_entries, 0);
  EXPECT_EQ(t.rows, nullptr);
  ASSERT_EQ(linalg_spmat_resize(&t, 2), 0);
  EXPECT_EQ(linalg_spmat_release(&t), 0);
  EXPECT_EQ(t.values, nullptr);
  EXPECT_EQ(t.capacity, 0);
  EXPECT_EQ(linalg_spmat_release(nullptr), 0);
}

}  // namespace
