// Lending the cut pool's cuts to the model as rows of its relaxation, and carrying activations,
// deactivations, sense and right-hand-side changes of cuts into those rows.
//
// While attached, rows 0 .. m - 1 are the model's own and row m + k is cut k (m the detached row
// count): of the cut's sense when the cut is active, a free row 'N' when inactive. Column j
// holds its own entries and then, in the room reserved after them, its cut entries ordered by
// cut. Detached, the column lengths and the row count leave the cut entries out but the room
// keeps them, so that an attach with unchanged cuts only raises the counts and the simplex work
// the model keeps (built with the cut rows) survives: a re-solve warm-starts from its basis and
// factorization. A change of a cut's row type or right-hand side goes into the stored rows and
// through the simplex work's patches, as any row change of the model does; every other change
// of the pool makes the stored rows stale (cut_pool_in_sync 0) and the next attach rebuilds them.
#include <algorithm>
#include <cstdlib>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/sparse_matrix.h"
#include "model/change_protocol.h"
#include "model/cut_pool.h"
#include "model/cut_pool_internal.h"
#include "model/external_solver.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "zunka.h"

namespace {

// Counts every cut's non-zero coefficients per column.
void count_cut_entries(const CutPool *pool) {
  const SparseMatrix *rows = pool->rows;
  for (int p = 0; p < rows->start[pool->count]; ++p)
    if (rows->value[p] != 0.0) ++pool->column_cut_counts[rows->index[p]];
}

int reserve_cut_rows(SolverModel *model) {
  const int rows = model->num_rows + model->cut_pool->count;
  if (rows > model->row_capacity) ZK_CALL(model_set_alloc_sizes(model, -1, rows, -1, -1, -1, -1));
  return 0;
}

int make_room_for_cut_rows(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  if (sol && sol->row_capacity < model->num_rows + model->cut_pool->count)
    ZK_CALL(model_resize_lpsolution(model));
  return 0;
}

// Writes cut k as row m + k and its entries into the column room.
void write_cut_row(SolverModel *model, CutPool *pool, int k) {
  const int r = model->num_rows + k;
  model->rhs[r] = pool->rhs[k];
  model->con_types[r] = pool->status[k] != 0 ? pool->sense[k] : 'N';
  if (model->ranges) model->ranges[r] = 0.0;
  if (model->nlp_row_count) model->nlp_row_count[r] = 0;
  const SparseMatrix *rows = pool->rows;
  for (int p = rows->start[k]; p < rows->start[k + 1]; ++p) {
    if (rows->value[p] == 0.0) continue;
    const int j = rows->index[p];
    const int at = model->col_begin[j] + model->col_len[j] + pool->column_cut_counts[j]++;
    model->a_rows[at] = r;
    model->a_values[at] = rows->value[p];
  }
}

int rebuild_cut_rows(SolverModel *model) {
  CutPool *pool = model->cut_pool;
  model_free_solver_memory(model);
  ZK_CALL(cutpool_size_column_counts(model));
  count_cut_entries(pool);
  ZK_CALL(modify_reserve_column_space(model, pool->column_cut_counts));
  ZK_CALL(reserve_cut_rows(model));
  model_free_solver_memory(model);
  ZK_CALL(make_room_for_cut_rows(model));
  model->cut_pool_in_sync = 1;
  std::fill(pool->column_cut_counts, pool->column_cut_counts + model->num_cols, 0);
  for (int k = 0; k < pool->count; ++k) write_cut_row(model, pool, k);
  return 0;
}

// Raises (sign 1) or lowers (sign -1) the column lengths by their cut entries.
void count_cut_rows_in(SolverModel *model, int sign) {
  const CutPool *pool = model->cut_pool;
  for (int j = 0; j < model->num_cols; ++j) {
    model->col_len[j] += sign * pool->column_cut_counts[j];
    model->num_nz += sign * pool->column_cut_counts[j];
  }
  model->num_rows += sign * pool->count;
}

// The queue of (row, new type) changes of one operation.
struct RowTypeQueue {
  int32_t *rows = nullptr;
  char *types = nullptr;
  int size = 0;
};

// The change list with room for a change of every cut, grown when the stored rows are current;
// false when it cannot be had.
bool open_queue(CutPool *pool, bool rows_current, RowTypeQueue *queue) {
  const int64_t wanted = static_cast<int64_t>(pool->count) + pool->count / 2;
  if (rows_current && wanted >= pool->change_capacity) {
    const int64_t capacity = wanted + 1000;
    void *block = pool->change_list;
    if (capacity > INT32_MAX ||
        mem_resize_block(&block, static_cast<uint64_t>(capacity), sizeof(int32_t)) != 0)
      return false;
    pool->change_list = static_cast<int32_t *>(block);
    pool->change_capacity = static_cast<int32_t>(capacity);
  }
  if (!pool->change_list || wanted >= pool->change_capacity) return false;
  queue->rows = pool->change_list;
  queue->types = reinterpret_cast<char *>(pool->change_list + pool->count);
  return true;
}

// Queues cut k's row for type `type`, or marks the stored rows stale when there is no queue.
void queue_change(SolverModel *model, RowTypeQueue *queue, bool usable, int k, char type) {
  if (!usable) {
    model->cut_pool_in_sync = 0;
    return;
  }
  queue->rows[queue->size] = model->num_rows + k;
  queue->types[queue->size] = type;
  ++queue->size;
}

void mark_row_types_changed(SolverModel *model) {
  change_mark_data(model);
  LpSolution *sol = model->lp_solution;
  if (sol && sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusDataChanged;
}

// Rows stale: the next solve starts from a rebuilt relaxation.
void drop_cut_rows(SolverModel *model) {
  model->cut_pool_in_sync = 0;
  model_free_solver_memory(model);
}

bool is_cut_row_type(char type) {
  return type == 'E' || type == 'G' || type == 'L' || type == 'N';
}

// Carries the queued row types into the stored rows, the simplex work and the external task.
// `free_when_stale`: a queue that could not be kept frees the solver memory.
void apply_queue(SolverModel *model, const RowTypeQueue &queue, bool free_when_stale) {
  CutPool *pool = model->cut_pool;
  if (!model->cut_pool_in_sync) {
    if (free_when_stale) model_free_solver_memory(model);
    return;
  }
  if (queue.size == 0) return;
  const int last_row = model->num_rows + pool->count;
  for (int q = 0; q < queue.size; ++q) {
    const int r = queue.rows[q];
    if (r < 0 || r >= last_row || !is_cut_row_type(queue.types[q])) {
      drop_cut_rows(model);
      return;
    }
    const char old_type = model->con_types[r];
    model->con_types[r] = queue.types[q];
    if (old_type != queue.types[q]) work_patch_row_type(model, r);
  }
  model->num_rows += pool->count;
  const int rc = change_inform_task(model, &ExternalSolverTable::modify_con_types, queue.size,
                                    queue.rows, queue.types);
  model->num_rows -= pool->count;
  work_patch_rows_done(model);
  mark_row_types_changed(model);
  if (rc != 0) drop_cut_rows(model);
}

bool counts_for_passes(const CutPool *pool, int k) {
  return (pool->flags[k] & kCutFlagExcluded) == 0;
}

int cut_length(const CutPool *pool, int k) {
  return pool->rows->start[k + 1] - pool->rows->start[k];
}

// Hands the new right-hand sides of the listed cuts in range to the external task (its result
// is not examined). False when the lists cannot be made.
bool tell_task_rhs(SolverModel *model, int n, const int *index, const double *values) {
  const CutPool *pool = model->cut_pool;
  int32_t *rows = nullptr;
  double *rhs = nullptr;
  const bool made = mem_alloc_ints(&rows, static_cast<uint64_t>(n), __FILE__, __LINE__) == 0 &&
                    mem_alloc_doubles(&rhs, static_cast<uint64_t>(n), __FILE__, __LINE__) == 0;
  int size = 0;
  for (int t = 0; made && t < n; ++t) {
    if (!cutpool_holds(pool, index[t])) continue;
    rows[size] = model->num_rows + index[t];
    rhs[size++] = values[t];
  }
  if (made) {
    model->num_rows += pool->count;
    change_inform_task(model, &ExternalSolverTable::modify_rhs, size, rows, rhs);
    model->num_rows -= pool->count;
  }
  std::free(rows);
  std::free(rhs);
  return made;
}

}  // namespace

int cutpool_attach_rows(SolverModel *model) {
  CutPool *pool = model->cut_pool;
  if (!pool || pool->count == 0 || model->cuts_appended || model->cut_rows_flag == 0) return 0;
  if (!model->cut_pool_in_sync) ZK_CALL(rebuild_cut_rows(model));
  count_cut_rows_in(model, 1);
  model->cuts_appended = 1;
  return 0;
}

void cutpool_detach_rows(SolverModel *model) {
  if (!model->cut_pool || !model->cuts_appended) return;
  count_cut_rows_in(model, -1);
  model->cuts_appended = 0;
}

int cutpool_get_column_entries(SolverModel *model, int j, int *count, int **rows, double **values) {
  CutPool *pool = model->cut_pool;
  if (count) *count = 0;
  if (rows) *rows = nullptr;
  if (values) *values = nullptr;
  if (!pool || pool->count == 0 || j < 0 || j >= model->num_cols) return 0;
  if (!model->cut_pool_in_sync) ZK_CALL(rebuild_cut_rows(model));
  const int at = model->col_begin[j] + model->col_len[j];
  if (count) *count = pool->column_cut_counts[j];
  if (rows) *rows = model->a_rows + at;
  if (values) *values = model->a_values + at;
  return 0;
}

int cutpool_activate_cuts(SolverModel *model, int n, const int *index) {
  CutPool *pool = model->cut_pool;
  if (!pool) return 0;
  RowTypeQueue queue;
  const bool usable = open_queue(pool, model->cut_pool_in_sync != 0, &queue);
  for (int t = 0; t < n; ++t) {
    const int k = index[t];
    if (!cutpool_holds(pool, k)) continue;
    if (pool->status[k] == 0) {
      pool->status[k] = 1;
      pool->age[k] = 0;
      queue_change(model, &queue, usable, k, pool->sense[k]);
    } else if (pool->status[k] > 1) {
      pool->status[k] = 1;
    }
  }
  apply_queue(model, queue, true);
  return 0;
}

int cutpool_deactivate_cuts(SolverModel *model, int n, const int *index) {
  CutPool *pool = model->cut_pool;
  if (!pool) return 0;
  RowTypeQueue queue;
  const bool usable = open_queue(pool, model->cut_pool_in_sync != 0, &queue);
  for (int t = 0; t < n; ++t) {
    const int k = index[t];
    if (!cutpool_holds(pool, k) || pool->status[k] != 1) continue;
    pool->status[k] = 0;
    pool->age[k] = 0;
    queue_change(model, &queue, usable, k, 'N');
  }
  apply_queue(model, queue, true);
  return 0;
}

int cutpool_set_senses(SolverModel *model, int n, const int *index, const char *senses) {
  CutPool *pool = model->cut_pool;
  if (!pool) return 0;
  RowTypeQueue queue;
  const bool usable = open_queue(pool, model->cut_pool_in_sync != 0, &queue);
  for (int t = 0; t < n; ++t) {
    const int k = index[t];
    if (!cutpool_holds(pool, k)) continue;
    pool->sense[k] = senses[t];
    if (pool->status[k] != 0) queue_change(model, &queue, usable, k, senses[t]);
  }
  apply_queue(model, queue, false);
  return 0;
}

int cutpool_set_rhs(SolverModel *model, int n, const int *index, const double *values) {
  CutPool *pool = model->cut_pool;
  if (!pool) return 0;
  for (int t = 0; t < n; ++t) {
    const int k = index[t];
    if (!cutpool_holds(pool, k)) continue;
    pool->rhs[k] = values[t];
    pool->slack_bound[k] = kCutNoSlackBound;
    pool->age[k] = 0;
  }
  if (!model->cut_pool_in_sync || n <= 0) return 0;
  for (int t = 0; t < n; ++t)
    if (cutpool_holds(pool, index[t])) model->rhs[model->num_rows + index[t]] = values[t];
  if (model->ext_solver_task && !tell_task_rhs(model, n, index, values)) drop_cut_rows(model);
  work_patch_rows_done(model);
  change_mark_data(model);
  return 0;
}

int cutpool_update_active_cuts(SolverModel *model, const int *row_status, int age_limit,
                               int keep_active, int min_length) {
  CutPool *pool = model->cut_pool;
  if (!pool || !row_status) return 0;
  RowTypeQueue queue;
  const bool usable = open_queue(pool, model->cut_pool_in_sync != 0, &queue);
  int activated = 0;
  for (int k = 0; k < pool->count; ++k) {
    if (!counts_for_passes(pool, k)) continue;
    const int row = row_status[model->num_rows + k];
    if (pool->status[k] == 0 && row < 0) {
      pool->status[k] = 1;
      pool->age[k] = 0;
      queue_change(model, &queue, usable, k, pool->sense[k]);
      ++activated;
    } else if (pool->status[k] == 1 && row >= 0 && keep_active == 0 && pool->age[k] >= age_limit &&
               cut_length(pool, k) >= min_length) {
      pool->status[k] = 0;
      queue_change(model, &queue, usable, k, 'N');
    }
  }
  apply_queue(model, queue, true);
  return activated;
}

void cutpool_age_active_cuts(SolverModel *model, const int *row_status) {
  CutPool *pool = model->cut_pool;
  if (!pool || !row_status) return;
  for (int k = 0; k < pool->count; ++k)
    if (pool->status[k] > 0)
      pool->age[k] = row_status[model->num_rows + k] < 0 ? 0 : pool->age[k] + 1;
}

void cutpool_reset_ages(SolverModel *model) {
  CutPool *pool = model->cut_pool;
  if (pool && pool->count > 0) std::fill(pool->age, pool->age + pool->count, 0);
}
