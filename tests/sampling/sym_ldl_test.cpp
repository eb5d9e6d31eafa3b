// The sparse LDL' kit: small matrices worked out by hand for the ordering and the pivot rule,
// random sparse matrices for the solves (positive definite) and for the verdict (indefinite,
// against the smallest eigenvalue), and the fill of the ordering beside CHOLMOD's AMD.
#include "sampling/sym_ldl.h"

#include <cholmod.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <tuple>
#include <vector>

#include "core/dense_linalg.h"

namespace {

using Dense = std::vector<std::vector<double>>;

struct Factor {
  CholFactor f;
  Factor() { linalg_chol_init(&f); }
  ~Factor() { linalg_chol_free(&f); }
};

// Loads the lower triangle's pattern of a, orders it and fills the values in the new order.
void load(const Dense &a, CholFactor *f) {
  const int n = static_cast<int>(a.size());
  std::vector<int> starts = {0}, rows;
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) {
      if (i == j || a[i][j] != 0.0) rows.push_back(i);
    }
    starts.push_back(static_cast<int>(rows.size()));
  }
  ASSERT_EQ(linalg_mat_init(f, 0, n, static_cast<int>(rows.size())), 0);
  f->dim = n;
  f->num_entries = static_cast<int>(rows.size());
  std::copy(starts.begin(), starts.end(), f->col_starts);
  std::copy(rows.begin(), rows.end(), f->row_indices);
  ASSERT_EQ(hipo_mindeg_order(f), 0);
  for (int j = 0; j < n; ++j) {
    for (int k = f->col_starts[j]; k < f->col_starts[j + 1]; ++k)
      f->values[k] = a[f->perm[f->row_indices[k]]][f->perm[j]];
  }
}

std::vector<double> times(const Dense &a, const std::vector<double> &x) {
  std::vector<double> y(x.size(), 0.0);
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < a.size(); ++j) y[i] += a[i][j] * x[j];
  }
  return y;
}

// A random symmetric matrix with about `per_row` off-diagonal entries per row in [-1, 1] and
// the given diagonal shift over the row sums (positive: diagonally dominant).
Dense random_matrix(int n, int per_row, double shift, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> pick(0, n - 1);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Dense a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) {
    for (int e = 0; e < per_row / 2; ++e) {
      const int j = pick(gen);
      if (j != i) a[i][j] = a[j][i] = value(gen);
    }
  }
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += j == i ? 0.0 : std::fabs(a[i][j]);
    a[i][i] = sum + shift;
  }
  return a;
}

TEST(SymLdlTest, DiagonalIsEliminatedInOneStep) {
  const Dense a = {{3, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 5}};
  Factor f;
  load(a, &f.f);
  int indefinite = -1, replaced = -1;
  ASSERT_EQ(hipo_chol_factor(&f.f, &indefinite, &replaced, 1e-12), 0);
  EXPECT_EQ(indefinite, 0);
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(f.f.num_entries, 4);
  EXPECT_EQ(f.f.status, 3);  // only the last column is a full trailing block
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(f.f.perm[j], j);  // one step keeps the candidates in position order
    EXPECT_EQ(f.f.values[f.f.col_starts[j]], a[j][j]);
  }
}

TEST(SymLdlTest, PivotRule) {
  struct Case {
    Dense a;
    int indefinite;
    int replaced;
  };
  const Case cases[] = {
      {{{4, 2}, {2, 1}}, 0, 1},   // second pivot 0: replaced by 1
      {{{1, 2}, {2, 1}}, 1, 0},   // second pivot -3
      {{{-1e-9}}, 0, 1},          // above -1e-8: a singularity, not indefiniteness
      {{{2, 1}, {1, 2}}, 0, 0},   // positive definite
      {{{0, 0}, {0, 0}}, 0, 2},   // all pivots 0: replaced, though the threshold is 0 too
      {{{-1, 0}, {0, 1}}, 1, 0},  // a clearly negative diagonal
  };
  for (const Case &c : cases) {
    Factor f;
    load(c.a, &f.f);
    int indefinite = -1, replaced = -1;
    ASSERT_EQ(hipo_chol_factor(&f.f, &indefinite, &replaced, 1e-12), 0);
    EXPECT_EQ(indefinite, c.indefinite) << c.a[0][0];
    EXPECT_EQ(replaced, c.replaced) << c.a[0][0];
  }
  Factor f;
  load({{4, 2}, {2, 1}}, &f.f);
  int indefinite = 0, replaced = 0;
  ASSERT_EQ(hipo_chol_factor(&f.f, &indefinite, &replaced, 1e-12), 0);
  EXPECT_EQ(f.f.values[f.f.col_starts[0]], 4.0);
  EXPECT_EQ(f.f.values[f.f.col_starts[1]], 1.0);
  EXPECT_EQ(f.f.aux2[1], 1);
  // The dependent direction gives 0 in the solves.
  const std::vector<double> b = {2, 3};
  std::vector<double> y(2);
  ASSERT_EQ(hipo_chol_half_solve(&f.f, y.data(), b.data()), 0);
  EXPECT_DOUBLE_EQ(y[0], 1.0);
  EXPECT_EQ(y[1], 0.0);
}

