// Matrix coefficients of one column: ZKmodifyAj sets listed entries (inserting the rows the
// column lacks, in ascending row order), modify_set_coefficient does it for one entry, and
// ZKdeleteAj removes entries. The column's nonlinear positions (slot offsets of its nonlinear
// entries) follow every move of its entries.
//
// Rows are found with one forward cursor while the listed rows ascend (time linear in the
// column's length plus the count); an unsorted list restarts the search per row. Insertions
// use the column's free slots first; only a shortfall moves the later columns, and then the
// storage grows with 100 spare slots. A change that only moves the values of entries the column
// holds goes into the simplex work and its engine, which keep their basis and set-up (a search
// raises and restores such coefficients at its nodes); any other coefficient change makes the
// simplex work stale, so the solver memory is released. The basis stays in the continuous
// solution as the next start either way.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/column_entries.h"
#include "model/cut_pool.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/modify.h"
#include "model/number_check.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "zunka.h"

namespace {

constexpr int32_t kSpareSlots = 100;

// The entries of one column as a sorted run of slots.
struct Column {
  SolverModel *model;
  int32_t j;
  int32_t begin() const { return model->col_begin[j]; }
  int32_t length() const { return model->col_len[j]; }
  int32_t row(int32_t k) const { return model->a_rows[begin() + k]; }
};

// Finds `row` among the column's entries from *cursor on (from 0 when the row lies before the
// cursor's entry). Returns the offset of the entry, or -1 with *cursor at the insertion place.
int32_t find_row(const Column &c, int32_t row, int32_t *cursor) {
  if (*cursor > 0 && (*cursor > c.length() || c.row(*cursor - 1) >= row)) *cursor = 0;
  int32_t k = *cursor;
  while (k < c.length() && c.row(k) < row) ++k;
  *cursor = k;
  return k < c.length() && c.row(k) == row ? k : -1;
}

int check_indices(const SolverModel *model, int col, int count, const int *rows) {
  if (col < 0 || col >= model->num_cols) return ZKERR_INDEX_OUT_OF_RANGE;
  for (int k = 0; k < count; ++k)
    if (rows[k] < 0 || rows[k] >= model->num_rows) return ZKERR_INDEX_OUT_OF_RANGE;
  return 0;
}

int sort_columns_once(SolverModel *model) {
  return model->cols_sorted ? 0 : load_sort_columns(model);
}

// Marks the listed rows the column holds (found[k] = 1) and counts the others. A row missing
// from the column and listed twice would be inserted twice; that gives 2032.
int search_rows(const Column &c, int count, const int *rows, char *found, int32_t *missing) {
  int32_t cursor = 0;
  *missing = 0;
  for (int k = 0; k < count; ++k) {
    found[k] = find_row(c, rows[k], &cursor) >= 0;
    *missing += !found[k];
  }
  if (*missing < 2) return 0;
  int32_t *new_rows = nullptr;
  if (mem_alloc_ints(&new_rows, static_cast<uint64_t>(*missing), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int32_t n = 0;
  for (int k = 0; k < count; ++k)
    if (!found[k]) new_rows[n++] = rows[k];
  std::sort(new_rows, new_rows + n);
  const bool repeated = std::adjacent_find(new_rows, new_rows + n) != new_rows + n;
  std::free(new_rows);
  return repeated ? ZKERR_INDEX_DUPLICATE : 0;
}

// Makes the column's slot range hold `needed` more entries than it has, moving every later
// column up by the shortfall (from the end down). Returns 0 or 2001 (nothing moved).
int make_room(SolverModel *model, int32_t j, int32_t needed) {
  const int32_t n = model->num_cols;
  const int32_t slots = model->col_begin[j + 1] - model->col_begin[j];
  const int32_t shortfall = model->col_len[j] + needed - slots;
  if (shortfall <= 0) return 0;
  if (model->nz_storage - shortfall < model->col_begin[n]) {
    ZK_CALL(model_set_alloc_sizes(model, -1, -1, -1, model->nz_storage + shortfall + kSpareSlots,
                                  -1, -1));
  }
  const int32_t from = model->col_begin[j + 1];
  const size_t moved = static_cast<size_t>(model->col_begin[n] - from);
  std::memmove(model->a_rows + from + shortfall, model->a_rows + from, sizeof(int32_t) * moved);
  std::memmove(model->a_values + from + shortfall, model->a_values + from, sizeof(double) * moved);
  for (int32_t k = j + 1; k <= n; ++k) model->col_begin[k] += shortfall;
  return 0;
}

// The column's nonlinear positions at or after `offset` move by `shift`.
void shift_nonlinear_positions(SolverModel *model, int32_t j, int32_t offset, int32_t shift) {
  if (!model->nlp_col_begin || !model->nlp_col_len || !model->nlp_slot_pos) return;
  int32_t *pos = model->nlp_slot_pos + model->nlp_col_begin[j];
  for (int32_t p = 0; p < model->nlp_col_len[j]; ++p)
    if (pos[p] >= offset) pos[p] += shift;
}

void insert_entry(const Column &c, int32_t at, int32_t row, double value) {
  SolverModel *model = c.model;
  const int32_t base = c.begin();
  for (int32_t k = c.length(); k > at; --k) {
    model->a_rows[base + k] = model->a_rows[base + k - 1];
    model->a_values[base + k] = model->a_values[base + k - 1];
  }
  model->a_rows[base + at] = row;
  model->a_values[base + at] = value;
  ++model->col_len[c.j];
  ++model->num_nz;
  shift_nonlinear_positions(model, c.j, at, 1);
}

void update_and_insert(const Column &c, int count, const int *rows, const double *values) {
  int32_t cursor = 0;
  for (int k = 0; k < count; ++k) {
    const double value = values ? values[k] : 0.0;
    const int32_t at = find_row(c, rows[k], &cursor);
    if (at >= 0)
      c.model->a_values[c.begin() + at] = value;
    else
      insert_entry(c, cursor, rows[k], value);
  }
}

// Whether an in-place change of the listed rows leaves the cut pool's stored rows as they are:
// while the pool's cuts are attached, a row past the model's own is a cut's.
bool spares_cut_rows(const SolverModel *model, int count, const int *rows) {
  if (!model->cut_pool || !model->cuts_appended) return true;
  const int own_rows = model->num_rows - model->cut_pool->count;
  for (int k = 0; k < count; ++k)
    if (rows[k] >= own_rows) return false;
  return true;
}

// The solver memory but the simplex work, which took the change.
void release_all_but_simplex_work(SolverModel *model) {
  SimplexWork *work = model->simplex_work;
  const SimplexWorkHooks *hooks = model->simplex_hooks;
  model->simplex_work = nullptr;
  model->simplex_hooks = nullptr;
  change_release_solver_memory(model);
  model->simplex_work = work;
  model->simplex_hooks = hooks;
}

// What follows every coefficient change. `old_values` holds the entries' values before an
// in-place change (every listed row was in the column), NULL after one that inserted entries.
int after_coefficient_change(SolverModel *model, int col, int count, const int *rows,
                             const double *values, const double *old_values) {
  const bool in_place = old_values && spares_cut_rows(model, count, rows);
  if (!in_place) change_cut_pool_out_of_sync(model, true);
  change_mark_data(model);
  change_drop_derived_models(model);
  int rc = change_inform_task(model, &ExternalSolverTable::modify_column, col, count, rows, values);
  if (in_place && work_patch_entries(model, col, count, rows, old_values))
    release_all_but_simplex_work(model);
  else
    change_release_solver_memory(model);
  change_drop_rowwise_copies(model);
  change_reset_mip_status(model);
  change_drop_analysis_records(model);
  return rc;
}

// Returns 0 or the error that left the model unchanged; the external solver routine's result
// goes to *task_rc.
int set_coefficients(SolverModel *model, int col, int count, const int *rows, const double *values,
                     int *task_rc) {
  *task_rc = 0;
  int rc = check_indices(model, col, count, rows);
  if (rc == 0) rc = check_no_nan(values, 0, count);
  if (rc == 0) rc = sort_columns_once(model);
  if (rc != 0 || count <= 0) return rc;
  char *found = nullptr;
  if (mem_alloc_bytes(&found, static_cast<uint64_t>(count), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  const Column c{model, col};
  int32_t missing = 0;
  rc = search_rows(c, count, rows, found, &missing);
  if (rc == 0) rc = make_room(model, col, missing);
  std::free(found);
  if (rc != 0) return rc;
  // The old values of an in-place change, for the simplex work to check what it holds.
  double *old_values = nullptr;
  if (missing == 0 && mem_alloc_doubles(&old_values, static_cast<uint64_t>(count), __FILE__,
                                        __LINE__) == 0) {
    int32_t cursor = 0;
    for (int k = 0; k < count; ++k)
      old_values[k] = model->a_values[c.begin() + find_row(c, rows[k], &cursor)];
  }
  update_and_insert(c, count, rows, values);
  *task_rc = after_coefficient_change(model, col, count, rows, values, old_values);
  std::free(old_values);
  return 0;
}

int first_error(int rc, int task_rc) {
  return rc != 0 ? rc : task_rc;
}

// Marks the entries of the listed rows the column holds; rows it lacks and repeats are ignored.
// Returns the number marked.
int32_t mark_entries(const Column &c, int count, const int *rows, char *removed) {
  int32_t cursor = 0, marked = 0;
  for (int k = 0; k < count; ++k) {
    const int32_t at = find_row(c, rows[k], &cursor);
    if (at < 0 || removed[at]) continue;
    removed[at] = 1;
    ++marked;
  }
  return marked;
}

}  // namespace

int modify_set_coefficient(SolverModel *model, int row, int col, double value) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  int task_rc = 0;
  const int rc = set_coefficients(model, col, 1, &row, &value, &task_rc);
  return first_error(rc, task_rc);
}

int modify_column_coefficients(SolverModel *model, int col, int count, const int *rows,
                               const double *values, int *task_rc) {
  *task_rc = 0;
  if (!model_is_valid(model) || !rows) return ZKERR_NULL_POINTER;
  return set_coefficients(model, col, count, rows, values, task_rc);
}

int modify_column(SolverModel *model, int col, int count, const int *rows, const double *values) {
  int task_rc = 0;
  const int rc = modify_column_coefficients(model, col, count, rows, values, &task_rc);
  return first_error(rc, task_rc);
}

extern "C" ZK_API int ZKmodifyAj(SolverModel *model, int col, int count, const int *rows,
                                 const double *values) {
  return zk_boundary([&]() -> int { return modify_column(model, col, count, rows, values); });
}

int modify_delete_entries(SolverModel *model, int col, int count, const int *rows) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (count > 0 && !rows) return ZKERR_NULL_POINTER;
  int rc = check_indices(model, col, std::max(count, 0), rows);
  if (rc == 0) rc = sort_columns_once(model);
  if (rc != 0 || count <= 0) return rc;
  const Column c{model, col};
  char *removed = nullptr;
  if (mem_calloc_bytes(&removed, static_cast<uint64_t>(c.length()) + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  const int32_t marked = mark_entries(c, count, rows, removed);
  if (marked > 0)
    column_remove_entries(
        model, col, [removed](int32_t k, int32_t) { return removed[k] != 0; },
        [](int32_t row) { return row; },
        [model](int32_t row) {
          if (model->nlp_row_count && --model->nlp_row_count[row] == 0) --model->num_nlp_cons;
        });
  std::free(removed);
  if (marked == 0) return 0;
  change_cut_pool_out_of_sync(model, true);
  change_statistics_stale(model);
  change_mark_data(model);
  change_drop_derived_models(model);
  rc = change_inform_task(model, &ExternalSolverTable::delete_column_entries, col, count, rows);
  change_release_solver_memory(model);
  change_drop_rowwise_copies(model);
  change_reset_mip_status(model);
  change_drop_analysis_records(model);
  return rc;
}

extern "C" ZK_API int ZKdeleteAj(SolverModel *model, int col, int count, const int *rows) {
  return zk_boundary([&]() -> int { return modify_delete_entries(model, col, count, rows); });
}
