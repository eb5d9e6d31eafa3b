// Node bound propagation (see node_bound_propagation.h).
#include "mip/propagation/node_bound_propagation.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/node_pool.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/int_tightening_records.h"
#include "mip/propagation/node_propagation_data.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/row_checks.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata_activity.h"

namespace {

// Returned through *error when the node's propagation data cannot be allocated.
constexpr int kOutOfMemory = 2001;
// Returned when one of the bandb_modify_*_bounds calls reports failure; the callers pass it on as
// an error code, not as infeasibility.
constexpr int kModelRefused = 2015;
constexpr int kWalkEnabled = 0x80;
// bandb_propagate_bounds ends with the first round that finds nothing, and after 11 rounds in any
// case. Each bound found on the way holds by itself, so stopping at the limit only gives up
// further tightening.
constexpr int kMostRounds = 11;
// The budget for equality-row lifting in one propagation: a lift that finds something costs one
// credit and a fruitless one costs both, so at most two lifts run.
constexpr int kEqualityCredits = 2;
// Values of w->marks, which is indexed by column and not by integer position. 0 means the column
// takes part in every step; the link records, the minimum levels and the walk pass over either
// nonzero mark, while the multiple rounding and step b pass over this one only.
constexpr int kMarkOtherBlock = -1;
constexpr int kMarkWalked = 1;

// Without class data every row counts as class 0. The cast keeps classes above 127 from turning
// negative where char is signed.
int row_class_of(const BbLpData *lp, int i) {
  return lp->row_class.empty() ? 0 : static_cast<unsigned char>(lp->row_class[i]);
}

const int *int_map_of(const MipBnbContext *ctx) {
  return ctx->ipdata.int_map.empty() ? nullptr : ctx->ipdata.int_map.data();
}

// One row's activity data as the row test reads it: complete sides, sides complete but one, and
// the residuals H (minimum side) and Lo (maximum side).
struct RowActivity {
  bool min_complete, min_but_one, max_complete, max_but_one;
  double h, lo;
};

// A side is complete when all of the row's terms have a finite contribution to it, and complete
// but one when exactly one is missing. The result is a copy, so it must be read again after a
// recompute.
RowActivity activity_of(const BbLpData *lp, int i) {
  const int n = lp->term_count[i];
  return RowActivity{lp->min_finite[i] == n,     lp->min_finite[i] == n - 1, lp->max_finite[i] == n,
                     lp->max_finite[i] == n - 1, lp->min_residual[i],        lp->max_residual[i]};
}

// h is the room between the smallest activity and the right-hand side, and lo the same for the
// largest. With right-hand side 4 and activity in [5, 7], h = -1 and lo = -3, so h < -t reports
// the row; with activity in [1, 3], lo = 1 > t does. h below lo means that the extremes themselves
// have crossed.
bool two_sided_violated(const RowActivity &a, double t) {
  return a.h < a.lo - t || a.h < -t || a.lo > t;
}

bool less_row_suspect(const RowActivity &a, double t) {
  // The crossing test widens its tolerance with the size of the residual: with t = 1e-6 and h =
  // 999 the gap must exceed 1e-3. The test against the right-hand side keeps the plain tolerance.
  return a.min_complete && (a.h < -t || (a.max_but_one && a.h < a.lo - t * (std::fabs(a.h) + 1)));
}

bool greater_row_suspect(const RowActivity &a, double t) {
  return a.max_complete && (a.lo > t || (a.min_but_one && a.h < a.lo - t * (std::fabs(a.lo) + 1)));
}

// Whether the row's verdict at tolerance t is "infeasible".
bool row_violated(const BbLpData *lp, int i, const RowActivity &a, double t) {
  switch (lp->row_sense[i]) {
    case kSenseEqual:
      return a.min_complete && a.max_complete && two_sided_violated(a, t);
    case kSenseLess:
      return less_row_suspect(a, t);
    case kSenseGreater:
      return greater_row_suspect(a, t);
    default:
      return false;
  }
}

// The stored sums suggest a verdict that a recompute should confirm.
bool verdict_suggested(const BbLpData *lp, int i, double tol, bool want_redundancy) {
  // These tests use the plain tolerance where row_violated scales the crossing test by the
  // residual, so whatever row_violated would report at the same tolerance is suggested here too. A
  // redundancy hint counts only when the caller asked for redundancy, which saves recomputes
  // otherwise.
  const RowActivity a = activity_of(lp, i);
  switch (lp->row_sense[i]) {
    case kSenseEqual:
      return a.min_complete && a.max_complete && two_sided_violated(a, tol);
    case kSenseLess:
      return (a.min_complete && a.h < -tol) ||
             (a.min_complete && a.max_but_one && a.h < a.lo - tol) ||
             (a.max_but_one && a.lo > tol && want_redundancy);
    case kSenseGreater:
      return (a.max_complete && a.lo > tol) ||
             (a.max_complete && a.min_but_one && a.h < a.lo - tol) ||
             (a.min_but_one && a.h < -tol && want_redundancy);
    default:
      return false;
  }
}

// A row that can never be violated. A row the search holds as an equality while its sense says
// otherwise (kRowTight) is never called redundant.
bool row_redundant(const BbLpData *lp, int i, const RowActivity &a, double tiny, double zt) {
  if (lp->row_flags[i] & kRowTight) return false;
  switch (lp->row_sense[i]) {
    case kSenseLess:
      // Either the largest activity stays within the right-hand side, or the two residuals
      // coincide and nothing in the row can move any more. The second case proves redundancy only
      // because the caller has already tested the row with row_violated and found it satisfied.
      // Equality rows reach the default and are not called redundant.
      return a.max_but_one && (a.lo > -tiny || (a.min_complete && std::fabs(a.h - a.lo) < zt));
    case kSenseGreater:
      return a.min_but_one && (a.h < tiny || (a.max_complete && std::fabs(a.h - a.lo) < zt));
    default:
      return false;
  }
}

void recompute_row(MipBnbContext *ctx, BbLpData *lp, int i, const double *lower,
                   const double *upper) {
  // Rebuilds the row's sums from the current integer arrays for the integer columns and from the
  // double bounds for the rest, so lower and upper must be the bounds the other rows' sums were
  // built with.
  bblpdata_recompute_row_model(ctx->model, lp, lower, upper, ctx->node.row_rhs.data(),
                               int_map_of(ctx), ctx->ipdata.int_lower.data(),
                               ctx->ipdata.int_upper.data(), i);
}

// The verdict on a row outside the exact classes: it must stay violated at the tolerance scaled
// by the row's size, except a G row of small size, which fails at the plain one.
bool violated_at_scaled_tolerance(const MipBnbContext *ctx, const BbLpData *lp, int i,
                                  const RowActivity &a, double tol) {
  const std::vector<double> &big = ctx->structure.row_max_coef;
  const double coef = i < static_cast<int>(big.size()) ? big[i] : 0;
  const double r = std::max(std::fabs(ctx->node.row_rhs[i]), coef);
  // The caller has already found the row violated at tol, so returning true here lets that verdict
  // stand.
  if (lp->row_sense[i] == kSenseGreater && r < 100) return true;
  // With tol = 1e-6, a size of 100 gives (10 + 1) * 1e-6 = 1.1e-5, while a size of 10000 would
  // give 1.01e-4 and is capped at 1e-4.
  return row_violated(lp, i, a, std::min(1e-4, (std::sqrt(r) + 1) * tol));
}

BbObjectiveLimits objective_limits(const MipBnbContext *ctx) {
  const double s = ctx->lpdata.obj_sign;
  BbObjectiveLimits obj{0, s * -1e30, s * 1e30};
  // The best bound only limits the objective from below where the objective lies on a grid, as
  // the one-column bounds take it.
  if (!ctx->lpdata.has_nonlinear && ctx->bounds.obj_grid > 0 && ctx->bounds.best_bound > -1e30)
    obj.first_limit = ctx->bounds.best_bound * s;
  // An incumbent takes precedence over a cutoff. With neither, second_limit stays at its infinite
  // start and use_obj is not raised, even if the best bound has set first_limit.
  if (ctx->outcome.mip_status == 3) {
    obj.second_limit = ctx->incumbent.incumbent_obj * s;
    obj.use_obj = 1;
  } else if (ctx->incumbent.usecutoffobj) {
    obj.second_limit = ctx->incumbent.cutoffobj;
    obj.use_obj = 1;
  }
  return obj;
}

bool walk_enabled(const MipBnbContext *ctx) {
  return (ctx->settings.prelevel_tree & kWalkEnabled) != 0;
}

// The implications of fixed binary j through the family's walk: the count, negative when they
// contradict. They go to the integer arrays like the rows' fixings, which the caller records or
// undoes (a trial's propagation must leave the node and the global bounds alone).
int walk_from(MipBnbContext *ctx, int j, BoundPropagationWork *w, double *lower, double *upper) {
  return propagator_implications(ctx, MipCallPlace::kNodeStart, j, w->walk.data(), kWalkInArrays,
                                 lower, upper);
}

void mark_blocks(const MipBnbContext *ctx, BoundPropagationWork *w) {
  // Marks last for one propagation: the walked marks of the previous call must go, or columns
  // fixed now would not have their implications followed.
  std::fill(w->marks.begin(), w->marks.end(), 0);
  const BnbBlockState &b = ctx->blocks;
  if (b.block_count == 0 || b.cur_block < 0 || b.col_block.empty()) return;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    // col_block counts blocks from 1 and cur_block from 0: while block 2 is current, the columns
    // with col_block 3 stay unmarked. Without an active block no column is excluded.
    if (b.col_block[j] != b.cur_block + 1) w->marks[j] = kMarkOtherBlock;
  }
}

