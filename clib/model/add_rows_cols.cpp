// ZKaddConstraints and the model's part of ZKaddVariables: rows and columns appended to a loaded
// model (or to an empty one, which they build up). Every index and value is checked before
// anything changes. The instruction-list mirror of added columns stands above this layer, with the
// export of the column addition.
//
// Rows append at the ends of the columns, so sorted columns stay sorted and no other column
// moves unless a column lacks free slots (it is then spread with modify_reserve_column_space);
// the new rows' slacks join a usable basis as basic variables. Columns are appended packed, and
// join a usable basis nonbasic at a bound. Capacities grow with 100 spare rows or columns, and
// the coefficient storage of added columns with 1000 spare slots, so repeated additions stay
// cheap.
//
// Per-column scratch: the model's set_work, three n-long thirds that are all zero between calls:
// the first counts new entries per column, the second marks a column within one new row (its
// row number in the call plus 1), the third lists the columns touched.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/add_rows_cols.h"

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/modify_names.h"
#include "model/number_check.h"
#include "model/set_rules.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int32_t kSpareRowsCols = 100;
constexpr int32_t kSpareSlotsMin = 1000;
constexpr double kDefaultUpper = 1e31;

// True when `count` more rows or columns (with the spare room the additions keep) would pass
// the largest size a model holds; the call is then refused as out of memory before anything
// is read or sized for them.
bool exceeds_model_size(int32_t have, int count) {
  return int64_t{have} + count + kSpareRowsCols > INT32_MAX;
}

// ---- Rows ----------------------------------------------------------------------------------

struct RowArgs {
  int count;
  const char *types;
  char **names;
  const int *begins;
  const double *values;
  const int *cols;
  const double *rhs;
};

// Begins must start at 0 or later and never decrease, or entries would lie outside the arrays.
int check_begins(const int *begins, int count) {
  if (begins[0] < 0) return ZKERR_BAD_COLUMN_BEGINS;
  for (int k = 0; k < count; ++k)
    if (begins[k + 1] < begins[k]) return ZKERR_BAD_COLUMN_BEGINS;
  return 0;
}

void drop_set_work(SolverModel *model) {
  mem_free_and_null(&model->set_work);
  model->set_work_capacity = 0;
}

// Counts the new entries per column and lists the columns touched; 2012 for a column out of
// range, 2032 for a column twice in one row.
int count_row_entries(SolverModel *model, const RowArgs &a, int32_t *touched) {
  const int32_t n = model->num_cols;
  int32_t *counts = model->set_work, *marks = counts + n, *list = counts + 2 * n;
  *touched = 0;
  for (int k = 0; k < a.count; ++k) {
    for (int e = a.begins[k]; e < a.begins[k + 1]; ++e) {
      const int c = a.cols[e];
      if (c < 0 || c >= n) return ZKERR_INDEX_OUT_OF_RANGE;
      if (marks[c] == k + 1) return ZKERR_INDEX_DUPLICATE;
      marks[c] = k + 1;
      if (counts[c]++ == 0) list[(*touched)++] = c;
    }
  }
  return 0;
}

int check_rows(SolverModel *model, const RowArgs &a, int32_t *touched) {
  *touched = 0;
  ZK_CALL(names_check(a.names, a.count));
  if (a.types)
    for (int k = 0; k < a.count; ++k)
      if (!modify_is_row_type(a.types[k])) return ZKERR_BAD_CONSTRAINT_TYPE;
  ZK_CALL(check_no_nan(a.rhs, 0, a.count));
  if (!a.begins) return 0;
  if (!a.values || !a.cols) return ZKERR_NULL_POINTER;
  int rc = check_begins(a.begins, a.count);
  if (rc == 0) rc = check_no_nan(a.values, a.begins[0], a.begins[a.count]);
  if (rc == 0) rc = set_work_ready(model);
  if (rc == 0) rc = count_row_entries(model, a, touched);
  return rc;
}

// Spreads the columns that lack free slots for their new entries.
int make_row_room(SolverModel *model, int32_t touched) {
  const int32_t n = model->num_cols;
  const int32_t *counts = model->set_work, *list = counts + 2 * n;
  bool short_of_room = false;
  for (int32_t t = 0; t < touched && !short_of_room; ++t) {
    const int32_t c = list[t];
    short_of_room = counts[c] > model->col_begin[c + 1] - model->col_begin[c] - model->col_len[c];
  }
  return short_of_room ? modify_reserve_column_space(model, counts) : 0;
}

