// The combination of two rows that eliminates a column of both (see the header).
#include "mippresolve/mip_doubleton_combination.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_singleton_columns.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr double kHugeCoef = 1e8;

bool final_result(int r) {
  return r < 0 || r > 2;
}

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *m, int p) {
  return m->value[p] != 0.0 && ctx->col_status[m->index[p]] >= 0;
}

int stored_length(const SparseMatrix *m, int i) {
  return m->start[i + 1] - m->start[i];
}

int free_slots(const SparseMatrix *m) {
  return m->nz_capacity - m->start[m->num_vectors];
}

// Row classes whose structure other reductions own.
bool class_kept(int row_class) {
  return row_class == kRowSetPacking || row_class == kRowSetCovering ||
         row_class == kRowSetPackingReversed || row_class == kRowSetCoveringReversed;
}

// The two rows of the combination and its multiplier: target += m * pivot.
struct Combination {
  int pivot = -1, target = -1, column = -1;
  double m = 0;
};

// The entry of row i in column j's list, or -1.
int column_entry(const SparseMatrix *cw, int j, int i) {
  for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
    if (cw->index[q] == i) return q;
  return -1;
}

// Picks the column and the rows; false when r0 offers no combination.
bool choose(const MipPresolveContext *ctx, int r0, Combination *c) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  int j = -1;
  double a0 = 0;
  for (int p = rw->start[r0]; p < rw->start[r0 + 1]; ++p) {
    if (!live_entry(ctx, rw, p) || ctx->col_status[rw->index[p]] != 2) continue;
    j = rw->index[p];
    a0 = rw->value[p];
  }
  if (j < 0) return false;
  int r1 = -1;
  double a1 = 0;
  for (int q = cw->start[j]; q < cw->start[j + 1] && r1 < 0; ++q) {
    if (cw->index[q] == r0 || cw->value[q] == 0.0 || mippresl_row_deleted(lp, cw->index[q]))
      continue;
    r1 = cw->index[q];
    a1 = cw->value[q];
  }
  if (r1 < 0 || mippresl_row_excluded(lp, r1)) return false;
  const bool eq0 = lp->row_sense[r0] == kSenseEqual, eq1 = lp->row_sense[r1] == kSenseEqual;
  if (!eq0 && !eq1) return false;
  const bool r1_pivot = !eq0 || (eq1 && lp->term_count[r1] < lp->term_count[r0]);
  c->column = j;
  c->pivot = r1_pivot ? r1 : r0;
  c->target = r1_pivot ? r0 : r1;
  c->m = r1_pivot ? -a0 / a1 : -a1 / a0;
  return true;
}

bool rows_admit(const BbLpData *lp, const Combination &c) {
  const SparseMatrix *rw = lp->row_matrix;
  const int t = stored_length(rw, c.target), p = stored_length(rw, c.pivot);
  if (t < kCombineShortestTarget || p >= kCombinePivotLimit || t >= kCombineTargetLimit)
    return false;
  return !class_kept(lp->row_class[c.target]) && !class_kept(lp->row_class[c.pivot]);
}

// The new coefficients of the target and the columns it gains; true when the combination is
// worth making.
bool trial(const MipPresolveContext *ctx, const Combination &c, double small, double zero_tol,
           MipCombineWork *w) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[c.pivot]; p < rw->start[c.pivot + 1]; ++p)
    if (live_entry(ctx, rw, p)) w->marks[rw->index[p]] = -1;
  int ints0 = 0, conts0 = 0;
  const int t0 = rw->start[c.target];
  for (int p = t0; p < rw->start[c.target + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    w->marks[rw->index[p]] = p - t0 + 2;
    ++(mippresl_integer_index(ctx, rw->index[p]) >= 0 ? ints0 : conts0);
  }
  int ints = ints0, conts = conts0, net = 0, bad = 0;
  w->fills.clear();
  for (int p = rw->start[c.pivot]; p < rw->start[c.pivot + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const int col = rw->index[p];
    int &count = mippresl_integer_index(ctx, col) >= 0 ? ints : conts;
    double v = c.m * rw->value[p];
    if (w->marks[col] == -1) {
      w->fills.push_back(col);
      ++count;
      ++net;
    } else {
      v += rw->value[t0 + w->marks[col] - 2];
      if (std::fabs(v) < zero_tol) {
        v = 0;
        --count;
        --net;
      }
      w->marks[col] = -w->marks[col];
    }
    w->coefs[col] = v;
    const double size = std::fabs(v);
    if ((size > zero_tol && size < small) || size >= kHugeCoef) ++bad;
  }
  const int room = std::min(free_slots(ctx->lp->col_matrix), free_slots(rw));
  return net < 0 && conts <= conts0 && !(ints0 < ints && ints0 <= 1 && ints > 1) &&
         static_cast<int>(w->fills.size()) < room && bad == 0;
}

// Writes the changed coefficients of the target into both copies; a cancelled entry leaves the
// counts of its row, its column and the model.
void write_changed(MipPresolveContext *ctx, PresolveCounters *counters, const Combination &c,
                   const MipCombineWork &w) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  for (int p = rw->start[c.target]; p < rw->start[c.target + 1]; ++p) {
    if (!live_entry(ctx, rw, p) || w.marks[rw->index[p]] >= -1) continue;
    const int col = rw->index[p];
    const double v = w.coefs[col];
    rw->value[p] = v;
    const int q = column_entry(cw, col, c.target);
    if (q >= 0) cw->value[q] = v;
    if (v != 0.0) continue;
    --lp->term_count[c.target];
    --ctx->col_status[col];
    --counters->nnz;
  }
}

