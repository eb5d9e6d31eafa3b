// ZKdeleteConstraints and ZKdeleteVariables: rows and columns removed from a loaded model, the
// later ones moving down. Every structure indexed by rows or columns follows (right-hand sides,
// types, ranges, names, the matrix with its nonlinear positions, quadratic terms, cones, sets,
// semicontinuous variables and, for a model loaded as instruction lists, its variable table and
// code), and the stored basis stays usable when the deleted rows' slacks were basic and the
// deleted columns nonbasic.
//
// Each deletion works from a map of the old indices to the new ones (-1 for a deleted one) and
// makes every allocation it may need before the first change.
#include <algorithm>
#include <cstdlib>

#include "api/model_edits.h"
#include "core/alloc.h"
#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/column_entries.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/modify_names.h"
#include "model/modify_structures.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/code_mirror.h"
#include "zunka.h"

namespace {

// Turns deletion marks (non-zero) into new indices: kept entries count up, deleted ones -1.
int32_t number_kept(int32_t *map, int32_t count) {
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) map[i] = map[i] ? -1 : kept++;
  return kept;
}

template <typename T>
void move_down(T *array, const int32_t *map, int32_t count) {
  if (!array) return;
  for (int32_t i = 0; i < count; ++i)
    if (map[i] >= 0) array[map[i]] = array[i];
}

// ---- Rows ----------------------------------------------------------------------------------

// Marks the listed rows; 2012 for a row out of range, 2032 for a row listed twice.
int mark_rows(const SolverModel *model, int count, const int *rows, int32_t *map) {
  for (int k = 0; k < count; ++k) {
    const int r = rows[k];
    if (r < 0 || r >= model->num_rows) return ZKERR_INDEX_OUT_OF_RANGE;
    if (map[r]) return ZKERR_INDEX_DUPLICATE;
    map[r] = 1;
  }
  return 0;
}

void move_rows(SolverModel *model, const int32_t *map) {
  const int32_t m = model->num_rows;
  for (int32_t i = 0; i < m; ++i)
    if (map[i] < 0 && model->nlp_row_count && model->nlp_row_count[i] > 0) --model->num_nlp_cons;
  move_down(model->rhs, map, m);
  move_down(model->con_types, map, m);
  move_down(model->nlp_row_count, map, m);
  move_down(model->ranges, map, m);
}

void remove_row_entries(SolverModel *model, const int32_t *map) {
  for (int32_t j = 0; j < model->num_cols; ++j)
    column_remove_entries(
        model, j, [map](int32_t, int32_t row) { return map[row] < 0; },
        [map](int32_t row) { return map[row]; }, [](int32_t) {});
}

// A usable basis stays when every deleted row's slack was basic.
void keep_basis_without_rows(SolverModel *model, const int32_t *map, int32_t old_rows) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return;
  if (sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusUnknown;
  sol->method = 0;
  if (sol->basis_status == kSolStatusBasicOptimal || sol->basis_status == kSolStatusDataChanged) {
    sol->basis_status = kSolStatusDataChanged;
    for (int32_t i = 0; i < old_rows && i < sol->rows_held; ++i) {
      if (map[i] >= 0) {
        sol->row_basis[map[i]] = sol->row_basis[i];
      } else if (sol->row_basis[i] < 0) {
        sol->basis_status = sol->ipm_status = kSolStatusNone;
        break;
      }
    }
  }
  sol->rows_held = std::min(sol->rows_held, lpsolution_row_count(model));
}

// An optimal integer solution stays feasible for fewer rows, but is no longer known optimal.
void demote_integer_solution(SolverModel *model) {
  MipSolution *mip = model->mip_solution;
  if (!mip || change_inside_mip_solve(model)) return;
  if (mip->status == kSolStatusOptimal || mip->status == kSolStatusBasicOptimal)
    mip->status = kSolStatusFeasible;
}