void clear_set_work(SolverModel *model, int32_t touched) {
  const int32_t n = model->num_cols;
  int32_t *counts = model->set_work, *marks = counts + n, *list = counts + 2 * n;
  for (int32_t t = 0; t < touched; ++t) {
    counts[list[t]] = marks[list[t]] = 0;
    list[t] = 0;
  }
}

void write_rows(SolverModel *model, const RowArgs &a) {
  const int32_t m = model->num_rows;
  for (int k = 0; k < a.count; ++k) {
    const int32_t i = m + k;
    model->rhs[i] = a.rhs ? a.rhs[k] : 0.0;
    model->con_types[i] = a.types ? a.types[k] : 'E';
    if (model->qc_row_block) model->qc_row_block[i + 1] = 0;
    if (model->nlp_row_count) model->nlp_row_count[i] = 0;
    if (model->ranges) model->ranges[i] = 0.0;
    if (!a.begins) continue;
    for (int e = a.begins[k]; e < a.begins[k + 1]; ++e) {
      const int c = a.cols[e];
      const int32_t slot = model->col_begin[c] + model->col_len[c]++;
      model->a_rows[slot] = i;
      model->a_values[slot] = a.values[e];
      ++model->num_nz;
    }
  }
}

// The continuous solution after rows were added: a usable basis stays, the new slacks basic.
void keep_basis_with_new_rows(SolverModel *model, int32_t first_new) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return;
  sol->model_status = kSolStatusDataChanged;
  if (sol->basis_status == kSolStatusBasicOptimal || sol->basis_status == kSolStatusDataChanged) {
    sol->basis_status = kSolStatusDataChanged;
    for (int32_t i = first_new; i < model->num_rows && i < sol->rows_held; ++i)
      sol->row_basis[i] = i;
  }
  if (sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusUnknown;
  sol->method = 0;
}

// The continuous solution sized for the rows about to be added, before anything else changes:
// a record that cannot grow is dropped (its statuses no longer fit) and the call refused.
int resize_solution_for_rows(SolverModel *model, int32_t m_new) {
  if (!model->lp_solution) return 0;
  const int32_t m = model->num_rows;
  model->num_rows = m_new;
  const int rc = model_resize_lpsolution(model);
  model->num_rows = m;
  return rc;
}

int append_rows(SolverModel *model, const RowArgs &a, int32_t touched) {
  const int32_t m = model->num_rows, m_new = m + a.count;
  int rc = 0;
  if (m_new > model->row_capacity)
    rc = model_set_alloc_sizes(model, -1, m_new + kSpareRowsCols, -1, -1, -1, -1);
  NameStore names{&model->conname_text, &model->conname_offsets, &model->conname_capacity};
  if (rc == 0) rc = names_append(names, m, a.count, a.names, model->row_capacity + 1);
  if (rc == 0 && a.begins) rc = make_row_room(model, touched);
  if (rc == 0) rc = resize_solution_for_rows(model, m_new);
  if (rc != 0) return rc;
  if (a.begins) clear_set_work(model, touched);
  write_rows(model, a);
  model->status = kModelStatusLoaded;
  model->num_rows = m_new;
  model_free_rowwise_data(model);
  change_drop_rowwise_copies(model);
  keep_basis_with_new_rows(model, m);
  return 0;
}

// ---- Columns -------------------------------------------------------------------------------

// A binary column must keep 0 or 1 within its bounds, as the types loader requires of the
// model read back from a saved file.
int check_col_types(const NewColumns &a) {
  if (!a.types) return 0;
  for (int k = 0; k < a.count; ++k) {
    if (a.types[k] != 'C' && a.types[k] != 'I' && a.types[k] != 'B')
      return ZKERR_PARAMETER_OUT_OF_RANGE;
    if (a.types[k] == 'B' && ((a.lower && a.lower[k] > 1.0) || (a.upper && a.upper[k] < 0.0)))
      return ZKERR_INPUT_OUT_OF_RANGE;
  }
  return 0;
}

int check_col_lengths(const NewColumns &a) {
  if (!a.lengths) return 0;
  for (int k = 0; k < a.count; ++k)
    if (a.lengths[k] < 0 || a.lengths[k] > a.begins[k + 1] - a.begins[k])
      return ZKERR_BAD_COLUMN_LENGTHS;
  return 0;
}