// Keeps the target's live entries in order at the front of its range, zeroing the rest.
void compact_target(MipPresolveContext *ctx, int t) {
  SparseMatrix *rw = ctx->lp->row_matrix;
  int to = rw->start[t];
  for (int p = rw->start[t]; p < rw->start[t + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    rw->index[to] = rw->index[p];
    rw->value[to++] = rw->value[p];
  }
  for (; to < rw->start[t + 1]; ++to) {
    rw->index[to] = 0;
    rw->value[to] = 0.0;
  }
}

// Inserts (col, v) into the target's compacted row before the first entry of a larger column at
// or after `from`; returns the position it took.
int insert_in_row(SparseMatrix *rw, int t, int from, int col, double v) {
  int end = from;
  while (end < rw->start[t + 1] && rw->value[end] != 0.0) ++end;
  int at = from;
  while (at < end && rw->index[at] < col) ++at;
  for (int p = end; p > at; --p) {
    rw->index[p] = rw->index[p - 1];
    rw->value[p] = rw->value[p - 1];
  }
  rw->index[at] = col;
  rw->value[at] = v;
  return at;
}

// Inserts (t, v) into column col's list in row order, making room first. False when no slot
// could be made (the free-slot test of the trial rules it out).
bool insert_in_column(MipPresolveContext *ctx, int col, int t, double v) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *cw = lp->col_matrix;
  int to = cw->start[col];
  for (int q = cw->start[col]; q < cw->start[col + 1]; ++q) {
    if (cw->value[q] == 0.0 || mippresl_row_deleted(lp, cw->index[q])) continue;
    cw->index[to] = cw->index[q];
    cw->value[to++] = cw->value[q];
  }
  for (int q = to; q < cw->start[col + 1]; ++q) {
    cw->index[q] = 0;
    cw->value[q] = 0.0;
  }
  if (to == cw->start[col + 1]) {
    if (!mippresl_ensure_column_space(lp, ctx->col_status, col, 1)) return false;
    // The copy may have been compacted: the column's live entries lead, the new slot is last.
    to = cw->start[col + 1] - 1;
  }
  int at = cw->start[col];
  while (at < to && cw->index[at] < t) ++at;
  for (int q = to; q > at; --q) {
    cw->index[q] = cw->index[q - 1];
    cw->value[q] = cw->value[q - 1];
  }
  cw->index[at] = t;
  cw->value[at] = v;
  return true;
}

// Applies the trial: the target's right-hand side, its changed and cancelled entries, its new
// entries in both copies, then its sums afresh.
void apply(MipPresolveContext *ctx, PresolveCounters *counters, const Combination &c,
           const MipCombineWork &w) {
  BbLpData *lp = ctx->lp;
  ctx->rhs[c.target] += c.m * ctx->rhs[c.pivot];
  write_changed(ctx, counters, c, w);
  compact_target(ctx, c.target);
  SparseMatrix *rw = lp->row_matrix;
  int from = rw->start[c.target];
  for (int col : w.fills) {
    from = insert_in_row(rw, c.target, from, col, w.coefs[col]) + 1;
    insert_in_column(ctx, col, c.target, w.coefs[col]);
    ++lp->term_count[c.target];
    ++ctx->col_status[col];
    ++counters->nnz;
  }
  lp->row_class[c.target] = kRowMixed;
  lp->row_flags[c.target] &= ~kRowIntegralCoefs;
  bblpdata_mark_stale(lp, c.target);
  mippresl_refresh_row(ctx, c.target);
}

}  // namespace

void mippre_size_combine_work(const BbLpData *lp, MipCombineWork *work) {
  const size_t n = static_cast<size_t>(lp->col_count);
  if (work->marks.size() < n) work->marks.assign(n, 0);
  if (work->coefs.size() < n) work->coefs.assign(n, 0.0);
  if (work->singleton.size() < n + 1) work->singleton.assign(n + 1, 0);
}

int mippre_combine_rows(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                        PresolveCounters *counters, int pivot, int target, double m,
                        MipCombineWork *work, double small) {
  mippre_size_combine_work(ctx->lp, work);
  const double zero_tol = settings ? settings->zero_tol : 1e-10;
  Combination c;
  c.pivot = pivot;
  c.target = target;
  c.m = m;
  if (!rows_admit(ctx->lp, c) || !trial(ctx, c, small, zero_tol, work)) return 0;
  apply(ctx, counters, c, *work);
  return 1;
}

int mippre_combine_doubleton_column(MipPresolveContext *ctx, PresolveStack *stack,
                                    const MipPresolveTolerances *settings,
                                    PresolveCounters *counters, int r0, MipCombineWork *work,
                                    double small, int allow_slack) {
  const BbLpData *lp = ctx->lp;
  mippre_size_combine_work(lp, work);
  const double zero_tol = settings ? settings->zero_tol : 1e-10;
  Combination c;
  if (!choose(ctx, r0, &c) || !rows_admit(lp, c) || !trial(ctx, c, small, zero_tol, work))
    return kPassNoChange;
  apply(ctx, counters, c, *work);
  // The single-row reduction may change the pivot row: its columns are listed first.
  const SparseMatrix *rw = lp->row_matrix;
  work->fills.clear();
  for (int p = rw->start[c.pivot]; p < rw->start[c.pivot + 1]; ++p)
    if (rw->value[p] != 0.0) work->fills.push_back(rw->index[p]);
  for (int col : work->fills) {
    if (ctx->col_status[col] != 1) continue;
    const int r = mippresl_singleton_column(ctx, stack, settings, counters, allow_slack, col, 0,
                                            static_cast<int>(work->singleton.size()),
                                            work->singleton.data(), nullptr, nullptr);
    if (final_result(r)) return r;
  }
  return kPassChanged;
}
