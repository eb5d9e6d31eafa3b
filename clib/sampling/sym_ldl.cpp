// The LDL' factorization and the solves on it. Columns before the dense tail are factored
// left-looking: column j gathers the updates of the earlier columns with an entry in row j,
// found through linked lists of the columns keyed by the row of their next unused entry. The
// dense tail, once every sparse update is applied to it, is factored right-looking in place in
// panels of columns, addressed through column pointers without row indices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/alloc.h"
#include "core/dense_linalg.h"
#include "core/error_path.h"
#include "sampling/sym_ldl.h"
#include "zunka.h"

namespace {

bool is_sparse_factor(const CholFactor *f) {
  return f->num_entries >= 0 && f->dim >= 0 && (f->dim == 0 || (f->col_starts && f->perm)) &&
         (f->num_entries == 0 || (f->row_indices && f->values));
}

int ensure_work(CholFactor *f) {
  const uint64_t n = static_cast<uint64_t>(f->dim);
  if (!f->work) ZK_CALL(mem_realloc_doubles(&f->work, 2 * n, __FILE__, __LINE__));
  if (!f->aux4) ZK_CALL(mem_realloc_ints(&f->aux4, 3 * n, __FILE__, __LINE__));
  return 0;
}

// The pivot rule. Returns false when d shows the matrix indefinite. A pivot equal to the
// threshold is replaced too: for a zero diagonal the threshold is 0, and a zero pivot cannot
// divide.
bool take_pivot(double *d, double tau, double nu, int *dependent, int *replaced) {
  if (*d > tau) return true;
  if (*d < -nu) return false;
  *dependent = 1;
  ++*replaced;
  *d = 1.0;
  return true;
}

// Left-looking factorization of columns 0 .. tail - 1. Returns false on an indefinite pivot.
bool factor_sparse(CholFactor *f, int tail, double tau, double nu, int *replaced) {
  const int n = f->dim;
  const int *s = f->col_starts;
  const int *rows = f->row_indices;
  double *val = f->values;
  double *w = f->work;
  int *head = f->aux4;
  int *link = f->aux4 + n;
  int *next = f->aux4 + 2 * n;
  std::fill(head, head + n, -1);
  std::fill(w, w + n, 0.0);
  for (int j = 0; j < tail; ++j) {
    double d = val[s[j]];
    for (int k = head[j]; k != -1;) {
      const int following = link[k];
      const int p = next[k];
      const double t = val[s[k]] * val[p];
      d -= t * val[p];
      for (int q = p + 1; q < s[k + 1]; ++q) w[rows[q]] += t * val[q];
      next[k] = p + 1;
      if (p + 1 < s[k + 1]) {
        link[k] = head[rows[p + 1]];
        head[rows[p + 1]] = k;
      }
      k = following;
    }
    for (int q = s[j] + 1; q < s[j + 1]; ++q) {
      val[q] -= w[rows[q]];
      w[rows[q]] = 0.0;
    }
    if (!take_pivot(&d, tau, nu, &f->aux2[j], replaced)) return false;
    val[s[j]] = d;
    for (int q = s[j] + 1; q < s[j + 1]; ++q) val[q] = f->aux2[j] ? 0.0 : val[q] / d;
    if (s[j] + 1 < s[j + 1]) {
      next[j] = s[j] + 1;
      link[j] = head[rows[s[j] + 1]];
      head[rows[s[j] + 1]] = j;
    }
  }
  return true;
}

// Entry (r, c), r >= c >= tail, of the dense block.
double &dense_at(CholFactor *f, int r, int c) {
  return f->values[f->col_starts[c] + (r - c)];
}

// Columns of the dense block take updates in panels of this many columns.
constexpr int kPanel = 16;

// target[r] -= t source[r] for r from `from` to n - 1; a zero multiplier (a dependent column, or
// a structural zero) changes nothing.
void update_column(double *target, const double *source, double t, int from, int n) {
  if (t == 0.0) return;
  for (int r = from; r < n; ++r) target[r] -= t * source[r];
}

// Right-looking factorization of the dense block, col[c - tail][r] being entry (r, c). A panel's
// columns are factored and update one another; then each later column takes the whole panel's
// updates while it stays in cache. Every entry still receives its updates in increasing column
// order, so the result is the one a column at a time gives. Returns false on an indefinite pivot.
bool factor_panels(double *const *col, int tail, int n, double tau, double nu, int *dependent,
                   int *replaced) {
  for (int p = tail; p < n; p += kPanel) {
    const int end = std::min(p + kPanel, n);
    for (int c = p; c < end; ++c) {
      double *lc = col[c - tail];
      double d = lc[c];
      if (!take_pivot(&d, tau, nu, &dependent[c], replaced)) return false;
      lc[c] = d;
      for (int r = c + 1; r < n; ++r) lc[r] = dependent[c] ? 0.0 : lc[r] / d;
      for (int sc = c + 1; sc < end; ++sc) update_column(col[sc - tail], lc, d * lc[sc], sc, n);
    }
    for (int sc = end; sc < n; ++sc) {
      for (int c = p; c < end; ++c) {
        const double *lc = col[c - tail];
        update_column(col[sc - tail], lc, lc[c] * lc[sc], sc, n);
      }
    }
  }
  return true;
}

// Applies the sparse columns' updates to the dense block, then factors it in panels. Sets
// *indefinite when a pivot shows the matrix indefinite.
int factor_dense_tail(CholFactor *f, int tail, double tau, double nu, int *replaced,
                      int *indefinite) {
  const int n = f->dim;
  if (tail >= n) return 0;
  const int *s = f->col_starts;
  const int *rows = f->row_indices;
  const double *val = f->values;
  for (int k = 0; k < tail; ++k) {
    int first = s[k + 1];
    while (first > s[k] + 1 && rows[first - 1] >= tail) --first;
    const double dk = val[s[k]];
    for (int a = first; a < s[k + 1]; ++a) {
      const double t = dk * val[a];
      for (int b = a; b < s[k + 1]; ++b) dense_at(f, rows[b], rows[a]) -= t * val[b];
    }
  }
  double **col = nullptr;
  ZK_CALL(mem_alloc_ptrs(&col, static_cast<uint64_t>(n - tail), __FILE__, __LINE__));
  // Column c's entry (r, c) lies r - c places after its diagonal; the first c columns hold at
  // least one entry each, so the shifted start stays inside the array.
  for (int c = tail; c < n; ++c) col[c - tail] = f->values + s[c] - c;
  if (!factor_panels(col, tail, n, tau, nu, f->aux2, replaced)) *indefinite = 1;
  mem_free_and_null(&col);
  return 0;
}

// x = L^-1 x in the factor's order.
void forward(const CholFactor *f, double *x) {
  for (int j = 0; j < f->dim; ++j) {
    const double xj = x[j];
    if (xj == 0.0) continue;
    for (int q = f->col_starts[j] + 1; q < f->col_starts[j + 1]; ++q)
      x[f->row_indices[q]] -= f->values[q] * xj;
  }
}

// x = L'^-1 x in the factor's order; a dependent column gives 0.
void backward(const CholFactor *f, double *x) {
  for (int j = f->dim - 1; j >= 0; --j) {
    double sum = x[j];
    for (int q = f->col_starts[j] + 1; q < f->col_starts[j + 1]; ++q)
      sum -= f->values[q] * x[f->row_indices[q]];
    x[j] = f->aux2[j] ? 0.0 : sum;
  }
}

enum class Scale { kNone, kRoot, kRootAll, kFull };

// x[j] divided by sqrt(D_j) (kRoot, kRootAll) or D_j (kFull); a dependent column gives 0
// except with kRootAll.
void scale(const CholFactor *f, double *x, Scale how) {
  if (how == Scale::kNone) return;
  for (int j = 0; j < f->dim; ++j) {
    const double dj = f->values[f->col_starts[j]];
    if (f->aux2[j] && how != Scale::kRootAll) {
      x[j] = 0.0;
    } else {
      x[j] /= how == Scale::kFull ? dj : std::sqrt(dj);
    }
  }
}

// Copies b into the work array in the factor's order (permuted or not).
double *gather(CholFactor *f, const double *b, bool permute) {
  double *x = f->work;
  for (int i = 0; i < f->dim; ++i) x[i] = permute ? b[f->perm[i]] : b[i];
  return x;
}

void scatter(const CholFactor *f, const double *x, double *y, bool permute) {
  for (int i = 0; i < f->dim; ++i) y[permute ? f->perm[i] : i] = x[i];
}

// The common frame of the solves: gather, the steps in order, scatter.
int solve(CholFactor *f, double *y, const double *b, bool permute, bool down, Scale how, bool up) {
  if (!is_sparse_factor(f)) return ZKERR_INTERNAL_ERROR;
  ZK_CALL(ensure_work(f));
  double *x = gather(f, b, permute);
  if (down) forward(f, x);
  scale(f, x, how);
  if (up) backward(f, x);
  scatter(f, x, y, permute);
  return 0;
}

}  // namespace

