// The presolve record stack and the record pushers of the LP presolve.
#include "presolve/presolve_stack.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "model/query_model.h"
#include "presolve/lp_presolve_context.h"
#include "zunka.h"

namespace {

// Makes room for k more entries on one side by the growth rule: a side that the push would
// fill (top + k >= capacity) grows to k + (3 * capacity + 2) / 2 entries.
template <typename T>
bool make_room(T **items, int32_t *capacity, int32_t top, int k) {
  // The test is strict, so a push that would exactly fill the side grows it too. With capacity 0
  // even k = 0 allocates, so a push of zero entries on a fresh stack still returns a non-null
  // slot.
  if (static_cast<int64_t>(top) + k < *capacity) return true;
  // A full side always ends up larger than top + k: capacity 10, top 8 and k = 4 give 4 + 32 / 2 =
  // 20 entries against 12 in use. The sum is formed in 64 bits so that the limit test below sees
  // the true size before it is narrowed.
  const int64_t grown = k + (3 * static_cast<int64_t>(*capacity) + 2) / 2;
  if (grown > INT32_MAX) return false;
  if (grown > top && mem_detail::resize_block(items, static_cast<uint64_t>(grown)) != 0)
    return false;
  *capacity = static_cast<int32_t>(grown);
  return true;
}

template <typename T>
int reserve_exactly(T **items, int32_t *capacity, int32_t top, int n) {
  // A request at or below the top is ignored, since shrinking there would cut off pushed records.
  // With capacity 100 and top 40, n = 60 shrinks the block to 60 while n = 30 leaves it at 100.
  if (n <= top) return 1;
  if (mem_detail::resize_block(items, static_cast<uint64_t>(n)) != 0) return 0;
  *capacity = n;
  return 1;
}

void flag_stale(BbLpData *lp, int row) {
  // The early return keeps stale_count equal to the number of flagged rows when the same row is
  // flagged twice.
  if (lp->row_flags[row] & kRowStale) return;
  lp->row_flags[row] |= kRowStale;
  ++lp->stale_count;
}

// Writes the kind-3 tail after k listed entries and returns the ints of the listed rows.
void write_column_tail(const LpPresolveContext *ctx, int32_t *ints, double *doubles, int k,
                       int column, int row_lower, int row_upper, double old_lower, double old_upper,
                       int flag, int row_x) {
  const BbLpData &lp = ctx->lp;
  // The term count is read while the column is still in the model, so 1 means that the row holds
  // nothing else. Callers must therefore write the tail before they drop the column. A nonzero
  // flag marks the pair as one row's bounds whatever the count is.
  const bool one_row =
      row_lower == row_upper && row_lower >= 0 && (lp.term_count[row_lower] == 1 || flag != 0);
  ints[k] = row_upper;
  ints[k + 1] = row_lower;
  // The complement is used rather than a minus sign because it stays negative for an empty list: k
  // = 3 is stored as -4 and k = 0 as -1, and applying ~ again gives k back.
  ints[k + 2] = one_row ? ~k : k;
  ints[k + 3] = row_x;
  ints[k + 4] = column;
  ints[k + 5] = kRecColumnAtValue;
  doubles[k] = old_lower;
  doubles[k + 1] = old_upper;
  doubles[k + 2] = ctx->costs[column];
  doubles[k + 3] = ctx->lower[column];
}

// Counting passes and filling passes must share this test. A record is sized by the first and
// written by the second, and a mismatch would overrun it or leave slots unset.
bool live_row_entry(const BbLpData &lp, int row, double a) {
  return a != 0.0 && !(lp.row_flags[row] & kRowIgnored);
}

bool live_column_entry(const LpPresolveContext *ctx, int column, double a) {
  return a != 0.0 && ctx->col_status[column] >= 0;
}

// The LP presolve removes a column at its lower bound (the presolve fixes a column by setting
// both bounds), every objective term counting.
void drop_lp_column(LpPresolveContext *ctx, int j, PresolveCounters *counters, int count,
                    const int32_t *rows, const double *coefs, int skip_row) {
  // The negative tolerance makes the objective counts fall even for a zero cost.
  const ColumnDrop drop{&ctx->lp, ctx->rhs,           ctx->col_status,    ctx->stack,
                        counters, &ctx->changed_rows, &ctx->changed_cols, -1.0};
  presolve_drop_column(drop, j, ctx->lower[j], ctx->costs[j], count, rows, coefs, skip_row);
}

// The column's rows with nonlinear entries, ascending, into the stack's scratch list, each
// losing one nonlinear entry from its count. Returns their number (0 without nonlinear data).
int drop_nonlinear_rows(const PresolveStack *stack, int j) {
  // Appended columns have indices at or above orig_ncols and are not looked up in the model.
  if (!stack || !stack->row_nl_counts || !stack->nl_rows || !stack->model || j >= stack->orig_ncols)
    return 0;
  int count = 0;
  // A failed query is treated as a column without nonlinear entries, and no count changes.
  if (query_nlp_column(stack->model, j, &count, stack->nl_rows, nullptr) != 0) return 0;
  for (int k = 0; k < count; ++k) --stack->row_nl_counts[stack->nl_rows[k]];
  return count;
}

}  // namespace

