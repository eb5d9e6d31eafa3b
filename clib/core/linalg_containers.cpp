// Sizing, release, transposition and products of the linear-algebra containers. Transpositions
// are one counting sort (count per row, prefix sums, scatter) in time linear in rows + columns +
// entries; products touch each entry once and allocate nothing.
#include "core/linalg_containers.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/diag_output.h"
#include "core/error_path.h"
#include "zunka.h"

namespace {

constexpr int kFullDense = -1;
constexpr int kPackedDense = -2;

int resize_ints(int **p, int64_t n) {
  return mem_realloc_ints(p, static_cast<uint64_t>(n), __FILE__, __LINE__);
}
int resize_doubles(double **p, int64_t n) {
  return mem_realloc_doubles(p, static_cast<uint64_t>(n), __FILE__, __LINE__);
}

template <typename T>
void release(T **p) {
  std::free(*p);
  *p = nullptr;
}

// Counting-sort transpose of a column-wise pattern of ncols columns over nrows rows into
// t_starts (nrows + 1), t_rows and, when both are given, t_values. Within each target column the
// entries come in increasing source-column order. False when a row index is outside 0..nrows-1
// (the targets are then partly written).
bool transpose_pattern(int ncols, int nrows, const int *starts, const int *rows,
                       const double *values, int *t_starts, int *t_rows, double *t_values) {
  std::memset(t_starts, 0, sizeof(int) * (static_cast<size_t>(nrows) + 1));
  const int nnz = starts[ncols];
  for (int k = starts[0]; k < nnz; ++k) {
    if (rows[k] < 0 || rows[k] >= nrows) return false;
    ++t_starts[rows[k] + 1];
  }
  for (int r = 0; r < nrows; ++r) t_starts[r + 1] += t_starts[r];
  for (int j = 0; j < ncols; ++j) {
    for (int k = starts[j]; k < starts[j + 1]; ++k) {
      const int pos = t_starts[rows[k]]++;
      t_rows[pos] = j;
      if (values && t_values) t_values[pos] = values[k];
    }
  }
  // The scatter advanced every start to the next row's; shift them back by one.
  for (int r = nrows; r > 0; --r) t_starts[r] = t_starts[r - 1];
  t_starts[0] = 0;
  return true;
}

// Temporaries of an in-place transpose: new starts, row indices and (optionally) values.
struct TransposeScratch {
  int *starts = nullptr;
  int *rows = nullptr;
  double *values = nullptr;