int hipo_chol_factor(CholFactor *f, int *indefinite, int *replaced, double tolerance) {
  *indefinite = 0;
  *replaced = 0;
  if (!is_sparse_factor(f) || (f->dim > 0 && !f->aux2)) return ZKERR_INTERNAL_ERROR;
  ZK_CALL(ensure_work(f));
  const int n = f->dim;
  std::fill(f->aux2, f->aux2 + n, 0);
  double largest = 0.0;
  for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(f->values[f->col_starts[j]]));
  const double tau = tolerance * std::min(largest, 1.0);
  const double nu = std::max(tau, 1e-8);
  const int tail = f->status >= 0 && f->status <= n ? f->status : n;
  if (!factor_sparse(f, tail, tau, nu, replaced)) {
    *indefinite = 1;
    return 0;
  }
  return factor_dense_tail(f, tail, tau, nu, replaced, indefinite);
}

int hipo_chol_half_solve(CholFactor *f, double *y, const double *b) {
  return solve(f, y, b, true, true, Scale::kRoot, false);
}

int hipo_chol_half_solve_v2(CholFactor *f, double *y, const double *b) {
  return solve(f, y, b, true, true, Scale::kRootAll, false);
}

int hipo_chol_solve(CholFactor *f, double *x, const double *b) {
  return solve(f, x, b, true, true, Scale::kFull, true);
}

int hipo_chol_forward(CholFactor *f, double *y, const double *b) {
  return solve(f, y, b, false, true, Scale::kNone, false);
}

int hipo_chol_back_scaled(CholFactor *f, double *y, const double *b) {
  return solve(f, y, b, true, false, Scale::kRoot, true);
}

int hipo_chol_backward(CholFactor *f, double *y, const double *b) {
  return solve(f, y, b, false, false, Scale::kNone, true);
}

int hipo_factor_half_solve(CholFactor *f, const double *b, double *y) {
  if (f->num_entries < 0) return hipo_factor_solve(f, 'U', 'T', y, b);
  return hipo_chol_half_solve(f, y, b);
}

int hipo_factor_apply(CholFactor *f, const double *x, double *y) {
  if (f->num_entries < 0) return hipo_factor_multiply(f, 'U', 'T', x, y);
  ZK_CALL(ensure_work(f));
  return linalg_chol_mult(f, x, y);
}
