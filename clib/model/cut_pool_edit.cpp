// Editing the coefficients of pool cuts, deleting cuts, and the slack bounds of the cuts.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/alloc.h"
#include "core/sparse_matrix.h"
#include "model/cut_pool.h"
#include "model/cut_pool_internal.h"
#include "model/model_free.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Bounds at or beyond this magnitude count as infinite for the slack bound.
constexpr double kInfiniteColumnBound = 1e28;
// A slack bound this large is of no use and stands as no bound.
constexpr double kLargestSlackBound = 1e8;

int cut_begin(const CutPool *pool, int i) {
  return pool->rows->start[i];
}

int cut_end(const CutPool *pool, int i) {
  return pool->rows->start[i + 1];
}

// Moves the kept cut i, whose coefficients lie at begin .. end - 1, to position `to` with its
// coefficients from `at` on (zeros dropped). Returns the end of its coefficients.
int move_cut(CutPool *pool, int i, int begin, int end, int to, int at) {
  SparseMatrix *rows = pool->rows;
  for (int p = begin; p < end; ++p) {
    if (rows->value[p] == 0.0) continue;
    rows->index[at] = rows->index[p];
    rows->value[at] = rows->value[p];
    ++at;
  }
  pool->sense[to] = pool->sense[i];
  pool->type_code[to] = pool->type_code[i];
  pool->rhs[to] = pool->rhs[i];
  pool->slack_bound[to] = pool->slack_bound[i];
  pool->age[to] = pool->age[i];
  pool->max_abs_coef[to] = pool->max_abs_coef[i];
  pool->status[to] = pool->status[i];
  pool->flags[to] = pool->flags[i];
  return at;
}

// Drops every cut whose sense is 'N', keeping the order of the others. Cuts and entries only
// move towards the front; the end of cut i is read before a kept cut's start is written over it.
void compact_cuts(CutPool *pool) {
  SparseMatrix *rows = pool->rows;
  int kept = 0, at = 0;
  int begin = rows->start[0];
  for (int i = 0; i < pool->count; ++i) {
    const int end = rows->start[i + 1];
    if (pool->sense[i] != kCutSenseRemoved) {
      rows->start[kept] = at;
      at = move_cut(pool, i, begin, end, kept, at);
      ++kept;
    }
    begin = end;
  }
  rows->start[kept] = at;
  rows->num_vectors = kept;
  pool->count = kept;
}

// Where each cut goes in the compaction: the number of kept cuts before it, -1 when it goes.
void number_kept_cuts(const CutPool *pool, int32_t *moved_to) {
  int kept = 0;
  for (int i = 0; i < pool->count; ++i)
    moved_to[i] = pool->sense[i] == kCutSenseRemoved ? -1 : kept++;
}

// The stored basis keeps a status per cut row after the model's rows: the kept cuts' statuses
// move down with their cuts, so the next solve starts from the basis the cuts left (a deleted
// cut takes its row's status with it). Called before the compaction, while the senses still
// mark the cuts that go.
void compact_cut_statuses(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  const CutPool *pool = model->cut_pool;
  if (!sol || !sol->row_basis) return;
  const int m = model->num_rows;
  const int held = std::min(pool->count, sol->row_capacity - m);
  int kept = 0;
  for (int i = 0; i < held; ++i)
    if (pool->sense[i] != kCutSenseRemoved) sol->row_basis[m + kept++] = sol->row_basis[m + i];
}

// Slack bound of an 'L' (s = 1) or 'G' (s = -1) cut over the column bounds; 1e30 when none.
double row_slack_bound(const CutPool *pool, int i, double s, const double *lower,
                       const double *upper) {
  const SparseMatrix *rows = pool->rows;
  double b = s * pool->rhs[i];
  for (int p = cut_begin(pool, i); p < cut_end(pool, i); ++p) {
    const int j = rows->index[p];
    const double c = s * rows->value[p];
    if (c > 0.0) {
      if (lower[j] <= -kInfiniteColumnBound) return kCutNoSlackBound;
      b -= c * lower[j];
    } else if (c < 0.0) {
      if (upper[j] >= kInfiniteColumnBound) return kCutNoSlackBound;
      b -= c * upper[j];
    }
  }
  return b < kLargestSlackBound ? b : kCutNoSlackBound;
}

}  // namespace

