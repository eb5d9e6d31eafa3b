// The probing pass of the MIP presolve: candidates, order, sweeps, outcomes, limits and the final
// substitution.
#include "mippresolve/mip_probing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_probe_column.h"
#include "mippresolve/mip_probe_domination.h"
#include "mippresolve/mip_probe_implications.h"
#include "mippresolve/mip_probe_setup.h"
#include "mippresolve/mip_probe_steps.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_processing.h"
#include "mippresolve/mip_row_reductions.h"
#include "mippresolve/mip_singleton_columns.h"
#include "mippresolve/mip_substitution.h"
#include "model/callback_dispatch.h"
#include "model/solver_model.h"
#include "presolve/presolve_matrix.h"

namespace {

// Bounds the loop in sweeps. The last sweep returns straight after its candidates, so the row and
// singleton passes of end_of_sweep run at most three times.
constexpr int kSweeps = 4;
// The largest int16_t, the type in which ColumnProbeInfo keeps the row count and the range.
// eligible refuses columns with this many rows, so the stored row count compares exactly with the
// current one.
constexpr int kRowCountLimit = 32767;
// Rows of more column terms than this tighten no bounds in the cascade after a fixing.
constexpr int kCascadeRowLength = 20;
// Visits of one candidate in a row; the steps of a general integer need far fewer.
constexpr int kCandidateVisits = 1000;

// Splits the shared result codes: negative means infeasible and 3 or more is a failure such as
// lack of memory, and both end the pass. The values 0 to 2 are ordinary answers that the callers
// tell apart themselves.
bool final_result(int r) {
  return r < 0 || r > 2;
}

// Working state of one pass. The vectors own the memory and w holds raw pointers into them, so
// after lay_out none of the vectors behind w may be resized or reassigned; later updates write in
// place.
struct Driver {
  Driver(MipPresolveContext *c, MipProbeState *s, const MipPresolveTolerances &t,
         PresolveCounters *n, const MipProbeRequest &r, MipProbeOutcome *o)
      : ctx(c), state(s), tol(t), counters(n), req(r), out(o) {}
  MipPresolveContext *ctx;
  MipProbeState *state;
  const MipPresolveTolerances &tol;
  PresolveCounters *counters;
  const MipProbeRequest &req;
  MipProbeOutcome *out;

  std::vector<double> reserves, lower_work, upper_work, saved_bounds;
  std::vector<int> candidates, queue, col_marks, row_marks, col_list, row_list, saved_cols,
      implied_cols, scratch;
  std::vector<uint8_t> bits;
  ProbeEquation equations[kProbeEquationCapacity];
  MipProbeWork w;