  int allocate(int nstarts, int nnz, bool with_values) {
    int rc = resize_ints(&starts, nstarts);
    if (rc == 0 && nnz > 0) rc = resize_ints(&rows, nnz);
    if (rc == 0 && nnz > 0 && with_values) rc = resize_doubles(&values, nnz);
    return rc;
  }
  ~TransposeScratch() {
    std::free(starts);
    std::free(rows);
    std::free(values);
  }
};

// Moves a finished in-place transpose into the record's arrays: the new starts array replaces the
// old one, indices and values are copied over (the entry arrays keep their capacity).
void install_transpose(TransposeScratch *t, int **starts, int *rows, double *values, int nnz) {
  std::free(*starts);
  *starts = t->starts;
  t->starts = nullptr;
  if (nnz > 0) std::memcpy(rows, t->rows, sizeof(int) * nnz);
  if (nnz > 0 && t->values) std::memcpy(values, t->values, sizeof(double) * nnz);
}

// ---- ColMatrix helpers ----

void cmat_empty(ColMatrix *a) {
  release(&a->starts);
  release(&a->row_indices);
  release(&a->values);
  *a = ColMatrix{};
}

int cmat_fail(ColMatrix *a, int rc) {
  cmat_empty(a);
  return rc;
}

// A sparse matrix whose starts, entry count and capacities agree, so that its arrays can be
// walked safely.
bool cmat_is_consistent_sparse(const ColMatrix *a) {
  if (a->num_entries < 0 || a->num_rows < 0 || a->num_cols < 0) return false;
  if (a->num_entries == 0) return true;
  return a->starts && a->row_indices && a->values && a->num_cols <= a->sized_cols &&
         a->num_entries <= a->nz_capacity && a->starts[a->num_cols] == a->num_entries;
}

int cmat_resize_dense(ColMatrix *a, int rows, int columns, int kind) {
  const int64_t size = static_cast<int64_t>(rows) * columns;
  if (size > INT_MAX) return cmat_fail(a, ZKERR_INTERNAL_ERROR);
  a->num_entries = kind;
  a->nz_capacity = static_cast<int>(size);
  const int rc = resize_doubles(&a->values, size);
  if (rc != 0) return cmat_fail(a, rc);
  a->num_rows = rows;
  a->num_cols = columns;
  return 0;
}

// An empty rows x columns sparse matrix (all starts 0).
int cmat_make_empty(ColMatrix *a, int rows, int columns) {
  ZK_CALL(linalg_cmat_resize(a, rows, columns, 0));
  std::memset(a->starts, 0, sizeof(int) * (static_cast<size_t>(columns) + 1));
  a->num_rows = rows;
  a->num_cols = columns;
  a->num_entries = 0;
  return 0;
}

// ---- CholFactor helpers ----

void chol_release_all(CholFactor *f) {
  release(&f->aux);
  release(&f->col_starts);
  release(&f->row_indices);
  release(&f->values);
  release(&f->aux2);
  release(&f->perm);
  release(&f->aux3);
  release(&f->work);
  release(&f->aux4);
  linalg_chol_init(f);
}

int chol_fail(CholFactor *f, int rc) {
  chol_release_all(f);
  return rc;
}

int chol_size_dense(CholFactor *f, int n, int kind) {
  const int64_t nn = static_cast<int64_t>(n) * n;
  const int64_t size = kind == kPackedDense ? (n + nn) / 2 : nn;
  if (size > INT_MAX) return chol_fail(f, ZKERR_INTERNAL_ERROR);
  const int rc = resize_doubles(&f->values, size);
  if (rc != 0) return chol_fail(f, rc);
  f->num_entries = kind;
  f->dim = n;
  f->nz_capacity = static_cast<int>(size);
  return 0;
}

int chol_size_columns(CholFactor *f, int n) {
  int rc = resize_ints(&f->col_starts, static_cast<int64_t>(n) + 1);
  if (rc == 0) rc = resize_ints(&f->aux, n);
  if (rc == 0) rc = resize_ints(&f->perm, n);
  if (rc == 0) rc = resize_ints(&f->aux3, n);
  if (rc == 0) rc = resize_ints(&f->aux2, n);
  if (rc == 0 && n > 0) std::memset(f->aux2, 0, sizeof(int) * n);
  return rc;
}

int chol_size_entries(CholFactor *f, bool with_values, int nz) {
  if (nz == 0) {
    release(&f->row_indices);
    release(&f->values);
    f->num_entries = 0;
    return 0;
  }
  // The same capacity in sparse form only needs the value array that may be missing; a record
  // coming from a dense set-up has no row indices of that size and is sized afresh.
  if (f->num_entries >= 0 && nz == f->nz_capacity && f->row_indices) {
    return with_values && !f->values ? resize_doubles(&f->values, nz) : 0;
  }
  int rc = resize_ints(&f->row_indices, nz);
  if (rc != 0) return rc;
  if (with_values) {
    rc = resize_doubles(&f->values, nz);
  } else {
    release(&f->values);  // a pattern-only factor keeps no stale value array of another size
  }
  if (f->num_entries > nz) f->num_entries = nz;
  if (f->num_entries < 0) f->num_entries = 0;
  return rc;
}

bool chol_is_consistent_sparse(const CholFactor *f) {
  if (f->num_entries < 0 || f->dim < 0 || f->dim > f->sized_dim) return false;
  if (f->num_entries == 0) return true;
  return f->col_starts && f->row_indices && f->num_entries <= f->nz_capacity &&
         f->col_starts[f->dim] == f->num_entries;
}

int chol_transpose(CholFactor *f, bool with_values) {
  if (f->num_entries == 0) return 0;
  if (!chol_is_consistent_sparse(f) || (with_values && !f->values)) return ZKERR_INTERNAL_ERROR;
  const int n = f->dim;
  const int nnz = f->num_entries;
  TransposeScratch t;
  ZK_CALL(t.allocate(n + 1, nnz, with_values));
  if (!transpose_pattern(n, n, f->col_starts, f->row_indices, with_values ? f->values : nullptr,
                         t.starts, t.rows, t.values))
    return ZKERR_INTERNAL_ERROR;
  install_transpose(&t, &f->col_starts, f->row_indices, f->values, nnz);
  return 0;
}

// y = P' (L D^1/2) w for the sparse factor f.
void chol_multiply(const CholFactor *f, const double *w, double *y) {
  const int n = f->dim;
  for (int i = 0; i < n; ++i) y[i] = 0.0;
  for (int j = 0; j < n; ++j) {
    const int first = f->col_starts[j];
    const int end = f->col_starts[j + 1];
    if (first >= end) continue;
    const double d = std::sqrt(f->values[first]) * w[j];
    y[f->perm[f->row_indices[first]]] += d;
    for (int k = first + 1; k < end; ++k) y[f->perm[f->row_indices[k]]] += f->values[k] * d;
  }
}

bool chol_can_multiply(const CholFactor *f) {
  return chol_is_consistent_sparse(f) && f->perm && (f->num_entries == 0 || f->values);
}

// The n x n table of the factor, row-major: element (i, j) at i*n + j.
void chol_fill_table(const CholFactor *f, double *table) {
  const size_t n = static_cast<size_t>(f->dim);
  if (!f->values) return;
  if (f->num_entries >= 0) {
    if (!f->col_starts || !f->row_indices) return;
    for (size_t j = 0; j < n; ++j) {
      const int first = f->col_starts[j];
      const int end = f->col_starts[j + 1];
      if (first >= end) continue;
      const double root = std::sqrt(f->values[first]);
      for (int k = first; k < end; ++k) {
        const int r = f->row_indices[k];
        if (r < 0 || static_cast<size_t>(r) >= n) continue;
        table[r * n + j] = k == first ? root : f->values[k] * root;
      }
    }
    return;
  }
  for (size_t k = 0; k < n; ++k) {
    for (size_t j = 0; j <= k; ++j) {
      table[j * n + k] =
          f->num_entries == kPackedDense ? f->values[j + k * (k + 1) / 2] : f->values[j + n * k];
    }
  }
}

// ---- TripletMatrix helpers ----

void spmat_empty(TripletMatrix *t) {
  release(&t->rows);
  release(&t->cols);
  release(&t->values);
  *t = TripletMatrix{};
}

int spmat_allocate_zeroed(TripletMatrix *t, int n) {
  release(&t->rows);
  release(&t->cols);
  release(&t->values);
  const uint64_t count = static_cast<uint64_t>(n);
  int rc = mem_calloc_doubles(&t->values, count, __FILE__, __LINE__);
  if (rc == 0) rc = mem_calloc_ints(&t->rows, count, __FILE__, __LINE__);
  if (rc == 0) rc = mem_calloc_ints(&t->cols, count, __FILE__, __LINE__);
  return rc;
}

int spmat_reallocate(TripletMatrix *t, int n) {
  int rc = resize_doubles(&t->values, n);
  if (rc == 0) rc = resize_ints(&t->rows, n);
  if (rc == 0) rc = resize_ints(&t->cols, n);
  return rc;
}

}  // namespace