void set_int_lower(MipBnbContext *ctx, int p, int value) {
  // The activity sums are adjusted by the step from the old bound to the new one, so this call
  // must come before the array is overwritten. Writing int_lower directly would leave the sums of
  // all the column's rows out of step with the bounds.
  bblpdata_int_lower_changed(&ctx->lpdata, ctx->ipdata.int_col_list[p], ctx->ipdata.int_lower[p],
                             value);
  ctx->ipdata.int_lower[p] = value;
}

void set_int_upper(MipBnbContext *ctx, int p, int value) {
  bblpdata_int_upper_changed(&ctx->lpdata, ctx->ipdata.int_col_list[p], ctx->ipdata.int_upper[p],
                             value);
  ctx->ipdata.int_upper[p] = value;
}

// Step a: integer bounds moved to the values the multiple rule allows. -1 when a column has none.
int round_to_multiples(MipBnbContext *ctx, const MultipleRules *rules,
                       const BoundPropagationWork &w, int *result) {
  if (!rules || rules->mult_coef.empty()) return 0;
  BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const int a = rules->mult_coef[j];
    if (a <= 0 || w.marks[j] == kMarkOtherBlock) continue;
    int lo = ip.int_lower[p], up = ip.int_upper[p];
    // The lower bound is rounded first, against the upper bound as it stands; the upper bound is
    // then rounded against the new lower one.
    bandb_round_int_bounds_to_multiple(ctx, j, a, rules->mult_div[j], &lo, nullptr, up, up);
    if (lo > ip.int_lower[p]) {
      set_int_lower(ctx, p, lo);
      *result = 1;
      // The crossed bound is already in the array and in the sums at this point. The caller has to
      // put the earlier bounds back, as bandb_node_propagate does from prev_lower and prev_upper.
      if (lo > ip.int_upper[p]) return -1;
    }
    bandb_round_int_bounds_to_multiple(ctx, j, a, rules->mult_div[j], nullptr, &up, lo, lo);
    if (up < ip.int_upper[p]) {
      set_int_upper(ctx, p, up);
      *result = 1;
    }
  }
  return 0;
}