int delete_rows(SolverModel *model, int count, const int *rows, int32_t *map) {
  const int32_t m = model->num_rows;
  ZK_CALL(mark_rows(model, count, rows, map));
  number_kept(map, m);
  NameStore names{&model->conname_text, &model->conname_offsets, &model->conname_capacity};
  PackedNames packed{};
  if (names_pack(names, m, map, &packed) != 0) return ZKERR_OUT_OF_MEMORY;
  move_rows(model, map);
  names_install_packed(names, m, map, &packed);
  structures_drop_rows_qc(model, map);
  remove_row_entries(model, map);
  model->num_rows = m - count;
  int rc = change_inform_task(model, &ExternalSolverTable::delete_constraints, count, rows);
  change_release_solver_memory(model);
  keep_basis_without_rows(model, map, m);
  change_drop_rowwise_copies(model);
  demote_integer_solution(model);
  change_drop_derived_models(model);
  model_free_rowwise_data(model);
  model_free_conhash(model);
  model_free_blockstruct(&model->block_structure);
  change_drop_idle_iis_ius(model);
  change_cut_pool_out_of_sync(model, false);
  change_statistics_stale(model);
  return rc;
}

// ---- Columns -------------------------------------------------------------------------------

bool enters_nonlinearly(const SolverModel *model, int32_t j) {
  if (model->nlp_col_order && model->nlp_col_order[j] > 0) return true;
  return model->nlp_col_begin && model->nlp_col_begin[j + 1] > model->nlp_col_begin[j];
}

// Marks the listed columns (out of range and repeats skipped); the columns that enter the
// nonlinear parts of an instruction-list model stay. Returns the number marked.
int32_t mark_cols(SolverModel *model, int count, const int *cols, int32_t *map) {
  const bool protect = code_mirror_follows_deleted_columns(model);
  int32_t marked = 0;
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    if (j < 0 || j >= model->num_cols || map[j]) continue;
    if (protect && enters_nonlinearly(model, j)) continue;
    map[j] = 1;
    ++marked;
  }
  for (int32_t j = 0; j < model->num_cols; ++j)
    if (map[j] && enters_nonlinearly(model, j)) --model->num_nlp_vars;
  return marked;
}

// Nonlinear positions of the kept columns, packed; those of deleted columns leave their rows.
void move_nonlinear_positions(SolverModel *model, const int32_t *map) {
  if (!model->nlp_col_begin || !model->nlp_col_len || !model->nlp_slot_pos) return;
  int32_t write = 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const int32_t begin = model->nlp_col_begin[j], length = model->nlp_col_len[j];
    if (map[j] < 0) {
      for (int32_t p = begin; p < begin + length && model->nlp_row_count; ++p) {
        const int32_t row = model->a_rows[model->col_begin[j] + model->nlp_slot_pos[p]];
        if (--model->nlp_row_count[row] == 0) --model->num_nlp_cons;
      }
      continue;
    }
    std::copy(model->nlp_slot_pos + begin, model->nlp_slot_pos + begin + length,
              model->nlp_slot_pos + write);
    model->nlp_col_begin[map[j]] = write;
    model->nlp_col_len[map[j]] = length;
    write += length;
  }
  model->nlp_nz = write;
}

// The matrix of the kept columns, packed from slot 0 (their free room goes).
void move_matrix(SolverModel *model, const int32_t *map) {
  int32_t write = 0, kept = 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const int32_t begin = model->col_begin[j], length = model->col_len[j];
    if (map[j] < 0) continue;
    std::copy(model->a_rows + begin, model->a_rows + begin + length, model->a_rows + write);
    std::copy(model->a_values + begin, model->a_values + begin + length, model->a_values + write);
    model->col_begin[kept] = write;
    model->col_len[kept] = length;
    write += length;
    ++kept;
  }
  model->col_begin[kept] = write;
  model->num_nz = write;
}

void move_nonlinear_objective(SolverModel *model, const int32_t *map) {
  if (!model->nlp_obj_cols || !model->nlp_col_order) return;
  int32_t kept = 0;
  for (int32_t k = 0; k < model->nlp_obj_nz; ++k) {
    const int32_t j = map[model->nlp_obj_cols[k]];
    if (j >= 0) model->nlp_obj_cols[kept++] = j;
  }
  model->nlp_obj_nz = kept;
  std::fill(model->nlp_col_order, model->nlp_col_order + model->num_cols, 0);
  for (int32_t k = 0; k < kept; ++k) model->nlp_col_order[model->nlp_obj_cols[k]] = k + 1;
}

void move_columns(SolverModel *model, const int32_t *map) {
  const int32_t n = model->num_cols;
  move_nonlinear_positions(model, map);
  move_matrix(model, map);
  move_down(model->obj_coef, map, n);
  move_down(model->var_types, map, n);
  move_down(model->lower, map, n);
  move_down(model->upper, map, n);
  move_down(model->var_priorities, map, n);
  if (model->nlp_col_begin) model->nlp_col_begin[n - std::count(map, map + n, -1)] = model->nlp_nz;
  move_nonlinear_objective(model, map);
}

