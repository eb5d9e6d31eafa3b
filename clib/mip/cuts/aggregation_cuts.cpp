// The aggregation cut separator (see aggregation_cuts.h).
#include "mip/cuts/aggregation_cuts.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_slack_elimination.h"
#include "mip/cuts/rounding_bound_substitution.h"
#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mipdata/bb_records.h"
#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kPollEvery = 100;
constexpr double kNegativeDual = -1e-5;

// row_used changes while the pass runs, since a stored cut marks the rows it combined, so this
// test has to be made when the row is reached and not once in advance.
bool skipped_row(const MipBnbContext *ctx, const SeparationWorkspace *ws, int r) {
  if (ws->row_used[r] != 0 || ctx->lpdata.row_sense[r] == kSenseFree) return true;
  const int cls = mip_row_class(ctx, r);
  if (cls == kRowBinarySwitch || cls == kRowVariableBound || cls == kRowBinarySwitchTight)
    return true;
  return cls == kRowIntegerContinuous && (ws->row_marks[r] & kRowMarkExplicitBound);
}

bool two_directions(const MipBnbContext *ctx, int r) {
  return ctx->lpdata.row_sense[r] == kSenseEqual || (mip_row_flags(ctx, r) & kRowTight);
}

// The dual vector can be shorter than the row list; a row beyond its end reads as 0, which
// divbandb_aggregation_direction turns into direction +1.
double row_dual(const MipBnbContext *ctx, int r) {
  const auto &dual = ctx->relax.snapshot.dual;
  return r < static_cast<int>(dual.size()) ? dual[r] : 0;
}

bool unfixed(const SeparationWorkspace *ws, int j) {
  return ws->lower[j] != ws->upper[j];
}

// Puts the row's unfixed entries, as stored, into the pass's buffers; returns the number of
// continuous ones, or -1 when the buffers are too small.
int load_row(const AggregationCutPass &pass, int r, AggregatedRow *row) {
  const MipBnbContext *ctx = pass.worker.trials.ctx;
  const SeparationWorkspace *ws = pass.worker.trials.ws;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  int count = 0, continuous = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (!unfixed(ws, j)) continue;
    // A return of -1 leaves *row untouched, and both callers then drop the row.
    if (count >= pass.row_room) return -1;
    pass.cols[count] = j;
    pass.coefs[count++] = rows->value[e];
    if (bnb_int_index(ctx, j) < 0) ++continuous;
  }
  row->nnz = count;
  // The capacity is the whole buffer, not the count just loaded, because the trials and the bound
  // substitutions append columns behind nnz.
  row->capacity = pass.row_room;
  row->cols = pass.cols;
  row->coefs = pass.coefs;
  // Fixed columns were skipped above without moving their terms to the right-hand side, so this
  // relies on the workspace's row_rhs being the residual one that already accounts for them.
  row->rhs = ws->row_rhs[r];
  return continuous;
}

// Room left before the reserve is touched: with limit 50, reserve 10 and 38 cuts held it is 2. At
// 40 cuts no further row is started, while divbandb_store_aggregation_cut, which ignores the
// reserve, would still store up to 50.
int cut_room(const AggregationCutPass &pass) {
  return pass.worker.trials.room - pass.reserve - *pass.worker.trials.round_cuts;
}

void mark_list_used(const AggregationCutPass &pass, int n_rows) {
  // Starts at 1 because entry 0 is the start row, which the callers mark themselves.
  for (int t = 1; t < n_rows; ++t) pass.worker.trials.ws->row_used[pass.worker.rows[t]] = 1;
}

// Substitution round t on the combined row in the buffers, then the row cut methods on it;
// true when the candidate then holds a cut worth storing.
bool fallback_round(const AggregationCutPass &pass, AggregatedRow *row, int t) {
  const AggregatedRowCall &call = pass.worker.trials;
  MipBnbContext *ctx = call.ctx;
  const int n = ctx->lpdata.col_count;
  // Substitution may append a bounding column per column, so n free entries are demanded up front,
  // and the position map takes n ints of the shared scratch.
  if (row->nnz + n > row->capacity || call.int_room < n) return false;
  int *positions = call.int_scratch;
  if (pass.finite_variant)
    divbandb_substitute_finite_bounds(ctx, call.ws, &row->nnz, row->direction, row->cols,
                                      row->coefs, &row->rhs, call.x, positions, t);
  else
    divbandb_substitute_tight_bounds(ctx, call.ws, &row->nnz, row->direction, row->cols, row->coefs,
                                     &row->rhs, call.x, positions, t, t);
  // Only the first call of the loop (retry 0) goes on to the cut methods; on later calls the round
  // ends here with the row substituted but no cut taken.
  if (row->nnz == 0 || pass.worker.retry != 0) return false;
  // The candidate is kept across trials and holds the best cut so far. Without this reset, the
  // test at the end could accept a cut left from an earlier trial instead of one from this row.
  call.cut->sense = 0;
  call.cut->score = 0;
  divbandb_row_cut_methods(row->direction, row->coefs, call.x, mip_relaxation_slacks(ctx), row->rhs,
                           row->nnz, row->cols, call.lower, call.ws->upper, call.buffers,
                           call.cut_bits, call.sep_tol, ctx->cuts.cut_small_tol, n, ctx, call.cut,
                           0, 0, -1, call.ws);
  return call.cut->sense != 0 && call.cut->score > call.sep_tol;
}

