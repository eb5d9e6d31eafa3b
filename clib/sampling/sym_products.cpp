// The products around the factor: the normal-equation product and the iterative refinement of
// its solves, the symbolic product of two patterns, and the debug print of a sparse matrix. Their
// lines go to the diagnostic sink, never to the standard streams.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/alloc.h"
#include "core/diag_output.h"
#include "core/error_path.h"
#include "core/sparse_matrix.h"
#include "sampling/sym_ldl.h"
#include "zunka.h"

namespace {

// y = A diag(d) A' x with the scratch t of A's column count.
int normal_product(const ColMatrix *a, const double *d, const double *x, double *y, double *t) {
  ZK_CALL(linalg_spmtv(a, x, t));
  for (int j = 0; j < a->num_cols; ++j) t[j] *= d[j];
  return linalg_spmv(a, t, y);
}

// Whether the unpermuted index i belongs to a column whose pivot was replaced.
bool is_dependent(const CholFactor *f, int i) {
  return f->aux2[f->aux3[i]] != 0;
}

// r = b - A diag(d) A' x on the independent components, 0 on the others; returns ||r||.
int residual(const ColMatrix *a, const double *d, const CholFactor *f, const double *b,
             const double *x, double *r, double *t, double *norm) {
  ZK_CALL(normal_product(a, d, x, r, t));
  double sum = 0.0;
  for (int i = 0; i < f->dim; ++i) {
    r[i] = is_dependent(f, i) ? 0.0 : b[i] - r[i];
    sum += r[i] * r[i];
  }
  *norm = std::sqrt(sum);
  return 0;
}

int refine(const ColMatrix *a, const double *d, CholFactor *f, double *b, double tolerance,
           double *x, double *r, double *dx, double *t) {
  const int m = f->dim;
  double norm_b = 0.0;
  for (int i = 0; i < m; ++i) {
    if (is_dependent(f, i)) b[i] = 0.0;
    norm_b += b[i] * b[i];
  }
  norm_b = std::sqrt(norm_b);
  const double c = 1.0 + norm_b;
  if (!(norm_b / c > tolerance)) return 0;
  double norm_r = 0.0;
  ZK_CALL(residual(a, d, f, b, x, r, t, &norm_r));
  double previous = 1.0;
  const int rounds = static_cast<int>(std::sqrt(static_cast<double>(m)));
  for (int round = 0; round < rounds; ++round) {
    ZK_CALL(hipo_chol_solve(f, dx, r));
    for (int i = 0; i < m; ++i) x[i] += dx[i];
    ZK_CALL(residual(a, d, f, b, x, r, t, &norm_r));
    const double rho = norm_r / c;
    if (rho > previous) {
      for (int i = 0; i < m; ++i) x[i] -= dx[i];
      return 0;
    }
    diag_printf("   IR: Residual = %e\n", rho);
    if (!(rho > tolerance)) return 0;
    previous = rho;
  }
  return 0;
}

}  // namespace

int hipo_normal_product(const ColMatrix *a, const double *d, const double *x, double *y) {
  if (a->num_entries < 0 || a->num_cols < 0) return ZKERR_INTERNAL_ERROR;
  double *t = nullptr;
  ZK_CALL(mem_alloc_doubles(&t, static_cast<uint64_t>(a->num_cols), __FILE__, __LINE__));
  const int rc = normal_product(a, d, x, y, t);
  mem_free_and_null(&t);
  return rc;
}

int hipo_refine_normal(const ColMatrix *a, const double *d, CholFactor *f, double *b,
                       double tolerance, double *x) {
  if (a->num_entries < 0 || a->num_cols < 0 || f->num_entries < 0 || f->dim != a->num_rows ||
      (f->dim > 0 && (!f->aux2 || !f->aux3)))
    return ZKERR_INTERNAL_ERROR;
  const uint64_t m = static_cast<uint64_t>(f->dim);
  double *r = nullptr;
  double *t = nullptr;
  int rc = mem_alloc_doubles(&r, 2 * m, __FILE__, __LINE__);
  if (rc == 0) rc = mem_alloc_doubles(&t, static_cast<uint64_t>(a->num_cols), __FILE__, __LINE__);
  if (rc == 0) rc = refine(a, d, f, b, tolerance, x, r, r + m, t);
  mem_free_and_null(&r);
  mem_free_and_null(&t);
  return rc;
}

int hipo_symbolic_product(const SparseMatrix *b, const SparseMatrix *a, SparseMatrix *c) {
  if (b->nz_capacity < 0 || a->nz_capacity < 0 || c->nz_capacity < 0 || !c->start)
    return ZKERR_INTERNAL_ERROR;
  int rows = 0;
  for (int k = 0; k < b->start[b->num_vectors]; ++k)
    rows = std::max(rows, lmatrix_plain_index(b->index[k]) + 1);
  for (int k = 0; k < a->start[a->num_vectors]; ++k) {
    if (lmatrix_plain_index(a->index[k]) >= b->num_vectors) return ZKERR_INTERNAL_ERROR;
  }
  // seen[r] is the last column of C that took row r: one pass counts, the second fills.
  int *seen = nullptr;
  ZK_CALL(mem_alloc_ints(&seen, static_cast<uint64_t>(rows), __FILE__, __LINE__));
  int64_t total = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      const int n = a->num_vectors;
      if (total > INT32_MAX || (c->vector_capacity < n && !lmatrix_grow_vectors(c, n)) ||
          (c->nz_capacity < total && !lmatrix_resize_nnz(c, static_cast<int>(total)))) {
        mem_free_and_null(&seen);
        return ZKERR_OUT_OF_MEMORY;
      }
      c->num_vectors = n;
      c->start[0] = 0;
    }
    for (int r = 0; r < rows; ++r) seen[r] = -1;
    int used = 0;
    for (int i = 0; i < a->num_vectors; ++i) {
      for (int k = a->start[i]; k < a->start[i + 1]; ++k) {
        const int col = lmatrix_plain_index(a->index[k]);
        for (int q = b->start[col]; q < b->start[col + 1]; ++q) {
          const int row = lmatrix_plain_index(b->index[q]);
          if (seen[row] == i) continue;
          seen[row] = i;
          if (pass == 1) c->index[used] = row;
          ++used;
        }
      }
      if (pass == 1) c->start[i + 1] = used;
    }
    total = used;
  }
  mem_free_and_null(&seen);
  return 0;
}

void hipo_print_sparse(const SparseMatrix *m, const char *title) {
  diag_printf("%s (nvec=%d, maxnvec=%d, maxnnz=%d)\n", title, m->num_vectors, m->vector_capacity,
              m->nz_capacity);
  const int n = m->num_vectors;
  for (int v = 0; v < n; ++v) {
    diag_printf("\n");
    if (m->nz_capacity >= 0) {
      for (int k = m->start[v]; k < m->start[v + 1]; ++k)
        diag_printf("L[%d][%d] = %15.6f\n", lmatrix_plain_index(m->index[k]), v,
                    m->value ? m->value[k] : 0.0);
    } else if (m->value) {
      // The dense forms keep the upper triangle's (v, j) at j n + v, or packed at v + j (j + 1)
      // / 2.
      for (int j = v; j < n; ++j) {
        const int64_t at = m->nz_capacity == -1 ? static_cast<int64_t>(j) * n + v
                                                : v + static_cast<int64_t>(j) * (j + 1) / 2;
        diag_printf("L[%d][%d] = %15.6f\n", v, j, m->value[at]);
      }
    }
  }
}
