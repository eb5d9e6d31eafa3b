// Changing a model's nonlinear structure in place: ZKaddNLPAj declares entries of one column
// nonlinear (setting or adding their matrix coefficients through ZKmodifyAj),
// ZKaddEmptySpacesNLPAcolumns reserves room for later ones, and ZKaddNLPobj and ZKdeleteNLPobj
// change the columns that enter the objective nonlinearly.
//
// Column j's nonlinear positions (slot offsets of its nonlinear entries, ascending) are the
// first nlp_col_len[j] entries of its range nlp_col_begin[j] .. nlp_col_begin[j+1] - 1 of
// nlp_slot_pos; the rest of the range is free room, and the room after the last range up to
// nlp_nz_capacity is free too. A column that outgrows its range takes the shortfall and moves
// the later columns' positions up, once. The nonlinear objective columns are kept ascending in
// nlp_obj_cols, and nlp_col_order[j] is column j's 1-based place there or 0.
//
// The caller's index arrays are only read. Every index is checked before the first change.
#include <algorithm>
#include <cstring>

#include "core/error_path.h"
#include "core/work_array.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Spare nonlinear positions added whenever their storage grows.
constexpr int32_t kSparePositions = 100;
// Nonlinear positions a structure made for a first column gets beyond its entries.
constexpr int32_t kFirstSpare = 10;

bool excluded_kind(const SolverModel *model) {
  return model->qc_nz + model->cone_nz != 0;
}