// The fallback on the combined row the worker handed back: kAggregationStoreStored,
// kAggregationStoreNone (also when no round held a cut) or kAggregationStoreEnd.
int fallback(const AggregationCutPass &pass, AggregatedRow *row, int r, bool *took_cut) {
  const int e = row->nnz;
  // The copy is made only when both save buffers are strictly larger than the row: 100 entries in
  // buffers of 100 save nothing. Then only round 0 runs, since round 1 would have no unsubstituted
  // row to start from.
  const int saved = pass.save_dbl_cap > e && pass.save_int_cap > e ? e : 0;
  const double saved_rhs = row->rhs;
  std::copy(row->cols, row->cols + saved, pass.save_cols);
  std::copy(row->coefs, row->coefs + saved, pass.save_coefs);
  *took_cut = false;
  for (int t = 0; t < (saved > 0 ? 2 : 1); ++t) {
    // Round 0 rewrote the row in place, so its entries, count and right-hand side are all put back
    // before round 1.
    if (t > 0) {
      std::copy(pass.save_cols, pass.save_cols + saved, row->cols);
      std::copy(pass.save_coefs, pass.save_coefs + saved, row->coefs);
      row->nnz = saved;
      row->rhs = saved_rhs;
    }
    if (!fallback_round(pass, row, t)) continue;
    *took_cut = true;
    // The first round that holds a cut decides the result: round 1 is not tried even when the
    // store turns that cut down. took_cut lets the caller tell this from a fallback that held no
    // cut, as both may return kAggregationStoreNone.
    return divbandb_store_aggregation_cut(pass, r);
  }
  return kAggregationStoreNone;
}

enum class RowOutcome { kNextDirection, kNextRow, kEndPass };

RowOutcome aggregate_direction(const AggregationCutPass &pass, int r, int direction) {
  AggregatedRow row;
  // The row is loaded afresh for each direction, because the previous reading may have left a
  // combined or substituted row in the same buffers.
  if (load_row(pass, r, &row) < 0) return RowOutcome::kNextRow;
  row.direction = direction;
  if (*pass.agg_tried == 0) *pass.agg_tried = -1;
  // The copy keeps the per-row settings out of the pass, but its pointers are shared, so the
  // candidate, the row list and *n_rows that the worker fills are what the fallback and the
  // marking below read.
  RowAggregationCall worker = pass.worker;
  int class_rows_seen = 0;
  worker.start = r;
  worker.class_rows_seen = &class_rows_seen;
  const int rc = divbandb_aggregate_rows(worker, &row);
  if (rc == kAggregationCutStored) {
    // The rows of a stored cut are used as with a cut of the fallback: each of them, taken as
    // the start row, would aggregate the same rows into the same cut (on lot-sizing chains the
    // same cut was stored once per row of the chain, and the copies filled the round).
    pass.worker.trials.ws->row_used[r] = 1;
    mark_list_used(pass, *worker.n_rows);
  }
  // A stored cut or a negative code gives up the opposite direction too.
  if (rc == kAggregationCutStored || rc < 0) return RowOutcome::kNextRow;
  if (class_rows_seen) *pass.class_rows_seen = 1;
  if (rc != kAggregationRowReturned) return RowOutcome::kNextDirection;
  bool took_cut = false;
  const int stored = fallback(pass, &row, r, &took_cut);
  if (stored == kAggregationStoreEnd) return RowOutcome::kEndPass;
  return took_cut ? RowOutcome::kNextRow : RowOutcome::kNextDirection;
}

