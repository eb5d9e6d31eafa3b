// ZKloadNLPData: the structure of a model's nonlinear part, whose values the caller's
// evaluation routines compute: which entries of the constraint matrix are nonlinear, and which
// columns enter the objective nonlinearly.
//
// Every nonlinear entry is also an entry of the column-wise matrix: a listed (row, column) pair
// the matrix lacks is inserted with value 0, in row order, into room reserved in its column
// beforehand (ZKaddEmptySpacesAcolumns), so no other column moves more than once. Column j's
// nonlinear entries are kept as the slot offsets of their entries inside the column, ascending,
// at nlp_slot_pos[nlp_col_begin[j]] onwards (nlp_col_len[j] of them); nlp_row_count counts the
// nonlinear entries of each row, and the nonlinear objective columns are listed ascending in
// nlp_obj_cols, with their 1-based places in nlp_col_order.
//
// The whole input is checked, the matrix columns sorted and the new arrays made before the
// first change, so a refused or failed load leaves the model as it was (only storage may have
// grown). A load replaces the structure loaded before.
#include <algorithm>
#include <cstring>

#include "core/error_path.h"
#include "core/work_array.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/model_free.h"
#include "model/model_stats.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/structure_change.h"
#include "zunka.h"

namespace {

struct NlpInput {
  const int *begins;
  const int *counts;
  const double *values;
  const int *rows;
  int32_t nobj;
  const int *obj_cols;
  const double *obj_values;

  const int *rows_of(int32_t j) const { return rows + begins[j]; }
};

// Row and column marks that need no clearing: each use takes a new stamp.
struct Stamps {
  WorkArray<int32_t> mark;
  int32_t stamp = 0;

  int allocate(int64_t count) { return mark.allocate(static_cast<uint64_t>(count) + 1); }
  int32_t next() { return ++stamp; }
};

int check_columns(const SolverModel *model, const NlpInput &in, Stamps *row_marks, int64_t *total) {
  *total = 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    if (in.counts[j] < 0) return ZKERR_BAD_COLUMN_LENGTHS;
    if (in.counts[j] == 0) continue;
    if (in.begins[j] < 0) return ZKERR_BAD_COLUMN_BEGINS;
    int32_t stamp = row_marks->next();
    for (int32_t k = 0; k < in.counts[j]; ++k) {
      int32_t row = in.rows_of(j)[k];
      if (row < 0 || row >= model->num_rows) return ZKERR_INDEX_OUT_OF_RANGE;
      if (row_marks->mark[row] == stamp) return ZKERR_INDEX_DUPLICATE;
      row_marks->mark[row] = stamp;
    }
    *total += in.counts[j];
  }
  return *total > INT32_MAX - in.nobj - 1 ? ZKERR_OUT_OF_MEMORY : 0;
}

int check_objective(const SolverModel *model, const NlpInput &in, int32_t *col_mark) {
  for (int32_t k = 0; k < in.nobj; ++k) {
    int32_t col = in.obj_cols[k];
    if (col < 0 || col >= model->num_cols) return ZKERR_INDEX_OUT_OF_RANGE;
    if (col_mark[col] != 0) return ZKERR_INDEX_DUPLICATE;
    col_mark[col] = 1;
  }
  for (int32_t k = 0; k < in.nobj; ++k) col_mark[in.obj_cols[k]] = 0;
  return 0;
}

// The listed rows column j lacks, per column, into missing[j]; returns their total.
int64_t count_missing(const SolverModel *model, const NlpInput &in, Stamps *row_marks,
                      int32_t *missing) {
  int64_t total = 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    if (in.counts[j] == 0) continue;
    int32_t stamp = row_marks->next();
    for (int32_t k = 0; k < in.counts[j]; ++k) row_marks->mark[in.rows_of(j)[k]] = stamp;
    int32_t present = 0;
    const int32_t *rows = model->a_rows + model->col_begin[j];
    for (int32_t k = 0; k < model->col_len[j]; ++k) present += row_marks->mark[rows[k]] == stamp;
    missing[j] = in.counts[j] - present;
    total += missing[j];
  }
  return total;
}