// Queues the integer columns of every row of column j not yet seen this round.
void queue_row_neighbours(const MipBnbContext *ctx, int j, BoundPropagationWork *w, int *tail) {
  const BbColumnEntries col = bblpdata_column_entries(&ctx->lpdata, j);
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int e = 0; e < col.count; ++e) {
    const int i = lmatrix_plain_index(col.rows[e]);
    // row_seen has one slot per row below row_count, so entries of later rows are dropped before
    // it is read. A row shared by several changed columns is scanned once.
    if (i >= ctx->lpdata.row_count || w->row_seen[i]) continue;
    w->row_seen[i] = 1;
    for (int f = rows->start[i]; f < rows->start[i + 1]; ++f) {
      const int k = lmatrix_plain_index(rows->index[f]);
      // listed lets a column enter the queue once however many rows it shares with the changed
      // columns, which is why one slot per column is enough. The changed column is found in its
      // own rows and so is examined again too.
      if (w->listed[k] || bnb_int_index(ctx, k) < 0) continue;
      w->listed[k] = 1;
      w->queue[(*tail)++] = k;
    }
  }
}

// The columns step b examines this round: the neighbours of the changed columns, or all.
int build_queue(const MipBnbContext *ctx, int changed_count, bool all, BoundPropagationWork *w) {
  int tail = 0;
  // With all set, the changed columns are ignored and every round looks at every integer column.
  if (all) {
    for (int p = 0; p < ctx->ipdata.int_col_count; ++p)
      w->queue[tail++] = ctx->ipdata.int_col_list[p];
    return tail;
  }
  for (int q = 0; q < changed_count; ++q) queue_row_neighbours(ctx, w->changed[q], w, &tail);
  // Both marker arrays must be zero again before the next round, or its rows and columns would be
  // taken as already seen. The columns to clear are exactly those in the queue.
  for (int q = 0; q < tail; ++q) w->listed[w->queue[q]] = 0;
  std::fill(w->row_seen.begin(), w->row_seen.end(), 0);
  return tail;
}

// Step b over the queued columns: the integer bounds their rows imply. Returns the columns
// changed (or -1 when bounds cross); *fixed counts the fixings.
int tighten_queued(MipBnbContext *ctx, int count, const BoundPropagationWork &w,
                   const BbObjectiveLimits &obj, double *lower, double *upper, int *fixed) {
  BbIpData &ip = ctx->ipdata;
  int changed = 0;
  for (int q = 0; q < count; ++q) {
    const int j = w.queue[q];
    if (w.marks[j] == kMarkOtherBlock) continue;
    // The call works on the live integer arrays, so a column later in the queue already profits
    // from bounds tightened earlier in the same round. A result of 2 is a tightening that fixed
    // the column, and it counts both as a change and as a fixing.
    const int r = bblpdata_tighten_int_column(
        j, &ctx->lpdata, BbIntTarget{nullptr, 0, 0}, ctx->settings.inttol, obj, ip.int_map.data(),
        ip.int_lower.data(), ip.int_upper.data(), ctx->node.row_rhs.data(), lower, upper, nullptr);
    if (r < 0) return -1;
    if (r > 0) ++changed;
    if (r == 2) ++*fixed;
  }
  return changed;
}

// Step c: the lower bounds the link records give while their triggers are at 1.
int apply_link_records(MipBnbContext *ctx, const BoundPropagationWork &w) {
  int k = 0;
  for (const ImpliedLowerRecord &r : ctx->branch.implied_lower_list) {
    const int pt = r.trigger >= 0 ? bnb_int_index(ctx, r.trigger) : -1;
    const int pg = r.target >= 0 ? bnb_int_index(ctx, r.target) : -1;
    // A trigger counts as being at 1 once its lower bound is at least 1. Targets in another block
    // or already walked are left alone.
    if (pt < 0 || pg < 0 || ctx->ipdata.int_lower[pt] < 1 || w.marks[r.target] != 0) continue;
    // Keeps the cast below within the int range; the negated form rejects NaN as well. The cast
    // drops the fraction, so 2.7 gives the bound 2 and -2.7 gives -2, neither above the next
    // integer up.
    if (!(r.value > -2147483646.0 && r.value < 2147483645.0)) continue;
    const int v = static_cast<int>(r.value);
    if (ctx->ipdata.int_lower[pg] >= v) continue;
    set_int_lower(ctx, pg, v);
    ++k;
  }
  return k;
}

