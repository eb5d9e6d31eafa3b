// Creation, growth, transpose, index check and dense print of SparseMatrix. Arrays come from the
// library's allocation routines, so a refused request is an ordinary failure result and, for the
// growth routines, leaves the matrix as it was.
#include "core/sparse_matrix.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/diag_output.h"
#include "zunka.h"

namespace {

constexpr int kFullDense = -1;
constexpr int kPackedDense = -2;

// Number of doubles a dense form's value array holds.
uint64_t dense_value_count(int n, int form) {
  const uint64_t un = static_cast<uint64_t>(n);
  return form == kPackedDense ? un * (un + 1) : un * un + 1;
}

SparseMatrix *new_record() {
  void *block = nullptr;
  if (mem_calloc_bytes(&block, sizeof(SparseMatrix), __FILE__, __LINE__) != 0) return nullptr;
  return static_cast<SparseMatrix *>(block);
}

void free_arrays(SparseMatrix *m) {
  std::free(m->start);
  std::free(m->index);
  std::free(m->value);
  m->start = nullptr;
  m->index = nullptr;
  m->value = nullptr;
}

// Allocates the zeroed sparse arrays; false (with whatever was allocated freed) on failure.
bool allocate_sparse_arrays(SparseMatrix *m, int vector_capacity, int nz_capacity,
                            bool with_values) {
  const uint64_t entries = static_cast<uint64_t>(nz_capacity) + 1;
  bool ok = mem_calloc_ints(&m->start, static_cast<uint64_t>(vector_capacity) + 1, __FILE__,
                            __LINE__) == 0 &&
            mem_calloc_ints(&m->index, entries, __FILE__, __LINE__) == 0 &&
            (!with_values || mem_calloc_doubles(&m->value, entries, __FILE__, __LINE__) == 0);
  if (!ok) free_arrays(m);
  return ok;
}

SparseMatrix *create(int n, int vector_capacity, int nz_capacity, bool with_values) {
  if (n < 0 || vector_capacity < n) return nullptr;
  SparseMatrix *m = new_record();
  if (!m) return nullptr;
  bool ok = true;
  if (nz_capacity >= 0) {
    ok = allocate_sparse_arrays(m, vector_capacity, nz_capacity, with_values);
  } else if (nz_capacity == kFullDense || nz_capacity == kPackedDense) {
    ok = mem_calloc_doubles(&m->value, dense_value_count(n, nz_capacity), __FILE__, __LINE__) == 0;
  }
  if (!ok) {
    std::free(m);
    return nullptr;
  }
  m->num_vectors = n;
  m->vector_capacity = vector_capacity;
  m->nz_capacity = nz_capacity;
  return m;
}

// The growth routines work on the sparse form only; the dense forms have no start array.
bool is_sparse(const SparseMatrix *m) {
  return m->nz_capacity >= 0 && m->start;
}

int entries_in_use(const SparseMatrix *m) {
  return m->start[m->num_vectors];
}

// Resizes index (and value, when wanted) to exactly `count` entries. When the second request is
// refused after the first went through, the capacity becomes the smaller of old and new, which
// both arrays cover, so the matrix stays usable.
bool resize_entry_arrays(SparseMatrix *m, int count, bool with_values) {
  if (mem_realloc_ints(&m->index, static_cast<uint64_t>(count), __FILE__, __LINE__) != 0)
    return false;
  if (with_values &&
      mem_realloc_doubles(&m->value, static_cast<uint64_t>(count), __FILE__, __LINE__) != 0) {
    if (count < m->nz_capacity) m->nz_capacity = count;
    return false;
  }
  m->nz_capacity = count;
  return true;
}

// Moves the vectors apart from the last to the first so that vector j gains pad[j] entries of
// index 0 and value 0.0 at its end; `total` is the sum of the pads.
void spread_vectors(SparseMatrix *m, const int *extra, int total) {
  int *start = m->start;
  int next_old_start = start[m->num_vectors];
  int new_end = next_old_start + total;
  start[m->num_vectors] = new_end;
  for (int j = m->num_vectors - 1; j >= 0; --j) {
    const int old_start = start[j];
    const int length = next_old_start - old_start;
    const int pad = extra[j] > 0 ? extra[j] : 0;
    const int new_start = new_end - length - pad;
    if (new_start != old_start) {
      std::memmove(m->index + new_start, m->index + old_start, sizeof(int) * length);
      if (m->value)
        std::memmove(m->value + new_start, m->value + old_start, sizeof(double) * length);
    }
    // The pad is cleared even where the vector did not move: it held the old entries of the
    // vectors that moved away.
    std::memset(m->index + new_start + length, 0, sizeof(int) * pad);
    if (m->value) std::memset(m->value + new_start + length, 0, sizeof(double) * pad);
    if (j > 0) start[j] = new_start;
    next_old_start = old_start;
    new_end = new_start;
  }
}

// Counts, per target vector, the source entries (marks read as plain) into start[r + 1]. False
// after the diagnostic when an index is not below nrow.
bool count_target_entries(const SparseMatrix *src, int nrow, int *start) {
  std::memset(start, 0, sizeof(int) * (static_cast<size_t>(nrow) + 1));
  const int nnz = entries_in_use(src);
  for (int k = 0; k < nnz; ++k) {
    const int r = lmatrix_plain_index(src->index[k]);
    if (r >= nrow) {
      diag_printf("\n fatal error in index in acol in transpose i=%d ", src->index[k]);
      return false;
    }
    ++start[r + 1];
  }
  return true;
}

void scatter_transpose(const SparseMatrix *src, SparseMatrix *dst) {
  int *start = dst->start;
  const bool values = src->value && dst->value;
  for (int i = 0; i < src->num_vectors; ++i) {
    for (int k = src->start[i]; k < src->start[i + 1]; ++k) {
      const int r = lmatrix_plain_index(src->index[k]);
      const int pos = start[r]++;
      dst->index[pos] = i;
      if (values) dst->value[pos] = src->value[k];
    }
  }
}

// The n x n table of a matrix, row-major: element (i, j) at i*n + j.
void fill_sparse_table(const SparseMatrix *m, double *table) {
  const int n = m->num_vectors;
  if (!m->value) return;
  for (int j = 0; j < n; ++j) {
    for (int k = m->start[j]; k < m->start[j + 1]; ++k) {
      const int r = m->index[k];
      if (r < 0 || r >= n) continue;
      table[static_cast<size_t>(r) * n + j] = m->value[k];
      table[static_cast<size_t>(j) * n + r] = m->value[k];
    }
  }
}

void fill_dense_table(const SparseMatrix *m, double *table) {
  const size_t n = static_cast<size_t>(m->num_vectors);
  for (size_t j = 0; j < n; ++j) {
    for (size_t i = 0; i < n; ++i) {
      if (m->nz_capacity == kFullDense) {
        table[i * n + j] = m->value[j * n + i];
      } else if (i <= j) {
        // The packed triangle is shown below the diagonal.
        table[j * n + i] = m->value[i + j * (j + 1) / 2];
      }
    }
  }
}

}  // namespace