// ---- DenseVec -------------------------------------------------------------------------------

int linalg_dvec_init(DenseVec *v) {
  *v = DenseVec{};
  return 0;
}

int linalg_dvec_resize(DenseVec *v, int n) {
  if (n == v->length) return 0;
  const int rc = n < 0 ? ZKERR_INTERNAL_ERROR : resize_doubles(&v->values, n);
  if (rc != 0) {
    linalg_dvec_free(v);
    return rc;
  }
  v->length = n;
  return 0;
}

int linalg_dvec_free(DenseVec *v) {
  release(&v->values);
  v->length = 0;
  v->count = 0;
  return 0;
}

int linalg_ddot(const double *x, const double *y, int n, double *out) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i] * y[i];
  *out = sum;
  return 0;
}

// ---- SparseVec ------------------------------------------------------------------------------

int linalg_svec_init(SparseVec *v) {
  *v = SparseVec{};
  return 0;
}

int linalg_svec_resize(SparseVec *v, int n) {
  if (n == v->capacity) return 0;
  int rc = n < 0 ? ZKERR_INTERNAL_ERROR : resize_doubles(&v->values, n);
  if (rc == 0) rc = resize_ints(&v->indices, n);
  if (rc != 0) {
    linalg_svec_free(v);
    return rc;
  }
  v->capacity = n;
  return 0;
}