// Makes an empty nonlinear structure with room for `size` positions. A request equal to the
// recorded room would be taken as already met, so it asks one more then.
int make_structure(SolverModel *model, int64_t size) {
  if (size == model->nlp_nz_capacity) ++size;
  if (size > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
  int rc = model_set_alloc_sizes(model, -1, -1, -1, -1, -1, static_cast<int32_t>(size));
  if (rc == 0 && !model->nlp_col_begin) rc = ZKERR_OUT_OF_MEMORY;
  return rc;
}

// Indices inside 0..limit-1 (2012) and strictly ascending (2032 for a repeat, 2063 for a fall).
int check_ascending(const int *indices, int count, int32_t limit) {
  for (int k = 0; k < count; ++k) {
    if (indices[k] < 0 || indices[k] >= limit) return ZKERR_INDEX_OUT_OF_RANGE;
    if (k > 0 && indices[k] == indices[k - 1]) return ZKERR_INDEX_DUPLICATE;
    if (k > 0 && indices[k] < indices[k - 1]) return ZKERR_INDEX_NOT_ASCENDING;
  }
  return 0;
}

// The slot offsets in column `col` of the listed rows (ascending) that are not nonlinear entries
// of the column yet, into `fresh`; returns their number. Every listed row is in the column.
int32_t find_new_entries(const SolverModel *model, int32_t col, int count, const int *rows,
                         int32_t *fresh) {
  const int32_t *col_rows = model->a_rows + model->col_begin[col];
  const int32_t *positions = model->nlp_slot_pos + model->nlp_col_begin[col];
  int32_t len = model->nlp_col_len[col];
  int32_t found = 0, q = 0, slot = 0;
  for (int k = 0; k < count; ++k) {
    while (q < len && col_rows[positions[q]] < rows[k]) ++q;
    if (q < len && col_rows[positions[q]] == rows[k]) continue;
    while (col_rows[slot] < rows[k]) ++slot;
    fresh[found++] = slot;
  }
  return found;
}

// Makes column `col`'s nonlinear range hold `more` more positions, moving the later columns'
// positions up by the shortfall. Returns 0 or the storage growth's error.
int widen_nonlinear_range(SolverModel *model, int32_t col, int32_t more) {
  const int32_t n = model->num_cols;
  int32_t *begin = model->nlp_col_begin;
  int32_t shortfall = model->nlp_col_len[col] + more - (begin[col + 1] - begin[col]);
  if (shortfall <= 0) return 0;
  if (begin[n] + shortfall > model->nlp_nz_capacity) {
    ZK_CALL(model_set_alloc_sizes(model, -1, -1, -1, -1, -1,
                                  model->nlp_nz_capacity + shortfall + kSparePositions));
  }
  int32_t from = begin[col + 1];
  std::memmove(model->nlp_slot_pos + from + shortfall, model->nlp_slot_pos + from,
               sizeof(int32_t) * (begin[n] - from));
  for (int32_t j = col + 1; j <= n; ++j) begin[j] += shortfall;
  return 0;
}

// Merges the new positions (ascending) into the column's positions, which stay ascending, and
// counts the new entries in their rows.
void merge_new_entries(SolverModel *model, int32_t col, const int32_t *fresh, int32_t count) {
  int32_t *positions = model->nlp_slot_pos + model->nlp_col_begin[col];
  int32_t old = model->nlp_col_len[col];
  int32_t p = old - 1;
  for (int32_t to = old + count - 1, f = count - 1; f >= 0; --to)
    positions[to] = p >= 0 && positions[p] > fresh[f] ? positions[p--] : fresh[f--];
  for (int32_t f = 0; f < count; ++f) {
    int32_t row = model->a_rows[model->col_begin[col] + fresh[f]];
    if (model->nlp_row_count[row]++ == 0) ++model->num_nlp_cons;
  }
  if (old == 0 && !(model->nlp_col_order && model->nlp_col_order[col] > 0)) ++model->num_nlp_vars;
  model->nlp_col_len[col] += count;
  model->nlp_nz += count;
}

int add_nlp_entries(SolverModel *model, int col, int count, const int *rows, const double *values) {
  if (col < 0 || col >= model->num_cols) return ZKERR_INDEX_OUT_OF_RANGE;
  ZK_CALL(check_ascending(rows, count, model->num_rows));
  WorkArray<int32_t> fresh;
  if (fresh.allocate(static_cast<uint64_t>(count)) != 0) return ZKERR_OUT_OF_MEMORY;
  if (!model->nlp_col_begin) {
    ZK_CALL(make_structure(model, static_cast<int64_t>(count) + kFirstSpare));
    model->lp_params->nlp_convex = 0;
  }
  // The external solver's answer comes after the coefficients were set: the entries still
  // become nonlinear, so that the model is not left half changed, and the answer comes last.
  int task_rc = 0;
  ZK_CALL(modify_column_coefficients(model, col, count, rows, values, &task_rc));
  int32_t found = find_new_entries(model, col, count, rows, fresh.get());
  if (found == 0) return task_rc;
  ZK_CALL(widen_nonlinear_range(model, col, found));
  merge_new_entries(model, col, fresh.get(), found);
  return task_rc;
}

// Free positions of column j's nonlinear range.
int32_t free_positions(const SolverModel *model, int32_t j) {
  if (!model->nlp_col_begin) return 0;
  return model->nlp_col_begin[j + 1] - model->nlp_col_begin[j] - model->nlp_col_len[j];
}

// Moves the columns' nonlinear ranges apart so that column j gains growth[j] positions, from the
// last column down, so that no position is overwritten before it is copied.
void spread_ranges(SolverModel *model, const int32_t *growth, int64_t total) {
  int32_t *begin = model->nlp_col_begin;
  int64_t end = begin[model->num_cols] + total;
  for (int32_t j = model->num_cols - 1; j >= 0; --j) {
    int32_t old_begin = begin[j];
    int32_t range = begin[j + 1] - old_begin;
    begin[j + 1] = static_cast<int32_t>(end);
    int32_t new_begin = static_cast<int32_t>(end - range - growth[j]);
    if (new_begin != old_begin)
      std::memmove(model->nlp_slot_pos + new_begin, model->nlp_slot_pos + old_begin,
                   sizeof(int32_t) * model->nlp_col_len[j]);
    end = new_begin;
  }
}

int reserve_nonlinear_room(SolverModel *model, const int *extra) {
  const int32_t n = model->num_cols;
  WorkArray<int32_t> growth;
  if (growth.allocate(static_cast<uint64_t>(n)) != 0) return ZKERR_OUT_OF_MEMORY;
  int64_t total = 0;
  for (int32_t j = 0; j < n; ++j) {
    growth[j] = std::max(0, extra[j] - free_positions(model, j));
    total += growth[j];
  }
  if (total == 0) return 0;
  int64_t used = model->nlp_col_begin ? model->nlp_col_begin[n] : model->nlp_nz;
  int64_t size = std::max<int64_t>(model->nlp_nz_capacity, used + total + 1);
  int rc = 0;
  if (!model->nlp_col_begin)
    rc = make_structure(model, size);
  else if (size > INT32_MAX)
    rc = ZKERR_OUT_OF_MEMORY;
  else
    rc = model_set_alloc_sizes(model, -1, -1, -1, -1, -1, static_cast<int32_t>(size));
  if (rc != 0) return rc;
  spread_ranges(model, growth.get(), total);
  return 0;
}

// What follows a change of the nonlinear objective columns.
void after_objective_change(SolverModel *model) {
  change_cut_pool_out_of_sync(model, true);
  change_mark_data(model);
  if (model->child_model) change_drop_derived_models(model);
  model_free_solver_memory(model);
  change_drop_rowwise_copies(model);
  change_reset_mip_status(model);
  change_drop_analysis_records(model);
}

bool has_constraint_entries(const SolverModel *model, int32_t col) {
  return model->nlp_col_len && model->nlp_col_len[col] > 0;
}

// Renumbers the places of the objective columns after nlp_obj_cols changed.
void number_objective_columns(SolverModel *model) {
  for (int32_t k = 0; k < model->nlp_obj_nz; ++k)
    model->nlp_col_order[model->nlp_obj_cols[k]] = k + 1;
}

// The objective counts as one nonlinear row while it has nonlinear columns.
void count_objective_row(SolverModel *model, int32_t old_count) {
  if (old_count == 0 && model->nlp_obj_nz > 0) ++model->num_nlp_cons;
  if (old_count > 0 && model->nlp_obj_nz == 0) --model->num_nlp_cons;
}

int make_objective_arrays(SolverModel *model) {
  if (model->nlp_obj_cols && model->nlp_col_order) return 0;
  WorkArray<int32_t> cols, order;
  uint64_t capacity = static_cast<uint64_t>(model->col_capacity);
  if (cols.allocate(capacity) != 0 || order.allocate(capacity) != 0) return ZKERR_OUT_OF_MEMORY;
  mem_free_and_null(&model->nlp_obj_cols);
  mem_free_and_null(&model->nlp_col_order);
  model->nlp_obj_cols = cols.release();
  model->nlp_col_order = order.release();
  model->nlp_obj_nz = 0;
  return 0;
}

int add_objective_columns(SolverModel *model, int count, const int *cols, const double *values) {
  int rc = check_ascending(cols, count, model->num_cols);
  if (rc == 0) rc = make_objective_arrays(model);
  if (rc != 0) return rc;
  int32_t fresh = 0;
  for (int k = 0; k < count; ++k) fresh += model->nlp_col_order[cols[k]] == 0;
  int32_t old_count = model->nlp_obj_nz;
  // Backward merge of the ascending new columns into the ascending list.
  int32_t p = old_count - 1;
  for (int32_t to = old_count + fresh - 1, k = count - 1; k >= 0;) {
    if (model->nlp_col_order[cols[k]] > 0) {
      --k;
    } else if (p >= 0 && model->nlp_obj_cols[p] > cols[k]) {
      model->nlp_obj_cols[to--] = model->nlp_obj_cols[p--];
    } else {
      if (!has_constraint_entries(model, cols[k])) ++model->num_nlp_vars;
      model->nlp_obj_cols[to--] = cols[k--];
    }
  }
  model->nlp_obj_nz = old_count + fresh;
  number_objective_columns(model);
  count_objective_row(model, old_count);
  after_objective_change(model);
  for (int k = 0; k < count && values; ++k) model->obj_coef[cols[k]] = values[k];
  return 0;
}

int delete_objective_columns(SolverModel *model, int count, const int *cols) {
  for (int k = 0; k < count; ++k)
    if (cols[k] < 0 || cols[k] >= model->num_cols) return ZKERR_INDEX_OUT_OF_RANGE;
  if (!model->nlp_col_order || model->nlp_obj_nz == 0) return 0;
  int32_t removed = 0;
  for (int k = 0; k < count; ++k) {
    int32_t col = cols[k];
    if (model->nlp_col_order[col] == 0) continue;
    model->nlp_col_order[col] = 0;
    if (!has_constraint_entries(model, col)) --model->num_nlp_vars;
    ++removed;
  }
  if (removed == 0) return 0;
  int32_t old_count = model->nlp_obj_nz, kept = 0;
  for (int32_t k = 0; k < old_count; ++k) {
    int32_t col = model->nlp_obj_cols[k];
    if (model->nlp_col_order[col] > 0) model->nlp_obj_cols[kept++] = col;
  }
  model->nlp_obj_nz = kept;
  number_objective_columns(model);
  count_objective_row(model, old_count);
  after_objective_change(model);
  return 0;
}

}  // namespace