// A usable basis stays when every deleted column was nonbasic.
void keep_basis_without_cols(SolverModel *model, const int32_t *map, int32_t old_cols) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return;
  sol->model_status = kSolStatusUnknown;
  if (sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusUnknown;
  sol->method = 0;
  if (sol->basis_status == kSolStatusBasicOptimal || sol->basis_status == kSolStatusDataChanged) {
    sol->basis_status = kSolStatusDataChanged;
    for (int32_t j = 0; j < old_cols && j < sol->cols_held; ++j) {
      if (map[j] >= 0) {
        sol->col_basis[map[j]] = sol->col_basis[j];
      } else if (sol->col_basis[j] >= 0) {
        sol->basis_status = sol->ipm_status = kSolStatusNone;
        break;
      }
    }
  }
  sol->cols_held = std::min(sol->cols_held, model->num_cols);
}

int delete_cols(SolverModel *model, int count, const int *cols, int32_t *map) {
  const int32_t n = model->num_cols;
  const int32_t deleted = mark_cols(model, count, cols, map);
  number_kept(map, n);
  NameStore names{&model->varname_text, &model->varname_offsets, &model->varname_capacity};
  PackedNames packed{};
  if (deleted > 0 && names_pack(names, n, map, &packed) != 0) return ZKERR_OUT_OF_MEMORY;
  int32_t *work = map + n;  // one int per cone or set, all 0
  int rc = 0;
  if (deleted > 0) {
    move_columns(model, map);
    names_install_packed(names, n, map, &packed);
    // Deleting the cones that lost a leading member reports on the model, which must then hold
    // the kept columns only.
    model->num_cols = n - deleted;
    if (model->qc_nz > 0)
      structures_drop_cols_qc(model, map);
    else
      rc = structures_drop_cols_cones(model, map, n, work);
    structures_drop_cols_semicont(model, map, n);
    const int sets_rc = structures_drop_cols_sets(model, map, work);
    if (rc == 0) rc = sets_rc;
  }
  const int task_rc =
      change_inform_task(model, &ExternalSolverTable::delete_variables, count, cols);
  change_release_solver_memory(model);
  model->status = kModelStatusLoaded;
  keep_basis_without_cols(model, map, n);
  if (deleted > 0) {
    mem_free_and_null(&model->start_point);
    change_drop_rowwise_copies(model);
    change_drop_mip_result(model);
  }
  model_free_rowwise_data(model);
  model_free_varhash(model);
  model_free_blockstruct(&model->block_structure);
  change_drop_derived_models(model);
  const int mirror_rc = code_mirror_delete_columns(model, map, n);
  change_cut_pool_out_of_sync(model, false);
  change_statistics_stale(model);
  if (mirror_rc != 0) return mirror_rc;
  return rc != 0 ? rc : task_rc;
}

}  // namespace

int api_delete_constraints(SolverModel *model, int count, const int *rows) {
  if (count <= 0) return 0;
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (model->num_rows == 0) return 0;
  if (!rows) return ZKERR_NULL_POINTER;
  int32_t *map = nullptr;
  if (mem_calloc_ints(&map, static_cast<uint64_t>(model->num_rows), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int rc = delete_rows(model, count, rows, map);
  std::free(map);
  return rc;
}

extern "C" ZK_API int ZKdeleteConstraints(SolverModel *model, int count, const int *rows) {
  return zk_boundary([&]() -> int { return api_delete_constraints(model, count, rows); });
}

int api_delete_variables(SolverModel *model, int count, const int *cols) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (count > 0 && !cols) return ZKERR_NULL_POINTER;
  const int64_t room =
      static_cast<int64_t>(model->num_cols) + std::max(model->num_cones, model->num_sets) + 1;
  int32_t *map = nullptr;
  if (mem_calloc_ints(&map, static_cast<uint64_t>(room), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int rc = delete_cols(model, std::max(count, 0), cols, map);
  std::free(map);
  return rc;
}

extern "C" ZK_API int ZKdeleteVariables(SolverModel *model, int count, const int *cols) {
  return zk_boundary([&]() -> int { return api_delete_variables(model, count, cols); });
}