int linalg_svec_free(SparseVec *v) {
  release(&v->values);
  release(&v->indices);
  *v = SparseVec{};
  return 0;
}

int linalg_svec_dot(const SparseVec *v, const double *x, double *out) {
  double sum = 0.0;
  for (int i = 0; i < v->count; ++i) sum += v->values[i] * x[v->indices[i]];
  *out = sum;
  return 0;
}

int linalg_svec_dense_dot(const SparseVec *v, const double *x, double *out) {
  double sum = 0.0;
  for (int i = 0; i < v->count; ++i) sum += v->values[i] * x[i];
  *out = sum;
  return 0;
}

// ---- ColMatrix ------------------------------------------------------------------------------

int linalg_cmat_init(ColMatrix *a) {
  *a = ColMatrix{};
  return 0;
}

int linalg_cmat_resize(ColMatrix *a, int rows, int columns, int nonzeros) {
  if (rows < 0 || columns < 0) return cmat_fail(a, ZKERR_INTERNAL_ERROR);
  if (nonzeros < 0) return cmat_resize_dense(a, rows, columns, nonzeros);
  // A record that lost its arrays (a fresh one, or a dense one turning sparse) is sized even
  // when the recorded sizes match.
  if (columns != a->sized_cols || !a->starts) {
    const int rc = resize_ints(&a->starts, static_cast<int64_t>(columns) + 1);
    if (rc != 0) return cmat_fail(a, rc);
  }
  if (nonzeros != a->nz_capacity || (nonzeros > 0 && (!a->row_indices || !a->values))) {
    int rc = resize_doubles(&a->values, nonzeros);
    if (rc == 0) rc = resize_ints(&a->row_indices, nonzeros);
    if (rc != 0) return cmat_fail(a, rc);
  }
  a->nz_capacity = nonzeros;
  a->sized_cols = columns;
  return 0;
}

int linalg_cmat_free(ColMatrix *a) {
  cmat_empty(a);
  return 0;
}

int linalg_cmat_transpose(ColMatrix *a) {
  if (!cmat_is_consistent_sparse(a)) return ZKERR_INTERNAL_ERROR;
  const int nnz = a->num_entries;
  TransposeScratch t;
  ZK_CALL(t.allocate(a->num_rows + 1, nnz, true));
  if (nnz == 0) {
    std::memset(t.starts, 0, sizeof(int) * (static_cast<size_t>(a->num_rows) + 1));
  } else if (!transpose_pattern(a->num_cols, a->num_rows, a->starts, a->row_indices, a->values,
                                t.starts, t.rows, t.values)) {
    return ZKERR_INTERNAL_ERROR;
  }
  install_transpose(&t, &a->starts, a->row_indices, a->values, nnz);
  const int old_rows = a->num_rows;
  a->num_rows = a->num_cols;
  a->num_cols = old_rows;
  a->sized_cols = old_rows;
  return 0;
}

int linalg_cmat_transpose_into(const ColMatrix *source, ColMatrix *target) {
  if (!cmat_is_consistent_sparse(source)) return ZKERR_INTERNAL_ERROR;
  if (source->num_entries == 0) return cmat_make_empty(target, source->num_cols, source->num_rows);
  ZK_CALL(linalg_cmat_resize(target, source->num_cols, source->num_rows, source->num_entries));
  if (!transpose_pattern(source->num_cols, source->num_rows, source->starts, source->row_indices,
                         source->values, target->starts, target->row_indices, target->values))
    return cmat_fail(target, ZKERR_INTERNAL_ERROR);
  target->num_rows = source->num_cols;
  target->num_cols = source->num_rows;
  target->num_entries = source->num_entries;
  return 0;
}

int linalg_spmv(const ColMatrix *a, const double *x, double *y) {
  if (!cmat_is_consistent_sparse(a)) return ZKERR_INTERNAL_ERROR;
  for (int i = 0; i < a->num_rows; ++i) y[i] = 0.0;
  if (a->num_entries == 0) return 0;
  for (int j = 0; j < a->num_cols; ++j) {
    const double xj = x[j];
    for (int k = a->starts[j]; k < a->starts[j + 1]; ++k) y[a->row_indices[k]] += a->values[k] * xj;
  }
  return 0;
}