extern "C" ZK_API int ZKaddNLPAj(SolverModel *model, int col, int count, const int *rows,
                                 const double *values) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (excluded_kind(model)) return ZKERR_MODEL_ALREADY_LOADED;
    if (!rows) return ZKERR_NULL_POINTER;
    if (count < 0) return ZKERR_BAD_COLUMN_LENGTHS;
    return add_nlp_entries(model, col, count, rows, values);
  });
}

extern "C" ZK_API int ZKaddEmptySpacesNLPAcolumns(SolverModel *model, const int *extra) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !extra) return ZKERR_NULL_POINTER;
    if (model->num_cols <= 0) return 0;
    return reserve_nonlinear_room(model, extra);
  });
}

extern "C" ZK_API int ZKaddNLPobj(SolverModel *model, int count, const int *cols,
                                  const double *values) {
  return zk_boundary([&]() -> int {
    if (count == 0) return 0;
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (excluded_kind(model)) return ZKERR_MODEL_ALREADY_LOADED;
    if (!cols) return ZKERR_NULL_POINTER;
    if (count < 0) return ZKERR_BAD_COLUMN_LENGTHS;
    return add_objective_columns(model, count, cols, values);
  });
}

extern "C" ZK_API int ZKdeleteNLPobj(SolverModel *model, int count, const int *cols) {
  return zk_boundary([&]() -> int {
    if (count == 0) return 0;
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (excluded_kind(model)) return 0;
    if (!cols) return ZKERR_NULL_POINTER;
    return delete_objective_columns(model, count, cols);
  });
}