// True when the row is worth aggregating: room for cuts and few continuous columns.
bool worth_aggregating(const AggregationCutPass &pass, int r) {
  const MipBnbContext *ctx = pass.worker.trials.ctx;
  AggregatedRow row;
  const int continuous = load_row(pass, r, &row);
  // The product is the 5 % test in whole numbers: with 1000 columns, 49 continuous ones pass (980
  // < 1000) and 50 do not. The row loaded here serves only for the count.
  return continuous >= 0 && cut_room(pass) > 0 && continuous < pass.worker.agg_row_limit &&
         20 * continuous < ctx->lpdata.col_count;
}

RowOutcome aggregate_row(const AggregationCutPass &pass, int r) {
  const MipBnbContext *ctx = pass.worker.trials.ctx;
  if (divbandb_row_outside_block(ctx, pass.worker.trials.ws, r)) return RowOutcome::kNextRow;
  if (!worth_aggregating(pass, r)) return RowOutcome::kNextRow;
  const int directions = two_directions(ctx, r) ? 2 : 1;
  for (int k = 0; k < directions; ++k) {
    const RowOutcome out = aggregate_direction(pass, r, divbandb_aggregation_direction(ctx, r, k));
    // The second direction is tried only when the first neither took a cut nor gave up the row.
    if (out != RowOutcome::kNextDirection) return out;
  }
  return RowOutcome::kNextRow;
}

}  // namespace

bool divbandb_row_outside_block(const MipBnbContext *ctx, const SeparationWorkspace *ws, int r) {
  const BnbBlockState &b = ctx->blocks;
  if (b.block_count == 0 || b.cur_block < 0) return false;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    // Block labels in col_block are one above the numbering of cur_block, so columns labelled 1
    // belong to current block 0. Fixed columns are ignored, so a row may touch other blocks
    // through them.
    if (unfixed(ws, j) && b.col_block[j] != b.cur_block + 1) return true;
  }
  return false;
}

int divbandb_poll_cut_callbacks(const MipBnbContext *ctx) {
  const double limit = ctx->settings.has_time_limit ? ctx->settings.timlim : -1;
  const int answer = callback_dispatch(ctx->model, ctx->stats.start_time, limit, kLocMip, 0);
  // A positive answer is reported as the time limit and a negative one as an interruption; the
  // caller puts the code in *err.
  if (answer > 0) return kAggregationTimeLimit;
  if (answer < 0) return kAggregationInterrupted;
  return 0;
}

int divbandb_aggregation_direction(const MipBnbContext *ctx, int r, int k) {
  int s = ctx->lpdata.row_sense[r] == kSenseGreater ? -1 : 1;
  // For a two-direction row the dual overrides the sense, even on a >= row: a dual of -0.001 reads
  // -1 first and +1 second, while a dual of 0 reads +1 first.
  if (two_directions(ctx, r)) s = row_dual(ctx, r) < kNegativeDual ? -1 : 1;
  return k == 0 ? s : -s;
}

int divbandb_store_aggregation_cut(const AggregationCutPass &pass, int r) {
  const AggregatedRowCall &call = pass.worker.trials;
  const int n_rows = *pass.worker.n_rows;
  // Marked before any exit, so that a start row whose cut is refused or becomes a bound change is
  // not taken up again while the mark stands.
  call.ws->row_used[r] = 1;
  if (call.room <= *call.round_cuts) return kAggregationStoreEnd;
  const int rc = divbandb_offer_held_cut(call);
  if (rc == 0 || rc == 2) return kAggregationStoreNone;
  // A refusal ends the whole pass, unlike the results above, which cost only this row.
  if (rc != 1) return kAggregationStoreEnd;
  mark_list_used(pass, n_rows);
  return kAggregationStoreStored;
}

int divbandb_aggregation_cuts(const AggregationCutPass &pass) {
  *pass.class_rows_seen = 0;
  const AggregatedRowCall &call = pass.worker.trials;
  if (!(call.cut_bits & (kCutBitAggregation | kCutBitAggregationRounding)) ||
      pass.worker.mode < 0 || pass.first >= pass.end)
    return 0;
  MipBnbContext *ctx = call.ctx;
  const SeparationWorkspace *ws = call.ws;
  // The index lives on this stack frame and is reached through a copy of the pass, so the worker
  // must not keep the pointer after the call.
  PoolPartnerIndex pool_partners;
  divbandb_index_pool_partners(ctx, ws, &pool_partners);
  AggregationCutPass with_pool = pass;
  with_pool.worker.pool_partners = &pool_partners;
  int visits = 0;
  for (int p = pass.first; p < pass.end; ++p) {
    const int r = ws->special_rows[p];
    if (skipped_row(ctx, ws, r)) continue;
    if (aggregate_row(with_pool, r) == RowOutcome::kEndPass) return 0;
    // Skipped rows do not count as visits. Both conditions together put the first poll at visit
    // 200, not 100, and the next at 300.
    if (++visits > kPollEvery && visits % kPollEvery == 0) {
      const int stop = divbandb_poll_cut_callbacks(ctx);
      if (stop) {
        *pass.err = stop;
        return 0;
      }
    }
  }
  return 0;
}

