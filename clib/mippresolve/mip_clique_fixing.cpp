// Fixing literals of clique rows to 0.
#include "mippresolve/mip_clique_fixing.h"

#include "core/sparse_matrix.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// The loops below ask this afresh at each entry because one fixing can propagate and fix columns
// further along the same row; an answer taken before the loop would go stale.
bool active_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  const int j = rw->index[p];
  return rw->value[p] != 0.0 && ctx->col_status[j] >= 0 && ctx->lower[j] != ctx->upper[j];
}

// Fixes the literal of entry p of row i (as row i has it) to 0 and lists its column.
int fix_literal_false(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                      int *marks, int i, int p, MipFixedColumns *fixed) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int j = rw->index[p];
  // The literal is false at x_j = 0 when it is x_j and at x_j = 1 when it is 1 - x_j. In a
  // reversed row a coefficient of -1 gives sign +1, so x_j goes to 0.
  const double sign = rw->value[p] * mipgub_row_orientation(ctx->lp, i);
  if (!mipgub_fix_binary(ctx, stack, counters, j, sign > 0 ? 0 : 1, 1, kCliqueFixingTag))
    return kPassNoMemory;
  // Reached only once the fixing is recorded; on failure the column keeps its mark and stays off
  // the list.
  marks[j] = 0;
  fixed->list[fixed->count++] = j;
  return kPassChanged;
}

// Fixes every active literal of row i whose mark `fix` accepts; 1 when one was fixed.
template <typename Accept>
int fix_literals_where(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                       int *marks, int i, MipFixedColumns *fixed, Accept fix) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int outcome = kPassNoChange;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    if (!active_entry(ctx, rw, p) || !fix(marks[rw->index[p]])) continue;
    // Skipped entries leave outcome alone, so one fixing is enough to make the result 1. Columns
    // fixed only by propagation are not listed here.
    outcome = fix_literal_false(ctx, stack, counters, marks, i, p, fixed);
    if (outcome == kPassNoMemory) return outcome;
  }
  return outcome;
}

// Negates the negative (negative: positive) marks of row i's active entries.
void flip_marks(const MipPresolveContext *ctx, int *marks, int i, bool negative) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    int &mark = marks[rw->index[p]];
    if (active_entry(ctx, rw, p) && (negative ? mark < 0 : mark > 0)) mark = -mark;
  }
}

}  // namespace

int mipgub_row_orientation(const BbLpData *lp, int i) {
  return lp->row_class[i] == kRowSetPackingReversed ? -1 : 1;
}

int mipgub_fix_binary(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                      int k, int value, int propagate, int tag) {
  // Column k must be an integer column, as q indexes the integer bounds unchecked. The fixing
  // moves one bound onto the other, so it lands on `value` only while the bounds are still 0 and
  // 1.
  const int q = mippresl_integer_index(ctx, k);
  if (value == 0)
    mippresl_set_int_upper(ctx, k, q, ctx->ip->int_lower[q]);
  else
    mippresl_set_int_lower(ctx, k, q, ctx->ip->int_upper[q]);
  return mippresl_remove_fixed_column(ctx, stack, k, counters, propagate, tag);
}

int mipgub_fix_common_literals(MipPresolveContext *ctx, PresolveStack *stack,
                               PresolveCounters *counters, int *marks, int row_a, int row_b,
                               MipFixedColumns *fixed) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double orient =
      mipgub_row_orientation(ctx->lp, row_a) * mipgub_row_orientation(ctx->lp, row_b);
  int met = 0;
  for (int p = rw->start[row_b]; p < rw->start[row_b + 1]; ++p) {
    const int mark = marks[rw->index[p]];
    if (!active_entry(ctx, rw, p) || mark >= 0) continue;
    // Set before the sign test, so a column that the two rows hold with opposite literals also
    // counts as met, though nothing is fixed.
    met = 1;
    // Undoes the mark -(k + 1): a mark of -3 gives entry 2 of row a. The marks must therefore have
    // been set from row_a.
    const double a = rw->value[rw->start[row_a] + (-mark - 1)];
    if (rw->value[p] * orient * a <= 0) continue;
    if (fix_literal_false(ctx, stack, counters, marks, row_b, p, fixed) == kPassNoMemory)
      return kPassNoMemory;
  }
  return met;
}

int mipgub_fix_literals_outside(MipPresolveContext *ctx, PresolveStack *stack,
                                PresolveCounters *counters, int *marks, int row_a, int row_b,
                                MipFixedColumns *fixed) {
  // Turning b's marks positive leaves only a's columns outside b negative. With a's columns 4, 7,
  // 9 marked -1, -2, -3 and b holding 7, that mark becomes 2, columns 4 and 9 are fixed, and 7
  // returns to -2.
  flip_marks(ctx, marks, row_b, true);
  const int outcome = fix_literals_where(ctx, stack, counters, marks, row_a, fixed,
                                         [](int mark) { return mark < 0; });
  if (outcome == kPassNoMemory) return outcome;
  flip_marks(ctx, marks, row_b, false);
  return outcome;
}

int mipgub_fix_unmarked_literals(MipPresolveContext *ctx, PresolveStack *stack,
                                 PresolveCounters *counters, int *marks, int i,
                                 MipFixedColumns *fixed) {
  // The test looks at the column alone, so a literal whose complement is in the marked row is kept
  // too.
  return fix_literals_where(ctx, stack, counters, marks, i, fixed,
                            [](int mark) { return mark == 0; });
}

int mipgub_fix_nonnegative_literals(MipPresolveContext *ctx, PresolveStack *stack,
                                    PresolveCounters *counters, int *marks, int i,
                                    MipFixedColumns *fixed) {
  // Only negatively marked columns are spared; a caller's positive mark is lost, as fixing resets
  // it to 0.
  return fix_literals_where(ctx, stack, counters, marks, i, fixed,
                            [](int mark) { return mark >= 0; });
}
