// Row strengthening after a probe side: the list driver with its counting and working modes,
// one row, the shift of one coefficient of the probed column and the batch insertion of its new
// entries.
#include "mippresolve/mip_probe_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_probe_insert.h"
#include "mippresolve/mip_probe_packing_rows.h"
#include "mippresolve/mip_probe_steps.h"
#include "mippresolve/mip_reduction_support.h"

namespace {

constexpr double kHugeCoef = 1e8;
constexpr int kPendingCap = 126;
// Rows of at most this many terms are recomputed before a loose reading is trusted.
constexpr int kShortRow = 20;

struct QueuedEntry {
  int row;
  double coefficient;
  double rhs_shift;
};

struct Rows {
  MipPresolveContext *ctx;
  MipProbeState *state;
  const MipPresolveTolerances &tol;
  PresolveCounters *counters;
  const ProbeSideRows &side;
  int *request_flags;
  bool counting;
  int queued = 0;
  std::vector<QueuedEntry> queue = std::vector<QueuedEntry>(kProbeQueuedEntries + 1);
};

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool one_of(int c, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

bool binary_side(const ProbeSideRows &s) {
  return s.lo == 0 && s.hi == 1;
}

void recompute(MipPresolveContext *ctx, int i) {
  bblpdata_mark_stale(ctx->lp, i);
  mippresl_refresh_row(ctx, i);
}

void flag_pending(Rows *w) {
  w->state->info[w->side.k].flags |= kProbeTightenLater;
}

// The slack by which row i is loose in its own direction, or 0 when it is not: a less-or-equal
// row whose maximum activity is finite and below the right-hand side by more than eps, a
// greater-or-equal row whose minimum activity is above it by more than eps (the slack is then
// negative).
double loose_by(const Rows &w, int i) {
  const BbLpData &lp = *w.ctx->lp;
  const double eps = std::max(1e-5, w.tol.feas_tol);
  const int t = lp.term_count[i];
  if (lp.row_sense[i] >= kSenseLess)
    return lp.max_finite[i] == t - 1 && lp.max_residual[i] > eps ? lp.max_residual[i] : 0;
  return lp.min_finite[i] == t - 1 && lp.min_residual[i] < -eps ? lp.min_residual[i] : 0;
}

int row_entry(const SparseMatrix *rw, int r, int k) {
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (lmatrix_plain_index(rw->index[p]) == k && rw->value[p] != 0) return p;
  return -1;
}

int column_entry(const SparseMatrix *cw, int k, int r) {
  for (int q = cw->start[k]; q < cw->start[k + 1]; ++q)
    if (lmatrix_plain_index(cw->index[q]) == r && cw->value[q] != 0) return q;
  return -1;
}

void keep_max_coef(Rows *w, int i, double a) {
  std::vector<double> &m = w->state->row_max_coef;
  if (i < static_cast<int>(m.size())) m[i] = std::max(m[i], std::fabs(a));
}

// Changes k's present coefficient a_old in row i (at position p) by da, the right-hand side by
// db. 1 changed, 2 the entry went.
int change_present(Rows *w, int i, int p, double a_old, double da, double db) {
  MipPresolveContext *ctx = w->ctx;
  BbLpData *lp = ctx->lp;
  const int k = w->side.k;
  double a_new = a_old + da;
  int result = 1;
  if (std::fabs(a_new) < w->tol.zero_tol) {
    a_new = 0;
    result = 2;
    --w->counters->nnz;
    if (--ctx->col_status[k] <= 1) *w->request_flags |= kProbeWantsSingletons;
  }
  const int q = column_entry(lp->col_matrix, k, i);
  lp->row_matrix->value[p] = a_new;
  if (q >= 0) lp->col_matrix->value[q] = a_new;
  ctx->rhs[i] += db;
  keep_max_coef(w, i, a_new);
  const int c = row_class(*lp, i);
  if (c != kRowBinaryKnapsack && c != kRowVariableBound) lp->row_class[i] = kRowMixed;
  if (a_new != std::round(a_new)) lp->row_flags[i] &= ~kRowIntegralCoefs;
  recompute(ctx, i);
  if (lp->term_count[i] - std::abs(lp->row_sense[i]) <= 1) *w->request_flags |= kProbeWantsRowPass;
  return result;
}

// Moves k's coefficient in row i by da and the right-hand side by db, or queues a new entry of
// k. -2 counting mode found a new entry, 0 nothing (or queued), 1 changed, 2 the entry went.
int shift_coefficient(Rows *w, int i, double da, double db) {
  const BbLpData &lp = *w->ctx->lp;
  if (lp.term_count[i] - std::abs(lp.row_sense[i]) <= 1) return 0;
  const int f = w->side.tightening_mode;
  const int c = row_class(lp, i);
  const int p = row_entry(lp.row_matrix, i, w->side.k);
  if (p >= 0) {
    const double a_old = lp.row_matrix->value[p];
    const bool allowed = !(db != 0 && c == kRowVariableBound) &&
                         !one_of(c, {kRowSetPacking, kRowSetCovering, kRowSetPackingReversed,
                                     kRowSetCoveringReversed}) &&
                         std::fabs(a_old + da) <= kHugeCoef;
    if (allowed && f != 0) {
      if (std::min(1e-4, 1e-6 * std::fabs(a_old)) > std::fabs(da)) return 0;
      return change_present(w, i, p, a_old, da, db);
    }
    if (allowed) flag_pending(w);
    return 0;
  }
  const double m = std::fabs(da), least = std::max(1e-5, 100 * w->tol.feas_tol);
  if (one_of(c, {kRowBinarySwitch, kRowVariableBound, kRowBinarySwitchTight, kRowBinarySwitchWeak}))
    return 0;
  if (m < least || m > kHugeCoef) return 0;
  if (f == 0) flag_pending(w);
  if (w->counting) return -2;
  if (f != 0) w->queue[w->queued++] = {i, da, db};
  return 0;
}

// The shift of a loose row's slack sigma onto k: the row stays as it was at k's other bound.
int shift_slack(Rows *w, int i, double sigma) {
  const ProbeSideRows &s = w->side;
  const double range = static_cast<double>(s.hi) - s.lo;
  const double d = range > 1 ? range : 1;
  const bool up = s.side == kProbeUpSide;
  const double da = up ? sigma / d : -sigma / d;
  const double db = up ? s.lo * sigma / d : -s.hi * sigma / d;
  const int r = shift_coefficient(w, i, da, db);
  const int c = row_class(*w->ctx->lp, i);
  if (r > 0 && (c == kRowSetPacking || c == kRowSetPackingReversed))
    w->ctx->lp->row_flags[i] |= kRowClassMark;
  return r;
}

bool refresh_first(const Rows &w, int i) {
  const BbLpData &lp = *w.ctx->lp;
  if (lp.row_flags[i] & kRowStale) return true;
  const int c = row_class(lp, i);
  return loose_by(w, i) != 0 &&
         ((lp.row_flags[i] & kRowInexact) || lp.term_count[i] <= kShortRow) && c % 2 == 0 &&
         !one_of(c, {2, 4, 6, 14, 22, 28});
}

// One row: the implication row first, then the shift of its slack, then the rewrites through
// set packing rows.
int strengthen_row(Rows *w, int i) {
  MipPresolveContext *ctx = w->ctx;
  const int q0 = w->queued;
  const BbLpData &lp = *ctx->lp;
  const int s = lp.row_sense[i];
  if ((lp.row_flags[i] & (kRowIgnored | kRowNonlinear)) || (s != kSenseLess && s != kSenseGreater))
    return 0;
  if (!binary_side(w->side) && one_of(row_class(lp, i), {1, 2, 3, 4, 6, 7, 15, 19, 22, 26, 27}))
    return 0;
  bool refreshed = false;
  if (refresh_first(*w, i)) {
    recompute(ctx, i);
    refreshed = true;
  }
  const bool less = s == kSenseLess;
  const int t = lp.term_count[i];
  // All contributions finite on the other side too, and the two sums contradicting each other:
  // drifted, so read afresh.
  const bool contradicting =
      less ? lp.min_finite[i] == t && lp.max_residual[i] > lp.min_residual[i] + w->tol.zero_tol
           : lp.max_finite[i] == t && lp.max_residual[i] > lp.min_residual[i] + w->tol.zero_tol;
  if (!refreshed && loose_by(*w, i) != 0 && contradicting) recompute(ctx, i);
  const int rewritten =
      less ? mipprobe_implication_row_le(ctx, w->state, w->tol, w->counters, w->side, i)
           : mipprobe_implication_row_ge(ctx, w->state, w->tol, w->counters, w->side, i);
  int result = rewritten ? 2 : 0;
  const double sigma = loose_by(*w, i);
  const bool narrow =
      less ? (lp.min_finite[i] != t || lp.max_residual[i] < lp.min_residual[i] + w->tol.zero_tol)
           : (lp.max_finite[i] != t || lp.min_residual[i] <= lp.max_residual[i] + w->tol.zero_tol);
  const bool tried = sigma != 0 && narrow;
  if (tried) {
    const int r = shift_slack(w, i, sigma);
    if (r < 0) return r;
    result = std::max(result, r);
  }
  if (result != 0 || !binary_side(w->side)) return result;
  const int c = row_class(lp, i);
  if (w->queued == q0 && (c == kRowMixed || c == kRowInteger || c == kRowIntegerManyContinuous))
    return mipprobe_knapsack_rewrite(ctx, w->counters, w->side, i);
  if (tried && mipprobe_dominated_by_packing_row(ctx, w->counters, w->side, i)) {
    w->queued = q0;  // the entry queued for the row goes with it
    return 1;
  }
  return 0;
}

int8_t pending(int v) {
  return static_cast<int8_t>(std::clamp(v, 0, kPendingCap));
}

// Inserts the queued entries of k; false when a copy lacks room (nothing changed).
bool insert_queued(Rows *w) {
  MipPresolveContext *ctx = w->ctx;
  BbLpData *lp = ctx->lp;
  const int n = w->queued, k = w->side.k;
  if (mipprobe_free_slots(lp->col_matrix) < n || mipprobe_free_slots(lp->row_matrix) < n)
    return false;
  int rows[kProbeQueuedEntries + 1];
  for (int q = 0; q < n; ++q) rows[q] = w->queue[q].row;
  if (!mipprobe_reserve_entries(ctx, k, rows, n)) return false;
  for (int q = 0; q < n; ++q) {
    const QueuedEntry &e = w->queue[q];
    const int i = e.row, c = row_class(*lp, i);
    const double a = e.coefficient;
    ctx->rhs[i] += e.rhs_shift;
    mipprobe_insert_entry(ctx, k, i, a);
    ++ctx->col_status[k];
    ++w->counters->nnz;
    keep_max_coef(w, i, a);
    int after = kRowMixed;
    if (c == kRowBinaryKnapsack || c == kRowSetPacking || c == kRowSetPackingReversed)
      after = c;
    else if ((c == kRowUnitBinary || c == kRowImplication) && std::fabs(a) == 1)
      after = c;
    else if ((c == kRowSetCovering && a == 1 && e.rhs_shift == 0) ||
             (c == kRowSetCoveringReversed && a == -1 && e.rhs_shift == 0))
      after = c;
    else if (c == kRowOddBinaryForcing && binary_side(w->side))
      after = kRowBinaryKnapsack;
    lp->row_class[i] = static_cast<char>(after);
    if (after == kRowSetPacking || after == kRowSetPackingReversed)
      lp->row_flags[i] |= kRowClassMark;
    if (a != std::round(a)) lp->row_flags[i] &= ~kRowIntegralCoefs;
    recompute(ctx, i);
  }
  return true;
}

int run(Rows *w, const int *rows, int count, int reserve_cap) {
  MipPresolveContext *ctx = w->ctx;
  const BbLpData &lp = *ctx->lp;
  const int k = w->side.k, f = w->side.tightening_mode;
  ColumnProbeInfo &info = w->state->info[k];
  const int c0 = info.pending_count;
  if (c0 != 0 && c0 - 1 > 2 * reserve_cap) return 0;
  std::vector<int16_t> &growth = w->state->row_growth;
  int h = 0, result = 0;
  for (int q = 0; q < count; ++q) {
    const int i = rows[q];
    if (lp.row_flags[i] & kRowIgnored) continue;
    const int t0 = lp.term_count[i];
    const int o = strengthen_row(w, i);
    if (w->queued > kProbeQueuedEntries) --w->queued;
    result = std::max(result, o);
    if (o != 0 && (lp.row_flags[i] & kRowIgnored)) growth[i] = 0;
    if (o < 0) {
      if (growth[i] < INT16_MAX) ++growth[i];
      ++h;
    } else if (growth[i] > 0 && lp.term_count[i] > t0) {
      --growth[i];
    }
    if (!w->counting && f == 0 && (info.flags & kProbeTightenLater)) break;
  }
  if (info.pending_count == 0) info.pending_count = pending(h + 1);
  const int n = w->queued;
  if (n == 0) {
    if (f != 0) info.pending_count = 1;
    return result;
  }
  const SparseMatrix *cw = lp.col_matrix;
  const int room = std::max(cw->start[k + 1] - cw->start[k] - ctx->col_status[k], reserve_cap);
  if (n > room || !insert_queued(w)) {
    info.pending_count = pending(n + 1);
    return result;
  }
  info.pending_count = pending(std::max(info.pending_count - n, 1));
  for (int q = 0; q < n; ++q) {
    int16_t &g = growth[w->queue[q].row];
    if (g > 0) --g;
  }
  return 2;
}

}  // namespace

int mipprobe_strengthen_rows(MipPresolveContext *ctx, MipProbeState *state,
                             const MipPresolveTolerances &tol, PresolveCounters *counters,
                             const ProbeSideRows &side, const int *rows, int count, int reserve_cap,
                             int *request_flags) {
  Rows w{ctx, state, tol, counters, side, request_flags, state->info[side.k].pending_count == 0};
  return run(&w, rows, count, reserve_cap);
}
