// Making, resizing, resetting and freeing the result records of a model.
//
// The continuous solution keeps its row and column values in pairs that share one block of twice
// the capacity (the first array owns the block, the second points to its upper half), so a
// resize remakes a whole pair and copies the kept values of both halves. The barrier's pairs are
// made only when a barrier result is to be held (model_alloc_lpsolution_extra): a simplex solve
// of a large model would otherwise carry them for nothing.
#include "model/solution_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/cut_pool.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int32_t kFreshIusKind = 551;
constexpr char kFreshBlockTitle[] = "NO_TITLE";

bool has_cones(const SolverModel *model) {
  return model->num_cones > 0;
}

// Cuts count as rows of the continuous solution while a MIP search works on the model.
bool counts_cut_rows(const SolverModel *model) {
  return model->mip_active && model->cut_pool != nullptr;
}

// A value pair: one block of 2 * capacity doubles, zero-filled, second half at `capacity`.
int make_pair(double **first, double **second, int32_t capacity) {
  int rc = mem_calloc_doubles(first, 2 * static_cast<uint64_t>(capacity), __FILE__, __LINE__);
  *second = rc == 0 && *first ? *first + capacity : nullptr;
  return rc;
}

// Remakes a pair for `new_capacity`, keeping the first `keep` values of each half.
int regrow_pair(double **first, double **second, int32_t old_capacity, int32_t new_capacity,
                int32_t keep) {
  double *grown = nullptr;
  double *grown_second = nullptr;
  if (make_pair(&grown, &grown_second, new_capacity) != 0) return ZKERR_OUT_OF_MEMORY;
  if (*first && keep > 0) {
    std::memcpy(grown, *first, sizeof(double) * keep);
    std::memcpy(grown_second, *first + old_capacity, sizeof(double) * keep);
  }
  std::free(*first);
  *first = grown;
  *second = grown_second;
  return 0;
}

// Reallocates an int array to `count` entries (keeping its values), zeroing what is new.
int regrow_ints(int32_t **array, int32_t old_count, int32_t count) {
  if (mem_realloc_ints(array, count, __FILE__, __LINE__) != 0) return ZKERR_OUT_OF_MEMORY;
  if (count > old_count) std::fill(*array + old_count, *array + count, 0);
  return 0;
}

int regrow_doubles(double **array, int32_t old_count, int32_t count) {
  if (mem_realloc_doubles(array, count, __FILE__, __LINE__) != 0) return ZKERR_OUT_OF_MEMORY;
  if (count > old_count) std::fill(*array + old_count, *array + count, 0.0);
  return 0;
}

int make_lpsolution_rows(LpSolution *sol, int32_t rows) {
  if (rows <= 0) return 0;
  if (mem_calloc_ints(&sol->row_basis, rows, __FILE__, __LINE__) != 0 ||
      make_pair(&sol->slacks, &sol->y, rows) != 0)
    return ZKERR_OUT_OF_MEMORY;
  sol->rows_held = rows;
  sol->row_capacity = rows;
  return 0;
}

int make_lpsolution_cols(LpSolution *sol, int32_t cols, bool with_cones) {
  if (cols <= 0) return 0;
  if (mem_calloc_ints(&sol->col_basis, cols, __FILE__, __LINE__) != 0 ||
      make_pair(&sol->dj, &sol->x, cols) != 0 ||
      (with_cones && mem_calloc_doubles(&sol->cone_values, cols, __FILE__, __LINE__) != 0))
    return ZKERR_OUT_OF_MEMORY;
  sol->cols_held = cols;
  sol->col_capacity = cols;
  return 0;
}

