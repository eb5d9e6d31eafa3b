// The queries of a model's nonlinear structure: all of it at once, one column, one row, and the
// nonlinear objective columns (exports in zunka.h).
//
// A nonlinear entry k of column j is the entry at slot offset nlp_slot_pos[nlp_col_begin[j] + k]
// of the column, so its row and stored coefficient are read from the matrix. The row query
// answers from the row-wise pattern of the nonlinear entries, made on first use and kept in the
// model (rowwise_matrix1), and finds each coefficient in its column with the per-column cursor
// of the row getters, so sweeping the rows in increasing order walks each column once.
#include <algorithm>

#include "core/error_path.h"
#include "core/sparse_matrix.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "model/sparse_matrix_model.h"
#include "zunka.h"

namespace {

bool has_structure(const SolverModel *model) {
  return model->nlp_col_begin && model->nlp_col_len && model->nlp_slot_pos;
}

// The matrix slot of nonlinear entry k of column j.
int32_t entry_slot(const SolverModel *model, int32_t j, int32_t k) {
  return model->col_begin[j] + model->nlp_slot_pos[model->nlp_col_begin[j] + k];
}

// Column j's nonlinear entries: their rows and coefficients from position `at`.
void copy_column(const SolverModel *model, int32_t j, int64_t at, int *rows, double *values) {
  for (int32_t k = 0; k < model->nlp_col_len[j]; ++k) {
    int32_t slot = entry_slot(model, j, k);
    if (rows) rows[at + k] = model->a_rows[slot];
    if (values) values[at + k] = model->a_values[slot];
  }
}

void copy_structure(const SolverModel *model, int *col_begin, int *col_count, double *values,
                    int *rows) {
  int32_t n = model->num_cols;
  if (!has_structure(model)) {
    if (col_begin) std::fill(col_begin, col_begin + n + 1, 0);
    return;
  }
  int32_t b = 0;
  for (int32_t j = 0; j < n; ++j) {
    query_put(col_begin ? col_begin + j : nullptr, b);
    copy_column(model, j, b, rows, values);
    b += model->nlp_col_len[j];
    query_put(col_count ? col_count + j : nullptr, model->nlp_col_len[j]);
  }
  query_put(col_begin ? col_begin + n : nullptr, b);
}

void copy_row_flags(const SolverModel *model, char *row_flags) {
  if (!row_flags) return;
  for (int32_t i = 0; i < model->num_rows; ++i)
    row_flags[i] = model->nlp_row_count && model->nlp_row_count[i] > 0 ? 1 : 0;
}

void copy_objective(const SolverModel *model, int *count, int *cols, double *values) {
  if (model->nlp_obj_nz == 0 || !model->nlp_obj_cols) {
    query_put(count, 0);
    return;
  }
  query_put(count, model->nlp_obj_nz);
  if (!cols) return;
  for (int32_t k = 0; k < model->nlp_obj_nz; ++k) {
    cols[k] = model->nlp_obj_cols[k];
    query_put(values ? values + k : nullptr, model->obj_coef[cols[k]]);
  }
}

// The row-wise pattern of the nonlinear entries, made when missing. Returns 0 or 2001.
int ready_pattern(SolverModel *model) {
  if (!model->cols_sorted) {
    ZK_CALL(load_sort_columns(model));
  }
  if (query_build_row_lookup(model) != 0) return ZKERR_OUT_OF_MEMORY;
  if (!model->rowwise_matrix1) model->rowwise_matrix1 = lmatrix_nlp_pattern(model, 0);
  return model->rowwise_matrix1 ? 0 : ZKERR_OUT_OF_MEMORY;
}

}  // namespace

int query_nlp_data(SolverModel *model, int *col_begin, int *col_count, double *values, int *rows,
                   int *obj_count, int *obj_cols, double *obj_values, char *row_flags) {
  ZK_CALL(query_model_readable(model));
  if (model->nlp_nz > 0 || col_begin) {
    copy_structure(model, col_begin, col_count, values, rows);
    copy_row_flags(model, row_flags);
  } else {
    if (col_count) std::fill(col_count, col_count + model->num_cols, 0);
    if (row_flags) std::fill(row_flags, row_flags + model->num_rows, 0);
  }
  copy_objective(model, obj_count, obj_cols, obj_values);
  return 0;
}

extern "C" ZK_API int ZKgetNLPData(SolverModel *model, int *col_begin, int *col_count,
                                   double *values, int *rows, int *obj_count, int *obj_cols,
                                   double *obj_values, char *row_flags) {
  return zk_boundary([&]() -> int {
    return query_nlp_data(model, col_begin, col_count, values, rows, obj_count, obj_cols,
                          obj_values, row_flags);
  });
}

int query_nlp_column(SolverModel *model, int col, int *count, int *rows, double *values) {
  if (!model_is_valid(model) || !count) return ZKERR_NULL_POINTER;
  ZK_CALL(query_data_readable(model));
  if (col < 0 || col >= model->num_cols) return ZKERR_INDEX_OUT_OF_RANGE;
  *count = 0;
  if (!has_structure(model)) return 0;
  *count = model->nlp_col_len[col];
  copy_column(model, col, 0, rows, values);
  return 0;
}

extern "C" ZK_API int ZKgetNLPVariableDataj(SolverModel *model, int col, int *count, int *rows,
                                            double *values) {
  return zk_boundary([&]() -> int { return query_nlp_column(model, col, count, rows, values); });
}

extern "C" ZK_API int ZKgetNLPConstraintDatai(SolverModel *model, int row, int *count, int *cols,
                                              double *values) {
  return zk_boundary([&]() -> int {
    ZK_CALL(query_model_readable(model));
    if (row < 0 || row >= model->num_rows) return ZKERR_INDEX_OUT_OF_RANGE;
    int32_t entries = model->nlp_row_count ? std::max(model->nlp_row_count[row], 0) : 0;
    query_put(count, entries);
    if ((!cols && !values) || entries == 0) return 0;
    ZK_CALL(ready_pattern(model));
    const SparseMatrix *pattern = model->rowwise_matrix1;
    int32_t k = 0;
    for (int32_t at = pattern->start[row]; at < pattern->start[row + 1]; ++at, ++k) {
      int32_t col = pattern->index[at];
      query_put(cols ? cols + k : nullptr, col);
      if (!values) continue;
      int32_t slot = query_find_in_column(model, col, row);
      if (slot >= 0) values[k] = model->a_values[slot];
    }
    return 0;
  });
}

int query_nlp_objective(SolverModel *model, int *count, int *cols, double *values) {
  if (!model_is_valid(model) || !count) return ZKERR_NULL_POINTER;
  ZK_CALL(query_data_readable(model));
  *count = model->nlp_obj_nz;
  for (int32_t k = 0; k < model->nlp_obj_nz && model->nlp_obj_cols; ++k) {
    int32_t col = model->nlp_obj_cols[k];
    query_put(cols ? cols + k : nullptr, col);
    query_put(values ? values + k : nullptr, model->obj_coef[col]);
  }
  return 0;
}

extern "C" ZK_API int ZKgetNLPObjectiveData(SolverModel *model, int *count, int *cols,
                                            double *values) {
  return zk_boundary([&]() -> int { return query_nlp_objective(model, count, cols, values); });
}
