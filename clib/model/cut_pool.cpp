// Making, growing, filling, reading and freeing a model's cut pool.
#include "model/cut_pool.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/sparse_matrix.h"
#include "model/cut_pool_internal.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Keeps cuts as vectors of one sparse row matrix with eight parallel per-cut arrays beside it, and
// keeps count, capacity and the matrix's vector count in step. A batch enters through
// cutpool_add_cuts, which makes all the room first; store_batch_cut then writes without checking
// bounds, and give_cut_rows_to_solution extends the stored basis to the new rows. A capacity of 0
// marks a pool with nothing reserved yet and selects the first-reservation path. Readers and
// setters that take cut indices test them with cutpool_holds, which also covers a missing pool.
constexpr int kSpareCuts = 100;
constexpr int kSpareNonzerosOnTrim = 1000;

template <typename T>
int grow_array(T **array, int64_t old_count, int64_t count, bool zeroed) {
  void *block = *array;
  // The block pointer is stored back before the result is tested, because the resize may have
  // moved the array. Only the tail past old_count is zeroed: growing from 100 to 250 entries
  // clears entries 100 to 249.
  const int rc = mem_resize_block(&block, static_cast<uint64_t>(count), sizeof(T));
  *array = static_cast<T *>(block);
  if (rc != 0) return ZKERR_OUT_OF_MEMORY;
  if (zeroed && count > old_count)
    std::memset(*array + old_count, 0, (count - old_count) * sizeof(T));
  return 0;
}

// Every per-cut array to `capacity` entries; new entries zeroed when `zeroed`.
int resize_cut_arrays(CutPool *pool, int capacity, bool zeroed) {
  // The old size is read from pool->capacity, so callers raise capacity only after this returns 0.
  // If a later array fails to grow, the earlier ones are merely longer than capacity says, and
  // every array still covers it.
  const int old = pool->capacity;
  if (grow_array(&pool->sense, old, capacity, zeroed) != 0 ||
      grow_array(&pool->rhs, old, capacity, zeroed) != 0 ||
      grow_array(&pool->slack_bound, old, capacity, zeroed) != 0 ||
      grow_array(&pool->max_abs_coef, old, capacity, zeroed) != 0 ||
      grow_array(&pool->status, old, capacity, zeroed) != 0 ||
      grow_array(&pool->flags, old, capacity, zeroed) != 0 ||
      grow_array(&pool->type_code, old, capacity, zeroed) != 0 ||
      grow_array(&pool->age, old, capacity, zeroed) != 0)
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

// Entries are packed, so the end of the last vector is the number used: a capacity of 5000 with a
// last end of 4200 leaves 800 free. The matrix must exist.
int free_room(const CutPool *pool) {
  return pool->rows->nz_capacity - pool->rows->start[pool->rows->num_vectors];
}

int grow_nonzeros(CutPool *pool, int extra) {
  if (extra == 0) return 0;
  return lmatrix_resize_nnz(pool->rows, pool->rows->nz_capacity + extra) ? 0 : ZKERR_OUT_OF_MEMORY;
}

int first_reservation(SolverModel *model, CutPool *pool, int extra_cuts, int extra_nonzeros) {
  // Without cuts to reserve nothing is allocated, whatever extra_nonzeros asks, and the pool stays
  // in its empty state with capacity 0.
  if (extra_cuts <= 0) return 0;
  ZK_CALL(cutpool_size_column_counts(model));
  pool->rows = lmatrix_create(0, extra_cuts, extra_nonzeros + 1);
  if (!pool->rows) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(resize_cut_arrays(pool, extra_cuts, true));
  // Set last, since a non-zero capacity sends later reservations down the path that expects the
  // matrix and all arrays to exist.
  pool->capacity = extra_cuts;
  return 0;
}

int further_reservation(CutPool *pool, int extra_cuts, int extra_nonzeros) {
  if (extra_cuts > 0) {
    const int capacity = pool->capacity + extra_cuts;
    if (!lmatrix_grow_vectors(pool->rows, capacity)) return ZKERR_OUT_OF_MEMORY;
    // New entries need no zeroing here: store_batch_cut writes all eight attributes of a cut
    // before count takes it in.
    ZK_CALL(resize_cut_arrays(pool, capacity, false));
    pool->capacity = capacity;
  }
  return grow_nonzeros(pool, extra_nonzeros);
}

// Coefficient room a batch of `needed` entries asks for beyond what is free.
int batch_room(const CutPool *pool, int needed) {
  // An empty pool has no matrix to ask for free room, so this case comes first. 300 entries ask
  // for 10 * 300 + 5000 = 8000.
  if (pool->capacity == 0) return 10 * needed + 5000;
  const int free = free_room(pool);
  if (free >= needed) return 0;
  // Asks for twice the shortfall plus a reserve, so that a run of small batches does not resize
  // each time. With 300 needed and 100 free this is 2 * 200 + 5000 = 5400; the tenth of the free
  // room takes over from the 5000 only above 50000 free entries.
  return 2 * (needed - free) + std::max(5000, free / 10);
}

void store_batch_cut(CutPool *pool, const int8_t *status, char sense, const double *coefficients,
                     const int *columns, int length, double rhs, int keep_small) {
  SparseMatrix *rows = pool->rows;
  const int c = pool->count;
  // The new cut starts where the last vector ends, which holds only while count and
  // rows->num_vectors agree. Coefficients 2, 1e-11 and -5 without keep_small store two entries,
  // give a largest magnitude of 5 and end the vector at start[c] + 2.
  int at = rows->start[c];
  double largest = 0.0;
  for (int k = 0; k < length; ++k) {
    const double a = coefficients[k];
    if (!keep_small && std::fabs(a) <= kCutZeroTolerance) continue;
    rows->index[at] = columns[k];
    rows->value[at] = a;
    largest = std::max(largest, std::fabs(a));
    ++at;
  }
  pool->max_abs_coef[c] = largest;
  // A null pointer and a negative byte both become 1; other values, 0 included, are stored as
  // given.
  pool->status[c] = !status || *status < 0 ? 1 : *status;
  pool->flags[c] = 0;
  pool->type_code[c] = 0;
  pool->age[c] = 0;
  pool->sense[c] = sense;
  pool->rhs[c] = rhs;
  pool->slack_bound[c] = kCutNoSlackBound;
  pool->count = c + 1;
  rows->num_vectors = c + 1;
  rows->start[c + 1] = at;
}

// The continuous solution must hold a row per cut; the row of a new cut starts basic, so that
// the stored basis stays one of a basic variable per row and the next solve can start from it.
int give_cut_rows_to_solution(SolverModel *model, int first_new) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return 0;
  const int rows = model->num_rows + model->cut_pool->count;
  if (sol->row_capacity < rows) {
    // The resize may overwrite the primal status, so it is saved and put back; the solution
    // pointer is read again in case the record was replaced.
    const int32_t value_status = sol->primal_status;
    ZK_CALL(model_resize_lpsolution(model));
    sol = model->lp_solution;
    sol->primal_status = value_status;
  }
  if (!sol->row_basis) return 0;
  // Each new row gets its own index as its basis entry. With 10 model rows, 3 old cuts and 2 new
  // ones, rows 13 and 14 receive 13 and 14, while the entries of the older cuts keep their basis
  // state.
  for (int r = model->num_rows + first_new; r < std::min(rows, sol->row_capacity); ++r)
    sol->row_basis[r] = r;
  return 0;
}

}  // namespace