SparseMatrix *lmatrix_create(int n, int vector_capacity, int nz_capacity) {
  return create(n, vector_capacity, nz_capacity, true);
}

SparseMatrix *lmatrix_create_pattern(int n, int vector_capacity, int nz_capacity) {
  if (nz_capacity < 0) return nullptr;
  return create(n, vector_capacity, nz_capacity, false);
}

void lmatrix_free(SparseMatrix **m) {
  if (!*m) return;
  free_arrays(*m);
  std::free(*m);
  *m = nullptr;
}

int lmatrix_grow_vectors(SparseMatrix *m, int vector_capacity) {
  if (!is_sparse(m) || vector_capacity < m->num_vectors) return 0;
  if (mem_realloc_ints(&m->start, static_cast<uint64_t>(vector_capacity) + 1, __FILE__, __LINE__) !=
      0)
    return 0;
  m->vector_capacity = vector_capacity;
  return 1;
}

int lmatrix_extend_vectors(SparseMatrix *m, int k) {
  if (!is_sparse(m) || k < 0 || k > m->vector_capacity) return 0;
  const int used = entries_in_use(m);
  for (int j = m->num_vectors + 1; j <= k; ++j) m->start[j] = used;
  m->num_vectors = k;
  return 1;
}

int lmatrix_resize_nnz(SparseMatrix *m, int nz_capacity) {
  if (!is_sparse(m) || nz_capacity < entries_in_use(m)) return 0;
  return resize_entry_arrays(m, nz_capacity, true) ? 1 : 0;
}

