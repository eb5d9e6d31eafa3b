// The separation dispatcher (see separation_dispatcher.h).
#include "mip/cuts/separation_dispatcher.h"

#include <algorithm>
#include <cstddef>

#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/one_binary_cuts.h"
#include "mip/cuts/pool_scans.h"
#include "mip/cuts/row_aggregation.h"
#include "mip/cuts/separator_family.h"
#include "mipdata/bb_records.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

// Runs one separation pass: it readies the workspace and scratch, then walks the members from
// kGubCover to kVariableLowerBound in enum order until one of them ends the pass. One
// SeparatorCall lives through the whole walk, so what a member leaves in it, such as the row
// loop's usable_row, gates or feeds the later ones. The scratch must have been initialised for the
// current row and column counts before the first pass, because the pass itself enlarges only the
// pool list. The settings builders turn the pass's call into the records that individual
// separators take.
constexpr double kImpliedBoundTolFloor = 1e-5;

bool has(int level, int bit) {
  return (level & bit) != 0;
}

void prepare_pass(const SeparationCall &c) {
  MipBnbContext *ctx = c.ctx;
  SeparationWorkspace *ws = c.ws;
  SeparationScratch *s = c.scratch;
  std::fill(ws->row_used, ws->row_used + s->m, 0);
  int pool_count = 0;
  cutpool_get_status(ctx->model, &pool_count, nullptr);
  // The list only grows, so a pass over a smaller pool keeps the earlier size. None of the buffer
  // records built at initialisation points into it, so moving its storage leaves no stale pointer
  // behind.
  s->pool_scratch.resize(std::max<size_t>(s->pool_scratch.size(), pool_count));
  divbandb_collect_clique_cuts(ctx, ws, c.stats, s->pool_scratch.data());
  const double *slacks = mip_relaxation_slacks(ctx);
  // Without partner columns or slacks the marking is left out, and pool_best_cut and
  // pool_best_score keep what they held before.
  if (!ctx->branch.col_partner.empty() && slacks != nullptr) {
    std::vector<int> lengths(s->n, 0);
    divbandb_mark_pool_binaries(ctx, ws, c.x, slacks, lengths.data(), s->pool_best_score.data(),
                                s->pool_best_cut.data());
  }
  *c.dispatch_count = 0;
}

// One member of the pass under its entry's rules; false when the pass ends.
bool walk_member(const SeparationCall &c, SeparatorId id, MipCallPlace place, SeparatorCall &call) {
  // The order of the tests decides between skipping and ending. A member waiting for a usable row
  // is skipped before the clock is read, but an expired time ends the pass even if the member's
  // level bit would have left it out.
  const SeparatorEntry &e = separator_entry(id);
  if ((e.walk & kSepAfterUsableRow) && !call.usable_row) return true;
  if ((e.walk & kSepTimeBefore) && divbandb_cut_time_is_up(c)) return false;
  // A skipped member returns here, so its rules for after the run do not apply: neither its time
  // check nor its GUB-only ending can stop the pass.
  if (e.level_bit != 0 && !has(c.cut_level, e.level_bit)) return true;
  if ((e.walk & kSepFirstTry) && c.retry != 0) return true;
  if (separator_run(c.ctx, id, place, call, c.x, c.ctx->relax.snapshot.obj) != 0) return false;
  if ((e.walk & kSepTimeAfter) && divbandb_cut_time_is_up(c)) return false;
  // This compares the whole level, not a bit: level 2 ends the pass here, while level 6 also has
  // bit 0x2 set and goes on to the next member.
  if ((e.walk & kSepEndsGubOnly) && c.cut_level == kCutLevelGubOnly) {
    call.gub_only = true;
    return false;
  }
  return true;
}

}  // namespace

MipCallPlace divbandb_cut_round_place(const MipBnbContext *ctx) {
  return ctx->cuts.cut_node_depth == 0 ? MipCallPlace::kRootCutRound : MipCallPlace::kNodeCutRound;
}