// A new record for the model's current sizes; on failure nothing is left.
int make_lpsolution(SolverModel *model) {
  if (mem_calloc_record(&model->lp_solution) != 0) return ZKERR_OUT_OF_MEMORY;
  LpSolution *sol = model->lp_solution;
  if (make_lpsolution_rows(sol, lpsolution_row_count(model)) != 0 ||
      make_lpsolution_cols(sol, model->num_cols, has_cones(model)) != 0) {
    model_free_lpsolution(&model->lp_solution);
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Remakes the row arrays of `sol` for `capacity` rows, keeping the first `keep` values of each.
int regrow_row_arrays(LpSolution *sol, int32_t capacity, int32_t keep) {
  if (regrow_ints(&sol->row_basis, sol->row_capacity, capacity) != 0 ||
      regrow_pair(&sol->slacks, &sol->y, sol->row_capacity, capacity, keep) != 0 ||
      (sol->ipm_slacks &&
       regrow_pair(&sol->ipm_slacks, &sol->ipm_y, sol->row_capacity, capacity, keep) != 0))
    return ZKERR_OUT_OF_MEMORY;
  sol->row_capacity = capacity;
  return 0;
}

int resize_lpsolution_rows(SolverModel *model, LpSolution *sol) {
  int32_t rows = lpsolution_row_count(model);
  if (rows == sol->rows_held) return 0;
  mem_free_and_null(&sol->row_scratch);
  if (rows > sol->row_capacity) {
    int32_t spare = 0;
    if (counts_cut_rows(model))
      spare = lpsolution_spare_rows(model->cut_pool->count, model->cut_pool->capacity);
    int32_t capacity = std::max(model->row_capacity, rows + spare);
    // Values of cut rows are not carried over: they belong to the cuts of the last search.
    int32_t keep = std::min(sol->rows_held, model->num_rows);
    if (regrow_row_arrays(sol, capacity, keep) != 0) return ZKERR_OUT_OF_MEMORY;
  }
  sol->rows_held = model->num_rows;
  return 0;
}

int resize_lpsolution_cols(SolverModel *model, LpSolution *sol) {
  int32_t cols = model->num_cols;
  if (cols != sol->cols_held) {
    if (cols > sol->col_capacity) {
      int32_t capacity = std::max(model->col_capacity, cols);
      int32_t keep = std::min(sol->cols_held, cols);
      if (regrow_ints(&sol->col_basis, sol->col_capacity, capacity) != 0 ||
          regrow_pair(&sol->dj, &sol->x, sol->col_capacity, capacity, keep) != 0 ||
          (sol->ipm_dj &&
           regrow_pair(&sol->ipm_dj, &sol->ipm_x, sol->col_capacity, capacity, keep) != 0) ||
          (has_cones(model) && regrow_doubles(&sol->cone_values, keep, capacity) != 0))
        return ZKERR_OUT_OF_MEMORY;
      sol->col_capacity = capacity;
    }
    sol->cols_held = cols;
    sol->primal_status = kSolStatusUnknown;
  }
  if (has_cones(model) && !sol->cone_values) {
    int32_t room = std::max(cols, sol->col_capacity);
    if (mem_calloc_doubles(&sol->cone_values, room, __FILE__, __LINE__) != 0)
      return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Remakes the column arrays of `sol` for `capacity` columns, keeping the first `keep` values.
int regrow_col_arrays(LpSolution *sol, int32_t capacity, int32_t keep) {
  if (regrow_ints(&sol->col_basis, sol->col_capacity, capacity) != 0 ||
      regrow_pair(&sol->dj, &sol->x, sol->col_capacity, capacity, keep) != 0 ||
      (sol->ipm_dj &&
       regrow_pair(&sol->ipm_dj, &sol->ipm_x, sol->col_capacity, capacity, keep) != 0) ||
      (sol->cone_values && regrow_doubles(&sol->cone_values, keep, capacity) != 0))
    return ZKERR_OUT_OF_MEMORY;
  sol->col_capacity = capacity;
  return 0;
}

int fail_and_free(LpSolution **field) {
  model_free_lpsolution(field);
  return ZKERR_OUT_OF_MEMORY;
}

// The int arrays of a fresh IIS record, sized to the model.
int make_iis_arrays(IisResult *iis, int32_t rows, int32_t cols) {
  if (mem_calloc_ints(&iis->rows, rows, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&iis->bnd_cols, cols, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&iis->bnd_types, cols, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

int make_blockstruct_arrays(BlockStructure *block, int32_t rows, int32_t cols) {
  if (mem_calloc_ints(&block->col_block, cols, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&block->col_block2, cols, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&block->row_block, rows, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&block->row_block2, rows, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&block->index_map, static_cast<uint64_t>(rows) + cols, __FILE__, __LINE__) !=
          0)
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

}  // namespace

int32_t lpsolution_spare_rows(int32_t num_cuts, int32_t cut_capacity) {
  int32_t spare = std::min(cut_capacity - num_cuts, std::max(num_cuts, 1000));
  return spare <= 100 ? 100 : spare;
}

int32_t lpsolution_row_count(const SolverModel *model) {
  int32_t rows = model->num_rows;
  if (counts_cut_rows(model)) rows += model->cut_pool->count;
  return rows;
}

int lpsolution_resize_to(LpSolution *sol, int32_t rows, int32_t cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (rows != sol->row_capacity) {
    mem_free_and_null(&sol->row_scratch);
    ZK_CALL(regrow_row_arrays(sol, rows, std::min(sol->row_capacity, rows)));
  }
  if (cols != sol->col_capacity)
    ZK_CALL(regrow_col_arrays(sol, cols, std::min(sol->col_capacity, cols)));
  sol->rows_held = rows;
  sol->cols_held = cols;
  return 0;
}

namespace {

// A new block holding the first `count` values of `source`; a missing source stays missing.
bool clone_ints(const int32_t *source, int32_t count, int32_t **copy) {
  if (!source || count <= 0) return true;
  if (mem_calloc_ints(copy, count, __FILE__, __LINE__) != 0) return false;
  std::memcpy(*copy, source, sizeof(int32_t) * count);
  return true;
}

bool clone_doubles(const double *source, uint64_t count, double **copy) {
  if (!source || count == 0) return true;
  if (mem_calloc_doubles(copy, count, __FILE__, __LINE__) != 0) return false;
  std::memcpy(*copy, source, sizeof(double) * count);
  return true;
}

// Both halves of a pair made by make_pair for `capacity` entries.
bool clone_pair(const double *first, int32_t capacity, double **copy, double **second) {
  if (!first || capacity <= 0) return true;
  if (!clone_doubles(first, 2 * static_cast<uint64_t>(capacity), copy)) return false;
  *second = *copy + capacity;
  return true;
}

}  // namespace

int lpsolution_clone(const LpSolution &source, LpSolution **copy) {
  *copy = nullptr;
  LpSolution *sol = nullptr;
  if (mem_calloc_record(&sol) != 0) return ZKERR_OUT_OF_MEMORY;
  *sol = source;
  sol->col_basis = sol->row_basis = nullptr;
  sol->x = sol->y = sol->slacks = sol->dj = sol->cone_values = nullptr;
  sol->ipm_x = sol->ipm_y = sol->ipm_slacks = sol->ipm_dj = nullptr;
  sol->row_scratch = nullptr;
  const int32_t rows = source.row_capacity, cols = source.col_capacity;
  const bool copied = clone_ints(source.col_basis, cols, &sol->col_basis) &&
                      clone_ints(source.row_basis, rows, &sol->row_basis) &&
                      clone_pair(source.dj, cols, &sol->dj, &sol->x) &&
                      clone_pair(source.slacks, rows, &sol->slacks, &sol->y) &&
                      clone_pair(source.ipm_dj, cols, &sol->ipm_dj, &sol->ipm_x) &&
                      clone_pair(source.ipm_slacks, rows, &sol->ipm_slacks, &sol->ipm_y) &&
                      clone_doubles(source.cone_values, static_cast<uint64_t>(std::max(cols, 0)),
                                    &sol->cone_values);
  if (!copied) {
    model_free_lpsolution(&sol);
    return ZKERR_OUT_OF_MEMORY;
  }
  *copy = sol;
  return 0;
}

int model_alloc_lpsolution(SolverModel *model) {
  ZK_CALL(model->lp_solution ? model_resize_lpsolution(model) : make_lpsolution(model));
  LpSolution *sol = model->lp_solution;
  sol->model_status = kSolStatusUnknown;
  sol->primal_status = kSolStatusNone;
  sol->basis_status = kSolStatusNone;
  sol->ipm_status = kSolStatusNone;
  sol->stat_status = kSolStatusUnknown;
  return 0;
}

int model_reserve_lpsolution_rows(SolverModel *model, int32_t cut_rows) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return 0;
  const int64_t wanted = int64_t(model->num_rows) + std::max(cut_rows, int32_t{0});
  if (wanted <= sol->row_capacity || wanted > INT32_MAX) return 0;
  const auto capacity = static_cast<int32_t>(wanted);
  // Every value held is kept: the rows of the cuts already added belong to this search.
  const int32_t keep = sol->row_capacity;
  mem_free_and_null(&sol->row_scratch);
  return regrow_row_arrays(sol, capacity, keep);
}

int model_resize_lpsolution(SolverModel *model) {
  if (!model->lp_solution) return model_alloc_lpsolution(model);
  LpSolution *sol = model->lp_solution;
  if (resize_lpsolution_rows(model, sol) != 0 || resize_lpsolution_cols(model, sol) != 0)
    return fail_and_free(&model->lp_solution);
  sol->primal_status = kSolStatusUnknown;
  return 0;
}

int model_alloc_lpsolution_extra(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return 0;
  // Each second pair is made when it is missing, so that a record whose rows or columns
  // appeared after it was made gets the barrier row values too. The pairs share the layout of
  // the first ones, so they are made for the capacities.
  bool rows_missing = !sol->ipm_slacks && sol->row_capacity > 0;
  bool cols_missing = !sol->ipm_dj && sol->col_capacity > 0;
  if (sol->ipm_dj && !rows_missing) return 0;
  if ((rows_missing && make_pair(&sol->ipm_slacks, &sol->ipm_y, sol->row_capacity) != 0) ||
      (cols_missing && make_pair(&sol->ipm_dj, &sol->ipm_x, sol->col_capacity) != 0))
    return fail_and_free(&model->lp_solution);
  sol->ipm_status = kSolStatusNone;
  return 0;
}

int model_free_lpsolution(LpSolution **field) {
  LpSolution *sol = *field;
  if (!sol) return 0;
  std::free(sol->col_basis);
  std::free(sol->row_basis);
  std::free(sol->slacks);
  std::free(sol->dj);
  std::free(sol->cone_values);
  std::free(sol->ipm_slacks);
  std::free(sol->ipm_dj);
  std::free(sol->row_scratch);
  std::free(sol);
  *field = nullptr;
  return 0;
}

int model_alloc_mipsolution(SolverModel *model) {
  ZK_CALL(model_reset_mipsolution(model));
  model->mip_solution->best_bound = -model->obj_sense * kSolverInfinity;
  return 0;
}

int model_reset_mipsolution(SolverModel *model) {
  MipSolution *sol = model->mip_solution;
  if (!sol) {
    if (mem_calloc_record(&model->mip_solution) != 0) return ZKERR_OUT_OF_MEMORY;
    sol = model->mip_solution;
    if (mem_calloc_doubles(&sol->x, model->num_cols, __FILE__, __LINE__) != 0) {
      model_free_mipsolution(&model->mip_solution);
      return ZKERR_OUT_OF_MEMORY;
    }
    sol->cols_held = model->num_cols;
    sol->last_branch_status = -1;
    sol->time_to_stop = -1.0;
    sol->status = kSolStatusUnknown;
    sol->best_bound = -model->obj_sense * kSolverInfinity;
    return 0;
  }
  // The arrays of the LP with the integers fixed belong to the old sizes; they go together.
  mem_free_and_null(&sol->dj);
  mem_free_and_null(&sol->y);
  mem_free_and_null(&sol->row_basis);
  mem_free_and_null(&sol->col_basis);
  if (regrow_doubles(&sol->x, sol->cols_held, model->num_cols) != 0) {
    model_free_mipsolution(&model->mip_solution);
    return ZKERR_OUT_OF_MEMORY;
  }
  sol->cols_held = model->num_cols;
  sol->status = kSolStatusUnknown;
  return 0;
}

int model_free_mipsolution(MipSolution **field) {
  MipSolution *sol = *field;
  if (!sol) return 0;
  std::free(sol->x);
  std::free(sol->y);
  std::free(sol->dj);
  std::free(sol->col_basis);
  std::free(sol->row_basis);
  std::free(sol);
  *field = nullptr;
  return 0;
}

int model_alloc_gopsolution(SolverModel *model) {
  if (!model->gop_solution) {
    if (mem_calloc_record(&model->gop_solution) != 0) return ZKERR_OUT_OF_MEMORY;
  }
  GopSolution *sol = model->gop_solution;
  if (regrow_doubles(&sol->x, sol->cols_held, model->num_cols) != 0) {
    model_free_gopsolution(&model->gop_solution);
    return ZKERR_OUT_OF_MEMORY;
  }
  sol->cols_held = model->num_cols;
  sol->status = kSolStatusUnknown;
  return 0;
}

int model_resize_gopsolution(SolverModel *model) {
  GopSolution *sol = model->gop_solution;
  if (!sol) return model_alloc_gopsolution(model);
  if (regrow_doubles(&sol->x, sol->cols_held, model->num_cols) != 0) {
    model_free_gopsolution(&model->gop_solution);
    return ZKERR_OUT_OF_MEMORY;
  }
  sol->cols_held = model->num_cols;
  return 0;
}

int model_free_gopsolution(GopSolution **field) {
  GopSolution *sol = *field;
  if (!sol) return 0;
  std::free(sol->x);
  std::free(sol);
  *field = nullptr;
  return 0;
}

int model_alloc_blockstruct(BlockStructure **field, int32_t num_rows, int32_t num_cols) {
  model_free_blockstruct(field);
  if (mem_calloc_record(field) != 0) return ZKERR_OUT_OF_MEMORY;
  BlockStructure *block = *field;
  if (make_blockstruct_arrays(block, num_rows, num_cols) != 0) {
    model_free_blockstruct(field);
    return ZKERR_OUT_OF_MEMORY;
  }
  block->type = 1;
  std::memcpy(block->title, kFreshBlockTitle, sizeof kFreshBlockTitle);
  return 0;
}

int model_free_blockstruct(BlockStructure **field) {
  BlockStructure *block = *field;
  if (!block) return 0;
  // The per-block arrays first, then the arrays that list them.
  for (int32_t **&lists : block->block_lists) {
    if (!lists) continue;
    for (int32_t b = 0; b < block->num_blocks; ++b) std::free(lists[b]);
    mem_free_and_null(&lists);
  }
  std::free(block->col_block);
  std::free(block->row_block);
  std::free(block->row_block2);
  std::free(block->col_block2);
  std::free(block->index_map);
  std::free(block->rows_per_block);
  std::free(block->cols_per_block);
  std::free(block->nz_per_block);
  std::free(block->row_stage_begin);
  std::free(block->col_stage_begin);
  std::free(block);
  *field = nullptr;
  return 0;
}

int model_alloc_iis(SolverModel *model) {
  model_free_iis(&model->iis_result);
  if (mem_calloc_record(&model->iis_result) != 0) return ZKERR_OUT_OF_MEMORY;
  if (make_iis_arrays(model->iis_result, model->num_rows, model->num_cols) != 0) {
    model_free_iis(&model->iis_result);
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

int model_alloc_ius(SolverModel *model) {
  model_free_ius(&model->ius_result);
  if (mem_calloc_record(&model->ius_result) != 0) return ZKERR_OUT_OF_MEMORY;
  IusResult *ius = model->ius_result;
  if (mem_calloc_ints(&ius->cols, model->num_cols, __FILE__, __LINE__) != 0) {
    model_free_ius(&model->ius_result);
    return ZKERR_OUT_OF_MEMORY;
  }
  ius->kind = kFreshIusKind;
  return 0;
}

int model_free_iis(IisResult **field) {
  IisResult *iis = *field;
  if (!iis) return 0;
  std::free(iis->rows);
  std::free(iis->bnd_cols);
  std::free(iis->bnd_types);
  std::free(iis);
  *field = nullptr;
  return 0;
}

int model_free_ius(IusResult **field) {
  IusResult *ius = *field;
  if (!ius) return 0;
  std::free(ius->cols);
  std::free(ius);
  *field = nullptr;
  return 0;
}

int model_alloc_javahandles(SolverModel *model) {
  mem_free_and_null(&model->java_handles);
  return mem_calloc_record(&model->java_handles);
}