// No matrix entry is touched: the negative status alone makes the column's entries dead in both
// copies. Because the finite counts of both sides fall unconditionally, the column's term must
// have been counted as finite on both sides, as it is for a column fixed at x.
void presolve_drop_column(const ColumnDrop &d, int j, double x, double c, int count,
                          const int32_t *rows, const double *coefs, int skip_row) {
  BbLpData &lp = *d.lp;
  if (d.objective_tol < 0 || std::fabs(c) > d.objective_tol) {
    --lp.obj_term_count;
    --lp.obj_min_finite;
    --lp.obj_max_finite;
    // The residuals hold minus the finite part of the activity: the term's part comes back.
    lp.obj_max_residual += c * x;
    lp.obj_min_residual += c * x;
  }
  const bool nonlinear = lp.col_flags[j] & kColNonlinear;
  int nl_count = 0;
  if (nonlinear) {
    // A nonlinear objective's function, evaluated by the reduced model at the removed columns'
    // values, holds the column's term; a linear or quadratic objective moves it into the constant.
    if (!(lp.obj_flags & kRowNonlinear) || lp.quad_terms != 0) lp.obj_constant += c * x;
    nl_count = drop_nonlinear_rows(d.stack, j);
  } else {
    lp.obj_constant += c * x;
  }
  // From here on the column reads as removed, so anything that needs its active entry count must
  // have read it earlier.
  d.col_status[j] = -1;
  if (d.changed_cols) change_queue_push(d.changed_cols, j);
  // A positive count implies a stack, because the helper returns 0 without one; this keeps a null
  // d.stack from being dereferenced.
  const int32_t *nl_rows = nl_count > 0 ? d.stack->nl_rows : nullptr;
  int at = 0;  // walks the ascending nonlinear rows beside the ascending entries
  for (int k = 0; k < count; ++k) {
    const int r = rows[k];
    const double a = coefs[k];
    // Rejected entries are passed over before the walk of the nonlinear rows moves. A pivot row
    // listed last, out of ascending order, therefore does not disturb the merge.
    if (a == 0.0 || r == skip_row || (lp.row_flags[r] & kRowIgnored)) continue;
    while (at < nl_count && nl_rows[at] < r) ++at;
    const bool in_function = nonlinear && (lp.row_flags[r] & kRowNonlinear) && lp.quad_terms == 0 &&
                             at < nl_count && nl_rows[at] == r;
    // The entry of a nonlinear row stands for the column's place in the row's function, which
    // the reduced model evaluates with the value: only a linear term moves into the rhs.
    if (!in_function) d.rhs[r] -= a * x;
    // The row's residuals need no update when the term moves into the rhs: the rhs falls by a * x
    // and the activity loses the same amount. With rhs 10, a = 2 and x = 3 the residual is 10 - 6
    // = 4 before, and 4 - 0 = 4 after.
    --lp.term_count[r];
    --lp.min_finite[r];
    --lp.max_finite[r];
    if (d.counters) --d.counters->nnz;
    if (d.changed_rows) change_queue_push(d.changed_rows, r);
  }
}

int mippresl_create_stack(PresolveStack *stack, int n) {
  if (n > 0) {
    if (mem_detail::new_block(&stack->int_items, static_cast<uint64_t>(n), MemInit::kZeroed) != 0 ||
        mem_detail::new_block(&stack->double_items, static_cast<uint64_t>(n), MemInit::kZeroed) !=
            0) {
      // The second allocation may fail after the first succeeded, so the whole record is released.
      // This frees every owned pointer, which is why the record must be zeroed on entry.
      mippresl_free_stack(stack);
      return 0;
    }
  }
  stack->int_capacity = stack->double_capacity = n;
  stack->int_top = stack->double_top = 0;
  stack->appended_values = nullptr;
  stack->appended_basis = nullptr;
  stack->eval_work = nullptr;
  stack->back_maps = nullptr;
  stack->work_lists[0] = stack->work_lists[1] = nullptr;
  return 1;
}

