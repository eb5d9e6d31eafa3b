// Column and row removal of the MIP presolve.
#include "mippresolve/mip_removal.h"

#include <climits>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_singleton_columns.h"

namespace {

// Conflict-graph neighbours one fixing follows at most.
constexpr int kMaxNeighbourFixings = 100;
// Below this a cost does not make a fixing worth following through the conflict graph.
constexpr double kPropagationCostTol = 1e-10;
// A column of this many active rows or more keeps its class when a row of it goes.
constexpr int kReclassifyLimit = 100;
constexpr int kNeighbourTag = 501;
// Column classes set by the reclassification: every remaining entry pushes its row one way.
constexpr short kColClassKeepsRowsLow = 3;
constexpr short kColClassKeepsRowsHigh = 4;
constexpr short kColClassFixed = 2;

SparseVectorView column_view(const MipPresolveContext *ctx, int j) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  return {cw->start[j + 1] - cw->start[j], cw->index + cw->start[j], cw->value + cw->start[j]};
}

int integer_index(const MipPresolveContext *ctx, int j) {
  const BbIpData *ip = ctx->ip;
  return ip && j < static_cast<int>(ip->int_map.size()) ? ip->int_map[j] : -1;
}

// An integer column whose integer bounds are exactly 0 and 1.
bool unit_binary(const MipPresolveContext *ctx, int j) {
  const int k = integer_index(ctx, j);
  return k >= 0 && ctx->ip->int_lower[k] == 0 && ctx->ip->int_upper[k] == 1;
}

bool row_deleted(const BbLpData *lp, int i) {
  return (lp->row_flags[i] & kRowIgnored) != 0;
}

// The objective row held the column's term: it is recomputed before it is read again.
void mark_objective(MipPresolveContext *ctx, int j) {
  if (ctx->costs[j] != 0.0) ctx->lp->obj_flags |= kRowStale;
}

// Fixes the unit binary column m at `value` (0 or 1), in the activity sums and both bounds.
void fix_binary(MipPresolveContext *ctx, int m, int value) {
  const int k = integer_index(ctx, m);
  if (value == 0) {
    bblpdata_int_upper_changed(ctx->lp, m, ctx->ip->int_upper[k], 0);
    ctx->ip->int_upper[k] = 0;
    ctx->upper[m] = 0;
  } else {
    bblpdata_int_lower_changed(ctx->lp, m, ctx->ip->int_lower[k], 1);
    ctx->ip->int_lower[k] = 1;
    ctx->lower[m] = 1;
  }
}

// Column j fixed at `value` (0 or 1): every unit binary that a conflict edge of the literal
// that holds excludes is fixed at the value that avoids the conflict, up to the limit. Returns
// how many were fixed, into `noted`.
int fix_conflicting_binaries(MipPresolveContext *ctx, int j, int value, int *noted) {
  const ConflictGraph *g = ctx->graph;
  const int literal = value == 1 ? j : j + g->n;
  int slot;
  const int *next, *target;
  bnbgraph_adjacency(g, literal, &slot, &next, &target);
  int count = 0;
  for (; slot >= 0 && count < kMaxNeighbourFixings; slot = next[slot]) {
    const int l = target[slot], m = l < g->n ? l : l - g->n;
    if (m == j || m >= ctx->lp->col_count || ctx->col_status[m] < 0 || !unit_binary(ctx, m))
      continue;
    fix_binary(ctx, m, l == m ? 0 : 1);
    noted[count++] = m;
  }
  return count;
}

// The tag of the calls a call with `tag` makes; it only names the call site, so it stops
// growing where ten times it would not fit.
int child_tag(int tag) {
  return std::abs(tag) > INT_MAX / 10 ? tag : 10 * tag;
}

// Row i of class 3 or 15 after column j was fixed at x and dropped: with the fixing using up the
// row's room, the row forces its other columns (propagate positive) or is only marked for
// reclassification. 1, or 0 when a forced removal could not push its record.
int force_packing_row(MipPresolveContext *ctx, PresolveStack *stack, int i, double a, double x,
                      PresolveCounters *counters, int propagate, int tag) {
  BbLpData *lp = ctx->lp;
  const int cls = lp->row_class[i], sense = lp->row_sense[i];
  const double b = (cls == kRowSetPackingReversed && sense == kSenseEqual) || sense == kSenseGreater
                       ? -1.0
                       : 1.0;
  if (!((a * b > 0 && x == 1.0) || (a * b < 0 && x == 0.0))) return 1;
  if (propagate <= 0) {
    lp->row_class[i] = kRowBinaryKnapsack;
    return 1;
  }
  const SparseMatrix *rw = lp->row_matrix;
  const int begin = rw->start[i], end = rw->start[i + 1];
  auto active = [&](int p) { return rw->value[p] != 0.0 && ctx->col_status[rw->index[p]] >= 0; };
  // The room left: the right-hand side above the row's smallest activity, both times b.
  double room = b * ctx->rhs[i];
  for (int p = begin; p < end; ++p) {
    if (!active(p)) continue;
    if (!unit_binary(ctx, rw->index[p])) {
      lp->row_class[i] = kRowMixed;
      return 1;
    }
    if (rw->value[p] * b < 0) room -= rw->value[p] * b;
  }
  lp->row_class[i] = kRowBinaryKnapsack;
  if (std::fabs(room) >= kPropagationCostTol) return 1;
  for (int p = begin; p < end; ++p) {
    const int k = rw->index[p];
    if (!active(p) || ctx->lower[k] == ctx->upper[k]) continue;
    fix_binary(ctx, k, rw->value[p] * b < 0 ? 1 : 0);
    if (!mippresl_remove_fixed_column(ctx, stack, k, counters, 1, child_tag(tag))) return 0;
  }
  lp->row_class[i] = static_cast<char>(cls);
  return 1;
}

