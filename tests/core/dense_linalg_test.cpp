// The dense wrappers over LAPACK and BLAS: the triangle flag of row-major callers, results
// checked against matrices worked out by hand, and the dense factor round trip.
#include "core/dense_linalg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// Feeds the wrappers small matrices whose results can be worked out by hand and compares values,
// flags and status codes. The eigenvalue and Cholesky routines work on plain arrays, while the
// factor routines take a matrix, store its factor and then solve or multiply with it. Here a bad
// flag must be refused before any output is written, which the sevens would reveal.
TEST(DenseEigenTest, BadFlagTouchesNothing) {
  std::vector<double> a = {2, 1, 1, 2};
  std::vector<double> w = {7, 7};
  std::vector<double> z(4, 7.0);
  EXPECT_EQ(hipo_eigen_sym(2, 'x', a.data(), w.data(), z.data()), -1);
  EXPECT_EQ(hipo_cholesky_dense(2, 'x', a.data()), -1);
  EXPECT_EQ(w, (std::vector<double>{7, 7}));
  EXPECT_EQ(z, std::vector<double>(4, 7.0));
  EXPECT_EQ(a, (std::vector<double>{2, 1, 1, 2}));
}

TEST(DenseEigenTest, AscendingValuesAndTheirVectors) {
  const std::vector<double> a = {2, 1, 1, 2};
  std::vector<double> w(2);
  std::vector<double> z(4);
  ASSERT_EQ(hipo_eigen_sym(2, 'U', a.data(), w.data(), z.data()), 0);
  EXPECT_NEAR(w[0], 1.0, 1e-14);
  EXPECT_NEAR(w[1], 3.0, 1e-14);
  // Vector k is z[2k], z[2k+1]: (1, -1)/sqrt 2 for 1 and (1, 1)/sqrt 2 for 3, up to sign.
  EXPECT_NEAR(z[0] + z[1], 0.0, 1e-14);
  EXPECT_NEAR(z[2] - z[3], 0.0, 1e-14);
  // The two checks above fix only the direction of the vectors; this one fixes the length at 1.
  EXPECT_NEAR(std::fabs(z[2]), std::sqrt(0.5), 1e-14);
}

TEST(DenseEigenTest, BothFlagsDecomposeTheUpperTriangle) {
  // The lower triangle holds values that would change every eigenvalue if it were read.
  const std::vector<double> a = {4,  1, 2,  //
                                 -9, 3, 0.5, -9, -9, 1};
  std::vector<double> wu(3), wl(3), wa(3), z(9);
  ASSERT_EQ(hipo_eigen_sym(3, 'U', a.data(), wu.data(), z.data()), 0);
  // Lower case is accepted, and for eigenvalues 'l' reads the same upper triangle as 'U'. The
  // Cholesky routine differs: there 'L' selects the lower one.
  ASSERT_EQ(hipo_eigen_sym(3, 'l', a.data(), wl.data(), z.data()), 0);
  ASSERT_EQ(hipo_eigen_sym_abstol(3, 'u', a.data(), wa.data(), z.data(), 1e-10), 0);
  double trace = 0.0;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(wu[k], wl[k], 1e-13);
    // The looser bound follows from the tolerance of 1e-10 passed above.
    EXPECT_NEAR(wu[k], wa[k], 1e-9);
    trace += wu[k];
  }
  // The eigenvalues add up to the diagonal sum, 4 + 3 + 1 = 8.
  EXPECT_NEAR(trace, 8.0, 1e-13);
  EXPECT_LT(wu[0], wu[1]);
  EXPECT_LT(wu[1], wu[2]);
}

TEST(DenseEigenTest, AllocationFailureIsReported) {
  const std::vector<double> a = {2, 1, 1, 2};
  std::vector<double> w(2), z(4);
  // Created after the vectors, so their own allocations are not affected.
  RefusingHeap heap(2);
  EXPECT_EQ(hipo_eigen_sym(2, 'U', a.data(), w.data(), z.data()), ZKERR_OUT_OF_MEMORY);
}