// Step d: a column with a minimum level that rose above the lower bound it has at the node is
// at least its level. Only the columns with a level: the array holds 0 for the others, which a
// negative lower bound lies below.
int apply_minimum_levels(MipBnbContext *ctx, const BoundPropagationWork &w) {
  BbIpData &ip = ctx->ipdata;
  if (ip.int_min_level.empty()) return 0;
  int k = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const int level = ip.int_min_level[p];
    // The margin of 0.5 asks for a rise of at least one whole unit above the node's bound. With
    // node bound 0 and level 5, a column still at 0 is left there, while one raised to 1 moves on
    // to 5.
    if (level > 0 && ip.int_lower[p] > ctx->node.col_lower[j] + 0.5 && ip.int_lower[p] < level &&
        w.marks[j] == 0) {
      set_int_lower(ctx, p, level);
      ++k;
    }
  }
  return k;
}

// Step f's walk: every binary the round fixed that was free before the caller's change.
int walk_new_fixings(MipBnbContext *ctx, const BoundPropagationInput &in, BoundPropagationWork *w,
                     int *changes) {
  // Without the bounds from before the change there is no telling which binaries are newly fixed,
  // so the step is left out. The return value is 0 or a negative contradiction; the number of
  // fixings goes to *changes.
  if (!in.prev_lower || !in.prev_upper || !walk_enabled(ctx)) return 0;
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (in.prev_lower[p] != 0 || in.prev_upper[p] != 1 || ip.int_lower[p] != ip.int_upper[p] ||
        w->marks[j] != 0)
      continue;
    const int n = walk_from(ctx, j, w, in.lower, in.upper);
    if (n < 0) return n;
    *changes += n;
    // A column is walked once per propagation. Binaries fixed by this walk are still unmarked, so
    // this loop or a later round visits them as well, which finds their neighbours already
    // settled.
    w->marks[j] = kMarkWalked;
  }
  return 0;
}

// The columns whose integer bounds moved since the round began.
int collect_changed(const MipBnbContext *ctx, BoundPropagationWork *w) {
  const BbIpData &ip = ctx->ipdata;
  int n = 0;
  for (int p = 0; p < ip.int_col_count; ++p)
    if (ip.int_lower[p] != w->round_lower[p] || ip.int_upper[p] != w->round_upper[p])
      w->changed[n++] = ip.int_col_list[p];
  return n;
}

}  // namespace

// Tests each row's activity range against its right-hand side. Returns 0 when no row fails, -1 for
// a failing row of an exact class and -1 - i for another row i, so row 4 gives -5; callers should
// test for a negative result, since row 0 gives -1 too. After a negative result the entries of
// redundant past the failing row have not been written.
int bandb_check_row_activities(MipBnbContext *ctx, BbLpData *lp, double tol, double zt,
                               int *redundant, const double *lower, const double *upper) {
  // Redundancy is judged more strictly than violation: tol = 1e-6 gives 1e-8, and a coarse tol =
  // 1e-4 is held at 1e-7.
  const double tiny = std::min(1e-7, tol / 100);
  for (int i = 0; i < lp->row_count; ++i) {
    if (redundant) redundant[i] = 0;
    const int cls = row_class_of(lp, i);
    const int flags = lp->row_flags[i];
    if (lp->row_sense[i] == kSenseFree || (flags & kRowIgnored) || cls == kRowSkipped) {
      // A row that imposes nothing here counts as redundant without its sums being looked at. A
      // nonlinear row, by contrast, gets no verdict and keeps its 0.
      if (redundant) redundant[i] = 1;
      continue;
    }
    if (flags & kRowNonlinear) continue;
    // Exact classes and rows with integral coefficients are judged on their stored sums unless
    // they are marked stale. For other rows the stored sums only raise a suspicion, and the
    // recompute decides.
    const bool trusted = bandb_row_class_is_exact(cls) || (flags & kRowIntegralCoefs);
    if ((flags & kRowStale) || (!trusted && verdict_suggested(lp, i, tol, redundant != nullptr)))
      recompute_row(ctx, lp, i, lower, upper);
    const RowActivity a = activity_of(lp, i);
    if (row_violated(lp, i, a, tol)) {
      if (bandb_row_class_is_exact(cls)) return -1;
      if (violated_at_scaled_tolerance(ctx, lp, i, a, tol)) return -1 - i;
      // Violated at tol but not at the scaled tolerance: the row is too close to call, so it is
      // neither reported nor marked redundant.
      continue;
    }
    if (redundant && row_redundant(lp, i, a, tiny, zt)) redundant[i] = 1;
  }
  return 0;
}

void bandb_copy_int_bounds(const BbIpData &ip, int *lower, int *upper) {
  std::copy_n(ip.int_lower.begin(), ip.int_col_count, lower);
  std::copy_n(ip.int_upper.begin(), ip.int_col_count, upper);
}

// marks, listed, queue, changed and walk are indexed by column or hold columns, row_seen goes by
// row, and the two round arrays go by integer position. Returns 0, or the code of the first
// allocation that failed.
int bandb_size_propagation_work(const MipBnbContext *ctx, BoundPropagationWork *w) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count, k = ctx->ipdata.int_col_count;
  for (std::vector<int> *v : {&w->marks, &w->listed, &w->queue, &w->changed, &w->walk})
    if (int rc = bandb_assign_zeroed(v, n)) return rc;
  if (int rc = bandb_assign_zeroed(&w->row_seen, m)) return rc;
  if (int rc = bandb_assign_zeroed(&w->round_lower, k)) return rc;
  return bandb_assign_zeroed(&w->round_upper, k);
}