namespace {

constexpr int kAggRowLimitFloor = 10;

// The pass holds pointers into the scratch vectors and to the caller's counters, so it is rebuilt
// for each call and must not be used after those vectors are resized.
AggregationCutPass aggregation_pass(const SeparationCall &c, int *class_rows_seen, int *agg_tried,
                                    int *n_rows) {
  MipBnbContext *ctx = c.ctx;
  SeparationScratch *s = c.scratch;
  AggregationCutPass pass;
  RowAggregationCall &w = pass.worker;
  w.trials = divbandb_aggregated_row_trials(c);
  w.work_ints = s->agg_ints.data();
  w.work_ints_size = static_cast<int>(s->agg_ints.size());
  w.lam = s->agg_lam.data();
  w.lam_cap = static_cast<int>(s->agg_lam.size());
  w.rows = s->agg_rows.data();
  w.n_rows = n_rows;
  w.agg_limit = c.agg_limit;
  w.agg_row_limit = ctx->cuts.agg_row_limit;
  w.retry = c.retry;
  pass.first = c.ws->special_rows_a;
  // The stretch begins at position a and spans the next b + c positions: with a = 5, b = 3 and c =
  // 2 it covers positions 5 to 9.
  pass.end = c.ws->special_rows_a + c.ws->special_rows_b + c.ws->special_rows_c;
  pass.reserve = *c.reserve;
  pass.cols = s->agg_cols.data();
  pass.coefs = s->agg_coefs.data();
  pass.row_room = static_cast<int>(s->agg_cols.size());
  pass.save_cols = s->agg_save_cols.data();
  pass.save_coefs = s->agg_save_coefs.data();
  // Both capacities come from the column vector, so agg_save_coefs must be at least as long as
  // agg_save_cols; agg_coefs depends on agg_cols in the same way.
  pass.save_int_cap = pass.save_dbl_cap = static_cast<int>(s->agg_save_cols.size());
  pass.finite_variant = c.no_time_budget;
  pass.class_rows_seen = class_rows_seen;
  pass.agg_tried = agg_tried;
  pass.err = c.err;
  return pass;
}

// The loop; false when an error ends it.
bool aggregation_loop(const SeparationCall &c, int disagg) {
  if (*c.round_cuts - disagg >= kAggregationSkipCuts) return true;
  // agg_tried outlives the single calls, so one attempt in any mode is enough for the limit change
  // after the loop.
  int mode = 0, slack_mode = 0, agg_tried = 0;
  const int r0 = *c.round_cuts;
  for (int i = 0;; ++i) {
    int class_rows_seen = 0, n_rows = 0;
    AggregationCutPass pass = aggregation_pass(c, &class_rows_seen, &agg_tried, &n_rows);
    pass.worker.mode = mode;
    pass.worker.trials.slack_mode = slack_mode;
    pass.worker.retry = i;
    divbandb_aggregation_cuts(pass);
    if (mode >= 3 || divbandb_cut_time_is_up(c)) break;
    const int cuts = *c.round_cuts - disagg;
    // Five cuts end the loop only if this run added some or a second call has been made. After the
    // first call a loose tolerance also matters: with sep_tol at 5 times min_tol, 7 cuts continue
    // and 10 stop.
    if (cuts >= 5 && (i > 0 || *c.round_cuts != r0) &&
        (10 * c.min_tol <= c.sep_tol || mode != 0 || cuts >= 10))
      break;
    mode += 1;
    slack_mode = 1 - slack_mode;
    // slack_mode has already flipped, so skipping mode 1 also shifts the pairing: modes 0, 1, 2, 3
    // run with slack modes 0, 1, 0, 1, but modes 0, 2, 3 with 0, 1, 0.
    if (class_rows_seen == 0 && mode == 1) mode = 2;
    if (*c.err != 0) return false;
  }
  // A reference into the context, so a halved limit persists and makes worth_aggregating stricter
  // in later runs.
  int &limit = c.ctx->cuts.agg_row_limit;
  if (agg_tried == -1 && limit > kAggRowLimitFloor) limit /= 2;
  return true;
}

}  // namespace

int divbandb_aggregation_run(const MipView &, SeparatorCall &call) {
  return aggregation_loop(*call.pass, call.disagg_cuts) ? 0 : *call.pass->err;
}