// 2012 for a row out of range, 2032 for a row twice in one new column (two entries for one
// coefficient would be summed by no one and read twice by every solver).
int check_col_rows(const SolverModel *model, const NewColumns &a) {
  int32_t *marks = nullptr;
  if (mem_calloc_ints(&marks, static_cast<uint64_t>(model->num_rows) + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int rc = 0;
  for (int k = 0; k < a.count && rc == 0; ++k) {
    for (int e = a.begins[k]; e < a.begins[k] + a.length(k); ++e) {
      const int r = a.rows[e];
      if (r < 0 || r >= model->num_rows) {
        rc = ZKERR_INDEX_OUT_OF_RANGE;
        break;
      }
      if (marks[r] == k + 1) {
        rc = ZKERR_INDEX_DUPLICATE;
        break;
      }
      marks[r] = k + 1;
    }
  }
  std::free(marks);
  return rc;
}

int check_cols(const SolverModel *model, const NewColumns &a) {
  ZK_CALL(names_check(a.names, a.count));
  int rc = check_col_types(a);
  for (const double *numbers : {a.costs, a.lower, a.upper})
    if (rc == 0) rc = check_no_nan(numbers, 0, a.count);
  if (rc != 0 || !a.begins) return rc;
  ZK_CALL(check_begins(a.begins, a.count));
  ZK_CALL(check_col_lengths(a));
  if (a.begins[a.count] > a.begins[0] && (!a.values || !a.rows)) return ZKERR_NULL_POINTER;
  for (int k = 0; k < a.count; ++k)
    ZK_CALL(check_no_nan(a.values, a.begins[k], a.begins[k] + a.length(k)));
  return check_col_rows(model, a);
}

int make_col_room(SolverModel *model, const NewColumns &a) {
  const int32_t n_new = model->num_cols + a.count;
  int rc = 0;
  if (n_new > model->col_capacity)
    rc = model_set_alloc_sizes(model, n_new + kSpareRowsCols, -1, -1, -1, -1, -1);
  if (rc == 0 && !model->var_types && a.types) rc = modify_make_type_array(model);
  const int64_t e = a.begins ? a.begins[a.count] - a.begins[0] : 0;
  const int64_t needed = modify_slots_in_use(model) + e;
  if (rc == 0 && (model->nz_storage == 0 || needed > model->nz_storage)) {
    const int64_t size = std::max<int64_t>(kSpareSlotsMin, e) +
                         std::max<int64_t>(model->nz_storage, needed) + kSpareRowsCols;
    if (size >= INT32_MAX) return ZKERR_OUT_OF_MEMORY;
    rc = model_set_alloc_sizes(model, -1, -1, -1, static_cast<int32_t>(size), -1, -1);
  }
  NameStore names{&model->varname_text, &model->varname_offsets, &model->varname_capacity};
  if (rc == 0) rc = names_append(names, model->num_cols, a.count, a.names, model->col_capacity);
  // The semicontinuous index has an entry for every column, also while the integer solve's
  // rewriting holds (sc_loading): the columns a search adds then (a pump's auxiliary columns) get
  // their bounds changed, and the bound modifiers read the index at each column they change.
  if (rc == 0 && model->semicont_index) {
    if (mem_realloc_ints(&model->semicont_index, static_cast<uint64_t>(n_new), __FILE__,
                         __LINE__) != 0)
      return ZKERR_OUT_OF_MEMORY;
    std::fill(model->semicont_index + model->num_cols, model->semicont_index + n_new, 0);
  }
  return rc;
}

void write_column(SolverModel *model, const NewColumns &a, int k) {
  const int32_t i = model->num_cols + k;
  if (model->nlp_col_order) model->nlp_col_order[i] = 0;
  if (model->nlp_col_len) model->nlp_col_len[i] = 0;
  if (model->nlp_col_begin) model->nlp_col_begin[i + 1] = model->nlp_col_begin[i];
  if (model->col_cone_mark) model->col_cone_mark[i] = 0;
  model->obj_coef[i] = a.costs ? a.costs[k] : 0.0;
  model->lower[i] = a.lower ? a.lower[k] : 0.0;
  model->upper[i] = a.upper ? a.upper[k] : kDefaultUpper;
  if (a.types && a.types[k] == 'B') clip_binary_column(model, i);
  if (model->var_types) model->var_types[i] = a.types ? a.types[k] : 'C';
  if (model->var_priorities) model->var_priorities[i] = 0;
  if (model->start_point) model->start_point[i] = 0.0;
  const int32_t begin = model->col_begin[i];
  const int32_t length = a.begins ? a.length(k) : 0;
  if (length > 0) {
    std::memcpy(model->a_rows + begin, a.rows + a.begins[k], sizeof(int32_t) * length);
    std::memcpy(model->a_values + begin, a.values + a.begins[k], sizeof(double) * length);
  }
  model->col_begin[i + 1] = begin + length;
  model->col_len[i] = length;
  model->num_nz += length;
}

// The nonbasic status a new column takes in a usable basis: at the bound its bounds offer.
int32_t new_column_status(double lower, double upper) {
  if (lower <= -kSolverInfinity || std::fabs(lower) > std::fabs(upper))
    return upper >= kSolverInfinity ? -3 : -2;
  return -1;
}

void keep_basis_with_new_cols(SolverModel *model, int32_t first_new) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return;
  if (sol->basis_status == kSolStatusBasicOptimal || sol->basis_status == kSolStatusDataChanged) {
    sol->basis_status = kSolStatusDataChanged;
    for (int32_t j = first_new; j < model->num_cols && j < sol->cols_held; ++j)
      sol->col_basis[j] = new_column_status(model->lower[j], model->upper[j]);
  }
  if (sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusUnknown;
  sol->method = 0;
  sol->model_status = kSolStatusUnknown;
}

void update_solutions_for_cols(SolverModel *model) {
  if (model->lp_solution) {
    model->lp_solution->model_status = kSolStatusDataChanged;
    model_resize_lpsolution(model);  // a record it cannot resize goes
  }
  if (model->mip_solution && !change_inside_mip_solve(model)) model_reset_mipsolution(model);
  if (model->gop_solution) model_resize_gopsolution(model);
  mem_free_and_null(&model->start_point);
  change_drop_rowwise_copies(model);
}

int append_cols(SolverModel *model, const NewColumns &a) {
  ZK_CALL(make_col_room(model, a));
  const int32_t n = model->num_cols;
  if (n == 0) model->col_begin[0] = 0;
  for (int k = 0; k < a.count; ++k) write_column(model, a, k);
  model->cols_sorted = 0;
  model->num_cols = n + a.count;
  model->status = kModelStatusLoaded;
  update_solutions_for_cols(model);
  keep_basis_with_new_cols(model, n);
  return 0;
}

}  // namespace

int modify_add_rows(SolverModel *model, int count, const char *types, char **names,
                    const int *row_begins, const double *values, const int *cols,
                    const double *rhs) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (count <= 0) return 0;
  if (exceeds_model_size(model->num_rows, count)) return ZKERR_OUT_OF_MEMORY;
  const RowArgs args{count, types, names, row_begins, values, cols, rhs};
  int32_t touched = 0;
  int rc = check_rows(model, args, &touched);
  if (rc == 0) rc = append_rows(model, args, touched);
  if (rc != 0) {
    drop_set_work(model);
    return rc;
  }
  change_drop_mip_result(model);
  change_drop_derived_models(model);
  rc = change_inform_task(model, &ExternalSolverTable::add_constraints, count, types, row_begins,
                          values, cols, rhs);
  change_release_solver_memory(model);
  model_free_blockstruct(&model->block_structure);
  change_drop_idle_iis_ius(model);
  change_cut_pool_out_of_sync(model, false);
  change_statistics_stale(model);
  return rc;
}

extern "C" ZK_API int ZKaddConstraints(SolverModel *model, int count, const char *types,
                                       char **names, const int *row_begins, const double *values,
                                       const int *cols, const double *rhs) {
  return zk_boundary([&]() -> int {
    return modify_add_rows(model, count, types, names, row_begins, values, cols, rhs);
  });
}

int modify_check_columns(const SolverModel *model, const NewColumns &a) {
  if (exceeds_model_size(model->num_cols, a.count)) return ZKERR_OUT_OF_MEMORY;
  return check_cols(model, a);
}

int modify_append_columns(SolverModel *model, const NewColumns &a, int *task_rc) {
  *task_rc = 0;
  ZK_CALL(append_cols(model, a));
  model->qc_cone_state = 0;
  model_free_varhash(model);
  model_free_rowwise_data(model);
  change_drop_mip_result(model);
  change_drop_derived_models(model);
  *task_rc = change_inform_task(model, &ExternalSolverTable::add_variables, a.count, a.begins,
                                a.lengths, a.values, a.rows, a.costs, a.lower, a.upper);
  change_release_solver_memory(model);
  model_free_blockstruct(&model->block_structure);
  change_cut_pool_out_of_sync(model, false);
  change_statistics_stale(model);
  return 0;
}