bool divbandb_cut_time_is_up(const SeparationCall &c) {
  // Any limit of -1 or below means no limit. A limit of 0 is a real one and is already reached at
  // zero elapsed seconds.
  if (c.cut_time_limit <= -1) return false;
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &c.cut_start)) >= c.cut_time_limit;
}

void divbandb_charge_reserve(const SeparationCall &c, int before) {
  // With a reserve held, before = 7 and 10 cuts in the round now, 3 is added. The caller has to
  // read the count before its separator runs.
  if (*c.reserve > 0) *c.reserved_cuts += *c.round_cuts - before;
}

void divbandb_clear_col_flag(MipBnbContext *ctx, int flag) {
  std::vector<int> &flags = ctx->lpdata.col_flags;
  // The flag vector may be shorter than the column count, so both bound the loop.
  for (int j = 0; j < ctx->lpdata.col_count && j < static_cast<int>(flags.size()); ++j)
    flags[j] &= ~flag;
}

int divbandb_separation_scratch_init(SeparationScratch *s, MipBnbContext *ctx,
                                     CutWorkBuffer *work) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  s->n = n, s->m = m;
  // Every per-column size below derives from this: with n = 10, row is 12, records gets 25 entries
  // and method_cut 88.
  const size_t row = static_cast<size_t>(n) + 2;
  s->row_cols.assign(row, 0), s->saved_cols.assign(row, 0), s->positions.assign(row, 0);
  s->row_coefs.assign(row, 0), s->saved_coefs.assign(row, 0), s->cut_coefs.assign(row, 0);
  s->int_list.assign(row, 0);
  s->records.assign(2 * row + 1, CutKeyRecord{});
  s->method_cut.assign(4 * row + 40, 0), s->method_ranges.assign(8 * row + 80, 0);
  s->method_work.assign(16 * row + 400, 0), s->method_ints.assign(8 * row + 120, 0);
  // The buffer records hold raw pointers into the scratch's own vectors. Resizing one of those
  // vectors later, or copying the scratch, would leave the pointers aimed at the old storage, so
  // they are taken only after the sizes are set.
  s->buffers.cut = s->method_cut.data();
  s->buffers.ranges = s->method_ranges.data();
  s->buffers.room = static_cast<int>(s->method_ranges.size());
  s->buffers.work = s->method_work.data();
  s->buffers.work_room = static_cast<int>(s->method_work.size());
  s->buffers.ints = s->method_ints.data();
  s->buffers.int_room = static_cast<int>(s->method_ints.size());
  s->buffers.cover = work;
  s->clique_coefs.assign(row, 0), s->clique_cols.assign(row, 0);
  s->neighbours.assign(2 * row + 8, 0), s->clique_used.assign(n + 2 * m + 2, 0);
  s->clique_work.assign(3 * row + m, 0), s->row_sums.assign(m + 1, 0);
  s->clique_order.assign(row, 0);
  s->clique = CliqueCutBuffers{s->clique_coefs.data(),
                               s->clique_cols.data(),
                               s->neighbours.data(),
                               static_cast<int>(s->neighbours.size()),
                               s->clique_used.data(),
                               static_cast<int>(s->clique_used.size()),
                               s->clique_order.data(),
                               static_cast<int>(s->clique_order.size()),
                               s->clique_work.data(),
                               static_cast<int>(s->clique_work.size()),
                               s->row_sums.data(),
                               m,
                               nullptr};
  s->clause_marks.assign(2 * row + 2 * m, 0), s->clause_lists.assign(m + 2 * row, 0);
  s->agg_ints.assign(2 * row + 1, kAggregationAbsent), s->agg_rows.assign(kAggregationMaxRows, 0);
  s->agg_cols.assign(2 * row + 20, 0), s->agg_coefs.assign(2 * row + 20, 0);
  s->agg_save_cols.assign(2 * row + 20, 0), s->agg_save_coefs.assign(2 * row + 20, 0);
  s->agg_lam.assign(m + 1, 0);
  s->agg_dbl_scratch.assign(4 * row + 40, 0), s->agg_int_scratch.assign(4 * row + 40, 0);
  s->path_work.assign(2 * row + 20, 0), s->path_vals.assign(2 * row + 20, 0);
  s->pool_best_cut.assign(row, 0), s->pool_best_score.assign(row, 0);
  divbandb_list_special_rows(ctx, &s->special);
  s->packing_rows = 0;
  for (int r = 0; r < m; ++r) {
    const int cls = mip_row_class(ctx, r);
    s->packing_rows += cls == kRowSetPacking || cls == kRowSetPackingReversed;
  }
  s->disagg_order.clear();
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < m; ++r) {
      const int cls = mip_row_class(ctx, r);
      const bool one_binary = cls == kRowBinarySwitch || cls == kRowOneBinaryMixed ||
                              cls == kRowBinarySwitchTight || cls == kRowOneBinaryTight ||
                              cls == kRowBinarySwitchWeak;
      // Pass 0 takes the one-binary rows and pass 1 the rest, each in ascending row order. If rows
      // 1 and 3 of four are one-binary, the order becomes 1, 3, 0, 2.
      if (one_binary == (pass == 0)) s->disagg_order.push_back(r);
    }
  return 1;
}