  int count = 0;  // candidates
  int mean = 0;   // rows per candidate
  // Shared by all candidates: step is the width cut off a general integer's range, and repeat
  // counts restrictions that left the step alone. restrict_column moves one or the other, which is
  // how visit notices that the candidate deserves another visit; complete_candidate resets both.
  int step = 1, repeat = 0;
  // Cleared by visit when probes of general integers stop paying; eligible then accepts columns of
  // range 1 and nothing wider.
  bool general = true;
  int gi_probes = 0, gi_successes = 0, gi_last_success = 0;
  // changed makes the pass return 1 and makes visit tighten a column before probing it.
  // post_changed does neither, but it holds off the work limit and lets run reach the
  // substitutions. laid_out says the matrix holds reserved room that a compaction would close.
  int changed = 0, post_changed = 0, laid_out = 0;
  int probes = 0;
  bool probe_all = false;
  int reserve_cap = 100;
  // The nonzero count at the last compaction, or at the start of the pass; shrink_compaction
  // measures the shrinkage against it.
  int compaction_ref = 0;
  int tightening = 0;
  int lifting_limit = 0;  // lifted entries past which class-6 rows absorb no more
};

int ncols(const Driver &d) {
  return d.ctx->lp->col_count;
}
int nrows(const Driver &d) {
  return d.ctx->lp->row_count;
}

void lay_out(Driver *d) {
  const size_t n = static_cast<size_t>(ncols(*d)), m = static_cast<size_t>(nrows(*d));
  // One buffer serves both reserves: the first m entries are max_reserve, the next m min_reserve.
  // The value 1e30 stands until run has the slack bounds computed.
  d->reserves.assign(2 * m, 1e30);
  d->lower_work.assign(d->ctx->lower, d->ctx->lower + n);
  d->upper_work.assign(d->ctx->upper, d->ctx->upper + n);
  d->saved_bounds.assign(2 * n, 0);
  // The extra slot leaves room for every column once; cascade appends to this queue while it walks
  // it.
  d->queue.assign(n + 1, 0);
  d->col_marks.assign(n, 0);
  d->row_marks.assign(m, 0);
  d->col_list.assign(n + 1, 0);
  d->row_list.assign(m + 1, 0);
  d->saved_cols.assign(n + 1, 0);
  d->implied_cols.assign(n + 1, 0);
  // Shared scratch of the row, singleton and layout steps, sized for the larger need of three
  // entries per column or one per row. Its contents do not survive from one step to the next.
  d->scratch.assign(std::max(3 * n, m) + 1, 0);
  d->bits.assign(n, 0);
  MipProbeWork &w = d->w;
  w.lower_work = d->lower_work.data();
  w.upper_work = d->upper_work.data();
  w.max_reserve = d->reserves.data();
  w.min_reserve = d->reserves.data() + m;
  w.col_marks = d->col_marks.data();
  w.col_list = d->col_list.data();
  w.row_marks = d->row_marks.data();
  w.row_list = d->row_list.data();
  w.saved_cols = d->saved_cols.data();
  w.saved_bounds = d->saved_bounds.data();
  w.implied_cols = d->implied_cols.data();
  w.implication_bits = d->bits.data();
  w.equations = d->equations;
  w.lifting = ProbeLifting{};
  w.lifting.row_extension = d->req.row_extension;
}

// The snapshot follows the context after a permanent change outside a probe.
void sync_snapshot(Driver *d) {
  // Copies into the existing storage, so the pointers w keeps to the snapshot stay valid. Without
  // this step a later probe would restore bounds from before the change.
  std::copy(d->ctx->lower, d->ctx->lower + ncols(*d), d->lower_work.begin());
  std::copy(d->ctx->upper, d->ctx->upper + ncols(*d), d->upper_work.begin());
}

int int_range(const Driver &d, int i) {
  const BbIpData &ip = *d.ctx->ip;
  // Widened before the subtraction: where long has 64 bits, bounds of -2000000000 and 2000000000
  // give 4000000000, which is returned as 2147483647 instead of wrapping.
  const long range = static_cast<long>(ip.int_upper[i]) - ip.int_lower[i];
  return static_cast<int>(std::min<long>(range, 2147483647L));
}

// ---- Candidates and their order -------------------------------------------------------------

// The rows one probe of column c is expected to touch.
int row_work(const Driver &d, int c) {
  const BbLpData &lp = *d.ctx->lp;
  const BbColumnEntries col = bblpdata_column_entries(&lp, c);
  int key = 0;
  for (int p = 0; p < col.count; ++p) {
    const int r = lmatrix_plain_index(col.rows[p]);
    if (col.values[p] == 0 || (lp.row_flags[r] & kRowIgnored)) continue;
    // An inequality row counts its other terms, an equality row half its terms: with 5 terms they
    // add 4 and 2.
    key += lp.row_sense[r] != kSenseEqual ? lp.term_count[r] - 1 : lp.term_count[r] / 2;
  }
  return key;
}

void order_candidates(Driver *d) {
  const BbIpData &ip = *d->ctx->ip;
  const int n = ip.int_col_count;
  std::vector<int> &pairs = d->candidates;
  pairs.assign(std::max(2 * n, 4 * n) + 1, 0);
  // The chain keys read the link array from the snapshot's room, the results after the pairs.
  std::vector<int> link(2 * static_cast<size_t>(n) + 1), result(2 * static_cast<size_t>(n) + 1);
  const int chains = mipprobe_chain_keys(d->ctx, link.data(), d->row_marks.data(), result.data());
  // The chain keys borrowed the row marks, and the probes rely on finding them zero.
  std::fill(d->row_marks.begin(), d->row_marks.end(), 0);
  long sum = 0;
  int count = 0;
  bool general = false;
  for (int i = 0; i < n; ++i) {
    const int c = ip.int_col_list[i];
    const int rc = d->ctx->col_status[c];
    // Removed columns and columns without rows are no candidates; a restricted pass also leaves
    // out the columns marked in binary_marks.
    if (rc <= 0 || (d->req.restricted && d->ctx->binary_marks[c] != 0)) continue;
    const int range = int_range(*d, i);
    int key = 0;
    // A general integer's key grows with its rows and its range, the range capped at 1000: 3 rows
    // and range 5000 give 3000. With at least one row and range 2 the key is at least 2, so it
    // sorts behind a binary of key 0.
    if (range > 1) {
      key = rc * std::min(range, 1000);
      general = true;
    } else if (chains != 0) {
      key = -result[i];
    }
    pairs[2 * count] = i;
    pairs[2 * count + 1] = key;
    ++count;
    sum += rc;
  }
  d->count = count;
  // The added one keeps the division valid when there are no candidates, and pulls the mean down a
  // little: three columns of 10 rows give 30 / 4 = 7.
  d->mean = static_cast<int>(sum / (count + 1));
  if (general) qsort(pairs.data(), count, 2 * sizeof(int), mipprobe_compare_candidates);
  int skipped = 0, prefix = 0;
  for (; prefix < count && int_range(*d, pairs[2 * prefix]) <= 1; ++prefix) {
    if (pairs[2 * prefix + 1] >= 1) {
      ++skipped;
      continue;
    }
    pairs[2 * prefix + 1] = row_work(*d, ip.int_col_list[pairs[2 * prefix]]);
  }
  if (prefix > skipped)
    qsort(pairs.data() + 2 * skipped, prefix - skipped, 2 * sizeof(int),
          mipprobe_compare_candidates);
  // Packs the indices to the front in place. The read position 2k is never behind the write
  // position k, so no index is overwritten before it is read. From here on, candidates holds
  // integer indices and no keys.
  for (int k = 0; k < count; ++k) pairs[k] = pairs[2 * k];
}

// ---- The candidate test ------------------------------------------------------------------

// Whether the int bounds of candidate i hold its bounds. A bound beyond the int range counts as
// infinite there, and a lower one above it (or an upper one below it) leaves the int range on
// the wrong side: a split of that range lies outside the column's bounds, and the side it keeps
// would replace the bound by a looser one.
bool int_bounds_hold(const MipPresolveContext &ctx, int c, int i) {
  const BbIpData &ip = *ctx.ip;
  if (ip.int_lower[i] <= kIntLowerInfinite && ctx.lower[c] > kIntLowerInfinite) return false;
  return !(ip.int_upper[i] >= kIntUpperInfinite && ctx.upper[c] < kIntUpperInfinite);
}

bool eligible(const Driver &d, int i, int sweep) {
  const MipPresolveContext *ctx = d.ctx;
  const int c = ctx->ip->int_col_list[i];
  const int rc = ctx->col_status[c];
  const int range = int_range(d, i);
  // Checked afresh at every visit, since the cascades and passes started by earlier candidates may
  // have removed or fixed this one after the list was built.
  if (rc < 0 || ctx->lower[c] == ctx->upper[c]) return false;
  if (!int_bounds_hold(*ctx, c, i)) return false;
  if (!d.general && range != 1) return false;
  if (rc >= kRowCountLimit) return false;
  const ColumnProbeInfo &info = d.state->info[c];
  if (info.flags & kProbeExpressed) return false;
  // In the first sweep a restricted or exhaustive pass probes again even the columns that an
  // earlier pass left quiet.
  const bool waived = sweep == 0 && (d.req.restricted || d.req.exhaustive);
  // A quiet column is skipped while its row count and range are as last recorded, its last probe
  // gave no result and no pending tightening can act now. A column recorded with range 8 is probed
  // again once a bound moves and the range is 7. Ranges of 32767 or more were stored capped, so
  // they count as unchanged.
  const bool unchanged =
      (info.flags & kProbeQuiet) &&
      !((d.tightening || d.req.aggressiveness > 10) && (info.flags & kProbeTightenLater)) &&
      info.last_row_count == rc && (info.flags & kProbeHadResult) == 0 &&
      (range >= kRowCountLimit || info.last_range == range);
  if (unchanged && !waived) return false;
  if (d.req.restricted &&
      (ctx->ip->int_lower[i] <= kIntLowerInfinite || ctx->ip->int_upper[i] >= kIntUpperInfinite))
    return false;
  return true;
}

// ---- Permanent changes -------------------------------------------------------------------

// The rows of the fixed column k (and of every column their reductions remove) after the fixing:
// single-entry rows become bounds, forcing rows fix their columns.
int cascade(Driver *d, int k) {
  MipPresolveContext *ctx = d->ctx;
  int queued = 0;
  // Columns are handled in the order they were queued. mippresl_process_rows receives the queue
  // and its count and appends the columns it removes, so the loop bound grows during the walk.
  d->queue[queued++] = k;
  int outcome = 0;
  std::vector<int> rows;
  std::vector<double> coefs;
  for (int next = 0; next < queued && !final_result(outcome); ++next) {
    // The live entries are copied out first, because the reductions work on the same matrix and
    // may alter the column while its rows are processed.
    rows.clear();
    coefs.clear();
    const BbColumnEntries col = bblpdata_column_entries(ctx->lp, d->queue[next]);
    for (int p = 0; p < col.count; ++p) {
      const int r = lmatrix_plain_index(col.rows[p]);
      if (col.values[p] == 0 || (ctx->lp->row_flags[r] & kRowIgnored)) continue;
      rows.push_back(r);
      coefs.push_back(col.values[p]);
    }
    if (rows.empty()) continue;
    const int r = mippresl_process_rows(
        ctx, ctx->stack, &d->tol, d->counters, -1, static_cast<int>(rows.size()), rows.data(),
        coefs.data(), nullptr, nullptr, &queued, d->queue.data(), d->scratch.data(),
        static_cast<int>(d->scratch.size()), 1, kCascadeRowLength, 0);
    // Ordinary results are dropped, so the caller sees either 0 or a final code.
    if (final_result(r)) outcome = r;
  }
  // The queue marked its columns by negating their classes.
  short *classes = ctx->lp->col_class.data();
  // Runs after a final result too: a class left negative would still look queued to a later
  // cascade.
  for (int q = 0; q < queued; ++q)
    classes[d->queue[q]] = static_cast<short>(std::abs(classes[d->queue[q]]));
  sync_snapshot(d);
  return outcome;
}

// Fixes the column on the side that remains and moves the step of a general integer.
int restrict_column(Driver *d, int c, int i, bool lower_side, int value) {
  MipPresolveContext *ctx = d->ctx;
  if (lower_side)
    mipprobe_set_lower(ctx, c, value);
  else
    mipprobe_set_upper(ctx, c, value);
  // No other bound moved, so updating this one column keeps the snapshot equal to the context.
  d->lower_work[c] = ctx->lower[c];
  d->upper_work[c] = ctx->upper[c];
  d->changed = 1;
  // When the bounds meet, the column leaves the problem at once; a failed removal is reported as
  // 3. The step stays as it is, so visit does not ask for another round on this account.
  if (ctx->lower[c] == ctx->upper[c]) {
    if (!mippresl_remove_fixed_column(ctx, ctx->stack, c, d->counters, 1, 101)) return 3;
    return 0;
  }
  // The column has a new range, so its old quiet verdict no longer holds, and the columns sharing
  // its rows are touched as well.
  d->state->info[c].flags &= ~kProbeQuiet;
  mippresl_touch_row_columns(ctx, c);
  // A bound far out stops the steps: the candidate is not visited again.
  if (std::abs(value) >= 100000000) return 0;
  // The first success only sets repeat. After that the step doubles while it is below an eighth of
  // the range: at range 98 and step 1, 98 / 8 = 12 > 1 gives step 2. Otherwise repeat is raised,
  // so that either way visit sees a difference.
  const int range = int_range(*d, i);
  if (d->repeat == 0)
    d->repeat = 1;
  else if (range / 8 > d->step)
    d->step *= 2;
  else
    ++d->repeat;
  return 0;
}

// The split of column i: the down side x <= down, the up side x >= down + 1. The opposite split
// is the second probe of a general integer whose first found nothing. A step that does not fit
// the range becomes 1.
int split_down(Driver *d, int i, bool opposite) {
  const BbIpData &ip = *d->ctx->ip;
  const int lo = ip.int_lower[i], hi = ip.int_upper[i];
  const bool lo_inf = lo <= kIntLowerInfinite, hi_inf = hi >= kIntUpperInfinite;
  if (!lo_inf && !hi_inf && int_range(*d, i) == 1) return lo;
  // With one infinite bound the split sits step values away from the finite one, and with two it
  // falls between 0 and 1.
  if (lo_inf) return hi_inf ? 0 : hi - d->step;
  if (hi_inf) return lo + d->step - 1;
  const bool odd = d->req.level % 2 == 1;
  // Level 0 halves the range first: bounds 0 and 10 give down = 4 and up = 5.
  if (d->req.level == 0 && !opposite) return lo + std::max(int_range(*d, i) / 2, 1) - 1;
  // From below (the up side at lo + step) or from above (the down side at hi - step).
  const bool from_below = opposite ? (d->req.level != 0 && !odd) : odd;
  // With bounds 0 and 10 and step 4, splitting from below gives down = 3, up = 4, and from above
  // down = 6, up = 7. The small end piece is the one expected to prove infeasible, which then cuts
  // step values off the range.
  if (from_below) {
    if (d->step > 1 && lo + d->step <= hi) return lo + d->step - 1;
    d->step = 1;
    return lo;
  }
  if (d->step > 1 && hi - d->step >= lo) return hi - d->step;
  d->step = 1;
  return hi - 1;
}

int probe_limit(const Driver &d, int range) {
  if (d.req.pass_flags & kProbeNoWorkLimits) return 1000;
  // The average work per probe sets the limit, compared through products so that no division by
  // zero probes can occur. After 10 probes, a work count of 4000 still allows 1000 for a range up
  // to 2, 5000 allows 100, and 12000 allows 50.
  if ((d.probes == 0 || d.w.work_count <= 400 * d.probes) && range <= 2) return 1000;
  return d.w.work_count < 1000 * d.probes ? 100 : 50;
}

// One probe of column c (integer index i) at the split below `down`.
int probe_once(Driver *d, int c, int i, int down, int *matrix_changed) {
  const BbIpData &ip = *d->ctx->ip;
  MipProbeCall call;
  call.j = c;
  call.lo = ip.int_lower[i];
  call.hi = ip.int_upper[i];
  call.down = down;
  // The two sides meet without a gap, so every integer value of the column lies on exactly one of
  // them. This is what lets visit move a bound when one side is infeasible.
  call.up = down + 1;
  call.aggressiveness = d->req.aggressiveness;
  call.exhaustive = d->req.exhaustive;
  call.pass_flags = d->req.pass_flags;
  call.tightening_mode = d->tightening;
  call.level = d->req.level;
  call.probe_limit = probe_limit(*d, int_range(*d, i));
  call.reserve_cap = d->reserve_cap;
  // Cleared before each probe, so that a request already served is not taken for a new one.
  d->w.request_flags = 0;
  const int r =
      mipprobe_probe_column(d->ctx, d->state, d->tol, d->counters, call, &d->w, matrix_changed);
  ++d->probes;
  return r;
}

// The cascades of the columns the probe removed.
int cascade_removed(Driver *d) {
  // The list can be walked safely across the calls because cascade collects its own columns in
  // queue, not in saved_cols.
  for (int s = 0; s < d->w.saved_count; ++s) {
    const int r = cascade(d, d->w.saved_cols[s]);
    if (final_result(r)) return r;
  }
  return 0;
}

int time_check(Driver *d) {
  // Without a model there is no callback and no time limit to ask about, so the pass goes on.
  if (!d->counters->model) return 0;
  return callback_dispatch(d->counters->model, d->counters->start, d->req.time_limit, kLocMip, 0);
}

// The row pass over the working copies, the snapshot following it.
int row_pass(Driver *d) {
  MipRowPassRequest request;
  request.bounds_only = 1;
  // The snapshot arrays double as the row pass's bound buffers, so afterwards they must be filled
  // from the context again.
  request.new_lower = d->lower_work.data();
  request.new_upper = d->upper_work.data();
  request.iwork = d->scratch.data();
  request.iwork_size = static_cast<int>(d->scratch.size());
  const int rows = mippre_row_reductions(d->ctx, d->ctx->stack, &d->tol, d->counters, request);
  sync_snapshot(d);
  return rows;
}

// The singleton-column step for every integer column with one live row (the integer list read
// afresh after each), the snapshot following it.
int singleton_columns(Driver *d) {
  MipPresolveContext *ctx = d->ctx;
  int cols = 0;
  for (int q = 0; q < ctx->ip->int_col_count; ++q) {
    const int c = ctx->ip->int_col_list[q];
    if (ctx->col_status[c] != 1) continue;
    const int r = mippresl_singleton_column(ctx, ctx->stack, &d->tol, d->counters, 0, c, 0,
                                            static_cast<int>(d->scratch.size()), d->scratch.data(),
                                            nullptr, nullptr);
    if (final_result(r)) return r;
    // Keeps the largest result, so 0 means that no column changed; end_of_sweep relies on that to
    // stop.
    cols = std::max(cols, r);
  }
  sync_snapshot(d);
  return cols;
}

// The row pass and the single-row columns, until neither changes.
int end_of_sweep(Driver *d, bool once) {
  // Repeated because the two steps feed each other: a removed row can leave a column with a single
  // row, and a removed column can leave a row with a single term.
  for (;;) {
    const int rows = row_pass(d);
    if (final_result(rows)) return rows;
    const int cols = singleton_columns(d);
    if (final_result(cols)) return cols;
    if (rows > 0 || cols > 0) d->changed = 1;
    if (once || (rows == 0 && cols == 0)) return 0;
  }
}

// The steps the strengthening of the last probe asked for: the single-row columns when a column
// was left with at most one row, the row pass when a row was left with at most one term.
int probe_requests(Driver *d) {
  const int flags = d->w.request_flags;
  if (flags & kProbeWantsSingletons) {
    const int r = singleton_columns(d);
    if (final_result(r)) return r;
    if (r > 0) d->changed = 1;
  }
  if (flags & kProbeWantsRowPass) {
    const int r = row_pass(d);
    if (final_result(r)) return r;
    if (r > 0) d->changed = 1;
  }
  return 0;
}

void complete_candidate(Driver *d, int c, int i, bool had_result) {
  ColumnProbeInfo &info = d->state->info[c];
  if (d->ctx->col_status[c] >= 0) {
    // Quiet is recorded at step 1 alone. A wider step says nothing about finer splits, so
    // kProbeHadResult is set instead and eligible lets the column through in the next sweep.
    if (d->step == 1) {
      info.flags |= kProbeQuiet;
      if (had_result) info.flags |= kProbeHadResult;
    } else {
      info.flags |= kProbeHadResult;
    }
    // Capped to fit int16_t; the comparison in eligible allows for the cap on the range.
    info.last_row_count = static_cast<int16_t>(std::min(d->ctx->col_status[c], 32767));
    info.last_range = static_cast<int16_t>(std::min(int_range(*d, i), 32767));
  }
  d->step = 1;
  d->repeat = 0;
}

void log_both_sides_infeasible(const Driver &d, int c) {
  SolverModel *model = d.counters->model;
  if (!model || !model->log_cb) return;
  char text[64];
  std::snprintf(text, sizeof text, "\n infeas on both bounds j=%u ", static_cast<unsigned>(c));
  model->log_cb(model, text, model->log_cb_data);
}

// One visit of candidate i: up to two probes and their outcomes. Returns 0 go on, 1 visit the
// candidate again, or a final result.
int visit(Driver *d, int i, bool *progress) {
  MipPresolveContext *ctx = d->ctx;
  const int c = ctx->ip->int_col_list[i];
  // Once anything has changed, the rows may imply tighter bounds than the column carries. They are
  // applied before the split is chosen: a negative result proves infeasibility, and a positive one
  // moves the snapshot along and may fix the column.
  if (d->changed) {
    const BbIntTarget target{nullptr, 1, 0};
    BbIpData &ip = *ctx->ip;
    const BbObjectiveLimits none{0, 0, 0};
    const int t = bblpdata_tighten_int_column(
        c, ctx->lp, target, d->tol.rounding_slack, none, ip.int_map.data(), ip.int_lower.data(),
        ip.int_upper.data(), ctx->rhs, ctx->lower, ctx->upper, ctx->col_status);
    if (t < 0) return -1;
    if (t > 0) {
      d->lower_work[c] = ctx->lower[c];
      d->upper_work[c] = ctx->upper[c];
      if (ctx->lower[c] == ctx->upper[c]) {
        if (!mippresl_remove_fixed_column(ctx, ctx->stack, c, d->counters, 1, 102)) return 3;
        const int r = cascade(d, c);
        if (final_result(r)) return r;
      }
    }
    if (ctx->col_status[c] < 0) return 0;
  }
  ColumnProbeInfo &info = d->state->info[c];
  info.flags &= ~(kProbeHadResult | kProbeUpFixed | kProbeDownFixed);
  if (d->tightening || d->req.aggressiveness > 10) info.flags &= ~kProbeTightenLater;
  const int rc = ctx->col_status[c];
  // Taken before split_down and restrict_column can alter them; the comparison near the end of the
  // visit decides on a revisit.
  const int step_before = d->step, repeat_before = d->repeat;
  bool had_result = false;
  // Long columns cost too much to probe. With 10000 rows and a mean of 10, a column needs fewer
  // than 2500 rows and fewer than max(20, 50) = 50, so one with 60 rows is passed over unless
  // probe_all or an exhaustive pass admits it.
  const bool probed = (4 * rc < std::max(nrows(*d), 400) && rc < std::max(2 * d->mean, 50)) ||
                      d->probe_all || d->req.exhaustive;
  if (probed) {
    const bool general = int_range(*d, i) > 1;
    int m = 0;
    int down = split_down(d, i, false);
    int r = probe_once(d, c, i, down, &m);
    // Not final_result: a negative value here is a verdict on the sides of the probe, which is
    // sorted out further down.
    if (r > 2) return r;
    // A second probe from the other end of the range, made when the first found nothing and both
    // bounds are finite. With an infinite bound, split_down would return the same split again.
    if (r == 0 && m == 0 && ctx->col_status[c] >= 0 && general) {
      const int nlo = ctx->ip->int_lower[i], nhi = ctx->ip->int_upper[i];
      if (nlo < nhi && nlo > kIntLowerInfinite && nhi < kIntUpperInfinite) {
        down = split_down(d, i, true);
        r = probe_once(d, c, i, down, &m);
        if (r > 2) return r;
      }
    }
    if (m) d->out->changes = 1;
    if (r != 0 || m != 0) {
      *progress = true;
      had_result = true;
      if (r == 2 && m) d->post_changed = 1;
    }
    // General integers are given up after more than 1000 probes since the last success, or when
    // over 1000 probes brought less than one success in 200: 1200 probes with 5 successes give
    // 1000 < 1200.
    if (general && (d->req.pass_flags & kProbeNoWorkLimits) == 0) {
      ++d->gi_probes;
      if (r != 0 || ctx->col_status[c] < 0) {
        ++d->gi_successes;
        d->gi_last_success = d->gi_probes;
      } else if (d->gi_probes - d->gi_last_success > 1000 ||
                 (d->gi_probes > 1000 && 200 * d->gi_successes < d->gi_probes)) {
        d->general = false;
      }
    }
    int outcome = 0;
    // When the probe itself removed the column, a one-sided verdict is turned into plain success,
    // as restrict_column must not move the bounds of a removed column.
    if (ctx->col_status[c] < 0 && r > kProbeBothInfeasible) r = std::max(r, 1);
    if (r <= kProbeBothInfeasible) {
      log_both_sides_infeasible(*d, c);
      return -1;
    }
    // One infeasible side leaves the other: without the down side x >= down + 1 holds, without the
    // up side x <= down.
    if (r == kProbeUpInfeasible || r == kProbeDownInfeasible) {
      outcome = restrict_column(d, c, i, r == kProbeDownInfeasible,
                                r == kProbeDownInfeasible ? down + 1 : down);
      if (outcome != 0) return outcome;
    } else if (r >= 1) {
      // The value -1 records that something was found while the matrix stayed the same; a 1 set
      // earlier is kept.
      if (d->out->changes == 0) d->out->changes = -1;
      d->changed = 1;
    }
    if (r != 0) {
      const int cr = cascade_removed(d);
      if (final_result(cr)) return cr;
      // The rows of c are processed both when it was removed and when merely a bound moved, since
      // either can make its rows forcing or redundant.
      if (ctx->col_status[c] < 0) {
        const int cc = cascade(d, c);
        if (final_result(cc)) return cc;
      } else if (r < 0) {
        const int cc = cascade(d, c);
        if (final_result(cc)) return cc;
      }
    }
  }
  // The set packing rows of c compared where the probe changed them.
  const int dominated = mipprobe_dominated_packing_rows(ctx, d->counters, c, d->col_marks.data(),
                                                        d->row_marks.data());
  if (dominated > 2) return dominated;
  if (dominated == 1) {
    d->changed = d->post_changed = 1;
    sync_snapshot(d);
  }
  if (d->w.implied_count > 0) {
    if (ctx->col_status[c] > 0 && ctx->lower[c] != ctx->upper[c]) {
      // The limit is a tenth of the nonzeros at the start of the pass: with 50000 nonzeros,
      // class-6 rows stop absorbing once more than 5000 entries were lifted.
      if (d->w.lifting.lifted_total > d->lifting_limit) d->w.lifting.class6 = 0;
      const int r = mipprobe_apply_implications(ctx, d->counters, d->tol, c, &d->w);
      if (final_result(r)) return r;
      if (r > 0) {
        d->changed = d->post_changed = 1;
        sync_snapshot(d);
      }
    }
    // The bits are cleared even when the implications were not applied, because the next probe
    // expects them to be zero.
    for (int q = 0; q < d->w.implied_count; ++q) d->bits[d->w.implied_cols[q]] = 0;
    d->w.implied_count = 0;
  }
  // Over 1000 probes at an average work above 300, with no change and no equation to show, switch
  // probing off. The flag lives in the state, so later passes return at once until reset sets it
  // again.
  if (d->probes > 1000 && d->w.work_count / d->probes > 300 &&
      (d->req.pass_flags & kProbeNoWorkLimits) == 0 && !d->changed && !d->post_changed &&
      d->w.equation_count == 0) {
    d->state->probing_enabled = 0;
    return 2;
  }
  const bool revisit = d->step != step_before || d->repeat != repeat_before;
  if (!revisit) complete_candidate(d, c, i, had_result);
  const int requested = probe_requests(d);
  if (final_result(requested)) return requested;
  return revisit ? 1 : 0;
}

// Compacts both copies when the nonzero count fell well below the reference.
void shrink_compaction(Driver *d) {
  const int nnz = d->counters->nnz;
  const SparseMatrix *rm = d->ctx->lp->row_matrix;
  const bool short_room =
      d->compaction_ref > nnz + 1000 && rm->nz_capacity - rm->start[rm->num_vectors] < 100;
  // Compacts below 85 percent of the reference, say under 8500 from 10000, unless reserved room
  // would be lost. When fewer than 100 free slots remain in the row copy and over 1000 entries are
  // gone, it compacts regardless of that room.
  if ((nnz < 0.85 * d->compaction_ref && !d->laid_out) || short_room) {
    if (mippresl_compact_columns(d->ctx->lp, d->ctx->col_status, 1)) d->compaction_ref = nnz;
  }
}

// Lays the matrix out afresh, with room for lifting the candidates from `position` on, when the
// lifts so far call for it. Returns 3 when the copies could not be laid out again (they are then
// out of step), else 0.
int lifting_compaction(Driver *d, int position) {
  if (d->laid_out) return 0;
  const int cap =
      mipprobe_lifting_room_cap(d->w.lifting, position, d->counters->rows, d->counters->bin_cols);
  if (cap == 0) return 0;
  // laid_out makes this happen at most once in a pass. If the room cannot be reserved, the matrix
  // is still usable, so lifting into rows is merely turned off.
  d->compaction_ref = d->counters->nnz;
  if (!mippresl_compact_columns(d->ctx->lp, d->ctx->col_status, 1)) return 3;
  d->laid_out = 1;
  if (!mipprobe_reserve_lifting_room(d->ctx, d->count - position, d->candidates.data() + position,
                                     d->scratch.data(), cap))
    d->w.lifting.row_extension = 0;
  return 0;
}

int sweeps(Driver *d) {
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    // Wakes the quiet columns of rows changed since the last sweep, so that they pass eligible
    // again.
    mipprobe_refresh_touched_rows(d->ctx, d->state);
    bool progress = false;
    int sweep_probes = 0;
    int visits = 0;
    for (int k = 0; k < d->count; ++k) {
      if (sweep_probes % 100 == 0) {
        const int answer = time_check(d);
        if (answer != 0) {
          // Stopping early is no failure: returning 0 still lets run substitute the equations
          // found so far.
          d->out->stop = answer < 0 ? 4 : 5;
          return 0;
        }
      }
      const int i = d->candidates[k];
      if (!eligible(*d, i, sweep)) continue;
      const int before = d->probes;
      const int r = visit(d, i, &progress);
      sweep_probes += d->probes - before;
      if (final_result(r)) return r;
      if (r == 2) return 0;  // the work limit ended probing
      if (r == 1 && ++visits < kCandidateVisits) {
        --k;  // the same candidate again
      } else {
        // A candidate that used up its visits is closed as having had a result. That resets the
        // shared step for the next candidate and keeps this one open for a later sweep.
        if (r == 1) complete_candidate(d, d->ctx->ip->int_col_list[i], i, true);
        visits = 0;
      }
      if (lifting_compaction(d, k) != 0) return 3;
      shrink_compaction(d);
    }
    if (!progress || sweep + 1 >= kSweeps || d->req.exhaustive) return 0;
    const int r = end_of_sweep(d, false);
    if (final_result(r)) return r;
  }
  return 0;
}

