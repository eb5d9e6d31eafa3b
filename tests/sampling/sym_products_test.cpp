// The products around the LDL' factor: the normal-equation product, the iterative refinement of
// its solves on random systems (regular and singular), the symbolic product and the debug print.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/linalg_containers.h"
#include "core/sparse_matrix.h"
#include "sampling/sym_ldl.h"
#include "tests/support/diag_capture.h"

namespace {

// Small linear systems, hand-written or drawn from a seed, go through the solver's product and
// refinement routines, and the answers are compared with values worked out separately. For the
// refinement tests one A feeds two paths: Matrix stores it by columns for the routine, and the
// test forms A diag(d) A' densely for factor(), which orders it and then computes the factor.
// Refinement needs A, d and that factor to describe the same system, and its result is judged by a
// residual recomputed with hipo_normal_product. The symbolic and print tests use SparseMatrix
// instead, which they free by hand. DiagCapture collects the diagnostic text that the tests
// compare.
struct Matrix {
  ColMatrix a;
  Matrix(int rows, const std::vector<std::vector<std::pair<int, double>>> &cols) {
    linalg_cmat_init(&a);
    int nz = 0;
    for (const auto &c : cols) nz += static_cast<int>(c.size());
    // EXPECT rather than ASSERT, because an ASSERT returns from the function and gtest does not
    // allow that in a constructor.
    EXPECT_EQ(linalg_cmat_resize(&a, rows, static_cast<int>(cols.size()), nz), 0);
    a.num_rows = rows;
    a.num_cols = static_cast<int>(cols.size());
    a.num_entries = nz;
    int k = 0;
    a.starts[0] = 0;
    for (size_t j = 0; j < cols.size(); ++j) {
      for (const auto &[r, v] : cols[j]) {
        a.row_indices[k] = r;
        a.values[k++] = v;
      }
      // Column j occupies [starts[j], starts[j + 1]), so starts needs one slot more than there are
      // columns and an empty column repeats the previous offset.
      a.starts[j + 1] = k;
    }
  }
  ~Matrix() { linalg_cmat_free(&a); }
};

// Ties the factor's memory to the scope of a test, so it is released even when an ASSERT leaves
// the test early.
struct Factor {
  CholFactor f;
  Factor() { linalg_chol_init(&f); }
  ~Factor() { linalg_chol_free(&f); }
};

// Orders and factors the dense symmetric m through its lower triangle's pattern.
void factor(const std::vector<std::vector<double>> &m, CholFactor *f) {
  const int n = static_cast<int>(m.size());
  std::vector<int> starts = {0}, rows;
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) {
      // The diagonal entry is kept even when it is zero. A row of A without entries gives such a
      // zero, and its column must still have a place for the pivot.
      if (i == j || m[i][j] != 0.0) rows.push_back(i);
    }
    starts.push_back(static_cast<int>(rows.size()));
  }
  ASSERT_EQ(linalg_mat_init(f, 0, n, static_cast<int>(rows.size())), 0);
  f->dim = n;
  f->num_entries = static_cast<int>(rows.size());
  std::copy(starts.begin(), starts.end(), f->col_starts);
  std::copy(rows.begin(), rows.end(), f->row_indices);
  // Ordering comes before the values are filled in: the loop below reads perm, col_starts and
  // row_indices as the ordering leaves them. perm maps a new position to the old one, so the entry
  // at new (i, j) is m[perm[i]][perm[j]].
  ASSERT_EQ(hipo_mindeg_order(f), 0);
  for (int j = 0; j < n; ++j) {
    for (int k = f->col_starts[j]; k < f->col_starts[j + 1]; ++k)
      f->values[k] = m[f->perm[f->row_indices[k]]][f->perm[j]];
  }
  int indefinite = -1, replaced = -1;
  ASSERT_EQ(hipo_chol_factor(f, &indefinite, &replaced, 1e-12), 0);
  // No indefinite pivot may be reported, not even for the singular matrices. The count in replaced
  // is left unchecked.
  ASSERT_EQ(indefinite, 0);
}

TEST(SymProductsTest, NormalProduct) {
  // By hand: A'x = (1, 3, 3), scaled by d it is (1, 6, 9), and A times that gives 1 + 2*9 = 19 and
  // 3*6 + 9 = 27. These are small integers, so exact comparison holds.
  Matrix m(2, {{{0, 1.0}}, {{1, 3.0}}, {{0, 2.0}, {1, 1.0}}});
  const double d[] = {1, 2, 3};
  const double x[] = {1, 1};
  double y[2];
  ASSERT_EQ(hipo_normal_product(&m.a, d, x, y), 0);
  EXPECT_EQ(y[0], 19.0);
  EXPECT_EQ(y[1], 27.0);
}