TEST(DenseCholeskyTest, FlagsAndFailingMinor) {
  std::vector<double> eye = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(hipo_cholesky_dense(3, 'U', eye.data()), 0);
  EXPECT_EQ(eye, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // [[4, 2], [2, 5]] = U'U with U = [[2, 1], [0, 2]]; the other triangle keeps its value.
  std::vector<double> upper = {4, 2, 99, 5};
  ASSERT_EQ(hipo_cholesky_dense(2, 'U', upper.data()), 0);
  EXPECT_EQ(upper, (std::vector<double>{2, 1, 99, 2}));
  std::vector<double> lower = {4, 99, 2, 5};
  ASSERT_EQ(hipo_cholesky_dense(2, 'L', lower.data()), 0);
  // The lower factor is [[2, 0], [1, 2]] by rows, and the 99 above the diagonal is left alone.
  EXPECT_EQ(lower, (std::vector<double>{2, 99, 1, 2}));
  // The second leading minor of [[1, 0, 0], [0, 1, 2], [0, 2, 1]] is 1, the third -3.
  std::vector<double> indefinite = {1, 0, 0, 0, 1, 2, 0, 2, 1};
  // A positive result is the order of the first leading minor that is not positive.
  EXPECT_EQ(hipo_cholesky_dense(3, 'U', indefinite.data()), 3);
}

// Owns a square matrix for the length of a scope. Kind -1 takes all n * n values; kind -2 takes
// the n(n+1)/2 values of the upper triangle, column by column. Copying one would free the matrix
// twice.
struct DenseMatrix {
  SparseMatrix *m;
  explicit DenseMatrix(int n, int kind, const std::vector<double> &values)
      : m(lmatrix_create(n, n, kind)) {
    for (size_t k = 0; k < values.size(); ++k) m->value[k] = values[k];
  }
  ~DenseMatrix() { lmatrix_free(&m); }
};

// Initialises the factor before its first use and frees it at the end of the scope, also when an
// ASSERT leaves the test early.
struct Factor {
  CholFactor f;
  Factor() { linalg_chol_init(&f); }
  ~Factor() { linalg_chol_free(&f); }
};

TEST(DenseFactorTest, StatusByForm) {
  SparseMatrix *sparse = lmatrix_create(2, 2, 4);
  Factor f;
  int status = 0;
  EXPECT_EQ(hipo_factor_dense(sparse, &f.f, &status), ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(status, 0);
  lmatrix_free(&sparse);

  DenseMatrix packed(2, -2, {4, 2, 5});  // (0,0), (0,1), (1,1)
  // The same factor object is filled again below, so each call has to replace what the one before
  // stored.
  ASSERT_EQ(hipo_factor_dense(packed.m, &f.f, &status), 0);
  EXPECT_EQ(status, kDefinitePositive);
  // A negative entry count marks a dense factor and repeats the kind of the matrix, here packed.
  EXPECT_EQ(f.f.num_entries, -2);
  EXPECT_DOUBLE_EQ(f.f.values[0], 2.0);
  EXPECT_DOUBLE_EQ(f.f.values[1], 1.0);
  EXPECT_DOUBLE_EQ(f.f.values[2], 2.0);

  DenseMatrix full(2, -1, {1, 2, 2, 1});
  ASSERT_EQ(hipo_factor_dense(full.m, &f.f, &status), 0);
  // The determinant is 1 - 4 = -3, so no factor exists. That is a finding and not an error: the
  // call returns 0 and the status carries the answer, which callers may decline by passing null.
  EXPECT_EQ(status, kDefiniteNot);
  EXPECT_EQ(hipo_factor_dense(full.m, &f.f, nullptr), 0);
}

TEST(DenseFactorTest, SolveThenMultiplyGivesTheVectorBack) {
  // A positive definite 3 x 3 matrix, in both dense forms.
  const std::vector<double> full = {4, 1, 0.5, 1, 3, 0.2, 0.5, 0.2, 2};
  // The upper triangle by columns: 4, then 1 and 3, then 0.5, 0.2 and 2.
  const std::vector<double> packed = {4, 1, 3, 0.5, 0.2, 2};
  for (const auto &[kind, values] : {std::pair{-1, full}, std::pair{-2, packed}}) {
    DenseMatrix m(3, kind, values);
    Factor f;
    int status = 0;
    ASSERT_EQ(hipo_factor_dense(m.m, &f.f, &status), 0);
    ASSERT_EQ(status, kDefinitePositive);
    const std::vector<double> b = {1, -2, 3};
    std::vector<double> x(3), y(3), u(3);
    // Solves U'x = b; multiplying x by U' must then give b again.
    ASSERT_EQ(hipo_factor_solve(&f.f, 'U', 'T', x.data(), b.data()), 0);
    ASSERT_EQ(hipo_factor_multiply(&f.f, 'U', 'T', x.data(), y.data()), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], b[i], 1e-14) << kind;
    // U'U x = A x: the factor reproduces the matrix.
    ASSERT_EQ(hipo_factor_multiply(&f.f, 'U', 'N', b.data(), u.data()), 0);
    // U' times Ub equals Ab, so y is compared with the plain product. Its first entry is 4 - 2 +
    // 1.5 = 3.5.
    ASSERT_EQ(hipo_factor_multiply(&f.f, 'U', 'T', u.data(), y.data()), 0);
    for (int i = 0; i < 3; ++i) {
      double ab = 0.0;
      for (int j = 0; j < 3; ++j) ab += full[i * 3 + j] * b[j];
      EXPECT_NEAR(y[i], ab, 1e-13) << kind;
    }
    EXPECT_EQ(hipo_factor_solve(&f.f, 'X', 'T', x.data(), b.data()), ZKERR_ERROR_IN_INPUT);
    EXPECT_EQ(hipo_factor_multiply(&f.f, 'U', 'Q', x.data(), y.data()), ZKERR_ERROR_IN_INPUT);
  }
  Factor sparse;
  // A factor set up this way is not dense, and both routines refuse it even though the flags are
  // valid.
  ASSERT_EQ(linalg_mat_init(&sparse.f, 1, 2, 3), 0);
  double v[2] = {1, 2};
  EXPECT_EQ(hipo_factor_solve(&sparse.f, 'U', 'T', v, v), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(hipo_factor_multiply(&sparse.f, 'U', 'T', v, v), ZKERR_INTERNAL_ERROR);
}

TEST(DenseMultiplyTest, ProductsAndRefusedOperands) {
  DenseMatrix a(2, -1, {1, 3, 2, 4});  // [[1, 2], [3, 4]] column by column
  DenseMatrix b(2, -1, {5, 7, 6, 8});  // [[5, 6], [7, 8]]
  DenseMatrix c(2, -1, {0, 0, 0, 0});
  ASSERT_EQ(hipo_dense_multiply(a.m, "N", b.m, "N", c.m), 0);
  // The values are stored by columns: 1*5 + 2*7 = 19 and 3*5 + 4*7 = 43 form the first.
  EXPECT_EQ(std::vector<double>(c.m->value, c.m->value + 4), (std::vector<double>{19, 43, 22, 50}));
  ASSERT_EQ(hipo_dense_multiply(a.m, "N", a.m, "T", c.m), 0);  // A A' = [[5, 11], [11, 25]]
  EXPECT_EQ(std::vector<double>(c.m->value, c.m->value + 4), (std::vector<double>{5, 11, 11, 25}));
  DenseMatrix packed(2, -2, {1, 2, 3});
  DenseMatrix small(1, -1, {1});
  // A packed operand is unsupported, a packed result or a size mismatch is an internal error, and
  // an unknown transpose flag is an input error.
  EXPECT_EQ(hipo_dense_multiply(packed.m, "N", b.m, "N", c.m), ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(hipo_dense_multiply(a.m, "N", b.m, "N", packed.m), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(hipo_dense_multiply(a.m, "N", small.m, "N", c.m), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(hipo_dense_multiply(a.m, "R", b.m, "N", c.m), ZKERR_ERROR_IN_INPUT);
}

}  // namespace
