// Slack columns appended to inequality rows of the MIP presolve, and taken out again.
#include "mippresolve/mip_slack_columns.h"

#include <algorithm>
#include <cmath>

#include "core/alloc.h"
#include "core/sparse_matrix.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"
#include "presolve/presolve_stack.h"

namespace {

constexpr double kSlackUpper = 1e30;
constexpr double kBlockingCost = 1e-6;      // a smaller cost pushes no column anywhere
constexpr double kCoefficientSpread = 1e6;  // a row spread wider gets no blocking slack
constexpr int kRowKeepsNoSlack = 0x400;     // a row flag: the row takes no slack column

const MipPresolveTolerances &tolerances(const MipPresolveContext *ctx) {
  static const MipPresolveTolerances defaults;
  return ctx->tolerances ? *ctx->tolerances : defaults;
}

// Compacts the column-wise copy and rebuilds it from the row-wise one, so that every column
// lists its rows in increasing order before slacks are appended behind it.
bool prepare_copies(MipPresolveContext *ctx) {
  return mippresl_compact_columns(ctx->lp, ctx->col_status, 1) && presolve_rebuild_colwise(ctx->lp);
}

// The value room of the postsolve for every column the working copy may append, made once.
bool make_value_room(MipPresolveContext *ctx) {
  PresolveStack *stack = ctx->stack;
  if (!stack || stack->appended_values) return true;
  const uint64_t room = static_cast<uint64_t>(std::max(ctx->lp->extra_col_capacity, 1));
  return mem_detail::new_block(&stack->appended_values, 2 * room, MemInit::kZeroed) == 0 &&
         mem_detail::new_block(&stack->appended_basis, room, MemInit::kZeroed) == 0;
}

// The stack names every appended column, so that records and the reduced model may hold them.
void count_appended(MipPresolveContext *ctx) {
  PresolveStack *stack = ctx->stack;
  if (stack && stack->appended_values)
    stack->appended_count = std::max(0, ctx->lp->col_count - stack->orig_ncols);
}

// Room for one more slack: a column of the extra room, a free slot in the column-wise copy and,
// as the row-wise copy is rebuilt from it at the end, one for every slack added so far too.
bool room_for_slack(const MipPresolveContext *ctx, int added) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix, *rw = lp->row_matrix;
  return lp->extra_col_used < lp->extra_col_capacity && lp->col_count < cw->vector_capacity &&
         cw->nz_capacity - cw->start[lp->col_count] >= 1 &&
         rw->nz_capacity - rw->start[lp->row_count] >= added + 1;
}

bool inequality(const BbLpData *lp, int i) {
  return lp->row_sense[i] == kSenseLess || lp->row_sense[i] == kSenseGreater;
}

// Opens column s = `col_count` of the extra room as a continuous column of cost 0 and bounds
// [lower, upper] with an empty column-wise vector (there is room).
int open_column(MipPresolveContext *ctx, PresolveCounters *counters, double lower, double upper) {
  BbLpData *lp = ctx->lp;
  const int s = lp->col_count;
  lmatrix_extend_vectors(lp->col_matrix, s + 1);
  ctx->col_status[s] = 0;
  ctx->lower[s] = lower;
  ctx->upper[s] = upper;
  ctx->costs[s] = 0;
  ctx->binary_marks[s] = 0;
  if (ctx->stack && ctx->stack->col_marks) ctx->stack->col_marks[s] = 0;
  if (ctx->ip && s < static_cast<int>(ctx->ip->int_map.size())) ctx->ip->int_map[s] = -1;
  lp->col_flags[s] = 0;
  if (s < static_cast<int>(lp->lower.size())) lp->lower[s] = lower;
  if (s < static_cast<int>(lp->upper.size())) lp->upper[s] = upper;
  ++lp->col_count;
  ++lp->extra_col_used;
  ++counters->cols;
  return s;
}