// Random A (rows x 2 rows) with d in [0.5, 2]; row `empty`, when set, has no entries, which
// makes A diag(d) A' singular there.
TEST(SymProductsTest, RefinementReachesTheResidualOnRandomSystems) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const int rows = 20 + 10 * static_cast<int>(seed);
    // Odd seeds give systems without an empty row, even seeds one in the first half: seed 2 has 40
    // rows and leaves row 13 empty.
    const int empty = seed % 2 ? -1 : rows / 3;
    // The generator's sequence is fixed by the seed, but what the distributions make of it depends
    // on the standard library. The checks therefore rest on residuals and not on stored numbers.
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> pick(0, rows - 1);
    std::uniform_real_distribution<double> value(-1.0, 1.0), weight(0.5, 2.0);
    std::vector<std::vector<std::pair<int, double>>> cols(2 * rows);
    std::vector<double> d(2 * rows);
    for (int j = 0; j < 2 * rows; ++j) {
      d[j] = weight(gen);
      std::vector<int> used;
      for (int e = 0; e < 3; ++e) {
        // The first entry of column j < rows is in row j, so every row except `empty` is sure to
        // be hit at least once.
        const int r = j < rows ? (e == 0 ? j : pick(gen)) : pick(gen);
        // Repeated rows and the empty row are dropped without a new draw, so a column can end up
        // with fewer than three entries.
        if (r == empty || std::find(used.begin(), used.end(), r) != used.end()) continue;
        used.push_back(r);
      }
      std::sort(used.begin(), used.end());
      for (const int r : used) cols[j].push_back({r, value(gen)});
    }
    Matrix a(rows, cols);
    std::vector<std::vector<double>> m(rows, std::vector<double>(rows, 0.0));
    for (int j = 0; j < 2 * rows; ++j) {
      for (const auto &[r, v] : cols[j]) {
        // Each column adds d[j] times its outer product with itself, which sums to A diag(d) A'.
        for (const auto &[s, w] : cols[j]) m[r][s] += v * d[j] * w;
      }
    }
    Factor f;
    factor(m, &f.f);
    std::vector<double> b(rows), x(rows, 0.0), ax(rows);
    for (int i = 0; i < rows; ++i) b[i] = std::cos(i + seed);
    // Capturing starts after the factorization, so the check at offset 0 sees only what the
    // refinement prints.
    DiagCapture capture;
    ASSERT_EQ(hipo_refine_normal(&a.a, d.data(), &f.f, b.data(), 1e-14, x.data()), 0);
    EXPECT_EQ(capture.text().rfind("   IR: Residual = ", 0), 0u) << seed;
    ASSERT_EQ(hipo_normal_product(&a.a, d.data(), x.data(), ax.data()), 0);
    double norm_b = 0.0, norm_r = 0.0;
    for (int i = 0; i < rows; ++i) {
      // b is read after the call on purpose: the refinement sets its entry in the empty row to
      // zero, as asserted below. With the original cosine there the residual could not vanish,
      // since the product is 0 in that row whatever x is.
      norm_b += b[i] * b[i];
      norm_r += (b[i] - ax[i]) * (b[i] - ax[i]);
    }
    EXPECT_LE(std::sqrt(norm_r) / (1.0 + std::sqrt(norm_b)), 1e-12) << seed;
    if (empty >= 0) {
      EXPECT_EQ(b[empty], 0.0);
      EXPECT_EQ(x[empty], 0.0);
    }
    // Refining the refined x again starts from its small residual and keeps it.
    const std::vector<double> before = x;
    ASSERT_EQ(hipo_refine_normal(&a.a, d.data(), &f.f, b.data(), 1e-14, x.data()), 0);
    for (int i = 0; i < rows; ++i) EXPECT_NEAR(x[i], before[i], 1e-12);
  }
}

TEST(SymProductsTest, RefinementOfAZeroRightHandSideDoesNothing) {
  Matrix a(2, {{{0, 1.0}}, {{1, 1.0}}});
  const double d[] = {1, 1};
  std::vector<std::vector<double>> m = {{1, 0}, {0, 1}};
  Factor f;
  factor(m, &f.f);
  double b[] = {0, 0};
  double x[] = {5, 5};
  DiagCapture capture;
  // A zero b returns success without touching x or printing, so the 5 put there beforehand
  // survives.
  ASSERT_EQ(hipo_refine_normal(&a.a, d, &f.f, b, 1e-12, x), 0);
  EXPECT_EQ(x[0], 5.0);
  EXPECT_EQ(capture.text(), "");
}

