// The model copies of the sparse matrix. They read the model's column storage exactly as the
// model query exports give it (the dimensions; a column's entries in stored order; its nonlinear
// entries in list order), through one small reader over the model record, so that each column's
// count is known before anything of it is written.
#include "model/sparse_matrix_model.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/diag_output.h"
#include "model/handle_check.h"
#include "model/solver_model.h"

namespace {

// Read access to a model's linear data with the answers of the query exports.
class ModelMatrix {
 public:
  // False when the model has no data or refuses queries, as the dimension query does.
  bool open(const SolverModel *model) {
    if (!model_is_valid(model) || model->status == kModelStatusNoData || model->query_state < 0)
      return false;
    model_ = model;
    return true;
  }
  int num_cols() const { return model_->num_cols; }
  int num_rows() const { return model_->num_rows; }
  int num_nz() const { return model_->num_nz; }

  int count(int j) const { return model_->col_len[j]; }
  const int *rows_of(int j) const { return model_->a_rows + model_->col_begin[j]; }
  const double *values_of(int j) const { return model_->a_values + model_->col_begin[j]; }
  int row(int j, int k) const { return model_->a_rows[model_->col_begin[j] + k]; }
  double value(int j, int k) const { return model_->a_values[model_->col_begin[j] + k]; }

  int nlp_count(int j) const {
    const SolverModel *m = model_;
    return m->nlp_col_len && m->nlp_col_begin && m->nlp_slot_pos ? m->nlp_col_len[j] : 0;
  }
  // Position inside column j of its k-th nonlinear entry.
  int nlp_slot(int j, int k) const { return model_->nlp_slot_pos[model_->nlp_col_begin[j] + k]; }
  int nlp_row(int j, int k) const { return row(j, nlp_slot(j, k)); }
  double nlp_value(int j, int k) const { return value(j, nlp_slot(j, k)); }

  int64_t total_count() const {
    int64_t total = 0;
    for (int j = 0; j < num_cols(); ++j) total += count(j);
    return total;
  }

 private:
  const SolverModel *model_ = nullptr;
};

// The keep rule of the copies, walked along one column: entries come in stored order, the
// column's nonlinear rows in list order, and the position in that list carries over.
class KeepRule {
 public:
  KeepRule(const ModelMatrix &mm, int j, double tol, bool drop_zeros)
      : mm_(mm), j_(j), nl_(mm.nlp_count(j)), tol_(tol), keep_zeros_(tol == 0.0 && !drop_zeros) {}

  // Whether the entry of row r with value x stays; *nonlinear tells whether its row is one of
  // the column's nonlinear rows.
  bool keeps(int r, double x, bool *nonlinear) {
    while (q_ < nl_ && mm_.nlp_row(j_, q_) < r) ++q_;
    *nonlinear = q_ < nl_ && mm_.nlp_row(j_, q_) == r;
    return std::fabs(x) > tol_ || keep_zeros_ || *nonlinear;
  }
  double tol() const { return tol_; }

 private:
  const ModelMatrix &mm_;
  int j_;
  int nl_;
  int q_ = 0;
  double tol_;
  bool keep_zeros_;
};

bool rows_in_range(const ModelMatrix &mm, int j) {
  for (int k = 0; k < mm.count(j); ++k) {
    if (mm.row(j, k) < 0 || mm.row(j, k) >= mm.num_rows()) return false;
  }
  return true;
}

// Copies the entries of every column that the keep rule keeps into m at consecutive positions
// (start[j] set for every column), in one pass over the model's arrays. Returns the number of
// entries dropped.
int copy_kept_columns(const ModelMatrix &mm, SparseMatrix *m, double tol, bool ones,
                      bool drop_zeros) {
  int kept = 0;
  int dropped = 0;
  for (int j = 0; j < mm.num_cols(); ++j) {
    m->start[j] = kept;
    KeepRule rule(mm, j, tol, drop_zeros);
    const int count = mm.count(j);
    const int *rows = mm.rows_of(j);
    const double *values = mm.values_of(j);
    for (int k = 0; k < count; ++k) {
      bool nonlinear = false;
      if (!rule.keeps(rows[k], values[k], &nonlinear)) {
        ++dropped;
        continue;
      }
      m->index[kept] = rows[k];
      m->value[kept] = ones && nonlinear && std::fabs(values[k]) <= tol ? 1.0 : values[k];
      ++kept;
    }
  }
  m->start[mm.num_cols()] = kept;
  return dropped;
}

// start[r] = entries of the rows before r, from per-row counts in start[r + 1].
void counts_to_starts(int *start, int n) {
  start[0] = 0;
  for (int r = 0; r < n; ++r) start[r + 1] += start[r];
}

// Closes the gaps that dropped entries left at the ends of the rows; `fill` holds each row's
// entries written.
void compact_rows(SparseMatrix *m, const int *fill) {
  int next = 0;
  for (int r = 0; r < m->num_vectors; ++r) {
    const int begin = m->start[r];
    if (begin != next) {
      std::memmove(m->index + next, m->index + begin, sizeof(int) * fill[r]);
      if (m->value) std::memmove(m->value + next, m->value + begin, sizeof(double) * fill[r]);
    }
    m->start[r] = next;
    next += fill[r];
  }
  m->start[m->num_vectors] = next;
}

// Scatters the kept entries of every column into the rows of m, whose starts are set; fill
// counts each row's entries. Returns the number dropped.
int fill_rows(const ModelMatrix &mm, SparseMatrix *m, int *fill, double tol, bool drop_zeros) {
  int dropped = 0;
  for (int j = 0; j < mm.num_cols(); ++j) {
    KeepRule rule(mm, j, tol, drop_zeros);
    for (int k = 0; k < mm.count(j); ++k) {
      const int r = mm.row(j, k);
      const double x = mm.value(j, k);
      bool nonlinear = false;
      if (!rule.keeps(r, x, &nonlinear)) {
        ++dropped;
        continue;
      }
      const int pos = m->start[r] + fill[r]++;
      m->index[pos] = j;
      if (m->value) m->value[pos] = x;
    }
  }
  return dropped;
}

SparseMatrix *create_row_matrix(int n, int capacity, int64_t nz_capacity, bool with_values) {
  if (nz_capacity < 0 || nz_capacity > INT32_MAX) return nullptr;
  const int nz = static_cast<int>(nz_capacity);
  return with_values ? lmatrix_create(n, capacity, nz) : lmatrix_create_pattern(n, capacity, nz);
}

// A zeroed scratch array of count ints, or null.
int *scratch_ints(int64_t count) {
  int *p = nullptr;
  if (mem_calloc_ints(&p, static_cast<uint64_t>(count), __FILE__, __LINE__) != 0) return nullptr;
  return p;
}

}  // namespace