// Appends the slack of inequality row i, bounds [0, upper] (there is room), and makes the row an
// equation.
void append_slack(MipPresolveContext *ctx, PresolveCounters *counters, int i,
                  double upper = kSlackUpper) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *cw = lp->col_matrix;
  const int s = open_column(ctx, counters, 0, upper);
  const int p = cw->start[s];
  cw->index[p] = i;
  cw->value[p] = lp->row_sense[i];
  cw->start[s + 1] = p + 1;
  ctx->col_status[s] = 1;
  lp->row_sense[i] = kSenseEqual;
  bblpdata_mark_stale(lp, i);
  ++counters->nnz;
}

// The rows of these classes take a slack whatever their columns.
bool slack_class(int cls) {
  switch (cls) {
    case kRowBinarySwitch:
    case kRowOneBinaryMixed:
    case kRowMixed:
    case kRowVariableBound:
    case kRowContinuous:
    case kRowBinarySwitchTight:
    case kRowOneBinaryTight:
    case kRowContinuousUniform:
    case kRowBinarySwitchWeak:
    case kRowIntegerManyContinuous:
      return true;
    default:
      return false;
  }
}

bool has_continuous_entry(const MipPresolveContext *ctx, int i) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] != 0 && ctx->col_status[j] >= 0 && mippresl_integer_index(ctx, j) < 0)
      return true;
  }
  return false;
}

// Finishes a visit that appended slacks: the row-wise copy follows the column-wise one.
int finish_appending(MipPresolveContext *ctx, int added) {
  if (added == 0) return 0;
  if (!presolve_rebuild_rowwise(ctx->lp)) return -kPassNoMemory;
  count_appended(ctx);
  return added;
}

// The row's sums without the terms of a column of coefficient c and bounds b.
struct RowRest {
  int min_finite, max_finite, others;
  double min_residual, max_residual;
};

RowRest row_without(const BbLpData *lp, int r, double c, const BbColumnBounds &b) {
  RowRest rest{lp->min_finite[r], lp->max_finite[r], lp->term_count[r] - 1, lp->min_residual[r],
               lp->max_residual[r]};
  if (b.lo_finite) {
    if (c > 0)
      --rest.min_finite, rest.min_residual += c * b.lo;
    else
      --rest.max_finite, rest.max_residual += c * b.lo;
  }
  if (b.up_finite) {
    if (c >= 0)
      --rest.max_finite, rest.max_residual += c * b.up;
    else
      --rest.min_finite, rest.min_residual += c * b.up;
  }
  return rest;
}

// The live entry of a column of one row: its position, or -1.
int single_entry(const MipPresolveContext *ctx, int j) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  int found = -1;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (cw->value[p] == 0 || mippresl_row_deleted(ctx->lp, cw->index[p])) continue;
    if (found >= 0) return -1;
    found = p;
  }
  return found;
}

// Removes slack j of equation r (coefficient c) when the rest of the row implies one of its
// bounds; the row takes the other one. Returns 1 when it went.
int remove_if_implied(MipPresolveContext *ctx, PresolveCounters *counters, int j, int r, double c) {
  BbLpData *lp = ctx->lp;
  const double zero_tol = tolerances(ctx).zero_tol;
  mippresl_refresh_row(ctx, r);
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  const bool lower_finite = b.lo_finite, upper_finite = b.up_finite;
  const RowRest rest = row_without(lp, r, c, b);
  const bool max_full = rest.max_finite == rest.others, min_full = rest.min_finite == rest.others;
  const bool lower_implied = !lower_finite ||
                             (max_full && c > 0 && b.lo <= rest.max_residual / c + zero_tol) ||
                             (min_full && c < 0 && b.lo <= rest.min_residual / c + zero_tol);
  const bool upper_implied = !upper_finite ||
                             (max_full && c < 0 && b.up >= rest.max_residual / c - zero_tol) ||
                             (min_full && c > 0 && b.up >= rest.min_residual / c - zero_tol);
  // The row keeps the bound that is not implied; a slack with neither bound finite would leave
  // the row free, and one with neither implied binds both ways: both stay.
  double bound = 0;
  int sense = kSenseEqual;
  if (lower_finite && upper_implied) {
    bound = b.lo;
    sense = c > 0 ? kSenseLess : kSenseGreater;
  } else if (upper_finite && lower_implied) {
    bound = b.up;
    sense = c > 0 ? kSenseGreater : kSenseLess;
  } else {
    return 0;
  }
  mippresl_drop_graph_node(ctx, j);
  ctx->rhs[r] -= c * bound;
  lp->row_sense[r] = sense;
  bblpdata_mark_stale(lp, r);
  ctx->col_status[j] = -1;
  --counters->cols;
  --counters->nnz;
  return 1;
}