bool cutpool_is_editable(const SolverModel *model) {
  assert(!model->cuts_appended);
  return model->cut_pool && !model->cuts_appended;
}

// Accepts a null pool, so callers can pass model->cut_pool unchecked and use the pool once this
// returns true.
bool cutpool_holds(const CutPool *pool, int i) {
  return pool && i >= 0 && i < pool->count;
}

int cutpool_size_column_counts(SolverModel *model) {
  CutPool *pool = model->cut_pool;
  const int n = model->num_cols;
  // While the column count is unchanged the array is only zeroed. The model must already have a
  // pool.
  if (pool->column_cut_counts && pool->column_cut_counts_size == n) {
    std::fill(pool->column_cut_counts, pool->column_cut_counts + n, 0);
    return 0;
  }
  mem_free_and_null(&pool->column_cut_counts);
  // The size goes to 0 before the allocation, so a failure leaves a null array with size 0 and the
  // next call tries again.
  pool->column_cut_counts_size = 0;
  if (n > 0 && mem_calloc_ints(&pool->column_cut_counts, n, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  pool->column_cut_counts_size = n;
  return 0;
}

CutPool *cutpool_alloc() {
  CutPool *pool = nullptr;
  mem_calloc_record(&pool);
  return pool;
}

// The per-cut arrays and the matrix must go before the record that points to them. The
// renumber_owner is left alone, as it belongs to whoever installed the hook.
void cutpool_free(CutPool **pool) {
  CutPool *p = *pool;
  if (!p) return;
  lmatrix_free(&p->rows);
  std::free(p->column_cut_counts);
  std::free(p->sense);
  std::free(p->rhs);
  std::free(p->slack_bound);
  std::free(p->max_abs_coef);
  std::free(p->status);
  std::free(p->flags);
  std::free(p->type_code);
  std::free(p->age);
  std::free(p->change_list);
  mem_free_and_null(pool);
}

void ZKfreeCutpool(SolverModel *model) {
  if (!model) return;
  cutpool_free(&model->cut_pool);
  model_compress(model);
}

int cutpool_reserve_cuts(SolverModel *model, int extra_cuts, int extra_nonzeros) {
  if (!model->cut_pool && !(model->cut_pool = cutpool_alloc())) return ZKERR_OUT_OF_MEMORY;
  CutPool *pool = model->cut_pool;
  if (pool->capacity == 0) return first_reservation(model, pool, extra_cuts, extra_nonzeros);
  return further_reservation(pool, extra_cuts, extra_nonzeros);
}

void cutpool_reserve_nonzeros(SolverModel *model, int k) {
  CutPool *pool = model->cut_pool;
  if (!pool || !pool->rows) return;
  const int free = free_room(pool);
  // The test leaves a margin of one entry. With k = 200 and 150 free, 10 * 50 + 1000 = 1500 are
  // added; with 201 free the growth is still 990, and from 202 on nothing happens.
  if (free <= k + 1) grow_nonzeros(pool, 10 * (k - free) + 1000);
}

int cutpool_trim(SolverModel *model) {
  CutPool *pool = model->cut_pool;
  if (!pool || !pool->rows) return 0;
  // Sets the room to the used entries plus 1000, so it can also rise a little when fewer than 1000
  // were free.
  lmatrix_resize_nnz(pool->rows, pool->rows->start[pool->count] + kSpareNonzerosOnTrim);
  // The minimum keeps a trim from raising the capacity: 40 cuts in 500 slots go to 140, while 450
  // cuts in 500 slots stay as they are.
  const int capacity = std::min(pool->count + kSpareCuts, pool->capacity);
  if (capacity == pool->capacity) return 0;
  // A failed shrink keeps the larger array, which still covers the capacity.
  grow_array(&pool->sense, 0, capacity, false);
  grow_array(&pool->rhs, 0, capacity, false);
  grow_array(&pool->slack_bound, 0, capacity, false);
  grow_array(&pool->max_abs_coef, 0, capacity, false);
  grow_array(&pool->status, 0, capacity, false);
  grow_array(&pool->flags, 0, capacity, false);
  grow_array(&pool->type_code, 0, capacity, false);
  ZK_CALL(grow_array(&pool->age, 0, capacity, false));
  pool->capacity = capacity;
  return 0;
}

void cutpool_free_rows(SolverModel *model) {
  if (model->cut_pool) lmatrix_free(&model->cut_pool->rows);
}

int cutpool_add_cuts(SolverModel *model, int n, const int8_t *status, const char *sense,
                     const int *begin, const double *coefficients, const int *columns,
                     const double *rhs, int keep_small) {
  if (n <= 0) return 0;
  if (!model->cut_pool && !(model->cut_pool = cutpool_alloc())) return ZKERR_OUT_OF_MEMORY;
  // On an attached pool the batch is not stored, yet the result is 0 as on success.
  if (!cutpool_is_editable(model)) return 0;
  CutPool *pool = model->cut_pool;
  // begin[n] is taken as the size of the whole batch, so the offsets must count from 0. Small
  // coefficients dropped later are included, which makes the room an upper bound that
  // store_batch_cut can rely on.
  const int room = batch_room(pool, begin[n]);
  if (n > pool->capacity - pool->count)
    ZK_CALL(cutpool_reserve_cuts(model, n + kSpareCuts, room));
  else if (room != 0)
    ZK_CALL(cutpool_reserve_cuts(model, 0, room));
  // The stored cut rows do not know the new cuts, so the next attach has to rebuild them. The
  // column counts of the last rebuild are cleared for the same reason.
  model->cut_pool_in_sync = 0;
  ZK_CALL(cutpool_size_column_counts(model));
  const int first_new = pool->count;
  for (int j = 0; j < n; ++j)
    store_batch_cut(pool, status ? status + j : nullptr, sense[j], coefficients + begin[j],
                    columns + begin[j], begin[j + 1] - begin[j], rhs[j], keep_small);
  // An error from here comes after the cuts have been stored, and they stay in the pool.
  return give_cut_rows_to_solution(model, first_new);
}

int cutpool_get_status(SolverModel *model, int *count, int8_t *status) {
  const CutPool *pool = model->cut_pool;
  *count = pool ? pool->count : 0;
  if (pool && status && pool->count > 0) std::memcpy(status, pool->status, pool->count);
  return 0;
}

void cutpool_get_cut(SolverModel *model, int i, int8_t *status, char *sense, uint8_t *type_code,
                     int *length, int **columns, double **coefficients, double *rhs) {
  const CutPool *pool = model->cut_pool;
  if (!cutpool_holds(pool, i)) {
    if (length) *length = 0;
    return;
  }
  const int begin = pool->rows->start[i];
  if (status) *status = pool->status[i];
  if (sense) *sense = pool->sense[i];
  if (type_code) *type_code = pool->type_code[i];
  if (length) *length = pool->rows->start[i + 1] - begin;
  if (columns) *columns = pool->rows->index + begin;
  if (coefficients) *coefficients = pool->rows->value + begin;
  if (rhs) *rhs = pool->rhs[i];
}

int cutpool_copy_cut(SolverModel *model, int i, int8_t *status, uint8_t *flags, uint8_t *type_code,
                     char *sense, int *length, int *columns, double *coefficients, double *rhs) {
  // The length is cleared first because the return value is 0 in either case; a length of 0
  // therefore means an index out of range or a cut without entries. The caller's arrays must hold
  // the whole cut, as no size is passed in.
  if (length) *length = 0;
  const CutPool *pool = model->cut_pool;
  if (!cutpool_holds(pool, i)) return 0;
  const int begin = pool->rows->start[i];
  const int size = pool->rows->start[i + 1] - begin;
  if (status) *status = pool->status[i];
  if (flags) *flags = pool->flags[i];
  if (type_code) *type_code = pool->type_code[i];
  if (sense) *sense = pool->sense[i];
  if (length) *length = size;
  if (columns) std::copy(pool->rows->index + begin, pool->rows->index + begin + size, columns);
  if (coefficients)
    std::copy(pool->rows->value + begin, pool->rows->value + begin + size, coefficients);
  if (rhs) *rhs = pool->rhs[i];
  return 0;
}

namespace {

// Output positions follow the list and are not closed up. With 3 cuts and the list 4, -1, 2, only
// out[2] is written, so callers that may pass stale indices must preset the output.
template <typename T>
void gather(const CutPool *pool, const T *values, int n, const int *index, T *out) {
  for (int k = 0; k < n; ++k)
    if (cutpool_holds(pool, index[k])) out[k] = values[index[k]];
}

}  // namespace

void cutpool_get_senses(SolverModel *model, int n, const int *index, char *out) {
  if (model->cut_pool) gather(model->cut_pool, model->cut_pool->sense, n, index, out);
}

void cutpool_get_rhs(SolverModel *model, int n, const int *index, double *out) {
  if (model->cut_pool) gather(model->cut_pool, model->cut_pool->rhs, n, index, out);
}

void cutpool_get_flags(SolverModel *model, int n, const int *index, uint8_t *out) {
  if (model->cut_pool) gather(model->cut_pool, model->cut_pool->flags, n, index, out);
}

double cutpool_get_slack_bound(SolverModel *model, int i) {
  const CutPool *pool = model->cut_pool;
  return cutpool_holds(pool, i) ? pool->slack_bound[i] : kCutNoSlackBound;
}

double cutpool_get_max_coef(SolverModel *model, int i) {
  const CutPool *pool = model->cut_pool;
  return cutpool_holds(pool, i) ? pool->max_abs_coef[i] : 1.0;
}

// Bits are only added, so a cut listed twice collects the bits of both entries. A missing pool
// needs no test of its own, since cutpool_holds refuses every index then.
void cutpool_set_flags(SolverModel *model, int n, const int *index, const uint8_t *bits) {
  CutPool *pool = model->cut_pool;
  for (int k = 0; k < n; ++k)
    if (cutpool_holds(pool, index[k])) pool->flags[index[k]] |= bits[k];
}

void cutpool_clear_flags(SolverModel *model, int n, const int *index, const uint8_t *bits) {
  CutPool *pool = model->cut_pool;
  // The complement is computed as an int and cut back to one byte: flags 0x84 with bits 0x04
  // become 0x80.
  for (int k = 0; k < n; ++k)
    if (cutpool_holds(pool, index[k])) pool->flags[index[k]] &= static_cast<uint8_t>(~bits[k]);
}

void cutpool_set_types(SolverModel *model, int n, const int *index, const uint8_t *types) {
  CutPool *pool = model->cut_pool;
  for (int k = 0; k < n; ++k)
    if (cutpool_holds(pool, index[k])) pool->type_code[index[k]] = types[k];
}

// Sets only the pinned bit and keeps the others; cutpool_clear_flags with the same bit undoes it.
void cutpool_pin_cut(SolverModel *model, int i) {
  CutPool *pool = model->cut_pool;
  if (cutpool_holds(pool, i)) pool->flags[i] |= kCutFlagPinned;
}