// Substitutes the columns the probes wrote through the probed ones.
int substitute_equations(Driver *d) {
  std::vector<MipColumnRelation> relations;
  for (int e = 0; e < d->w.equation_count; ++e) {
    const ProbeEquation &eq = d->equations[e];
    // A column can be removed after its equation was recorded, and the relation is then of no use.
    if (d->ctx->col_status[eq.a] <= 0 || d->ctx->col_status[eq.b] <= 0) continue;
    // p x_a + q x_b = c: x_b = (c - p x_a) / q.
    MipColumnRelation rel;
    rel.kept = eq.a;
    rel.removed = eq.b;
    // The relation reads x_b = w x_a - rho, hence the minus on c. For 2 x_a - x_b = 3, w = 2 and
    // rho = 3, which gives x_b = 2 x_a - 3.
    rel.w = -eq.p / eq.q;
    rel.rho = -eq.c / eq.q;
    relations.push_back(rel);
  }
  if (relations.empty()) return 0;
  const int r = mipeli_substitute_columns(d->ctx, d->ctx->stack, &d->tol, d->counters,
                                          relations.data(), static_cast<int>(relations.size()));
  if (r == kSubstituteNoMemory) return 3;
  if (r != kSubstituteNone) d->changed = 1;
  return 0;
}