int lmatrix_reserve_per_vector(SparseMatrix *m, const int *extra) {
  if (!is_sparse(m)) return 0;
  int64_t total = 0;
  for (int j = 0; j < m->num_vectors; ++j) total += extra[j] > 0 ? extra[j] : 0;
  if (total == 0) return 1;
  const int64_t needed = entries_in_use(m) + total;
  if (needed > INT_MAX) return 0;
  if (needed > m->nz_capacity) {
    // A pattern keeps having no values here: the pad of its vectors is indices only.
    if (!resize_entry_arrays(m, static_cast<int>(needed), m->value != nullptr)) return 0;
  }
  spread_vectors(m, extra, static_cast<int>(total));
  return 1;
}

void lmatrix_compress(SparseMatrix *m) {
  if (!is_sparse(m) || !m->value) return;
  int kept = 0;
  int begin = m->start[0];
  for (int j = 0; j < m->num_vectors; ++j) {
    const int end = m->start[j + 1];
    m->start[j] = kept;
    for (int k = begin; k < end; ++k) {
      if (m->value[k] == 0.0) continue;
      m->index[kept] = m->index[k];
      m->value[kept] = m->value[k];
      ++kept;
    }
    begin = end;
  }
  m->start[m->num_vectors] = kept;
  resize_entry_arrays(m, kept, true);
}

int *lmatrix_transpose(const SparseMatrix *src, SparseMatrix *dst) {
  if (!is_sparse(src)) return nullptr;
  const int nnz = entries_in_use(src);
  const int nrow = dst->num_vectors;
  if (dst->nz_capacity < nnz) {
    diag_printf("\n fatal error arow  mxnnz is to small in transpose");
    diag_printf("\n mxnnz=%u adjlist[ncol]=%u \n", static_cast<unsigned>(dst->nz_capacity),
                static_cast<unsigned>(nnz));
    diag_printf("\n ncol=%u nrow=%u \n", static_cast<unsigned>(src->num_vectors),
                static_cast<unsigned>(nrow));
    return nullptr;
  }
  // A target whose start array cannot hold its vectors (or a dense one) cannot receive anything.
  if (!dst->start || nrow < 0 || nrow > dst->vector_capacity || (nnz > 0 && !dst->index))
    return nullptr;
  if (!count_target_entries(src, nrow, dst->start)) return nullptr;
  int *start = dst->start;
  for (int r = 0; r < nrow; ++r) start[r + 1] += start[r];
  scatter_transpose(src, dst);
  // The scatter advanced every start to the next vector's; shift them back by one vector.
  for (int r = nrow; r > 0; --r) start[r] = start[r - 1];
  start[0] = 0;
  return start;
}

int lmatrix_check_indices(const SparseMatrix *m, int limit, const char *label) {
  if (!is_sparse(m)) return 1;  // the dense forms have no indices
  const int nnz = entries_in_use(m);
  for (int k = m->start[0]; k < nnz; ++k) {
    if (lmatrix_plain_index(m->index[k]) < limit) continue;
    diag_printf("\n fatal error in index in a in check_a i=%d ", m->index[k]);
    diag_printf("\n check a =%s", label);
    return 0;
  }
  return 1;
}

int lmatrix_print_dense(const SparseMatrix *m, const char *label) {
  const int n = m->num_vectors;
  double *table = nullptr;
  if (mem_calloc_doubles(&table, static_cast<uint64_t>(n) * static_cast<uint64_t>(n), __FILE__,
                         __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  diag_printf("%s\n", label);
  if (m->nz_capacity >= 1 && m->start) {
    fill_sparse_table(m, table);
  } else if ((m->nz_capacity == kFullDense || m->nz_capacity == kPackedDense) && m->value) {
    fill_dense_table(m, table);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) diag_printf("%15.7f ", table[static_cast<size_t>(i) * n + j]);
    diag_printf("\n");
  }
  std::free(table);
  return 0;
}