ImpliedBoundCall divbandb_implied_bound_call(const SeparationCall &c) {
  ImpliedBoundCall ib;
  ib.ctx = c.ctx;
  ib.stats = c.stats;
  // The count is shared through the pointer and follows later cuts, while max_cuts is a copy of
  // the room at this moment.
  ib.cut_count = c.round_cuts;
  ib.max_cuts = *c.room;
  ib.lower = c.ws->lower;
  ib.upper = c.ws->upper;
  ib.x = c.x;
  // A cut_small_tol of 1e-6 is raised to 1e-5; one of 1e-4 stays as it is.
  ib.min_violation = std::max(kImpliedBoundTolFloor, c.ctx->cuts.cut_small_tol);
  ib.margin = c.sep_tol;
  ib.cut_level = c.cut_level;
  return ib;
}

AggregatedRowCall divbandb_aggregated_row_trials(const SeparationCall &c) {
  SeparationScratch *s = c.scratch;
  AggregatedRowCall t;
  t.ctx = c.ctx;
  t.ws = c.ws;
  t.x = c.x;
  // The lower bounds come from the model here, not from the workspace as in the implied-bound
  // settings.
  t.lower = c.ctx->model->lower;
  t.buffers = &s->buffers;
  t.dbl_scratch = s->agg_dbl_scratch.data();
  t.dbl_room = static_cast<int>(s->agg_dbl_scratch.size());
  t.int_scratch = s->agg_int_scratch.data();
  t.int_room = static_cast<int>(s->agg_int_scratch.size());
  t.sep_tol = c.sep_tol;
  t.cut_bits = c.cut_level;
  t.room = *c.room;
  t.round_cuts = c.round_cuts;
  t.stats = c.stats;
  t.cut = c.bound_cands;
  return t;
}

int divbandb_separate(const SeparationCall &c) {
  *c.err = 0;
  // With no room the call leaves before the preparation, so row_used and *dispatch_count keep
  // their earlier values.
  if (*c.room == 0) return 0;
  prepare_pass(c);
  SeparatorCall call;
  call.pass = &c;
  call.round_cuts = c.round_cuts;
  const MipCallPlace place = divbandb_cut_round_place(c.ctx);
  // The walk steps through the enum's integer values, so a member added between these two ids
  // joins the pass, and reordering the enum reorders the separators.
  for (int i = static_cast<int>(SeparatorId::kGubCover);
       i <= static_cast<int>(SeparatorId::kVariableLowerBound); ++i)
    if (!walk_member(c, static_cast<SeparatorId>(i), place, call)) break;
  // The count belongs to the round, so cuts found before this call also cause the marks to be
  // cleared.
  if (*c.round_cuts != 0) divbandb_clear_col_flag(c.ctx, kColOneBinaryUsed);
  // A pass ended by an error or by the clock also returns 0; a stop found in the row loop shows
  // only in *c.err.
  return call.gub_only ? 1 : 0;
}