// Repeats the steps until a round finds nothing or the limit is reached. Returns a negative value
// when a contradiction was found, 1 when some integer bound moved and 0 otherwise; *changes counts
// fixings only, so it can be 0 while the result is 1. The bounds are moved in the integer arrays
// and their sums, and after a contradiction they stay partly moved, so the caller needs its own
// copy to go back to.
int bandb_propagate_bounds(MipBnbContext *ctx, const BoundPropagationInput &in,
                           BoundPropagationWork *w, int *changes) {
  *changes = 0;
  BbIpData &ip = ctx->ipdata;
  mark_blocks(ctx, w);
  const BbObjectiveLimits obj = objective_limits(ctx);
  double *lower = in.lower, *upper = in.upper;
  int result = 0;
  // A column the caller has just fixed is walked before the first round, so the rows already see
  // its implications. Its mark then keeps the later walks from repeating the work.
  if (in.fixed_column >= 0 && walk_enabled(ctx)) {
    const int n = walk_from(ctx, in.fixed_column, w, lower, upper);
    if (n < 0) return n;
    *changes += n;
    if (n) result = 1;
    if (bnb_int_index(ctx, in.fixed_column) >= 0) w->marks[in.fixed_column] = kMarkWalked;
  }
  const bool all = in.seed_count < 0;
  int changed_count = all ? 0 : std::min(in.seed_count, ctx->lpdata.col_count);
  // The seeds stand in for the columns changed by a previous round, so the first round examines
  // only the columns that share a row with them.
  if (!all) std::copy(in.seed_cols, in.seed_cols + changed_count, w->changed.begin());
  int credits = 0;
  for (int round = 0;;) {
    // The snapshot comes before any step of the round, because collect_changed compares with it to
    // find what all the steps moved together.
    bandb_copy_int_bounds(ip, w->round_lower.data(), w->round_upper.data());
    if (round_to_multiples(ctx, in.rules, *w, &result) < 0) return -1;
    int fixed = 0;
    const int queued = build_queue(ctx, changed_count, all, w);
    int k = tighten_queued(ctx, queued, *w, obj, lower, upper, &fixed);
    if (k < 0) return -1;
    *changes += fixed;
    k += apply_link_records(ctx, *w);
    k += apply_minimum_levels(ctx, *w);
    // Equality rows are lifted only when the cheaper steps found nothing. Whatever the lift finds
    // makes k nonzero and so earns another round.
    if (k == 0 && credits < kEqualityCredits) {
      k = bblpdata_lift_equality_rows(&ctx->lpdata, nullptr, ctx->settings.inttol,
                                      ip.int_map.data(), ip.int_lower.data(), ip.int_upper.data(),
                                      ctx->node.row_rhs.data(), lower, upper, nullptr, nullptr,
                                      w->marks.data(), &fixed, 0, 0);
      if (k < 0) return k;
      *changes += fixed;
      credits += k == 0 ? 2 : 1;
    }
    if (k != 0) {
      result = 1;
      // The row test comes before the walk, so an infeasible round ends without following
      // implications. No redundancy is asked for, which also avoids the recomputes that only a
      // redundancy hint would cause.
      const int r = bandb_check_row_activities(ctx, &ctx->lpdata, ctx->settings.feas_tol,
                                               ctx->settings.zero_tol, nullptr, lower, upper);
      if (r < 0) return r;
      if (int n = walk_new_fixings(ctx, in, w, changes)) return n;
    }
    // Collected after the walk, so that the columns it fixed also have their rows examined in the
    // next round.
    changed_count = collect_changed(ctx, w);
    if (k == 0 || ++round >= kMostRounds) return result;
  }
}