int spread_too_wide(const BbLpData *lp, int r) {
  const SparseMatrix *rw = lp->row_matrix;
  double smallest = 0, largest = 0;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const double a = std::fabs(rw->value[p]);
    if (a == 0) continue;
    smallest = smallest == 0 ? a : std::min(smallest, a);
    largest = std::max(largest, a);
  }
  return smallest * kCoefficientSpread <= largest;
}

// The single row of each direction that blocks column j's move: -1 none, -2 more than one.
struct Locks {
  int down = -1, up = -1;
  bool rejected = false;
};

void note_lock(int *slot, int r) {
  *slot = *slot == -1 ? r : -2;
}

Locks blocking_rows(const MipPresolveContext *ctx, int j) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  Locks locks;
  for (int p = cw->start[j]; p < cw->start[j + 1] && !locks.rejected; ++p) {
    const int r = cw->index[p];
    const double a = cw->value[p];
    if (a == 0 || mippresl_row_deleted(lp, r)) continue;
    const int sense = lp->row_sense[r];
    if (sense == kSenseEqual || (lp->row_flags[r] & (kRowNonlinear | kRowTight))) {
      locks.rejected = true;
    } else if (sense != kSenseFree) {
      note_lock(a * sense > 0 ? &locks.up : &locks.down, r);
    }
  }
  return locks;
}

bool blocking_candidate(const MipPresolveContext *ctx, int q) {
  const BbIpData *ip = ctx->ip;
  const int j = ip->int_col_list[q];
  return ctx->col_status[j] >= 0 && std::fabs(ctx->costs[j]) > kBlockingCost &&
         ctx->lower[j] != ctx->upper[j] && ip->int_lower[q] > kIntLowerInfinite &&
         ip->int_upper[q] < kIntUpperInfinite && !mippresl_column_nonlinear(ctx->lp, j);
}

bool down_class(int cls) {
  return cls == kRowOneBinaryMixed || cls == kRowMixed || cls == kRowInteger ||
         cls == kRowIntegerManyContinuous;
}

bool up_class(int cls) {
  return cls == kRowMixed || cls == kRowInteger || cls == kRowIntegerManyContinuous;
}

// Row r blocks a cost-favoured move: 1 when it got a slack, 0 when the side it blocks is bounded
// by its other columns or it is spread too wide, -1 when no further slack can be appended.
int give_blocking_slack(MipPresolveContext *ctx, PresolveCounters *counters, int32_t *marks, int r,
                        int added) {
  BbLpData *lp = ctx->lp;
  mippresl_refresh_row(ctx, r);
  const int finite = lp->row_sense[r] == kSenseLess ? lp->min_finite[r] : lp->max_finite[r];
  if (finite == lp->term_count[r] || spread_too_wide(lp, r)) return 0;
  if (marks[r] || mippresl_row_deleted(lp, r) || mippresl_row_excluded(lp, r) ||
      !inequality(lp, r) || lp->term_count[r] < 2 || !room_for_slack(ctx, added))
    return -1;
  append_slack(ctx, counters, r);
  marks[r] = 1;
  return 1;
}

}  // namespace