// The nonlinear structure as the model keeps it, made before the first change.
struct NlpStorage {
  WorkArray<int32_t> col_begin;
  WorkArray<int32_t> col_len;
  WorkArray<int32_t> slot_pos;
  WorkArray<int32_t> obj_cols;
  WorkArray<int32_t> col_order;
  WorkArray<int32_t> row_count;
  WorkArray<int32_t> slot_of_row;  // m: the slot offset of a listed row in the current column
  WorkArray<int32_t> inserted;     // the most rows any column lacks
  int32_t num_vars = 0;
  int32_t num_cons = 0;

  int allocate(const SolverModel *model, int64_t total, int32_t nobj, int32_t most_missing) {
    uint64_t cols = static_cast<uint64_t>(model->col_capacity);
    if (col_begin.allocate(cols + 1) != 0 || col_len.allocate(cols) != 0 ||
        slot_pos.allocate(static_cast<uint64_t>(total) + nobj + 1) != 0 ||
        obj_cols.allocate(cols) != 0 || col_order.allocate(cols) != 0 ||
        row_count.allocate(static_cast<uint64_t>(model->row_capacity) + 1) != 0 ||
        slot_of_row.allocate(static_cast<uint64_t>(model->num_rows)) != 0 ||
        inserted.allocate(static_cast<uint64_t>(most_missing)) != 0)
      return ZKERR_OUT_OF_MEMORY;
    return 0;
  }
};

// Inserts the listed rows column j lacks, with value 0, keeping the column in row order. The
// column has the room.
void insert_missing_rows(SolverModel *model, const NlpInput &in, int32_t j, Stamps *marks,
                         int32_t *inserted) {
  int32_t begin = model->col_begin[j];
  int32_t len = model->col_len[j];
  int32_t stamp = marks->next();
  for (int32_t k = 0; k < in.counts[j]; ++k) marks->mark[in.rows_of(j)[k]] = stamp;
  for (int32_t k = 0; k < len; ++k) {
    int32_t row = model->a_rows[begin + k];
    if (marks->mark[row] == stamp) marks->mark[row] = -stamp;
  }
  int32_t count = 0;
  for (int32_t k = 0; k < in.counts[j]; ++k) {
    int32_t row = in.rows_of(j)[k];
    if (marks->mark[row] == stamp) inserted[count++] = row;
  }
  std::sort(inserted, inserted + count);
  int32_t from = begin + len - 1;
  for (int32_t to = begin + len + count - 1, p = count - 1; p >= 0; --to) {
    if (from >= begin && model->a_rows[from] > inserted[p]) {
      model->a_rows[to] = model->a_rows[from];
      model->a_values[to] = model->a_values[from--];
    } else {
      model->a_rows[to] = inserted[p--];
      model->a_values[to] = 0.0;
    }
  }
  model->col_len[j] += count;
  model->num_nz += count;
}

// Records column j's nonlinear entries from slot `t` of the new positions: their slot offsets
// in ascending order, the rows' counts, and the given coefficients. Returns the next free slot.
int32_t record_column(SolverModel *model, const NlpInput &in, int32_t j, int32_t t, Stamps *marks,
                      NlpStorage *s) {
  int32_t begin = model->col_begin[j];
  int32_t stamp = marks->next();
  for (int32_t k = 0; k < in.counts[j]; ++k) marks->mark[in.rows_of(j)[k]] = stamp;
  for (int32_t k = 0; k < model->col_len[j]; ++k) {
    int32_t row = model->a_rows[begin + k];
    if (marks->mark[row] != stamp) continue;
    s->slot_pos[t++] = k;
    s->slot_of_row[row] = k;
    if (s->row_count[row]++ == 0) ++s->num_cons;
  }
  if (in.values) {
    for (int32_t k = 0; k < in.counts[j]; ++k)
      model->a_values[begin + s->slot_of_row[in.rows_of(j)[k]]] = in.values[in.begins[j] + k];
  }
  return t;
}

// The nonlinear objective columns, ascending, with their places and cost coefficients.
void record_objective(SolverModel *model, const NlpInput &in, NlpStorage *s) {
  for (int32_t k = 0; k < in.nobj; ++k) {
    int32_t col = in.obj_cols[k];
    s->col_order[col] = 1;
    if (in.counts[col] == 0) ++s->num_vars;
    if (in.obj_values) model->obj_coef[col] = in.obj_values[k];
  }
  int32_t place = 0;
  for (int32_t col = 0; col < model->num_cols && place < in.nobj; ++col) {
    if (s->col_order[col] == 0) continue;
    s->obj_cols[place] = col;
    s->col_order[col] = ++place;
  }
  if (in.nobj > 0) ++s->num_cons;
}

