// Release of a model's derived data and name data, and the compaction of its quadratic terms.
#include "model/model_free.h"

#include <cstdlib>

#include "core/error_path.h"
#include "core/hashtabl.h"
#include "core/sparse_matrix.h"
#include "model/external_solver.h"
#include "model/handle_check.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "model/stoc_data.h"
#include "zunka.h"

namespace {

// The external solver's task goes through the delete routine of the table that made it.
void free_external_task(SolverModel *model) {
  // With no task there is no need for an environment, so a model that was never linked can pass
  // through here. The delete routine gets the address of the field, not just the task.
  if (!model->ext_solver_task) return;
  ExternalSolverTable *table = model->env ? model->env->ext_solver : nullptr;
  if (table && table->delete_task) table->delete_task(&model->ext_solver_task, table);
}

// The barrier library's task goes through the routine its environment registered.
void free_barrier_task(SolverModel *model) {
  if (!model->barrier_task) return;
  SolverEnv *env = model->env;
  if (env && env->release_barrier_task) env->release_barrier_task(&model->barrier_task);
}

void free_child_model(SolverModel *model) {
  // model_delete also takes the child out of the environment's list and nulls this field. It
  // clears the child through model_clear, which comes back here for the child's own child, so a
  // whole chain goes.
  if (model->child_model) model_delete(&model->child_model);
}

void free_row_lookup(SolverModel *model) {
  mem_free_and_null(&model->col_cursor);
  // Points into the block just freed, so it is nulled and must never be freed itself.
  model->row_nz_count = nullptr;
}

// True when the blocks that hold terms lie in storage in block order, so that every move goes
// down and none overwrites terms still to be moved.
bool qc_blocks_in_storage_order(const SolverModel *model) {
  // Holds the end of the last block with terms. Blocks at 0 (3 terms) and 5 (2 terms) pass, since
  // 5 >= 3; in the reverse order the second starts at 0, below the end 7, and the answer is false.
  // Passing means the terms packed so far never reach beyond the start of the next block.
  int32_t end = 0;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    if (model->qc_block_len[b] <= 0) continue;
    if (model->qc_block_start[b] < end) return false;
    end = model->qc_block_start[b] + model->qc_block_len[b];
  }
  return true;
}

// Blocks out of storage order are first copied apart, so the in-place moves stay safe. Returns
// false when the copy cannot be made (the storage is then left as it was).
bool copy_qc_terms_apart(SolverModel *model, int32_t **row, int32_t **col1, int32_t **col2,
                         double **coef) {
  // The copy keeps the original positions, so qc_nz must still span the gaps: each block's start
  // plus length has to lie within it.
  int32_t n = model->qc_nz;
  if (mem_alloc_ints(row, n, __FILE__, __LINE__) != 0 ||
      mem_alloc_ints(col1, n, __FILE__, __LINE__) != 0 ||
      mem_alloc_ints(col2, n, __FILE__, __LINE__) != 0 ||
      mem_alloc_doubles(coef, n, __FILE__, __LINE__) != 0) {
    // The caller passes null pointers, so arrays the chain never reached are still null and
    // freeing them does nothing.
    std::free(*row);
    std::free(*col1);
    std::free(*col2);
    std::free(*coef);
    return false;
  }
  for (int32_t k = 0; k < n; ++k) {
    (*row)[k] = model->qc_term_row[k];
    (*col1)[k] = model->qc_term_col1[k];
    (*col2)[k] = model->qc_term_col2[k];
    (*coef)[k] = model->qc_term_coef[k];
  }
  return true;
}