// Builds a pattern-only matrix from lists of indices. nz_capacity must cover all of them, as
// nothing is grown here, and start[0] stays as the create call left it. The caller frees the
// result.
SparseMatrix *pattern(const std::vector<std::vector<int>> &vectors, int nz_capacity) {
  SparseMatrix *p = lmatrix_create_pattern(static_cast<int>(vectors.size()),
                                           static_cast<int>(vectors.size()), nz_capacity);
  int k = 0;
  for (size_t j = 0; j < vectors.size(); ++j) {
    for (const int i : vectors[j]) p->index[k++] = i;
    p->start[j + 1] = k;
  }
  return p;
}

// Copies the stored order without sorting, so a comparison also checks the order of the indices.
std::vector<std::vector<int>> vectors_of(const SparseMatrix *m) {
  std::vector<std::vector<int>> v(m->num_vectors);
  for (int j = 0; j < m->num_vectors; ++j)
    v[j].assign(m->index + m->start[j], m->index + m->start[j + 1]);
  return v;
}

TEST(SymProductsTest, SymbolicProductUnitesInFirstSeenOrder) {
  SparseMatrix *b = pattern({{0, 2}, {1}, {2, 3}}, 5);
  SparseMatrix *a = pattern({{2, 0}, {1}, {}, {0, 2, -2}}, 6);  // -2 is the marked index 1
  // Starts with no capacity at all, so the product has to make room for its result itself.
  SparseMatrix *c = lmatrix_create_pattern(0, 0, 0);
  ASSERT_EQ(hipo_symbolic_product(b, a, c), 0);
  // Vector 0 visits b's vector 2, giving 2 and 3, then vector 0, which adds only 0. Vector 3 takes
  // 0 and 2 from the first, 3 from the second and 1 through the marked index.
  const std::vector<std::vector<int>> expected = {{2, 3, 0}, {1}, {}, {0, 2, 3, 1}};
  EXPECT_EQ(vectors_of(c), expected);
  // An index naming no vector of b is refused and c kept.
  SparseMatrix *bad = pattern({{3}}, 1);
  // b has vectors 0 to 2, so index 3 is just past the end.
  EXPECT_EQ(hipo_symbolic_product(b, bad, c), 2015);
  EXPECT_EQ(vectors_of(c), expected);
  for (SparseMatrix *p : {a, b, c, bad}) lmatrix_free(&p);
}

TEST(SymProductsTest, PrintGoesToTheDiagnosticSink) {
  SparseMatrix *s = lmatrix_create(2, 3, 4);
  s->index[0] = 0;
  s->value[0] = 1.5;
  s->index[1] = 1;
  s->value[1] = -2.0;
  s->start[1] = 2;
  s->index[2] = 1;
  s->value[2] = 4.0;
  s->start[2] = 3;
  // A capacity of -1 selects full storage, where entry (i, j) is at 2*j + i here. With -2 the
  // upper triangle is packed, so (0, 1) is at 1 and (1, 1) at 2.
  SparseMatrix *full = lmatrix_create(2, 2, -1);
  full->value[0] = 1.0;
  full->value[2] = 2.0;  // (0, 1)
  full->value[3] = 3.0;
  SparseMatrix *packed = lmatrix_create(2, 2, -2);
  packed->value[0] = 1.0;
  packed->value[1] = 2.0;  // (0, 1)
  packed->value[2] = 3.0;
  DiagCapture capture;
  testing::internal::CaptureStdout();
  hipo_print_sparse(s, "S");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(
      capture.text(),
      "S (nvec=2, maxnvec=3, maxnnz=4)\n\nL[0][0] =        1.500000\nL[1][0] =       -2.000000\n"
      "\nL[1][1] =        4.000000\n");
  // Both dense forms must print the same rows, grouped by the first subscript, whereas the sparse
  // print above groups by the second. No line for (1, 0) is expected.
  const std::string rows =
      "\n\nL[0][0] =        1.000000\nL[0][1] =        2.000000\n\nL[1][1] =        3.000000\n";
  for (SparseMatrix *m : {full, packed}) {
    capture.clear();
    hipo_print_sparse(m, "D");
    EXPECT_EQ(capture.text(),
              "D (nvec=2, maxnvec=2, maxnnz=" + std::to_string(m->nz_capacity) + ")" + rows);
  }
  for (SparseMatrix *p : {s, full, packed}) lmatrix_free(&p);
}

}  // namespace