int mippresl_stack_reserve_ints(PresolveStack *stack, int n) {
  return reserve_exactly(&stack->int_items, &stack->int_capacity, stack->int_top, n);
}

int mippresl_stack_reserve_doubles(PresolveStack *stack, int n) {
  return reserve_exactly(&stack->double_items, &stack->double_capacity, stack->double_top, n);
}

int32_t *mippresl_stack_push_ints(PresolveStack *stack, int k) {
  if (k < 0 || !make_room(&stack->int_items, &stack->int_capacity, stack->int_top, k))
    return nullptr;
  // The pointer holds only until the next push or reserve on this side, which may move the block.
  // Fill the slots before pushing again.
  int32_t *slots = stack->int_items + stack->int_top;
  stack->int_top += k;
  return slots;
}

double *mippresl_stack_push_doubles(PresolveStack *stack, int k) {
  if (k < 0 || !make_room(&stack->double_items, &stack->double_capacity, stack->double_top, k))
    return nullptr;
  double *slots = stack->double_items + stack->double_top;
  stack->double_top += k;
  return slots;
}

bool presolve_push_record(PresolveStack *stack, int ki, int kd, int32_t **ints, double **doubles) {
  // Growing a side leaves it strictly larger than top + k, so the two pushes below find room and
  // cannot fail. If the doubles cannot grow, the int side may keep a larger capacity, but neither
  // top has moved.
  if (ki < 0 || kd < 0 || !make_room(&stack->int_items, &stack->int_capacity, stack->int_top, ki) ||
      !make_room(&stack->double_items, &stack->double_capacity, stack->double_top, kd))
    return false;
  *ints = mippresl_stack_push_ints(stack, ki);
  *doubles = mippresl_stack_push_doubles(stack, kd);
  return true;
}

void mippresl_free_stack(PresolveStack *stack) {
  std::free(stack->int_items);
  std::free(stack->double_items);
  std::free(stack->appended_values);
  std::free(stack->appended_basis);
  std::free(stack->eval_work);
  std::free(stack->back_maps);
  // Zeroing also forgets the borrowed arrays, which stay with their owners, and makes a second
  // call free only null pointers.
  std::memset(stack, 0, sizeof *stack);
}

int geneli_record_row_removal(int row, LpPresolveContext *ctx, PresolveStack *stack,
                              PresolveCounters *counters, int adjust) {
  // The record is pushed before the model changes, so a failure returns with row, columns and
  // counters as they were.
  int32_t *ints = mippresl_stack_push_ints(stack, 2);
  if (!ints) return 0;
  ints[0] = row;
  ints[1] = kRecRowRemoved;
  BbLpData &lp = ctx->lp;
  lp.row_class[row] = kRowClassDeleted;
  lp.row_flags[row] |= kRowIgnored;
  if (adjust) {
    const SparseMatrix *rw = lp.row_matrix;
    for (int p = rw->start[row]; p < rw->start[row + 1]; ++p) {
      const int j = rw->index[p];
      if (!live_column_entry(ctx, j, rw->value[p])) continue;
      // The status of a live column doubles as its count of active entries. Reaching 0 means an
      // empty column that is still in the model; only a negative status means removed.
      --ctx->col_status[j];
      if (counters) --counters->nnz;
      change_queue_push(&ctx->changed_cols, j);
    }
  }
  if (counters) --counters->rows;
  return 1;
}

int geneli_remove_column_with_row(LpPresolveContext *ctx, PresolveStack *stack, int column,
                                  PresolveCounters *counters, int row_lower, int row_upper,
                                  double old_lower, double old_upper, int flag, int row_x,
                                  int pivot_row, double pivot_coef) {
  BbLpData &lp = ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  const int begin = cw->start[column], end = cw->start[column + 1];
  // The pivot row is counted without looking for it in the column, because its entry comes from
  // pivot_coef and is listed whatever the matrix holds there. A column with live rows 2, 5 and 7
  // and pivot 5 lists 2, 7, 5, so k = 3 and the record takes 9 ints and 7 doubles.
  int k = 1;  // the pivot row
  for (int p = begin; p < end; ++p)
    if (cw->index[p] != pivot_row && live_row_entry(lp, cw->index[p], cw->value[p])) ++k;
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, k + 6, k + 4, &ints, &doubles)) return 0;
  int at = 0;
  for (int p = begin; p < end; ++p) {
    const int r = cw->index[p];
    if (r == pivot_row || !live_row_entry(lp, r, cw->value[p])) continue;
    ints[at] = r;
    doubles[at++] = cw->value[p];
  }
  ints[at] = pivot_row;
  doubles[at] = pivot_coef;
  // This must precede the drop, which lowers the term counts that the tail reads.
  write_column_tail(ctx, ints, doubles, k, column, row_lower, row_upper, old_lower, old_upper, flag,
                    row_x);
  if (counters) --counters->cols;
  drop_lp_column(ctx, column, counters, k, ints, doubles, pivot_row);
  // The drop skipped the pivot row, so its counts and residuals still include the column. The flag
  // forces an exact recomputation before they are used again.
  flag_stale(&lp, pivot_row);
  // The drop counts only the entries it processes, so the pivot's nonzero is taken off here.
  if (counters) --counters->nnz;
  return 1;
}