// Writes the kept blocks' terms contiguously, in block order, from the given source arrays.
void pack_qc_blocks(SolverModel *model, const int32_t *row, const int32_t *col1,
                    const int32_t *col2, const double *coef) {
  // Blocks with 3, 0 and 2 terms at 0, 3 and 5 become two blocks at 0 and 3: terms 5 and 6 move to
  // 3 and 4, and qc_nz ends as 5. As kept never exceeds b, the block entries written have already
  // been read.
  int32_t write = 0;
  int32_t kept = 0;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    int32_t count = model->qc_block_len[b];
    int32_t block_row = model->qc_block_row[b];
    if (count <= 0) {
      // The map is indexed by row + 1 and holds block + 1, so 0 means that the row has no block
      // and a row of -1 uses entry 0.
      if (model->qc_row_block) model->qc_row_block[block_row + 1] = 0;
      continue;
    }
    int32_t start = model->qc_block_start[b];
    // Source and target may be the same arrays. Going upwards is then correct because write is not
    // above start.
    for (int32_t k = 0; k < count; ++k) {
      model->qc_term_row[write + k] = row[start + k];
      model->qc_term_col1[write + k] = col1[start + k];
      model->qc_term_col2[write + k] = col2[start + k];
      model->qc_term_coef[write + k] = coef[start + k];
    }
    model->qc_block_len[kept] = count;
    model->qc_block_row[kept] = block_row;
    model->qc_block_start[kept] = write;
    if (model->qc_block_aux) model->qc_block_aux[kept] = model->qc_block_aux[b];
    // The row-to-block map follows the move, so lookups by row keep finding their terms.
    if (model->qc_row_block) model->qc_row_block[block_row + 1] = kept + 1;
    write += count;
    ++kept;
  }
  // Only the counts shrink; the arrays keep their allocated size.
  model->qc_num_blocks = kept;
  model->qc_nz = write;
}

}  // namespace

// The table owns its names and text, and both go before the buckets. The final init leaves an
// empty table that can be filled or released again. Pass null for built when no flag belongs to
// the table, as model_clear does for the stage names.
void model_release_name_table(NameHashTable *table, int32_t *built) {
  std::free(table->names);
  std::free(table->text);
  table->names = nullptr;
  table->text = nullptr;
  hashtabl_destroy(table);
  hashtabl_init(table);
  if (built) *built = 0;
}

// Unlike model_free_solver_memory, this leaves the elimination store, the constraint-name table,
// the row lookup and the row-wise matrices in place.
void model_free_solver_work(SolverModel *model) {
  model_release_simplex_work(model);
  free_external_task(model);
  free_barrier_task(model);
  free_child_model(model);
  model_release_presolve_stack(model);
}

void model_free_child_and_presolve(SolverModel *model) {
  free_child_model(model);
  model_release_presolve_stack(model);
}

// Must accept matrices that are already empty: a single model_clear comes through here three
// times, by way of the solver memory, the quadratic data and the nonlinear data.
void model_free_rowwise_matrices(SolverModel *model) {
  lmatrix_free(&model->rowwise_matrix1);
  lmatrix_free(&model->rowwise_matrix2);
  lmatrix_free(&model->rowwise_matrix3);
}

void model_free_rowwise_data(SolverModel *model) {
  model_free_conhash(model);
  free_row_lookup(model);
}

void model_free_varhash(SolverModel *model) {
  model_release_name_table(&model->var_hash, &model->var_hash_built);
}

void model_free_conhash(SolverModel *model) {
  model_release_name_table(&model->con_hash, &model->con_hash_built);
}

void model_free_conehash(SolverModel *model) {
  model_release_name_table(&model->cone_hash, &model->cone_hash_built);
}

void model_free_qcdata(SolverModel *model) {
  mem_free_and_null(&model->qc_block_len);
  // Only qc_block_len is freed. These three are merely nulled, so they must not be given heap
  // blocks of their own.
  model->qc_block_row = nullptr;
  model->qc_block_start = nullptr;
  model->qc_block_aux = nullptr;
  mem_free_and_null(&model->qc_row_block);
  mem_free_and_null(&model->qc_term_row);
  mem_free_and_null(&model->qc_term_col1);
  mem_free_and_null(&model->qc_term_col2);
  mem_free_and_null(&model->qc_term_coef);
  mem_free_and_null(&model->qc_work);
  model_free_rowwise_matrices(model);
}

void model_compact_qcdata(SolverModel *model) {
  if (model->qc_num_blocks <= 0 || !model->qc_block_len) {
    model->qc_has_gaps = 0;
    model->qc_cone_state = 0;
    model->qc_num_blocks = 0;
    model->qc_nz = 0;
    return;
  }
  if (qc_blocks_in_storage_order(model)) {
    pack_qc_blocks(model, model->qc_term_row, model->qc_term_col1, model->qc_term_col2,
                   model->qc_term_coef);
  } else {
    int32_t *row = nullptr, *col1 = nullptr, *col2 = nullptr;
    double *coef = nullptr;
    // If memory runs out, terms, counts and qc_has_gaps stay as they were. The model is still
    // consistent, just not compacted, and a later call can try again.
    if (!copy_qc_terms_apart(model, &row, &col1, &col2, &coef)) return;
    pack_qc_blocks(model, row, col1, col2, coef);
    std::free(row);
    std::free(col1);
    std::free(col2);
    std::free(coef);
  }
  // Reset only once packing is done, so the early return above cannot mark storage with gaps as
  // compact.
  model->qc_has_gaps = 0;
  model->qc_cone_state = 0;
}