// Column k lost a row: a column whose remaining entries all push their rows the same way
// (a.sense > 0, or all the other way) gets the class that says so.
void reclassify_column(MipPresolveContext *ctx, int k) {
  BbLpData *lp = ctx->lp;
  if (lp->col_class[k] <= 0 || lp->col_class[k] == kColClassFixed) return;
  if (ctx->col_status[k] >= kReclassifyLimit) return;
  const SparseMatrix *cw = lp->col_matrix;
  int up = 0, down = 0;
  for (int p = cw->start[k]; p < cw->start[k + 1]; ++p) {
    const int r = cw->index[p];
    if (cw->value[p] == 0.0 || row_deleted(lp, r)) continue;
    if (lp->row_sense[r] == kSenseEqual || (lp->row_flags[r] & kRowNonlinear)) return;
    (cw->value[p] * lp->row_sense[r] > 0 ? up : down) += 1;
  }
  if (up > 0 && down == 0) lp->col_class[k] = kColClassKeepsRowsLow;
  if (down > 0 && up == 0) lp->col_class[k] = kColClassKeepsRowsHigh;
}

}  // namespace

void mippresl_queue_column(MipPresolveContext *ctx, int *queue, int *count, int k, int once) {
  if (!queue) return;
  short &mark = ctx->lp->col_class[k];
  if (once) {
    if (mark <= 0) return;
    mark = static_cast<short>(-mark);
  }
  queue[(*count)++] = k;
}

void mippresl_drop_column_at_value(MipPresolveContext *ctx, PresolveStack *stack, int j, double x,
                                   PresolveCounters *counters) {
  mark_objective(ctx, j);
  mippresl_elim_drop_column_at_value(ctx, stack, j, x, counters, column_view(ctx, j));
}

int mippresl_remove_column_at_value(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                    PresolveCounters *counters) {
  mark_objective(ctx, j);
  return mippresl_elim_remove_column_at_value(ctx, stack, j, counters, column_view(ctx, j));
}

int mippresl_remove_fixed_column(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                 PresolveCounters *counters, int propagate, int tag) {
  if (ctx->col_status[j] < 0) return 1;
  const double x = ctx->lower[j];
  // The neighbours are fixed while j's edges still say which they are; they are removed after j.
  int noted[kMaxNeighbourFixings];
  int fixed = 0;
  if (propagate && ctx->graph && j < ctx->graph->n &&
      std::fabs(ctx->costs[j]) > kPropagationCostTol && (x == 0.0 || x == 1.0))
    fixed = fix_conflicting_binaries(ctx, j, static_cast<int>(x), noted);
  mark_objective(ctx, j);
  if (!mippresl_elim_remove_fixed_column(ctx, stack, j, counters, column_view(ctx, j))) return 0;
  for (int t = 0; t < fixed; ++t)
    if (!mippresl_remove_fixed_column(ctx, stack, noted[t], counters, propagate, kNeighbourTag))
      return 0;
  const SparseVectorView column = column_view(ctx, j);
  for (int e = 0; e < column.count; ++e) {
    const int i = column.index[e];
    const int cls = ctx->lp->row_class[i];
    if (column.value[e] == 0.0 || row_deleted(ctx->lp, i)) continue;
    if (cls != kRowSetPacking && cls != kRowSetPackingReversed) continue;
    if (!force_packing_row(ctx, stack, i, column.value[e], x, counters, propagate, tag)) return 0;
  }
  return 1;
}

int mippresl_delete_row(int i, MipPresolveContext *ctx, PresolveCounters *counters, int process,
                        int work_length, int *work, int *count, int *queue, int once) {
  BbLpData *lp = ctx->lp;
  lp->row_class[i] = kRowSkipped;
  lp->row_flags[i] |= kRowIgnored;
  const SparseMatrix *rw = lp->row_matrix;
  const int begin = rw->start[i], end = rw->start[i + 1];
  for (int p = begin; p < end; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    if (counters) --counters->nnz;
    --ctx->col_status[k];
    reclassify_column(ctx, k);
  }
  if (counters) --counters->rows;
  if (!process) return 0;
  for (int p = begin; p < end; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] != 1) continue;
    const int result = mippresl_singleton_column(ctx, ctx->stack, ctx->tolerances, counters, 0, k,
                                                 1, work_length, work, nullptr, nullptr);
    if (result < 0 || result > 2) return result;
    if (ctx->col_status[k] < 0) mippresl_queue_column(ctx, queue, count, k, once);
  }
  return 0;
}

int mippresl_record_binary_link(MipPresolveContext *ctx, PresolveStack *stack, int c, int k) {
  const int removed = c < 0 ? ~c : c;
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, 3, 0, &ints, &doubles)) return 0;
  mippresl_drop_graph_node(ctx, removed);
  ints[0] = k;
  ints[1] = c;
  ints[2] = kMipRecBinaryLink;
  if (stack->col_marks) {
    stack->col_marks[removed] |= kColRecorded;
    stack->col_marks[k] |= kColRecorded;
  }
  return 1;
}