int geneli_remove_column_from_vector(LpPresolveContext *ctx, PresolveStack *stack, int column,
                                     const SparseVectorView &vector, PresolveCounters *counters,
                                     int row_lower, int row_upper, double old_lower,
                                     double old_upper, int flag, int row_x) {
  const BbLpData &lp = ctx->lp;
  int k = 0;
  for (int e = 0; e < vector.count; ++e)
    if (live_row_entry(lp, vector.index[e], vector.value[e])) ++k;
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, k + 6, k + 4, &ints, &doubles)) return 0;
  int at = 0;
  for (int e = 0; e < vector.count; ++e) {
    if (!live_row_entry(lp, vector.index[e], vector.value[e])) continue;
    ints[at] = vector.index[e];
    doubles[at++] = vector.value[e];
  }
  write_column_tail(ctx, ints, doubles, k, column, row_lower, row_upper, old_lower, old_upper, flag,
                    row_x);
  if (counters) --counters->cols;
  // No row has index -1, so every listed row gets its update.
  drop_lp_column(ctx, column, counters, k, ints, doubles, -1);
  return 1;
}

int geneli_record_row_combination(PresolveStack *stack, int row_a, int row_b, int column,
                                  double factor, int count, const int32_t *ints) {
  int32_t *out;
  double *doubles;
  if (!presolve_push_record(stack, count + 5, 1, &out, &doubles)) return 0;
  // The copy runs after the push, which may have moved the stack's block, so the source list must
  // not lie inside this stack.
  for (int k = 0; k < count; ++k) out[k] = ints[k];
  out[count] = count;
  out[count + 1] = row_a;
  out[count + 2] = row_b;
  out[count + 3] = column;
  out[count + 4] = kRecRowCombination;
  doubles[0] = factor;
  return 1;
}

namespace {

int live_row_length(const LpPresolveContext *ctx, int row) {
  const SparseMatrix *rw = ctx->lp.row_matrix;
  int a = 0;
  for (int p = rw->start[row]; p < rw->start[row + 1]; ++p)
    if (live_column_entry(ctx, rw->index[p], rw->value[p])) ++a;
  return a;
}

// The arrays must hold live_row_length entries for the same row, with no column status changed
// between the two calls.
void list_row(const LpPresolveContext *ctx, int row, int32_t *ints, double *doubles) {
  const SparseMatrix *rw = ctx->lp.row_matrix;
  int at = 0;
  for (int p = rw->start[row]; p < rw->start[row + 1]; ++p) {
    if (!live_column_entry(ctx, rw->index[p], rw->value[p])) continue;
    ints[at] = rw->index[p];
    doubles[at++] = rw->value[p];
  }
}

}  // namespace

int geneli_record_forcing_row(const LpPresolveContext *ctx, PresolveStack *stack, int row,
                              int row2) {
  const int a = live_row_length(ctx, row);
  const int c = row2 >= 0 ? live_row_length(ctx, row2) : 0;
  // The second row adds its columns and one int for their count. With 3 live entries in the first
  // row and 2 in the second, the record has 3 + 3 + 4 = 10 ints and 5 doubles.
  const int tail_ints = row2 >= 0 ? c + 1 : 0;
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, a + tail_ints + 4, a + c, &ints, &doubles)) return 0;
  list_row(ctx, row, ints, doubles);
  int at = a;
  if (row2 >= 0) {
    list_row(ctx, row2, ints + a, doubles + a);
    at += c;
    ints[at++] = c;
  }
  ints[at] = a;
  ints[at + 1] = row2 >= 0 ? row2 : -1;
  ints[at + 2] = row;
  ints[at + 3] = kRecForcingRow;
  return 1;
}

