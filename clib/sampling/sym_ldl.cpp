// The LDL' factorization and the solves on it. Columns before the dense tail are factored
// left-looking: column j gathers the updates of the earlier columns with an entry in row j,
// found through linked lists of the columns keyed by the row of their next unused entry. The
// dense tail, once every sparse update is applied to it, is factored right-looking in place,
// addressed without row indices.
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

// Applies the sparse columns' updates to the dense block, then factors it right-looking.
bool factor_dense_tail(CholFactor *f, int tail, double tau, double nu, int *replaced) {
  const int n = f->dim;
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
  for (int c = tail; c < n; ++c) {
    double d = dense_at(f, c, c);
    if (!take_pivot(&d, tau, nu, &f->aux2[c], replaced)) return false;
    dense_at(f, c, c) = d;
    for (int r = c + 1; r < n; ++r) dense_at(f, r, c) = f->aux2[c] ? 0.0 : dense_at(f, r, c) / d;
    for (int sc = c + 1; sc < n; ++sc) {
      const double t = d * dense_at(f, sc, c);
      if (t == 0.0) continue;
      for (int r = sc; r < n; ++r) dense_at(f, r, sc) -= t * dense_at(f, r, c);
    }
  }
  return true;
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
  if (!factor_sparse(f, tail, tau, nu, replaced) || !factor_dense_tail(f, tail, tau, nu, replaced))
    *indefinite = 1;
  return 0;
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
