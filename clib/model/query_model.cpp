// The model data queries over the loaded linear data: the whole LP, one row or one column, the
// variable types, single bounds and costs, the dimensions, the environment links and the
// counting routines of the statistics report.
//
// The row getter answers from the column-wise matrix without a row-wise copy: a block of n + m
// ints made on first use holds, per column, the position of the row found there last (so a
// sweep over the rows in increasing order walks each column once) and, per row, its number of
// nonzeros.
#include "model/query_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr char kContinuous = 'C';

// A model without a var_types array answers 'C' for each column, so the getters that call this
// work on a purely continuous model as well.
char type_of(const SolverModel *model, int32_t col) {
  return model->var_types ? model->var_types[col] : kContinuous;
}

// The comparison is exact, with no tolerance: a column with bounds 0 and 0.999999 does not count
// as zero-one.
bool is_zero_one(const SolverModel *model, int32_t col) {
  return model->lower[col] == 0.0 && model->upper[col] == 1.0;
}

// Copies the matrix packed column after column; begins advance only while entries are copied.
void copy_packed_matrix(const SolverModel *model, int *col_begin, int *col_len, double *values,
                        int *row_index) {
  bool entries = values || row_index;
  int32_t at = 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    // Each column is read through its own begin and length, so the model's columns may lie with
    // gaps between them and still come out packed.
    int32_t first = model->col_begin[j];
    int32_t count = model->col_len[j];
    if (col_begin) col_begin[j] = at;
    if (col_len) col_len[j] = count;
    if (values) std::copy(model->a_values + first, model->a_values + first + count, values + at);
    if (row_index) std::copy(model->a_rows + first, model->a_rows + first + count, row_index + at);
    // Columns of lengths 2, 0 and 3 get the begins 0, 2, 2 and the end mark 5. When neither values
    // nor row indices are asked for, `at` stays 0 and so does each begin.
    if (entries) at += count;
  }
  // The end mark is one entry past the columns, so the caller's col_begin array needs num_cols + 1
  // entries.
  if (col_begin) col_begin[model->num_cols] = at;
}

// Collects one row by asking each column in turn for it, so the columns come out in increasing
// order. The columns must be sorted first because query_find_in_column stops at the first row
// index that is not below the wanted one; this is also why a getter may reorder the model's
// storage.
int copy_row_entries(SolverModel *model, int32_t row, int *cols, double *values) {
  if (!model->cols_sorted) ZK_CALL(load_sort_columns(model));
  int rc = query_build_row_lookup(model);
  // With no columns the lookup block is not made and row_nz_count cannot be read, so this return
  // has to come before the next line.
  if (rc != 0 || model->num_cols == 0) return rc;
  int32_t wanted = model->row_nz_count[row];
  int32_t k = 0;
  // The row's nonzero count ends the sweep early: a row with two entries, in columns 0 and 3, is
  // complete after column 3 however many columns follow.
  for (int32_t j = 0; j < model->num_cols && k < wanted; ++j) {
    int32_t slot = query_find_in_column(model, j, row);
    if (slot < 0) continue;
    if (cols) cols[k] = j;
    if (values) values[k] = model->a_values[slot];
    ++k;
  }
  return 0;
}

// The readability check comes first because it also rejects an invalid model, whose num_cols must
// not be read.
int check_col(const SolverModel *model, int32_t col) {
  ZK_CALL(query_model_readable(model));
  return col < 0 || col >= model->num_cols ? ZKERR_INDEX_OUT_OF_RANGE : 0;
}

int check_row(const SolverModel *model, int32_t row) {
  ZK_CALL(query_model_readable(model));
  return row < 0 || row >= model->num_rows ? ZKERR_INDEX_OUT_OF_RANGE : 0;
}

// Size in bytes of a name text with its NULs: the end of the last of `count` names.
int32_t name_text_size(const char *text, const int32_t *offsets, int32_t count) {
  // For the names "x" and "yy" at offsets 0 and 2 the size is 2 + 2 + 1 = 5. This relies on the
  // last name also lying last in the text; without names the answer is 0.
  if (!text || !offsets || count <= 0) return 0;
  const char *last = text + offsets[count - 1];
  return offsets[count - 1] + static_cast<int32_t>(std::strlen(last)) + 1;
}

// *value is written only on success, so a failed call leaves the caller's variable as it was. A
// missing array on a readable model reads as 0.0.
int get_column_value(const SolverModel *model, int32_t col, const double *array, double *value) {
  if (!value) return ZKERR_NULL_POINTER;
  int rc = check_col(model, col);
  if (rc == 0) *value = array ? array[col] : 0.0;
  return rc;
}

}  // namespace