// For a column j that has been fixed, goes through its set-packing-like rows and fixes the free
// binaries whose value the row now dictates, recording each one at the current node. Returns the
// number fixed, or -1 when a row or an implication cannot be satisfied. When *error is set, the
// count covers only what was done before the failure. A column j that is not integer or not fixed
// gives 0.
int bandb_fix_gub_partners(int j, MipBnbContext *ctx, int *work, int *new_lower, int *new_upper,
                           int *error) {
  *error = 0;
  BbIpData &ip = ctx->ipdata;
  BbLpData &lp = ctx->lpdata;
  const int p = bnb_int_index(ctx, j);
  if (p < 0 || ip.int_lower[p] != ip.int_upper[p] || !lp.row_matrix) return 0;
  const double tol = ctx->settings.feas_tol;
  const double *lower = ctx->node.col_lower.data(), *upper = ctx->node.col_upper.data();
  IntRecordTarget target;
  target.node = ctx->tree.cur_node;
  target.lower = ctx->node.col_lower.data(), target.upper = ctx->node.col_upper.data();
  int fixed = 0;
  const BbColumnEntries col = bblpdata_column_entries(&lp, j);
  for (int e = 0; e < col.count; ++e) {
    const int i = lmatrix_plain_index(col.rows[e]);
    const int cls = row_class_of(&lp, i);
    if (i >= lp.row_count ||
        (cls != kRowSetPacking && cls != kRowOddBinaryForcing && cls != kRowSetPackingReversed))
      continue;
    if (lp.row_flags[i] & kRowStale) recompute_row(ctx, &lp, i, lower, upper);
    // Read once per row and kept while its partners are fixed. For a <= row a partner goes to the
    // end already counted in the smallest activity, so h does not move; the >= side is alike with
    // lo.
    const RowActivity a = activity_of(&lp, i);
    const int sense = lp.row_sense[i];
    const bool less_side = sense == kSenseLess || sense == kSenseEqual;
    const bool greater_side = sense == kSenseGreater || sense == kSenseEqual;
    if ((less_side && a.min_complete && a.h < -tol) ||
        (greater_side && a.max_complete && a.lo > tol))
      return -1;
    // A free binary partner k is held at the value that keeps the row satisfiable: moving it
    // across its range would push the row's extreme activity past the right-hand side.
    const SparseMatrix *rows = lp.row_matrix;
    for (int f = rows->start[i]; f < rows->start[i + 1]; ++f) {
      const int k = lmatrix_plain_index(rows->index[f]);
      const int pk = bnb_int_index(ctx, k);
      if (k == j || pk < 0 || ip.int_lower[pk] != 0 || ip.int_upper[pk] != 1) continue;
      const double ak = rows->value[f], size = std::fabs(ak);
      int to = -1;
      // In x + y + z <= 1 with x fixed to 1, the smallest activity is 1 and h = 0. Raising y would
      // add 1, and 1 - 0 > tol, so y is held at 0. With a negative coefficient the smallest
      // contribution is at 1, so the partner is held there.
      if (less_side && a.min_complete && size - a.h > tol) to = ak > 0 ? 0 : 1;
      if (greater_side && a.max_complete && size + a.lo > tol) {
        const int other = ak > 0 ? 1 : 0;
        // The two sides of an equality row always ask for opposite values, so when both tests
        // apply neither value of k satisfies the row.
        if (to >= 0 && to != other) return -1;
        to = other;
      }
      if (to < 0) continue;
      IntBoundRequest lo, up;
      // Only the side that moves is marked as found; the other request keeps its default found = 0
      // and is skipped by the recording.
      if (to == 1) lo = IntBoundRequest{1, true, 0, 0, 0, 1};
      if (to == 0) up = IntBoundRequest{1, true, 1, 1, 1, 0};
      int recorded = 0;
      if ((*error = bandb_record_int_tightening(ctx, pk, k, lo, up, target, &recorded)))
        return fixed;
      // The recording can return without an error and still leave k free, for instance when no
      // tree entry could be allocated. Such a partner must not be counted or walked.
      if (ip.int_lower[pk] != ip.int_upper[pk]) continue;
      ++fixed;
      ++ctx->branch.fix_events;
      if (new_lower) new_lower[pk] = ip.int_lower[pk];
      if (new_upper) new_upper[pk] = ip.int_upper[pk];
      if (!walk_enabled(ctx) || !work) continue;
      // Unlike walk_from, this walk is given the current node, so its fixings are recorded in the
      // tree or globally and not just in the integer arrays.
      const int n =
          propagator_implications(ctx, MipCallPlace::kNodeStart, k, work, ctx->tree.cur_node,
                                  ctx->node.col_lower.data(), ctx->node.col_upper.data());
      if (n < 0) return -1;
      fixed += n;
    }
  }
  return fixed;
}

namespace {

// The model bound of int bound v of column j: v, or where it is infinite the column's global
// bound, which the int range may not hold (1e10 when that is the bound). Written as infinite, a
// child of strong branching lifted x <= 3e10 and the search took x = 1e11.
double int_lower_to_model(const MipBnbContext *ctx, int j, int v) {
  // A finite bound passes through unchanged. For an infinite one the column's bound in the node
  // data is used, and the stored infinity only when that array does not reach the column.
  if (v > kIntLowerInfinite) return v;
  return j < static_cast<int>(ctx->node.col_lower.size()) ? ctx->node.col_lower[j]
                                                          : -kStoredInfinity;
}

double int_upper_to_model(const MipBnbContext *ctx, int j, int v) {
  if (v < kIntUpperInfinite) return v;
  return j < static_cast<int>(ctx->node.col_upper.size()) ? ctx->node.col_upper[j]
                                                          : kStoredInfinity;
}

}  // namespace

// Makes the integer arrays equal to new_lower and new_upper, adjusting the activity sums on the
// way, which a plain copy would not do. It therefore serves to undo a propagation as well as to
// apply one. With to_model = 0 the working model is left untouched. With both buffers given, each
// with room for every integer column, the model gets one call per side instead of one per column.
int bandb_apply_int_bounds(MipBnbContext *ctx, const int *new_lower, const int *new_upper,
                           int *int_buffer, double *double_buffer, int to_model) {
  BbIpData &ip = ctx->ipdata;
  const bool batch = int_buffer && double_buffer && to_model;
  int n = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (new_lower[p] == ip.int_lower[p]) continue;
    const int j = ip.int_col_list[p];
    // A node bound beyond the int range stands.
    const double v = std::max(int_lower_to_model(ctx, j, new_lower[p]), node_bound_lower(ctx, j));
    if (batch) {
      int_buffer[n] = j, double_buffer[n++] = v;
    } else if (to_model && bandb_modify_lower_bounds(ctx, 1, &j, &v)) {
      return kModelRefused;
    }
    set_int_lower(ctx, p, new_lower[p]);
  }
  // In batch mode the arrays and sums already hold the new lower bounds when the model is called;
  // without buffers each column's model change comes first.
  if (n > 0 && bandb_modify_lower_bounds(ctx, n, int_buffer, double_buffer)) return kModelRefused;
  n = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (new_upper[p] == ip.int_upper[p]) continue;
    const int j = ip.int_col_list[p];
    const double v = std::min(int_upper_to_model(ctx, j, new_upper[p]), node_bound_upper(ctx, j));
    if (batch) {
      int_buffer[n] = j, double_buffer[n++] = v;
    } else if (to_model && bandb_modify_upper_bounds(ctx, 1, &j, &v)) {
      return kModelRefused;
    }
    set_int_upper(ctx, p, new_upper[p]);
  }
  if (n > 0 && bandb_modify_upper_bounds(ctx, n, int_buffer, double_buffer)) return kModelRefused;
  return 0;
}

namespace {

constexpr int kColIntegralValues = 0x8;  // col_flags: a continuous column kept integral

bool is_continuous(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) < 0;
}