void free_structure(SolverModel *model) {
  mem_free_and_null(&model->nlp_col_begin);
  mem_free_and_null(&model->nlp_col_len);
  mem_free_and_null(&model->nlp_slot_pos);
  mem_free_and_null(&model->nlp_obj_cols);
  mem_free_and_null(&model->nlp_col_order);
  mem_free_and_null(&model->nlp_row_count);
}

void install_structure(SolverModel *model, NlpStorage *s, int32_t total, int32_t nobj) {
  model_free_rowwise_matrices(model);
  free_structure(model);
  model->nlp_col_begin = s->col_begin.release();
  model->nlp_col_len = s->col_len.release();
  model->nlp_slot_pos = s->slot_pos.release();
  model->nlp_obj_cols = s->obj_cols.release();
  model->nlp_col_order = s->col_order.release();
  model->nlp_row_count = s->row_count.release();
  model->nlp_nz = model->nlp_nz_capacity = total;
  model->nlp_obj_nz = nobj;
  model->num_nlp_vars = s->num_vars;
  model->num_nlp_cons = s->num_cons;
  model->lp_params->nlp_convex = 0;
}

// Builds the structure into `s`: missing entries inserted, positions, counts and coefficients.
void build_structure(SolverModel *model, const NlpInput &in, const int32_t *missing, Stamps *marks,
                     NlpStorage *s) {
  int32_t t = 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    s->col_begin[j] = t;
    s->col_len[j] = in.counts[j];
    if (in.counts[j] == 0) continue;
    if (missing[j] > 0) insert_missing_rows(model, in, j, marks, s->inserted.get());
    t = record_column(model, in, j, t, marks, s);
    ++s->num_vars;
  }
  s->col_begin[model->num_cols] = t;
  record_objective(model, in, s);
}

// The model's answers that the new structure and any changed matrix entries or costs outdate.
void after_structure_load(SolverModel *model) {
  model->status = kModelStatusLoaded;
  structure_mark_lp_solution(model);
  model_free_mipsolution(&model->mip_solution);
  model_free_solver_memory(model);
  model_free_rowwise_data(model);
  change_statistics_stale(model);
}

int load_structure(SolverModel *model, const NlpInput &in) {
  Stamps marks;
  WorkArray<int32_t> missing;
  if (marks.allocate(model->num_rows) != 0 ||
      missing.allocate(static_cast<uint64_t>(model->col_capacity)) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int64_t total = 0;
  int rc = check_columns(model, in, &marks, &total);
  if (rc == 0) rc = check_objective(model, in, missing.get());
  if (rc == 0 && !model->cols_sorted) rc = load_sort_columns(model);
  if (rc != 0) return rc;
  int32_t most_missing = 0;
  if (count_missing(model, in, &marks, missing.get()) > 0) {
    ZK_CALL(modify_reserve_column_space(model, missing.get()));
    most_missing = *std::max_element(missing.get(), missing.get() + model->num_cols);
  }
  NlpStorage storage;
  if (storage.allocate(model, total, in.nobj, most_missing) != 0) return ZKERR_OUT_OF_MEMORY;
  build_structure(model, in, missing.get(), &marks, &storage);
  install_structure(model, &storage, static_cast<int32_t>(total), in.nobj);
  after_structure_load(model);
  return model_report_nlp_counts(model);
}

}  // namespace

int load_nlp_data(SolverModel *model, const int *begins, const int *counts, const double *values,
                  const int *rows, int nobj, const int *obj_cols, const double *obj_values) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (model->qc_nz + model->cone_nz != 0) return ZKERR_MODEL_ALREADY_LOADED;
  if (!begins || !counts || !rows || (nobj > 0 && !obj_cols)) return ZKERR_NULL_POINTER;
  if (nobj < 0) return ZKERR_BAD_COLUMN_LENGTHS;
  return load_structure(model, {begins, counts, values, rows, nobj, obj_cols, obj_values});
}

extern "C" ZK_API int ZKloadNLPData(SolverModel *model, const int *begins, const int *counts,
                                    const double *values, const int *rows, int nobj,
                                    const int *obj_cols, const double *obj_values) {
  return zk_boundary([&]() -> int {
    return load_nlp_data(model, begins, counts, values, rows, nobj, obj_cols, obj_values);
  });
}