int query_build_row_lookup(SolverModel *model) {
  // col_cursor stands for the whole block: once it is set, the row counts exist too and repeated
  // calls cost nothing.
  if (model->col_cursor || model->num_cols == 0) return 0;
  // The sum is formed in 64 bits so that n + m cannot overflow an int32_t.
  uint64_t size = static_cast<uint64_t>(model->num_cols) + model->num_rows;
  if (mem_calloc_ints(&model->col_cursor, size, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  // row_nz_count points into the block of col_cursor and must not be freed by itself. With 3
  // columns and 2 rows, ints 0 to 2 are the cursors and ints 3 and 4 the row counts, which the
  // loop below raises from zero.
  model->row_nz_count = model->col_cursor + model->num_cols;
  for (int32_t j = 0; j < model->num_cols; ++j)
    for (int32_t k = 0; k < model->col_len[j]; ++k)
      ++model->row_nz_count[model->a_rows[model->col_begin[j] + k]];
  return 0;
}

// The cursor only shortens the walk and never changes the answer. In a column with rows 2, 5, 9
// and the cursor on 5, a search for 9 takes one step, while a search for 2 starts again at the
// front.
int32_t query_find_in_column(SolverModel *model, int32_t j, int32_t row) {
  const int32_t *rows = model->a_rows + model->col_begin[j];
  int32_t len = model->col_len[j];
  int32_t c = model->col_cursor[j];
  // The length test must stand first: it keeps rows[c] from being read past the column's end, also
  // for an empty column.
  if (c >= len || row < rows[c]) c = 0;
  while (c < len && rows[c] < row) ++c;
  if (c < len && rows[c] == row) {
    model->col_cursor[j] = c;
    return model->col_begin[j] + c;
  }
  // After a miss the cursor steps back to an entry below the wanted row. In rows 2, 5, 9 a search
  // for 7 stops at 9 and leaves the cursor on 5, so a following search for 8 goes on from there;
  // left on 9, it would have to restart at the front. The lower limit 0 covers a miss before the
  // first entry and an empty column.
  model->col_cursor[j] = std::max(c - 1, 0);
  return -1;
}

// Reads the model without checking the pointer, so callers that take a model from outside go
// through query_model_readable instead.
int query_data_readable(const SolverModel *model) {
  return model->status == kModelStatusNoData || model->query_state < 0 ? ZKERR_INFO_NOT_AVAILABLE
                                                                       : 0;
}

int query_model_readable(const SolverModel *model) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  return query_data_readable(model);
}

int32_t query_model_status(const SolverModel *model) {
  return model->lp_solution ? model->lp_solution->model_status : model->status;
}

int query_count_var_types(const SolverModel *model, int32_t *continuous, int32_t *binary,
                          int32_t *general_int) {
  ZK_CALL(query_data_readable(model));
  int32_t cont = model->num_cols, bin = 0, gen = 0;
  if (model->var_types) {
    cont = 0;
    for (int32_t j = 0; j < model->num_cols; ++j) {
      char type = model->var_types[j];
      // The order of the tests decides the kind: a 'C' column with bounds 0 and 1 stays
      // continuous, while an 'I' column with those bounds counts as binary.
      if (type == kContinuous)
        ++cont;
      else if (type == 'B' || is_zero_one(model, j))
        ++bin;
      else if (type == 'I')
        ++gen;
    }
  }
  // Set members and semicontinuous variables are added on top of the column kinds, so the three
  // numbers can exceed num_cols: 4 columns without type letters and 3 set members give 4
  // continuous and 3 binary.
  bin += model->set_nz + model->num_semicont;
  query_put(continuous, cont);
  query_put(binary, bin);
  query_put(general_int, gen);
  return 0;
}

int query_count_int_rows(const SolverModel *model, int32_t *rows_cont, int32_t *rows_bin,
                         int32_t *rows_int) {
  ZK_CALL(query_data_readable(model));
  if (!model->var_types) {
    query_put(rows_cont, model->num_rows);
    query_put(rows_bin, 0);
    query_put(rows_int, 0);
    return 0;
  }
  char *marks = nullptr;
  // The extra byte keeps the request above zero for a model without rows.
  if (mem_calloc_bytes(&marks, static_cast<uint64_t>(model->num_rows) + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    char type = model->var_types[j];
    // One bit per kind lets a row collect several kinds: a row with a 'C' and a 'B' column ends
    // with mark 3 and is counted under both, but only once under each however many such columns it
    // has.
    char bit = type == kContinuous ? 1 : (type == 'B' || is_zero_one(model, j) ? 2 : 4);
    for (int32_t k = 0; k < model->col_len[j]; ++k)
      marks[model->a_rows[model->col_begin[j] + k]] |= bit;
  }
  int32_t counts[3] = {0, 0, 0};
  for (int32_t i = 0; i < model->num_rows; ++i)
    for (int b = 0; b < 3; ++b)
      if (marks[i] & (1 << b)) ++counts[b];
  std::free(marks);
  query_put(rows_cont, counts[0]);
  query_put(rows_bin, counts[1]);
  query_put(rows_int, counts[2]);
  return 0;
}

int query_get_lower_bound(const SolverModel *model, int32_t col, double *value) {
  // The argument is evaluated before get_column_value checks the model, so the validity test is
  // needed here to keep an invalid model from being dereferenced. The nullptr passed then is never
  // read, as check_col fails first.
  return get_column_value(model, col, model_is_valid(model) ? model->lower : nullptr, value);
}

int query_get_upper_bound(const SolverModel *model, int32_t col, double *value) {
  return get_column_value(model, col, model_is_valid(model) ? model->upper : nullptr, value);
}

int query_get_cost(const SolverModel *model, int32_t col, double *value) {
  return get_column_value(model, col, model_is_valid(model) ? model->obj_coef : nullptr, value);
}

int query_lp_data(SolverModel *model, int *sense, double *constant, double *costs, double *rhs,
                  char *row_types, int *col_begin, int *col_len, double *values, int *row_index,
                  double *lower, double *upper) {
  ZK_CALL(query_model_readable(model));
  int32_t m = model->num_rows, n = model->num_cols;
  query_put(sense, model->obj_sense);
  query_put(constant, model->obj_const);
  // Each output may be NULL and is then skipped. Costs and bounds need room for n entries,
  // right-hand sides and row types for m.
  if (costs && n > 0) std::copy(model->obj_coef, model->obj_coef + n, costs);
  if (rhs && m > 0) std::copy(model->rhs, model->rhs + m, rhs);
  if (row_types && m > 0) std::copy(model->con_types, model->con_types + m, row_types);
  copy_packed_matrix(model, col_begin, col_len, values, row_index);
  if (lower && n > 0) std::copy(model->lower, model->lower + n, lower);
  if (upper && n > 0) std::copy(model->upper, model->upper + n, upper);
  return 0;
}

extern "C" ZK_API int ZKgetLPData(SolverModel *model, int *sense, double *constant, double *costs,
                                  double *rhs, char *row_types, int *col_begin, int *col_len,
                                  double *values, int *row_index, double *lower, double *upper) {
  return zk_boundary([&]() -> int {
    return query_lp_data(model, sense, constant, costs, rhs, row_types, col_begin, col_len, values,
                         row_index, lower, upper);
  });
}

extern "C" ZK_API int ZKgetConstraintDatai(SolverModel *model, int row, char *type,
                                           char *is_nonlinear, double *rhs) {
  return zk_boundary([&]() -> int {
    ZK_CALL(query_model_readable(model));
    // Inside a callback with a positive query state k, rows from k - 2 on are not yet final.
    if (model->query_state > 0 && row >= model->query_state - 2) return ZKERR_INFO_NOT_AVAILABLE;
    // The range check follows the callback test: with query state 5 in a model of 6 rows, rows 0
    // to 2 are answered, while row 3 and also the nonexistent row 7 give 2009 rather than 2012.
    ZK_CALL(check_row(model, row));
    query_put(rhs, model->rhs[row]);
    query_put(type, model->con_types[row]);
    query_put(is_nonlinear,
              static_cast<char>(model->nlp_row_count && model->nlp_row_count[row] > 0));
    return 0;
  });
}

// Entries come in their stored order, since nothing is sorted here; only the row getter's path
// sorts the columns when they are not sorted yet.
int query_lp_column(SolverModel *model, int col, char *type, double *cost, double *lower,
                    double *upper, int *count, int *rows, double *values) {
  ZK_CALL(check_col(model, col));
  query_put(cost, model->obj_coef[col]);
  query_put(lower, model->lower[col]);
  query_put(upper, model->upper[col]);
  query_put(type, type_of(model, col));
  int32_t first = model->col_begin[col];
  int32_t len = model->col_len[col];
  // The count is given even when rows and values are NULL, so a caller can ask for it first and
  // size both arrays by it.
  query_put(count, len);
  if (rows) std::copy(model->a_rows + first, model->a_rows + first + len, rows);
  if (values) std::copy(model->a_values + first, model->a_values + first + len, values);
  return 0;
}

extern "C" ZK_API int ZKgetLPVariableDataj(SolverModel *model, int col, char *type, double *cost,
                                           double *lower, double *upper, int *count, int *rows,
                                           double *values) {
  return zk_boundary([&]() -> int {
    return query_lp_column(model, col, type, cost, lower, upper, count, rows, values);
  });
}

int query_lp_row(SolverModel *model, int row, char *type, double *rhs, int *count, int *cols,
                 double *values) {
  ZK_CALL(check_row(model, row));
  query_put(rhs, model->rhs[row]);
  query_put(type, model->con_types[row]);
  // The count needs only the lookup block, so asking for it alone does not sort the columns.
  // Without columns there is no block, and the count is 0.
  if (count) {
    ZK_CALL(query_build_row_lookup(model));
    *count = model->col_cursor ? model->row_nz_count[row] : 0;
  }
  if (!cols && !values) return 0;
  return copy_row_entries(model, row, cols, values);
}

extern "C" ZK_API int ZKgetLPConstraintDatai(SolverModel *model, int row, char *type, double *rhs,
                                             int *count, int *cols, double *values) {
  return zk_boundary(
      [&]() -> int { return query_lp_row(model, row, type, rhs, count, cols, values); });
}

int query_var_types(SolverModel *model, char *types) {
  int rc = query_model_readable(model);
  // A NULL output still reports whether the model is readable. The letters fill exactly num_cols
  // chars, with no terminating NUL.
  if (rc != 0 || !types) return rc;
  for (int32_t j = 0; j < model->num_cols; ++j) types[j] = type_of(model, j);
  return 0;
}

extern "C" ZK_API int ZKgetVarType(SolverModel *model, char *types) {
  return zk_boundary([&]() -> int { return query_var_types(model, types); });
}

int query_dimensions(SolverModel *model, int *n, int *m, int *num_cones, int *num_nz, int *qc_nz,
                     int *cone_nz, int *nlp_nz, int *nlp_obj_nz, int *varname_len, int *conname_len,
                     int *conename_len) {
  ZK_CALL(query_model_readable(model));
  query_put(n, model->num_cols);
  query_put(m, model->num_rows);
  query_put(num_cones, model->num_cones);
  query_put(num_nz, model->num_nz);
  query_put(qc_nz, model->qc_nz);
  query_put(cone_nz, model->cone_nz);
  query_put(nlp_nz, model->nlp_nz);
  query_put(nlp_obj_nz, model->nlp_obj_nz);
  // The three name sizes include each name's NUL, so the variable and constraint sizes are the
  // room that query_name_data needs for its text buffers.
  query_put(varname_len,
            name_text_size(model->varname_text, model->varname_offsets, model->num_cols));
  query_put(conname_len,
            name_text_size(model->conname_text, model->conname_offsets, model->num_rows));
  query_put(conename_len,
            name_text_size(model->conename_text, model->conename_offsets, model->num_cones));
  return 0;
}

extern "C" ZK_API int ZKgetDimensions(SolverModel *model, int *n, int *m, int *num_cones,
                                      int *num_nz, int *qc_nz, int *cone_nz, int *nlp_nz,
                                      int *nlp_obj_nz, int *varname_len, int *conname_len,
                                      int *conename_len) {
  return zk_boundary([&]() -> int {
    return query_dimensions(model, n, m, num_cones, num_nz, qc_nz, cone_nz, nlp_nz, nlp_obj_nz,
                            varname_len, conname_len, conename_len);
  });
}

int query_model_env(SolverModel *model, SolverEnv **env) {
  // Only the handle is checked, not the data or the query state, so the environment can be had
  // from a model without data and inside a callback that forbids queries.
  if (!model_is_valid(model)) return ZKERR_INFO_NOT_AVAILABLE;
  query_put(env, model->env);
  return 0;
}

extern "C" ZK_API int ZKgetModelEnv(SolverModel *model, SolverEnv **env) {
  return zk_boundary([&]() -> int { return query_model_env(model, env); });
}

extern "C" ZK_API int ZKgetEnvModelList(SolverEnv *env, SolverModel **models) {
  return zk_boundary([&]() -> int {
    if (!env_is_valid(env)) return ZKERR_INFO_NOT_AVAILABLE;
    if (!models) return ZKERR_NULL_POINTER;
    // Both argument checks stand before the lock, and nothing returns between lock and unlock, so
    // no path leaves the list locked. The array's size is not passed in: it must have room for as
    // many models as are in the list at this moment.
    env_lock_models(env);
    int32_t k = 0;
    for (const ModelListNode *node = env->model_list; node; node = node->next)
      models[k++] = node->model;
    env_unlock_models(env);
    return 0;
  });
}

extern "C" ZK_API int ZKgetEnvModelCount(SolverEnv *env, int *count) {
  return zk_boundary([&]() -> int {
    if (!env_is_valid(env)) return ZKERR_INFO_NOT_AVAILABLE;
    if (!count) return ZKERR_NULL_POINTER;
    *count = 0;
    // The lock is held for the whole walk but not beyond the call, so the count holds for a later
    // ZKgetEnvModelList only if no model is added in between.
    env_lock_models(env);
    for (const ModelListNode *node = env->model_list; node; node = node->next) ++*count;
    env_unlock_models(env);
    return 0;
  });
}