TEST(SymLdlTest, HalfSolveOfTheIdentityReturnsB) {
  Factor f;
  load({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, &f.f);
  int indefinite = 0, replaced = 0;
  ASSERT_EQ(hipo_chol_factor(&f.f, &indefinite, &replaced, 1e-12), 0);
  const std::vector<double> b = {1.5, -2, 7};
  std::vector<double> y(3);
  ASSERT_EQ(hipo_chol_half_solve(&f.f, y.data(), b.data()), 0);
  EXPECT_EQ(y, b);
  ASSERT_EQ(hipo_factor_half_solve(&f.f, b.data(), y.data()), 0);
  EXPECT_EQ(y, b);
}

TEST(SymLdlTest, RandomPositiveDefiniteSystems) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const int n = 40 + 30 * static_cast<int>(seed);
    const Dense a = random_matrix(n, 4, 0.5, seed);
    Factor f;
    load(a, &f.f);
    std::vector<int> order(f.f.perm, f.f.perm + n);
    std::sort(order.begin(), order.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(order[i], i);
    for (int i = 0; i < n; ++i) ASSERT_EQ(f.f.aux3[f.f.perm[i]], i);
    int indefinite = -1, replaced = -1;
    ASSERT_EQ(hipo_chol_factor(&f.f, &indefinite, &replaced, 1e-12), 0);
    ASSERT_EQ(indefinite, 0);
    ASSERT_EQ(replaced, 0);

    std::vector<double> b(n), x(n), half(n), back(n), again(n);
    for (int i = 0; i < n; ++i) b[i] = std::sin(i + seed);
    ASSERT_EQ(hipo_chol_solve(&f.f, x.data(), b.data()), 0);
    const std::vector<double> ax = times(a, x);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(ax[i], b[i], 1e-10) << seed;
    // The half solve and the scaled back solve compose to the full solve; the factor product
    // undoes the half solve.
    ASSERT_EQ(hipo_chol_half_solve(&f.f, half.data(), b.data()), 0);
    ASSERT_EQ(hipo_chol_back_scaled(&f.f, back.data(), half.data()), 0);
    ASSERT_EQ(hipo_factor_apply(&f.f, half.data(), again.data()), 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(back[i], x[i], 1e-10);
      EXPECT_NEAR(again[i], b[i], 1e-10);
    }
    // Forward then backward in the factor's order is the unscaled pair of triangular solves.
    std::vector<double> lb(n), llb(n);
    ASSERT_EQ(hipo_chol_forward(&f.f, lb.data(), b.data()), 0);
    ASSERT_EQ(hipo_chol_backward(&f.f, llb.data(), lb.data()), 0);
    std::vector<double> v2(n);
    ASSERT_EQ(hipo_chol_half_solve_v2(&f.f, v2.data(), b.data()), 0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(v2[i], half[i], 1e-12);
  }
}

TEST(SymLdlTest, IndefiniteVerdictFollowsTheSmallestEigenvalue) {
  int seen[2] = {0, 0};
  for (unsigned seed = 1; seed <= 30; ++seed) {
    const int n = 30;
    // Diagonally dominant by 2 (positive definite after the cut below) or by 0.3 (mostly not).
    const Dense a = random_matrix(n, 6, seed % 2 == 0 ? 2.0 : 0.3, 100 + seed);
    Dense shifted = a;
    std::mt19937 gen(seed);
    for (int i = 0; i < n; ++i) shifted[i][i] -= 1.5 * std::uniform_real_distribution<>(0, 1)(gen);
    std::vector<double> flat(n * n), w(n), z(n * n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) flat[i * n + j] = shifted[i][j];
    }
    ASSERT_EQ(hipo_eigen_sym(n, 'U', flat.data(), w.data(), z.data()), 0);
    if (std::fabs(w[0]) < 1e-6) continue;
    Factor f;
    load(shifted, &f.f);
    int indefinite = -1, replaced = -1;
    ASSERT_EQ(hipo_chol_factor(&f.f, &indefinite, &replaced, 1e-12), 0);
    EXPECT_EQ(indefinite, w[0] < 0 ? 1 : 0) << seed << " " << w[0];
    ++seen[indefinite];
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

// The dense block's LDL' one column at a time, right-looking, with the factorization's pivot
// rule: the reference that the panel version must match exactly. Returns false when indefinite.
bool factor_by_columns(Dense *l, double tolerance, int *replaced) {
  const int n = static_cast<int>(l->size());
  Dense &a = *l;
  double largest = 0.0;
  for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(a[j][j]));
  const double tau = tolerance * std::min(largest, 1.0);
  const double nu = std::max(tau, 1e-8);
  *replaced = 0;
  for (int c = 0; c < n; ++c) {
    double d = a[c][c];
    bool dependent = false;
    if (d <= tau) {
      if (d < -nu) return false;
      dependent = true;
      ++*replaced;
      d = 1.0;
    }
    a[c][c] = d;
    for (int r = c + 1; r < n; ++r) a[r][c] = dependent ? 0.0 : a[r][c] / d;
    for (int sc = c + 1; sc < n; ++sc) {
      const double t = d * a[sc][c];
      if (t == 0.0) continue;
      for (int r = sc; r < n; ++r) a[r][sc] -= t * a[r][c];
    }
  }
  return true;
}

TEST(SymLdlTest, PanelsGiveTheColumnResult) {
  // Dense matrices are kept in their order and factored wholly as the trailing block. Sizes
  // around the panel width; the tolerances replace no pivot, about half of them (across panel
  // borders), or meet a negative pivot in a later panel.
  for (const int n : {5, 16, 17, 40, 53}) {
    Dense a = random_matrix(n, 2 * n, 1.0, static_cast<unsigned>(n));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        if (i != j && a[i][j] == 0.0) a[i][j] = a[j][i] = 0.25;
      }
    }
    Dense pivots = a;
    int none = 0;
    ASSERT_TRUE(factor_by_columns(&pivots, 0.0, &none));
    std::vector<double> d;
    for (int j = 0; j < n; ++j) d.push_back(pivots[j][j]);
    std::sort(d.begin(), d.end());
    Dense negative = a;
    negative[n - 1][n - 1] = -1e3;
    for (const auto &[m, tolerance, indefinite] :
         {std::tuple<Dense, double, int>{a, 0.0, 0}, {a, d[n / 2], 0}, {negative, 0.0, 1}}) {
      Factor f;
      load(m, &f.f);
      ASSERT_EQ(f.f.status, 0) << n;
      for (int j = 0; j < n; ++j) ASSERT_EQ(f.f.perm[j], j);
      int got_indefinite = -1, replaced = -1;
      ASSERT_EQ(hipo_chol_factor(&f.f, &got_indefinite, &replaced, tolerance), 0);
      Dense expected = m;
      int expected_replaced = 0;
      EXPECT_EQ(got_indefinite,
                factor_by_columns(&expected, tolerance, &expected_replaced) ? 0 : 1);
      EXPECT_EQ(got_indefinite, indefinite) << n;
      if (indefinite) continue;
      EXPECT_EQ(replaced, expected_replaced) << n;
      if (tolerance > 0.0) {
        EXPECT_GT(replaced, 0) << n;
      }
      for (int c = 0; c < n; ++c) {
        for (int r = c; r < n; ++r)
          ASSERT_EQ(f.f.values[f.f.col_starts[c] + r - c], expected[r][c])
              << n << " " << r << " " << c;
      }
    }
  }
}