int run(Driver *d) {
  MipPresolveContext *ctx = d->ctx;
  lay_out(d);
  d->state->row_max_coef.assign(static_cast<size_t>(nrows(*d)) + 1, 0);
  bblpdata_row_max_coefficients(ctx->lp, d->state->row_max_coef.data(), ctx->col_status);
  d->compaction_ref = d->counters->nnz;
  d->state->probe_nnz = d->counters->nnz;
  d->lifting_limit = d->counters->nnz / 10;
  d->tightening = (d->req.pass_flags & kProbeCoefficientTightening) ? d->req.tightening_mode : 0;
  // The conflict graph speaks of 0-1 values, so nodes of removed columns and of columns whose
  // bounds are no longer 0 and 1 lose their edges before any probe draws conclusions from them.
  if (ctx->graph) {
    for (int j = 0; j < ncols(*d) && j < ctx->graph->n; ++j)
      if (ctx->col_status[j] < 0 || ctx->lower[j] != 0 || ctx->upper[j] != 1)
        bnbgraph_remove_node_edges(ctx->graph, j, 1);
  }
  order_candidates(d);
  // Filled after order_candidates; w already points into this buffer, so the probes see the values
  // without further wiring.
  mipprobe_row_slack_bounds(ctx, d->reserves.data(), d->reserves.data() + nrows(*d));
  if (d->tightening) {
    long wanted = 0;
    for (int k = 0; k < d->count; ++k) {
      const int c = ctx->ip->int_col_list[d->candidates[k]];
      if (ctx->col_status[c] >= 0 && ctx->lower[c] != ctx->upper[c] &&
          eligible(*d, d->candidates[k], 0))
        wanted += std::max(d->state->info[c].pending_count - 1, 0);
    }
    // When the wish exceeds a quarter of the nonzeros, the room per column is cut to about half
    // the mean column length, within 4 to 100: 40000 nonzeros in 1000 columns give 2 * 10000 /
    // 1000 = 20.
    if (wanted > 0.25 * d->counters->nnz && !d->req.exhaustive)
      d->reserve_cap = std::clamp(2 * (d->counters->nnz / 4) / std::max(ncols(*d), 1), 4, 100);
    if (wanted > 0) {
      // Set before the attempt, so lifting_compaction does nothing for the rest of the pass;
      // without the room, tightening is turned off.
      d->laid_out = 1;
      if (!mipprobe_reserve_tightening_room(ctx, *d->state, d->count, d->candidates.data(),
                                            d->scratch.data(), d->reserve_cap))
        d->tightening = 0;
    }
  }
  if (!d->req.exhaustive) {
    const int thr = std::max(2 * d->mean, 50), big = std::max(nrows(*d), 400);
    long k = 0, v = 0;
    for (int q = 0; q < d->count; ++q) {
      const int c = ctx->ip->int_col_list[d->candidates[q]];
      const int rc = ctx->col_status[c];
      // The reverse of the size test in visit: it counts the columns that test would pass over. If
      // they are few and hold under a tenth of the nonzeros, probe_all admits them too.
      if (eligible(*d, d->candidates[q], 0) && (4 * rc >= big || rc >= thr)) {
        ++k;
        v += rc;
      }
    }
    d->probe_all = k < 500 && 100 * k < d->counters->cols && 50 * k < d->counters->int_cols &&
                   10 * v < d->counters->nnz;
  }
  int r = sweeps(d);
  d->out->probes = d->probes;
  if (final_result(r)) return r;
  if (d->changed || d->post_changed || d->laid_out || d->w.equation_count > 0) {
    r = substitute_equations(d);
    if (final_result(r)) return r;
  }
  // Reserved room or post_changed alone does not count as a change for the caller; a successful
  // substitution does, since it sets changed.
  return d->changed ? 1 : 0;
}

}  // namespace