int mippre_add_row_slacks(MipPresolveContext *ctx, PresolveCounters *counters,
                          int variable_bound_rows) {
  BbLpData *lp = ctx->lp;
  if (!prepare_copies(ctx)) return kPassNoMemory;
  int added = 0;
  for (int i = 0; i < lp->row_count; ++i) {
    if (lp->row_flags[i] & (kRowIgnored | kRowNonlinear | kRowKeepsNoSlack)) continue;
    const int cls = lp->row_class[i];
    if (!slack_class(cls) && !has_continuous_entry(ctx, i)) continue;
    if (!inequality(lp, i)) continue;
    mippresl_refresh_row(ctx, i);
    if (!room_for_slack(ctx, added) || lp->term_count[i] <= 1) continue;
    if (cls == kRowBinarySwitch || cls == kRowBinarySwitchTight ||
        (cls == kRowVariableBound && !variable_bound_rows))
      continue;
    if (lp->extra_col_used == lp->extra_col_capacity) break;
    if (added == 0 && !make_value_room(ctx)) return kPassNoMemory;
    append_slack(ctx, counters, i);
    ++added;
  }
  const int r = finish_appending(ctx, added);
  return r < 0 ? kPassNoMemory : r > 0;
}

int mippre_remove_implied_slacks(MipPresolveContext *ctx, PresolveCounters *counters) {
  BbLpData *lp = ctx->lp;
  if (!prepare_copies(ctx)) return -kPassNoMemory;
  int removed = 0;
  for (int j = lp->col_count - lp->extra_col_used; j < lp->col_count; ++j) {
    if (ctx->col_status[j] != 1 || ctx->costs[j] != 0 || mippresl_column_nonlinear(lp, j)) continue;
    const int p = single_entry(ctx, j);
    if (p < 0) continue;
    const int r = lp->col_matrix->index[p];
    if (lp->row_sense[r] != kSenseEqual || mippresl_row_excluded(lp, r)) continue;
    removed += remove_if_implied(ctx, counters, j, r, lp->col_matrix->value[p]);
  }
  if (removed > 0 && !prepare_copies(ctx)) return -kPassNoMemory;
  return removed;
}

int mippre_slack_blocking_rows(MipPresolveContext *ctx, PresolveCounters *counters,
                               int32_t *row_marks) {
  BbLpData *lp = ctx->lp;
  if (!prepare_copies(ctx)) return -kPassNoMemory;
  std::fill(row_marks, row_marks + lp->row_count, 0);
  const double feas_tol = tolerances(ctx).feas_tol;
  int added = 0;
  for (int q = 0; q < ctx->ip->int_col_count; ++q) {
    if (!blocking_candidate(ctx, q)) continue;
    const int j = ctx->ip->int_col_list[q];
    const Locks locks = blocking_rows(ctx, j);
    if (locks.rejected) continue;
    const double pull = ctx->costs[j] * lp->obj_sign;
    if (locks.down >= 0 && !row_marks[locks.down] && pull >= feas_tol &&
        down_class(lp->row_class[locks.down])) {
      const int result = give_blocking_slack(ctx, counters, row_marks, locks.down, added);
      if (result < 0) break;
      added += result;
    }
    if (locks.up >= 0 && pull <= -feas_tol && !row_marks[locks.up] &&
        up_class(lp->row_class[locks.up])) {
      const int result = give_blocking_slack(ctx, counters, row_marks, locks.up, added);
      if (result < 0) break;
      added += result;
    }
  }
  if (added > 0 && !make_value_room(ctx)) return -kPassNoMemory;
  return finish_appending(ctx, added);
}

int mippre_append_range_slacks(MipPresolveContext *ctx, PresolveCounters *counters, int count,
                               const int *rows, const double *uppers) {
  if (count == 0) return 0;
  if (!prepare_copies(ctx) || !make_value_room(ctx)) return -kPassNoMemory;
  int added = 0;
  while (added < count && room_for_slack(ctx, added)) {
    append_slack(ctx, counters, rows[added], uppers[added]);
    ++added;
  }
  return finish_appending(ctx, added);
}

int mippre_open_appended_column(MipPresolveContext *ctx, PresolveCounters *counters, double lower,
                                double upper) {
  const BbLpData *lp = ctx->lp;
  if (lp->extra_col_used >= lp->extra_col_capacity ||
      lp->col_count >= lp->col_matrix->vector_capacity)
    return -1;
  if (!make_value_room(ctx)) return -kPassNoMemory;
  const int s = open_column(ctx, counters, lower, upper);
  count_appended(ctx);
  return s;
}