SparseMatrix *lmatrix_load_model_columns(const SolverModel *model, int extra_vectors, double tol,
                                         int extra_nonzeros, int ones_for_nonlinear, int drop_zeros,
                                         int *dropped) {
  *dropped = 0;
  ModelMatrix mm;
  if (!mm.open(model) || mm.num_cols() <= 0 || extra_vectors < 0) return nullptr;
  const int64_t nz_capacity = static_cast<int64_t>(mm.num_nz()) + extra_nonzeros;
  const int64_t vector_capacity = static_cast<int64_t>(mm.num_cols()) + extra_vectors;
  if (nz_capacity < 0 || nz_capacity > INT32_MAX || vector_capacity > INT32_MAX) return nullptr;
  // The counts are checked before anything is copied, so no column is written beyond the
  // matrix's capacity even when the model's nonzero count disagrees with its columns.
  const int64_t total = mm.total_count();
  if (total > mm.num_nz()) {
    diag_printf("\n fatal error to short vector load acol");
    diag_printf("\n ZKgetLPData needs reprogramming");
    diag_printf("\n Anonzeros=%u tnnz=%u ", static_cast<unsigned>(mm.num_nz()),
                static_cast<unsigned>(total));
    return nullptr;
  }
  SparseMatrix *m = lmatrix_create(mm.num_cols(), static_cast<int>(vector_capacity),
                                   static_cast<int>(nz_capacity));
  if (!m) return nullptr;
  *dropped = copy_kept_columns(mm, m, tol, ones_for_nonlinear != 0, drop_zeros != 0);
  return m;
}

SparseMatrix *lmatrix_load_model_rows(const SolverModel *model, int extra_vectors,
                                      int extra_nonzeros, int with_values, double tol,
                                      int drop_zeros) {
  ModelMatrix mm;
  if (!mm.open(model)) return nullptr;
  const int nrow = mm.num_rows();
  const int64_t vector_capacity = static_cast<int64_t>(nrow) + extra_vectors;
  if (vector_capacity > INT32_MAX) return nullptr;
  SparseMatrix *m =
      create_row_matrix(nrow, static_cast<int>(vector_capacity),
                        static_cast<int64_t>(mm.num_nz()) + extra_nonzeros, with_values != 0);
  int *fill = scratch_ints(static_cast<int64_t>(nrow) + 1);
  bool ok = m && fill;
  for (int j = 0; ok && j < mm.num_cols(); ++j) {
    ok = rows_in_range(mm, j);
    for (int k = 0; ok && k < mm.count(j); ++k) ++m->start[mm.row(j, k) + 1];
  }
  if (ok) {
    counts_to_starts(m->start, nrow);
    ok = m->start[nrow] <= m->nz_capacity;
  }
  if (ok && fill_rows(mm, m, fill, tol, drop_zeros != 0) > 0) compact_rows(m, fill);
  std::free(fill);
  if (!ok) lmatrix_free(&m);
  return m;
}

SparseMatrix *lmatrix_nlp_pattern(const SolverModel *model, int with_values) {
  ModelMatrix mm;
  if (!mm.open(model) || mm.num_rows() <= 0) return nullptr;
  const int nrow = mm.num_rows();
  SparseMatrix *m = create_row_matrix(nrow, nrow, mm.num_nz(), with_values != 0);
  int *fill = scratch_ints(nrow);
  bool ok = m && fill;
  for (int j = 0; ok && j < mm.num_cols(); ++j) {
    for (int k = 0; ok && k < mm.nlp_count(j); ++k) {
      const int r = mm.nlp_row(j, k);
      ok = r >= 0 && r < nrow;
      if (ok) ++m->start[r + 1];
    }
  }
  if (ok) {
    counts_to_starts(m->start, nrow);
    ok = m->start[nrow] <= m->nz_capacity;
  }
  for (int j = 0; ok && j < mm.num_cols(); ++j) {
    for (int k = 0; k < mm.nlp_count(j); ++k) {
      const int r = mm.nlp_row(j, k);
      const int pos = m->start[r] + fill[r]++;
      m->index[pos] = j;
      if (m->value) m->value[pos] = mm.nlp_value(j, k);
    }
  }
  std::free(fill);
  if (!ok) lmatrix_free(&m);
  return m;
}