bool MipProbeState::reset(int cols, int rows) {
  try {
    info.assign(static_cast<size_t>(cols), ColumnProbeInfo{});
    row_probe_bits.assign(static_cast<size_t>(rows), 0);
    row_growth.assign(static_cast<size_t>(rows), 0);
    row_max_coef.assign(static_cast<size_t>(rows) + 1, 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  probe_nnz = 0;
  probing_enabled = 1;
  return true;
}

bool MipProbeState::fit(int cols, int rows) {
  try {
    // Grows and never shrinks, so what was learned about existing columns is kept. row_max_coef is
    // left out because run assigns it anew in each pass.
    if (static_cast<int>(info.size()) < cols) info.resize(static_cast<size_t>(cols));
    if (static_cast<int>(row_probe_bits.size()) < rows) {
      row_probe_bits.resize(static_cast<size_t>(rows), 0);
      row_growth.resize(static_cast<size_t>(rows), 0);
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

int mipprobe_compare_candidates(const void *a, const void *b) {
  const int *x = static_cast<const int *>(a), *y = static_cast<const int *>(b);
  // Ascending by key, ties by index. qsort gives no order to equal elements, so the tie-break
  // makes the result reproducible, and comparing instead of subtracting cannot overflow.
  if (x[1] != y[1]) return x[1] < y[1] ? -1 : 1;
  if (x[0] != y[0]) return x[0] < y[0] ? -1 : 1;
  return 0;
}

int mipprobe_lifting_room_cap(const ProbeLifting &lifting, int position, int rows, int binaries) {
  const int total = lifting.lifted_total, largest = lifting.largest;
  // Room is worth a new layout after more than 500 lifts that are dense for the position, spread
  // over several calls, or above 2000 in total. With 600 lifts at position 20, 600 / 21 = 28 > 10
  // qualifies.
  if (total <= 500) return 0;
  if (!(total / (position + 1) > 10 || (position > 50 && total - largest > 2 * position + 2) ||
        total > 2000))
    return 0;
  // Half as much again as the largest lift, within 5 to 30, and more when rows far outnumber
  // binaries. A largest lift of 12 gives 18; with 5000 rows and 100 binaries this becomes min(54,
  // 30) = 30.
  const int cap = std::min(std::max(3 * largest / 2, 5), 30);
  if (static_cast<long>(rows) > 100L * binaries) return std::min(4 * cap, 50);
  if (static_cast<long>(rows) > 10L * binaries) return std::min(3 * cap, 30);
  return cap;
}

void mipprobe_refresh_touched_rows(MipPresolveContext *ctx, MipProbeState *state) {
  BbLpData &lp = *ctx->lp;
  const SparseMatrix *rm = lp.row_matrix;
  for (int r = 0; r < lp.row_count; ++r) {
    if ((lp.row_flags[r] & kRowTouched) == 0) continue;
    // The mark is used up here even for rows that are then skipped, so each change wakes the
    // columns once.
    lp.row_flags[r] &= ~kRowTouched;
    if (lp.row_flags[r] & (kRowIgnored | kRowNonlinear)) continue;
    for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
      const int c = lmatrix_plain_index(rm->index[p]);
      if (rm->value[p] != 0 && ctx->col_status[c] >= 0) state->info[c].flags &= ~kProbeQuiet;
    }
  }
}

int mipprobe_probe_integers(MipPresolveContext *ctx, MipProbeState *state,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            const MipProbeRequest &request, MipProbeOutcome *outcome) {
  *outcome = MipProbeOutcome{};
  // The driver keeps a reference to the tolerances, so the defaults must live in this function
  // until run returns.
  const MipPresolveTolerances defaults;
  const MipPresolveTolerances &tol = settings ? *settings : defaults;
  if (!state->probing_enabled || ctx->ip->int_col_count == 0) return 0;
  if (!state->fit(ctx->lp->col_count, ctx->lp->row_count)) return 3;
  try {
    // The driver holds the whole equation array, so it goes on the heap. Running out of memory
    // here or in the vectors of the pass ends as result 3.
    auto d = std::make_unique<Driver>(ctx, state, tol, counters, request, outcome);
    return run(d.get());
  } catch (const std::bad_alloc &) {
    return 3;
  }
}