int cutpool_set_coef(SolverModel *model, int i, int column, double value) {
  CutPool *pool = model->cut_pool;
  if (!cutpool_holds(pool, i) || !cutpool_is_editable(model)) return 0;
  SparseMatrix *rows = pool->rows;
  for (int p = cut_begin(pool, i); p < cut_end(pool, i); ++p) {
    if (rows->index[p] != column) continue;
    rows->value[p] = value;
    pool->max_abs_coef[i] = std::max(pool->max_abs_coef[i], std::fabs(value));
    pool->slack_bound[i] = kCutNoSlackBound;
    model->cut_pool_in_sync = 0;
    return 0;
  }
  return ZKERR_PARAMETER_OUT_OF_RANGE;
}

int cutpool_replace_cut(SolverModel *model, int i, int length, double rhs, const int *columns,
                        const double *coefficients, char sense, uint8_t type_code) {
  CutPool *pool = model->cut_pool;
  if (!cutpool_holds(pool, i) || !cutpool_is_editable(model)) return 0;
  const int begin = cut_begin(pool, i), end = cut_end(pool, i);
  if (length > end - begin) return 0;
  SparseMatrix *rows = pool->rows;
  double largest = 0.0;
  for (int k = 0; k < length; ++k) {
    rows->index[begin + k] = columns[k];
    rows->value[begin + k] = coefficients[k];
    largest = std::max(largest, std::fabs(coefficients[k]));
  }
  std::fill(rows->value + begin + length, rows->value + end, 0.0);
  pool->status[i] = 1;
  pool->rhs[i] = rhs;
  pool->sense[i] = sense;
  pool->type_code[i] = type_code;
  pool->flags[i] = 0;
  pool->age[i] = 0;
  pool->slack_bound[i] = kCutNoSlackBound;
  pool->max_abs_coef[i] = largest;
  model->cut_pool_in_sync = 0;
  return 1;
}

int cutpool_rewrite_cut(SolverModel *model, int i, char sense, double rhs, int n,
                        const int *columns, const double *coefficients, int *work) {
  CutPool *pool = model->cut_pool;
  if (!cutpool_holds(pool, i) || !cutpool_is_editable(model)) return 0;
  SparseMatrix *rows = pool->rows;
  const int begin = cut_begin(pool, i), end = cut_end(pool, i);
  for (int p = begin; p < end; ++p)
    if (rows->index[p] >= 0) work[rows->index[p]] = -1;
  for (int k = 0; k < n; ++k) work[columns[k]] = k;
  int matched = 0;
  for (int p = begin; p < end; ++p)
    if (rows->index[p] >= 0 && work[rows->index[p]] >= 0) ++matched;
  // A column outside the cut left its work entry as the caller had it: clear what was set.
  const bool fits = matched >= n;
  for (int k = 0; k < n && !fits; ++k) work[columns[k]] = -1;
  if (!fits) return ZKERR_PARAMETER_OUT_OF_RANGE;
  for (int p = begin; p < end; ++p) {
    const int k = rows->index[p] >= 0 ? work[rows->index[p]] : -1;
    rows->value[p] = k >= 0 ? coefficients[k] : 0.0;
  }
  pool->sense[i] = sense;
  pool->rhs[i] = rhs;
  pool->age[i] = 0;
  cutpool_recompute_max_coef(model, i);
  return 0;
}