bool keeps_integral_values(const MipBnbContext *ctx, int j) {
  const std::vector<int> &f = ctx->lpdata.col_flags;
  return j < static_cast<int>(f.size()) && (f[j] & kColIntegralValues);
}

// The whole number a lower bound of an integral-valued column rounds up to.
double rounded_lower(double l, double e_i, double e_f) {
  // With e_i = 1e-6 and e_f = 1e-5, 2.3 gives k = 2 and becomes 3, while 2.000005 lies within e_f
  // of 2 and gives 2. For -2.3 k is -3 and the result -2. The caller applies a result only when it
  // is tighter than the bound, so a near-integral bound stays as it is.
  const double k = l >= 0 ? std::floor(l) : std::floor(l + e_i);
  return l < k + e_f ? k : k + 1;
}

double rounded_upper(double u, double e_i, double e_f) {
  // 2.7 gives 2. 2.999995 is lifted over 3 by e_f, so k = 3 and the result is 3, which is not
  // below the bound and leaves it unchanged. -2.3 gives -3.
  const double k = u >= 0 ? std::floor(u + e_f) : std::floor(u + e_i);
  return u < k + 1 - e_f ? k : k + 1;
}

}  // namespace

// Carries tighter node bounds of continuous columns over into the caller's double bounds and the
// activity sums. Looser node bounds are ignored, so bounds only shrink here. Integer columns are
// passed over, since their sums follow the integer arrays.
void bandb_sync_continuous_bounds(MipBnbContext *ctx, double *lower, double *upper) {
  if (!lower) return;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    if (!is_continuous(ctx, j)) continue;
    if (ctx->node.col_lower[j] < lower[j]) {
      bblpdata_lower_bound_changed(&ctx->lpdata, j, lower[j], ctx->node.col_lower[j]);
      lower[j] = ctx->node.col_lower[j];
    }
    if (ctx->node.col_upper[j] > upper[j]) {
      bblpdata_upper_bound_changed(&ctx->lpdata, j, upper[j], ctx->node.col_upper[j]);
      upper[j] = ctx->node.col_upper[j];
    }
  }
}

int bandb_round_integral_continuous_bounds(MipBnbContext *ctx, double *lower, double *upper,
                                           double *ref_lower, double *ref_upper, int to_model) {
  const double e_i = std::max(1e-6, ctx->settings.inttol);
  const double e_f = std::max(1e-5, ctx->settings.feas_tol);
  int changed = 0;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    if (!is_continuous(ctx, j) || !keeps_integral_values(ctx, j) || lower[j] == upper[j]) continue;
    const double l = lower[j];
    // Only a bound that differs from its reference is rounded. Bounds at or beyond the int range
    // are left out.
    if (l != ref_lower[j] && l > kIntLowerInfinite && l < rounded_lower(l, e_i, e_f)) {
      const double v = rounded_lower(l, e_i, e_f);
      bblpdata_lower_bound_changed(&ctx->lpdata, j, l, v);
      lower[j] = v;
      changed = 1;
      if (to_model) {
        // Moving the reference along makes the rounded bound count as unchanged on the next call.
        ref_lower[j] = v;
        if (bandb_modify_lower_bounds(ctx, 1, &j, &v)) return kModelRefused;
      }
    }
    const double u = upper[j];
    if (u != ref_upper[j] && u < kIntUpperInfinite && u > rounded_upper(u, e_i, e_f)) {
      const double v = rounded_upper(u, e_i, e_f);
      bblpdata_upper_bound_changed(&ctx->lpdata, j, u, v);
      upper[j] = v;
      changed = 1;
      if (to_model) {
        ref_upper[j] = v;
        if (bandb_modify_upper_bounds(ctx, 1, &j, &v)) return kModelRefused;
      }
    }
  }
  return changed;
}

namespace {

// Also serves as a tag: the seam's release pointer equal to this function shows that the data
// behind the void pointer is of this type, so the cast is valid.
void release_node_data(void *data) {
  delete static_cast<NodePropagationData *>(data);
}

}  // namespace

NodePropagationData *bandb_node_propagation_data(MipBnbContext *ctx, int *error) {
  NodePropagationSeam &seam = ctx->propagation;
  if (seam.data && seam.release == release_node_data)
    return static_cast<NodePropagationData *>(seam.data);
  // Returns null without setting *error, which bandb_node_propagate takes as nothing to do, not as
  // a failure.
  if (seam.data) return nullptr;  // another component holds the seam's data
  NodePropagationData *d = new (std::nothrow) NodePropagationData;
  const int k = ctx->ipdata.int_col_count;
  if (!d || bandb_size_propagation_work(ctx, &d->work) ||
      bandb_assign_zeroed(&d->seeds, ctx->lpdata.col_count) ||
      bandb_assign_zeroed(&d->prev_lower, k) || bandb_assign_zeroed(&d->prev_upper, k) ||
      bandb_assign_zeroed(&d->found_lower, k) || bandb_assign_zeroed(&d->found_upper, k) ||
      bandb_assign_zeroed(&d->lower_node_of, k) || bandb_assign_zeroed(&d->upper_node_of, k)) {
    delete d;
    *error = kOutOfMemory;
    return nullptr;
  }
  // The seam takes the data over only once every array has been allocated, so a later call never
  // finds a half-built object. From here on the seam's release function frees it.
  seam.data = d;
  seam.release = release_node_data;
  return d;
}