int geneli_record_forcing_pair(const LpPresolveContext *ctx, PresolveStack *stack, int row,
                               int count, const int32_t *columns, const double *coefs) {
  int a = 0;
  for (int e = 0; e < count; ++e)
    if (live_column_entry(ctx, columns[e], coefs[e])) ++a;
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, a + 4, a, &ints, &doubles)) return 0;
  int at = 0;
  for (int e = 0; e < count; ++e) {
    if (!live_column_entry(ctx, columns[e], coefs[e])) continue;
    ints[at] = columns[e];
    doubles[at++] = coefs[e];
  }
  ints[a] = a;
  // The -1 tells a reader that no second row's list or count lies below the tail.
  ints[a + 1] = -1;
  ints[a + 2] = row;
  ints[a + 3] = kRecForcingRow;
  return 1;
}

int geneli_record_quadratic_elimination(const LpPresolveContext *ctx, PresolveStack *stack, int row,
                                        int column, int partner, double partner_coef) {
  const BbLpData &lp = ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  // The elimination row is left out because its entry for the column is already among the row's
  // own entries, listed first.
  auto other_row = [&](int p) {
    return cw->index[p] != row && live_row_entry(lp, cw->index[p], cw->value[p]);
  };
  const int b = live_row_length(ctx, row);
  int others = 0;
  for (int p = cw->start[column]; p < cw->start[column + 1]; ++p)
    if (other_row(p)) ++others;
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, b + others + 6, b + others + 5, &ints, &doubles)) return 0;
  list_row(ctx, row, ints, doubles);
  int at = b;
  for (int p = cw->start[column]; p < cw->start[column + 1]; ++p) {
    if (!other_row(p)) continue;
    ints[at] = cw->index[p];
    doubles[at++] = cw->value[p];
  }
  ints[at] = b;
  // The stored count includes the elimination row, though that row is not listed again. With b = 3
  // and 2 other rows, n = 3 and the reader's b + n + 5 = 11 ints matches the 3 + 2 + 6 pushed.
  ints[at + 1] = others + 1;
  ints[at + 2] = column;
  ints[at + 3] = partner;
  ints[at + 4] = row;
  ints[at + 5] = kRecQuadraticElimination;
  doubles[at] = partner_coef;
  doubles[at + 1] = ctx->costs[column];
  doubles[at + 2] = ctx->rhs[row];
  doubles[at + 3] = ctx->upper[column];
  doubles[at + 4] = ctx->lower[column];
  return 1;
}

bool presolve_lp_record_size(const int32_t *ints, int top, int *ni, int *nd) {
  // Field k below the top; a record too short to hold its counts reads as a stop.
  auto at = [&](int back) { return back <= top ? ints[top - back] : -1; };
  // On an empty stack the kind itself reads as -1, which falls to the default case, so a downward
  // walk ends there with false.
  switch (at(1)) {
    case kRecRowRemoved:
      *ni = 2, *nd = 0;
      break;
    case kRecColumnAtValue: {
      const int k = at(4) < 0 ? ~at(4) : at(4);
      *ni = k + 6, *nd = k + 4;
      break;
    }
    case kRecElimination: {
      // The column's list has n - 1 rows, so with six closing ints the record has a + n + 5. A
      // second column adds n2 - 1 rows and their count, which is n2 ints, and n2 - 1 coefficients
      // plus a cost and two bounds, which is n2 + 2 doubles.
      const int a = at(6), n = at(5);
      *ni = a + n + 5, *nd = a + n + 3;
      if (at(3) >= 0) *ni += at(7), *nd += at(7) + 2;
      break;
    }
    case kRecColumnMap:
    case kRecRowMap:
      *ni = at(2) + 2, *nd = 0;
      break;
    case kRecParallelColumn:
      *ni = 3, *nd = 6;
      break;
    case kRecForcingRow: {
      const int a = at(4), extra = at(3) >= 0 ? at(5) : 0;
      *ni = a + 4 + (at(3) >= 0 ? extra + 1 : 0), *nd = a + extra;
      break;
    }
    case kRecRowCombination:
      *ni = at(5) + 5, *nd = 1;
      break;
    case kRecSlackAdded:
      *ni = 4, *nd = 0;
      break;
    case kRecSlackRemoved:
      *ni = 4, *nd = 2;
      break;
    case kRecQuadraticElimination: {
      const int b = at(6), n = at(5);
      *ni = b + n + 5, *nd = b + n + 4;
      break;
    }
    default:
      return false;
  }
  // Missing counts fail here: a lone map kind with top 1 reads its count as -1, giving 1 int,
  // below the smallest record of 2. The upper test stops a count that would reach past the bottom
  // of the ints.
  return *ni >= 2 && *ni <= top && *nd >= 0;
}