void model_free_elimination_store(EliminationStore *store) {
  free(store->rows);
  free(store->cols);
  *store = EliminationStore{};
}

// Does not check the handle; the exported wrapper does. The env pointer must still be set so that
// the solver tasks can be released.
void model_free_solver_memory(SolverModel *model) {
  model_free_elimination_store(&model->elimination_store);
  model_release_simplex_work(model);
  free_external_task(model);
  model_free_conhash(model);
  free_row_lookup(model);
  model_free_rowwise_matrices(model);
  free_barrier_task(model);
  free_child_model(model);
  model_release_presolve_stack(model);
}

extern "C" ZK_API void ZKfreeSolverMemory(SolverModel *model) {
  zk_boundary([&] {
    // The routine returns nothing, so a null or deleted handle is passed over silently.
    if (model_is_valid(model)) model_free_solver_memory(model);
  });
}

extern "C" ZK_API void ZKfreeSolutionMemory(SolverModel *model) {
  zk_boundary([&] {
    if (model_is_valid(model)) model_free_lpsolution(&model->lp_solution);
  });
}

extern "C" ZK_API void ZKfreeMIPSolutionMemory(SolverModel *model) {
  zk_boundary([&] {
    if (model_is_valid(model)) model_free_mipsolution(&model->mip_solution);
  });
}

extern "C" ZK_API void ZKfreeGOPSolutionMemory(SolverModel *model) {
  zk_boundary([&] {
    if (model_is_valid(model)) model_free_gopsolution(&model->gop_solution);
  });
}

void model_free_hash_memory(SolverModel *model) {
  // Without this check the tables of a record that is no model would be released. It also means
  // that model_clear has to call this before it clears the magic word.
  if (!model_is_valid(model)) return;
  model_free_varhash(model);
  model_free_conhash(model);
  model_free_conehash(model);
  ZKfreeStocHashMemory(model);
}

extern "C" ZK_API void ZKfreeHashMemory(SolverModel *model) {
  zk_boundary([&] { model_free_hash_memory(model); });
}

int model_free_name_data(SolverModel *model) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  // The lookup tables are not touched here: they hold name arrays of their own, which
  // model_release_name_table frees.
  mem_free_and_null(&model->title);
  mem_free_and_null(&model->obj_name);
  mem_free_and_null(&model->rhs_name);
  mem_free_and_null(&model->range_name);
  mem_free_and_null(&model->bound_name);
  mem_free_and_null(&model->conname_offsets);
  mem_free_and_null(&model->conname_ptrs);
  mem_free_and_null(&model->conname_text);
  mem_free_and_null(&model->varname_offsets);
  mem_free_and_null(&model->varname_ptrs);
  mem_free_and_null(&model->varname_text);
  mem_free_and_null(&model->conename_offsets);
  mem_free_and_null(&model->conename_ptrs);
  mem_free_and_null(&model->conename_text);
  mem_free_and_null(&model->stagename_ptrs);
  mem_free_and_null(&model->stagename_text);
  mem_free_and_null(&model->stagename_offsets);
  return 0;
}

extern "C" ZK_API int ZKfreeNameData(SolverModel *model) {
  return zk_boundary([&]() -> int { return model_free_name_data(model); });
}

void model_free_eval_scratch(SolverModel *model) {
  mem_free_and_null(&model->eval_scratch_index);
  mem_free_and_null(&model->eval_scratch_value);
  // Capacities go to 0 together with their arrays; a stale value would promise room behind a null
  // pointer.
  model->eval_scratch_capacity = 0;
  mem_free_and_null(&model->eval_point);
  model->eval_point_capacity = 0;
}

// Kept apart from the scratch above because model_clear drops the scratch every time, but this
// list only when the callbacks' settings are not kept.
void model_free_gradcalc_rows(SolverModel *model) {
  mem_free_and_null(&model->gradcalc_rows);
  model->gradcalc_rows_len = 0;
}