void cutpool_recompute_max_coef(SolverModel *model, int i) {
  CutPool *pool = model->cut_pool;
  if (!cutpool_holds(pool, i)) return;
  const SparseMatrix *rows = pool->rows;
  double largest = 0.0;
  for (int p = cut_begin(pool, i); p < cut_end(pool, i); ++p)
    if (rows->index[p] >= 0) largest = std::max(largest, std::fabs(rows->value[p]));
  pool->max_abs_coef[i] = largest;
  pool->slack_bound[i] = kCutNoSlackBound;
  model->cut_pool_in_sync = 0;
}

int cutpool_extend_rows(SolverModel *model, const int *extra) {
  CutPool *pool = model->cut_pool;
  if (!pool || pool->count == 0 || !cutpool_is_editable(model)) return 0;
  int64_t needed = 0;
  for (int i = 0; i < pool->count; ++i) needed += std::max(extra[i], 0);
  if (needed == 0) return 0;
  SparseMatrix *rows = pool->rows;
  const int64_t free = rows->nz_capacity - rows->start[pool->count];
  if (free < needed) {
    const int64_t capacity = rows->nz_capacity + 2 * (needed - free) + 1000;
    if (capacity > INT32_MAX || !lmatrix_resize_nnz(rows, static_cast<int>(capacity)))
      return ZKERR_OUT_OF_MEMORY;
  }
  // The room the last cut gets is behind every other cut's, so moving from the last cut to the
  // first never overwrites an entry not yet moved.
  int shift = static_cast<int>(needed);
  for (int i = pool->count - 1; i >= 0; --i) {
    const int begin = cut_begin(pool, i), end = cut_end(pool, i);
    const int added = std::max(extra[i], 0);
    shift -= added;
    std::fill(rows->index + end + shift, rows->index + end + shift + added, 0);
    std::fill(rows->value + end + shift, rows->value + end + shift + added, 0.0);
    std::copy_backward(rows->index + begin, rows->index + end, rows->index + end + shift);
    std::copy_backward(rows->value + begin, rows->value + end, rows->value + end + shift);
    rows->start[i + 1] = end + shift + added;
  }
  return 0;
}

void cutpool_update_slack_bounds(SolverModel *model, int first, const double *lower,
                                 const double *upper) {
  CutPool *pool = model->cut_pool;
  if (!pool) return;
  for (int i = std::max(first, 0); i < pool->count; ++i) {
    const char sense = pool->sense[i];
    if (sense == 'E') {
      pool->slack_bound[i] = 0.0;
    } else if (sense == 'L' || sense == 'G') {
      const double b = row_slack_bound(pool, i, sense == 'L' ? 1.0 : -1.0, lower, upper);
      pool->slack_bound[i] = b == kCutNoSlackBound ? b : std::min(pool->slack_bound[i], b);
    }
  }
}

int cutpool_delete_cuts(SolverModel *model, int n, const int *index) {
  CutPool *pool = model->cut_pool;
  if (!pool || !cutpool_is_editable(model)) return 0;
  int32_t *moved_to = nullptr;
  if (pool->renumber && pool->count > 0 &&
      mem_calloc_ints(&moved_to, pool->count, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  bool any = false;
  for (int k = 0; k < n; ++k) {
    if (!cutpool_holds(pool, index[k])) continue;
    pool->sense[index[k]] = kCutSenseRemoved;
    any = true;
  }
  if (any) {
    const int old_count = pool->count;
    if (moved_to) number_kept_cuts(pool, moved_to);
    compact_cut_statuses(model);
    compact_cuts(pool);
    model->cut_pool_in_sync = 0;
    model_free_solver_memory(model);
    if (moved_to) pool->renumber(pool->renumber_owner, moved_to, old_count);
  }
  std::free(moved_to);
  return 0;
}

void cutpool_set_renumber_hook(SolverModel *model, CutRenumberHook hook, void *owner) {
  CutPool *pool = model->cut_pool;
  if (!pool) return;
  pool->renumber = hook;
  pool->renumber_owner = hook ? owner : nullptr;
}