int linalg_spmtv(const ColMatrix *a, const double *x, double *y) {
  if (!cmat_is_consistent_sparse(a)) return ZKERR_INTERNAL_ERROR;
  for (int j = 0; j < a->num_cols; ++j) {
    double sum = 0.0;
    if (a->num_entries > 0) {
      for (int k = a->starts[j]; k < a->starts[j + 1]; ++k)
        sum += a->values[k] * x[a->row_indices[k]];
    }
    y[j] = sum;
  }
  return 0;
}

int linalg_svmv(const ColMatrix *a, const SparseVec *s, double *y) {
  if (!cmat_is_consistent_sparse(a)) return ZKERR_INTERNAL_ERROR;
  for (int i = 0; i < a->num_rows; ++i) y[i] = 0.0;
  if (a->num_entries == 0) return 0;
  for (int e = 0; e < s->count; ++e) {
    const int j = s->indices[e];
    const double v = s->values[e];
    for (int k = a->starts[j]; k < a->starts[j + 1]; ++k) y[a->row_indices[k]] += a->values[k] * v;
  }
  return 0;
}

// ---- CholFactor -----------------------------------------------------------------------------

int linalg_chol_init(CholFactor *f) {
  *f = CholFactor{};
  f->status = -1;
  return 0;
}

int linalg_mat_init(CholFactor *f, int with_values, int n, int nonzeros) {
  if (n < 0 || (nonzeros < 0 && nonzeros != kFullDense && nonzeros != kPackedDense))
    return chol_fail(f, ZKERR_INTERNAL_ERROR);
  if (nonzeros < 0) return chol_size_dense(f, n, nonzeros);
  if (n != f->sized_dim || !f->col_starts) {
    const int rc = chol_size_columns(f, n);
    if (rc != 0) return chol_fail(f, rc);
  }
  const int rc = chol_size_entries(f, with_values != 0, nonzeros);
  if (rc != 0) return chol_fail(f, rc);
  f->nz_capacity = nonzeros;
  f->sized_dim = n;
  return 0;
}

int linalg_chol_free(CholFactor *f) {
  chol_release_all(f);
  return 0;
}

int linalg_mat_transpose(CholFactor *f) {
  return chol_transpose(f, false);
}

int linalg_mat_transpose_values(CholFactor *f) {
  return chol_transpose(f, true);
}

int linalg_chol_mult(const CholFactor *f, const double *x, double *y) {
  if (!chol_can_multiply(f) || (f->dim > 0 && !f->work)) return ZKERR_INTERNAL_ERROR;
  double *w = f->work;
  for (int i = 0; i < f->dim; ++i) w[i] = x[f->perm[i]];
  chol_multiply(f, w, y);
  return 0;
}

int linalg_chol_mult_plain(const CholFactor *f, const double *x, double *y) {
  if (!chol_can_multiply(f)) return ZKERR_INTERNAL_ERROR;
  chol_multiply(f, x, y);
  return 0;
}

int linalg_chol_print(const CholFactor *f, const char *label) {
  const size_t n = f->dim > 0 ? static_cast<size_t>(f->dim) : 0;
  double *table = nullptr;
  if (mem_calloc_doubles(&table, n * n, __FILE__, __LINE__) != 0) return ZKERR_OUT_OF_MEMORY;
  diag_printf("%s\n", label);
  chol_fill_table(f, table);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) diag_printf("%15.7f ", table[i * n + j]);
    diag_printf("\n");
  }
  std::free(table);
  return 0;
}

// ---- TripletMatrix --------------------------------------------------------------------------

int linalg_spmat_init(TripletMatrix *t) {
  *t = TripletMatrix{};
  return 0;
}

int linalg_spmat_resize(TripletMatrix *t, int n) {
  if (n == t->capacity) return 0;
  int rc = ZKERR_INTERNAL_ERROR;
  if (n >= 0) rc = t->capacity > 0 ? spmat_reallocate(t, n) : spmat_allocate_zeroed(t, n);
  if (rc != 0) {
    spmat_empty(t);
    return rc;
  }
  t->capacity = n;
  return 0;
}

int linalg_spmat_release(TripletMatrix *t) {
  if (!t) return 0;
  release(&t->rows);
  release(&t->cols);
  release(&t->values);
  t->capacity = 0;
  t->dimension = 0;
  t->num_entries = 0;
  return 0;
}