namespace {

void add_seed(const MipBnbContext *ctx, int j, NodePropagationData *d, int *count) {
  // Continuous columns are dropped here. A column may be added twice, which costs only its slot,
  // because queue_row_neighbours skips rows already seen.
  if (j < 0 || j >= ctx->lpdata.col_count || *count >= static_cast<int>(d->seeds.size())) return;
  if (bnb_int_index(ctx, j) >= 0) d->seeds[(*count)++] = j;
}

// The integer columns the node's own change and fixings move, with those of the auxiliary nodes
// just above it (they were made for the node and never solved on their own).
int collect_seeds(const MipBnbContext *ctx, int node, NodePropagationData *d) {
  const BnbNodePool &pool = ctx->tree.pool;
  const int ncols = ctx->lpdata.col_count;
  int count = 0;
  for (int n = node;;) {
    const BnbNode &nd = pool.nodes[n];
    if (nd.change.kind == kChangeIntUpper || nd.change.kind == kChangeIntLower)
      add_seed(ctx, nd.change.index, d, &count);
    for (int e = nd.fix_head; e >= 0; e = pool.bins[e].next) {
      // A fixing to 1 is stored as the column and a fixing to 0 as its complement, so code -6
      // stands for column 5. Codes at or above the column count are passed over.
      const int code = pool.bins[e].code;
      if (code < ncols) add_seed(ctx, code >= 0 ? code : ~code, d, &count);
    }
    if (nd.parent < 0 || !(pool.nodes[nd.parent].flags & kNodeAuxiliary)) break;
    n = nd.parent;
  }
  return count;
}

// Keeps what the propagation found as change records of the node: the integer arrays go back to
// their state before it, and each tightening is recorded (and applied) at the node.
int record_found(MipBnbContext *ctx, int node, NodePropagationData *d, int *error) {
  BbIpData &ip = ctx->ipdata;
  // The findings must be copied out first, because the next call overwrites the integer arrays
  // with the earlier bounds. Those have to be back in place so that the recording makes each
  // change from the true old bound.
  bandb_copy_int_bounds(ip, d->found_lower.data(), d->found_upper.data());
  if ((*error = bandb_apply_int_bounds(ctx, d->prev_lower.data(), d->prev_upper.data(), nullptr,
                                       nullptr, 0)))
    return 0;
  IntRecordTarget t;
  t.node = node;
  t.lower_node_of = d->lower_node_of.data(), t.upper_node_of = d->upper_node_of.data();
  // Read by value up front, because recording may add nodes to the pool.
  t.branch_frac = ctx->tree.pool.nodes[node].branch_frac;
  int tightened = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int lo = d->prev_lower[p], up = d->prev_upper[p];
    const int nl = d->found_lower[p], nu = d->found_upper[p];
    if (nl == lo && nu == up) continue;
    const IntBoundRequest lower{nl != lo, lo > kIntLowerInfinite, double(lo), double(lo), lo, nl};
    const IntBoundRequest upper{nu != up, up < kIntUpperInfinite, double(up), double(up), up, nu};
    int result = 0;
    *error = bandb_record_int_tightening(ctx, p, ip.int_col_list[p], lower, upper, t, &result);
    // The arrays outlive this call in the cached data and must be zero for the next one, so they
    // are cleared before the error check.
    d->lower_node_of[p] = d->upper_node_of[p] = 0;
    if (*error) return 0;
    tightened += (nl != lo) + (nu != up);
  }
  return tightened;
}

}  // namespace

// Tightens the integer bounds at a node below the root, starting from the columns its own changes
// moved, and records the result in the tree. Returns -1 when the node is infeasible, otherwise the
// number of bounds tightened; 0 also covers the cases left out and any failure, so *error must be
// looked at. Without stored activity sums, or with nonlinear rows present, nothing is done.
int bandb_node_propagate(MipBnbContext *ctx, int node, int *error) {
  *error = 0;
  const BbLpData &lp = ctx->lpdata;
  if (node < 0 || node == ctx->tree.root_node || ctx->ipdata.int_col_count == 0 || !lp.row_matrix ||
      lp.min_finite.empty() || lp.has_nonlinear)
    return 0;
  NodePropagationData *d = bandb_node_propagation_data(ctx, error);
  if (!d) return 0;
  BoundPropagationInput in;
  in.seed_cols = d->seeds.data();
  in.seed_count = collect_seeds(ctx, node, d);
  if (in.seed_count == 0) return 0;
  BbIpData &ip = ctx->ipdata;
  // Taken before the propagation: it is the state to go back to, the base each tightening is
  // recorded against, and what tells the walk which binaries were still free.
  bandb_copy_int_bounds(ip, d->prev_lower.data(), d->prev_upper.data());
  in.prev_lower = d->prev_lower.data(), in.prev_upper = d->prev_upper.data();
  in.lower = ctx->node.col_lower.data(), in.upper = ctx->node.col_upper.data();
  in.rules = &d->rules;
  int changes = 0;
  const int r = bandb_propagate_bounds(ctx, in, &d->work, &changes);
  // Nothing is recorded for an infeasible node; the arrays and sums only return to their earlier
  // state. If even that fails, the error takes precedence over the verdict.
  if (r < 0) {
    *error = bandb_apply_int_bounds(ctx, d->prev_lower.data(), d->prev_upper.data(), nullptr,
                                    nullptr, 0);
    return *error ? 0 : -1;
  }
  return r == 0 ? 0 : record_found(ctx, node, d, error);
}

int bandb_node_propagate_run(const MipView &view, PropagatorCall &call) {
  // The propagation runs before propagator_counted is entered, so call.error is already set when
  // the count is handed over.
  return propagator_counted(call, bandb_node_propagate(view.records, call.node, &call.error));
}