// Entries of L (diagonal included) of the ordering here and of CHOLMOD's AMD on one matrix.
struct Fill {
  long ours;
  long amd;
};

Fill compare_fill(const Dense &a) {
  Factor f;
  load(a, &f.f);
  const int n = static_cast<int>(a.size());
  cholmod_common common;
  cholmod_start(&common);
  common.print = 0;
  common.nmethods = 1;
  common.method[0].ordering = CHOLMOD_AMD;
  common.supernodal = CHOLMOD_SIMPLICIAL;
  long entries = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) entries += a[i][j] != 0.0 ? 1 : 0;
  }
  cholmod_sparse *m = cholmod_allocate_sparse(n, n, entries, 1, 1, -1, CHOLMOD_REAL, &common);
  int *p = static_cast<int *>(m->p);
  int *rows = static_cast<int *>(m->i);
  double *x = static_cast<double *>(m->x);
  int k = 0;
  for (int j = 0; j < n; ++j) {
    p[j] = k;
    for (int i = j; i < n; ++i) {
      if (a[i][j] != 0.0) {
        rows[k] = i;
        x[k++] = a[i][j];
      }
    }
  }
  p[n] = k;
  cholmod_factor *l = cholmod_analyze(m, &common);
  const Fill fill = {f.f.num_entries, static_cast<long>(common.lnz)};
  cholmod_free_factor(&l, &common);
  cholmod_free_sparse(&m, &common);
  cholmod_finish(&common);
  return fill;
}

TEST(SymLdlTest, FillStaysNearAmd) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const int n = 100 * static_cast<int>(seed);
    const Fill fill = compare_fill(random_matrix(n, 4, 1.0, 7 * seed));
    EXPECT_LE(fill.ours, 2 * fill.amd) << n;
  }
}

}  // namespace
