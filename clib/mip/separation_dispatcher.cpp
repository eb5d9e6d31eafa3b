// The separation dispatcher (see separation_dispatcher.h).
#include "mip/separation_dispatcher.h"

#include <algorithm>
#include <cstddef>

#include "mip/add_cut.h"
#include "mip/aggregation_cuts.h"
#include "mip/binrow_clique_cuts.h"
#include "mip/bnb_context.h"
#include "mip/clause_cuts.h"
#include "mip/context_implications.h"
#include "mip/context_rows.h"
#include "mip/cut_statistics.h"
#include "mip/cut_work_buffer.h"
#include "mip/disagg_cuts.h"
#include "mip/flow_path_cuts.h"
#include "mip/gub_cover_cuts.h"
#include "mip/implied_bound_cuts.h"
#include "mip/one_binary_cuts.h"
#include "mip/pool_scans.h"
#include "mip/row_aggregation.h"
#include "mip/row_cuts.h"
#include "mip/separation_workspace.h"
#include "mip/wh_cuts.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "presolve/bb_records.h"

namespace {

// Floor for the violation an implied-bound cut must show: a cut_small_tol of 1e-7 still gives
// 1e-5, while one of 1e-4 is used as it is.
constexpr double kImpliedBoundTolFloor = 1e-5;
constexpr int kFlowPathKeepCuts = 3;  // fewer flow path cuts on an early pass switch them off
constexpr int kFlowPathEarlyPasses = 3;
// The floor applies to the limit before it is halved, not to the result: 11 is still halved, to 5,
// while 10 stays.
constexpr int kAggRowLimitFloor = 10;

// A limit of -1 or less means no limit. The comparison includes equality, so a limit of 0 counts
// as spent at the first test.
bool time_is_up(const SeparationCall &c) {
  if (c.cut_time_limit <= -1) return false;
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &c.cut_start)) >= c.cut_time_limit;
}

bool has(int level, int bit) {
  return (level & bit) != 0;
}

// The reserve is held back only from the GUB covers, which get this difference. The other
// separators are given the whole room, and some of them charge the reserve for what they add.
int room_left(const SeparationCall &c) {
  return *c.room - *c.reserve;
}

// Adds the growth d of the round's cuts since `before` to *reserved_cuts while a reserve is held.
void charge_reserve(const SeparationCall &c, int before) {
  // `before` must be read from the round counter ahead of the separator call. With 4 cuts before
  // and 7 after, 3 are charged, and nothing is charged once the reserve is 0.
  if (*c.reserve > 0) *c.reserved_cuts += *c.round_cuts - before;
}

// An error is left in *c.err and not told by the return value, so callers test *c.err after the
// call.
int implied_bound_pass(const SeparationCall &c, int start, int end, int mode) {
  const ImpliedBoundCall ib = divbandb_implied_bound_call(c);
  const int before = *c.round_cuts;
  const int found = cutgen_implied_bound_pass(ib, c.ws, start, end, mode, c.err);
  if (found > 0) charge_reserve(c, before);
  return found;
}

void clear_col_flag(MipBnbContext *ctx, int flag) {
  std::vector<int> &flags = ctx->lpdata.col_flags;
  // The flag array may be shorter than the column count, so the loop ends at whichever is smaller.
  for (int j = 0; j < ctx->lpdata.col_count && j < static_cast<int>(flags.size()); ++j)
    flags[j] &= ~flag;
}

// The GUB covers, clique cuts and clause cuts; returns the GUB cover result (-1 when the GUB
// covers did not run) and sets *clique_count.
int gub_family(const SeparationCall &c, int *clique_count) {
  MipBnbContext *ctx = c.ctx;
  SeparationWorkspace *ws = c.ws;
  SeparationScratch *s = c.scratch;
  // -1 stays when the covers are not tried, which the row loop can tell from 0, covers tried
  // without a cut.
  int g = -1;
  // Needs prepare_pass to have run for the collected clique cuts, and the scratch set-up for the
  // count of packing rows.
  const bool gub_rows = !ws->clique_cuts.empty() || s->packing_rows > 0;
  if (gub_rows && c.resumed == 0 && room_left(c) > 0 && c.retry == 0 && c.dispatch_flag != 0) {
    g = cutgen_gub_cover_cuts(ctx, ws, c.x, room_left(c), c.round_cuts, c.agg_tol);
    if (g > 0) {
      *c.dispatch_count = g;
      c.stats->gub_cuts += g;
    }
  }
  // Read again after the covers so that their cuts are not counted as clique cuts: if the covers
  // take the round from 4 to 6 and the cliques take it to 9, *clique_count is 3.
  int before = *c.round_cuts;
  *clique_count = 0;
  if (cutgen_clique_cuts(ctx, bandb_cut_graph(ctx), ws->lower, ws->upper, c.round_cuts, *c.room,
                         c.sep_tol, c.x, c.bound_cands, s->clique) != 0) {
    c.stats->clique_cuts += *c.round_cuts - before;
    *clique_count = *c.round_cuts - before;
  }
  // Taken afresh for the clause cuts, whose growth is booked under gub_cuts together with the
  // covers and does not enter *clique_count.
  before = *c.round_cuts;
  if (cutgen_clause_cuts(ctx, ws, c.round_cuts, *c.room, c.sep_tol, s->clique_coefs.data(),
                         s->clique_cols.data(), c.x, s->clause_marks.data(),
                         static_cast<int>(s->clause_marks.size()), s->clause_lists.data(),
                         static_cast<int>(s->clause_lists.size())) != 0)
    c.stats->gub_cuts += *c.round_cuts - before;
  return g;
}

// Resets the per-pass state the separators build on. It has to precede gub_family, which reads the
// workspace's clique cuts and may then set *c.dispatch_count, cleared here.
void prepare_pass(const SeparationCall &c) {
  MipBnbContext *ctx = c.ctx;
  SeparationWorkspace *ws = c.ws;
  SeparationScratch *s = c.scratch;
  std::fill(ws->row_used, ws->row_used + s->m, 0);
  int pool_count = 0;
  cutpool_get_status(ctx->model, &pool_count, nullptr);
  // The pool can have grown since the scratch was set up, so its work array is enlarged to one
  // entry per pool cut before the collection uses it. It never shrinks.
  s->pool_scratch.resize(std::max<size_t>(s->pool_scratch.size(), pool_count));
  divbandb_collect_clique_cuts(ctx, ws, c.stats, s->pool_scratch.data());
  const double *slacks = mip_relaxation_slacks(ctx);
  // The marking needs both partner columns and row slacks. Without either, the pass goes on
  // without these marks.
  if (!ctx->branch.col_partner.empty() && slacks != nullptr) {
    std::vector<int> lengths(s->n, 0);
    divbandb_mark_pool_binaries(ctx, ws, c.x, slacks, lengths.data(), s->pool_best_score.data(),
                                s->pool_best_cut.data());
  }
  *c.dispatch_count = 0;
}

// The implied-bound and disaggregation block after the row loop; D receives the cuts of the
// disaggregation separator alone. False when an error ends the call.
bool disaggregation_block(const SeparationCall &c, int first_integer, int *disagg) {
  MipBnbContext *ctx = c.ctx;
  SeparationWorkspace *ws = c.ws;
  SeparationScratch *s = c.scratch;
  const int listed = ws->special_rows_a + ws->special_rows_b + ws->special_rows_c;
  *disagg = 0;
  // A retry skips the whole first part, leaves *disagg at 0 and runs only the mode 0 pass below.
  if (c.retry == 0) {
    // The start moves down to the first integer row when that lies before the end of the first
    // listed group; the range ends after all three groups.
    implied_bound_pass(c, std::min(ws->special_rows_a, first_integer), listed, 1);
    if (*c.err != 0) return false;
    divbandb_disagg_special_rows(ctx, ws, nullptr, 0, s->m, *c.room, c.x, c.sep_tol, c.stats,
                                 c.round_cuts, s->special, 1);
    // Read after the implied-bound and special-row cuts, so that *disagg holds the growth of the
    // last separator only. If those take the round from 10 to 14 and this one to 17, *disagg is 3,
    // the number aggregation_loop later leaves out of its count.
    const int before = *c.round_cuts;
    int stop = 0;
    divbandb_disagg_cuts(ctx, ws, s->disagg_order.data(), 0, s->m, *c.room, c.x, c.sep_tol, c.stats,
                         c.round_cuts, &stop);
    *disagg = *c.round_cuts - before;
  }
  // Covers only the second listed group, [a, a + b), in mode 0, and runs on a retry as well.
  implied_bound_pass(c, ws->special_rows_a, ws->special_rows_a + ws->special_rows_b, 0);
  return *c.err == 0;
}

// True means the pass may go on, also when there are no flow path rows. In that case
// flow_path_active is not touched.
bool flow_path_step(const SeparationCall &c) {
  SeparationWorkspace *ws = c.ws;
  if (ws->flow_path_rows.empty()) return true;
  SeparationScratch *s = c.scratch;
  FlowPathCall fp;
  fp.trials = divbandb_aggregated_row_trials(c);
  fp.slacks = mip_relaxation_slacks(c.ctx);
  fp.vals = s->path_vals.data();
  fp.vals_size = static_cast<int>(s->path_vals.size());
  fp.ints = s->agg_ints.data();
  fp.ints_size = static_cast<int>(s->agg_ints.size());
  fp.rows = s->agg_rows.data();
  fp.row_room = static_cast<int>(s->agg_rows.size());
  fp.cols = s->agg_cols.data();
  fp.coefs = s->agg_coefs.data();
  // Columns and coefficients are filled in parallel, so the smaller array sets the room.
  fp.capacity = static_cast<int>(std::min(s->agg_cols.size(), s->agg_coefs.size()));
  fp.agg_setting = c.agg_limit;
  fp.reserved = *c.reserve;
  fp.err = c.err;
  const int before = *c.round_cuts;
  const int found = divbandb_flow_path_cuts(fp);
  // Stays 0 when the separator reports nothing or fails, so such a pass counts as one with too few
  // cuts below.
  int f = 0;
  if (found > 0) {
    f = *c.round_cuts - before;
    charge_reserve(c, before);
  }
  // Only passes 0 to 2 are judged: 2 cuts on pass 1 clear the flag, 3 cuts keep it, and an empty
  // pass 3 leaves it as it was.
  if (c.pass_no < kFlowPathEarlyPasses && f < kFlowPathKeepCuts) ws->flow_path_active = 0;
  return *c.err == 0;
}

// Builds the arguments for one attempt of aggregation_loop. The result keeps pointers to the
// caller's counters and to the scratch arrays, so it must be used while those live and before the
// arrays are resized.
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
  // This limit lives in the context and carries over between calls; aggregation_loop lowers it
  // after fruitless attempts.
  w.agg_row_limit = ctx->cuts.agg_row_limit;
  w.retry = c.retry;
  // The first listed group is left out: the range starts where it ends and runs through the second
  // and third.
  pass.first = c.ws->special_rows_a;
  pass.end = c.ws->special_rows_a + c.ws->special_rows_b + c.ws->special_rows_c;
  pass.reserve = *c.reserve;
  pass.cols = s->agg_cols.data();
  pass.coefs = s->agg_coefs.data();
  pass.row_room = static_cast<int>(s->agg_cols.size());
  pass.save_cols = s->agg_save_cols.data();
  pass.save_coefs = s->agg_save_coefs.data();
  // One length serves both save arrays because the scratch set-up gives them the same size; change
  // them together.
  pass.save_int_cap = pass.save_dbl_cap = static_cast<int>(s->agg_save_cols.size());
  pass.finite_variant = c.no_time_budget;
  pass.class_rows_seen = class_rows_seen;
  pass.agg_tried = agg_tried;
  pass.err = c.err;
  return pass;
}

// The aggregation loop: at most four calls of the aggregation separator (modes 0 to 3, mode 1
// skipped when the first call saw no set-aside rows). False when an error ends the call.
bool aggregation_loop(const SeparationCall &c, int disagg) {
  // Cuts of the disaggregation separator do not count here, so a round rich in them still gets its
  // aggregation attempts.
  if (*c.round_cuts - disagg >= kAggregationSkipCuts) return true;
  int mode = 0, slack_mode = 0, agg_tried = 0;
  const int r0 = *c.round_cuts;
  // The modes run 0, 1, 2, 3 with slack_mode 0, 1, 0, 1. When the first attempt saw no set-aside
  // rows they run 0, 2, 3 with slack_mode 0, 1, 0.
  for (int i = 0;; ++i) {
    int class_rows_seen = 0, n_rows = 0;
    AggregationCutPass pass = aggregation_pass(c, &class_rows_seen, &agg_tried, &n_rows);
    pass.worker.mode = mode;
    pass.worker.trials.slack_mode = slack_mode;
    // Replaces the call's own retry number, set by aggregation_pass, with the number of the
    // attempt in this loop.
    pass.worker.retry = i;
    divbandb_aggregation_cuts(pass);
    if (mode >= 3 || time_is_up(c)) break;
    const int cuts = *c.round_cuts - disagg;
    // Five cuts suffice from the second attempt on. After the first, at least one must be new, and
    // either sep_tol is ten times min_tol or more, or there are ten cuts. With min_tol 0.001 and
    // sep_tol 0.005, 7 new cuts in mode 0 lead to another attempt, while the same 7 end the loop
    // after the next one.
    if (cuts >= 5 && (i > 0 || *c.round_cuts != r0) &&
        (10 * c.min_tol <= c.sep_tol || mode != 0 || cuts >= 10))
      break;
    mode += 1;
    slack_mode = 1 - slack_mode;
    if (class_rows_seen == 0 && mode == 1) mode = 2;
    if (*c.err != 0) return false;
  }
  int &limit = c.ctx->cuts.agg_row_limit;
  // Halved at most once per loop, however many attempts were made, and the lower value holds for
  // later calls through the context.
  if (agg_tried == -1 && limit > kAggRowLimitFloor) limit /= 2;
  return true;
}

// The separators after the GUB family, in their order. An error ends the pass after the
// separator that reported it; so does the end of the cut time once the row loop has run.
void later_separators(const SeparationCall &c, int g, int q) {
  MipBnbContext *ctx = c.ctx;
  if (has(c.cut_level, kCutBitDisaggregation)) {
    const int before = *c.round_cuts;
    if (cutgen_wh_cuts(ctx, c.round_cuts, *c.room, c.x, c.ws, c.sep_tol) != 0)
      c.stats->disagg_cuts += *c.round_cuts - before;
  }
  // Preset to the row count, one past the last row, so that a row loop which sets no integer row
  // leaves a value beyond all rows.
  int first_integer = c.scratch->m;
  const int last = divbandb_separation_row_loop(c, g, q, &first_integer);
  // Cleared ahead of the exits below, so the marks do not survive into the next pass even after an
  // error or a timeout.
  clear_col_flag(ctx, kColBinRowCliqueUsed);
  if (*c.err != 0 || time_is_up(c)) return;
  // A result of -1 skips the blocks working on listed and aggregated rows, but the special rows
  // and the variable lower bound cuts at the end still run.
  if (last != -1) {
    int disagg = 0;
    // Without the disaggregation bit the count stays 0, and aggregation_loop then counts all cuts
    // of the round.
    if (has(c.cut_level, kCutBitDisaggregation) && !disaggregation_block(c, first_integer, &disagg))
      return;
    if (time_is_up(c) || (has(c.cut_level, kCutBitFlowPaths) && !flow_path_step(c))) return;
    if (time_is_up(c)) return;
    divbandb_row_cuts(c, c.ws->special_rows_a, first_integer);
    if (time_is_up(c) || !aggregation_loop(c, disagg) || time_is_up(c)) return;
  }
  // Second run over the special rows, with last argument 0 where disaggregation_block passes 1. It
  // is also reached when that block was skipped.
  if (has(c.cut_level, kCutBitDisaggregation) && c.retry == 0)
    divbandb_disagg_special_rows(ctx, c.ws, nullptr, 0, c.scratch->m, *c.room, c.x, c.sep_tol,
                                 c.stats, c.round_cuts, c.scratch->special, 0);
  divbandb_variable_lower_bound_cuts(c);
}

}  // namespace

// Sizes every work array from the present column and row counts, so it must run again when either
// changes. The buffer structs keep raw pointers into the scratch's own vectors: resizing one of
// those later, or copying the scratch, leaves pointers that do not belong to it.
int divbandb_separation_scratch_init(SeparationScratch *s, MipBnbContext *ctx,
                                     CutWorkBuffer *work) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  s->n = n, s->m = m;
  // Most lengths are multiples of this one: with 100 columns it is 102, which gives method_cut 448
  // entries and method_ranges 896.
  const size_t row = static_cast<size_t>(n) + 2;
  s->row_cols.assign(row, 0), s->saved_cols.assign(row, 0), s->positions.assign(row, 0);
  s->row_coefs.assign(row, 0), s->saved_coefs.assign(row, 0), s->cut_coefs.assign(row, 0);
  s->int_list.assign(row, 0);
  s->records.assign(2 * row + 1, CutKeyRecord{});
  s->method_cut.assign(4 * row + 40, 0), s->method_ranges.assign(8 * row + 80, 0);
  s->method_work.assign(16 * row + 400, 0), s->method_ints.assign(8 * row + 120, 0);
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
  s->clique = CliqueCutBuffers{s->clique_coefs.data(),
                               s->clique_cols.data(),
                               s->neighbours.data(),
                               static_cast<int>(s->neighbours.size()),
                               s->clique_used.data(),
                               static_cast<int>(s->clique_used.size()),
                               nullptr,
                               0,
                               s->clique_work.data(),
                               static_cast<int>(s->clique_work.size()),
                               s->row_sums.data(),
                               m,
                               nullptr};
  s->clause_marks.assign(2 * row + 2 * m, 0), s->clause_lists.assign(m + 2 * row, 0);
  // Filled with the absent marker and not with 0, unlike the other index arrays.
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
  // Two sweeps put the rows with one binary first and the others after them, each group in row
  // order and each row once. If rows 1 and 3 of 0 to 3 are of these classes, the order is 1, 3, 0,
  // 2.
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < m; ++r) {
      const int cls = mip_row_class(ctx, r);
      const bool one_binary = cls == kRowBinarySwitch || cls == kRowOneBinaryMixed ||
                              cls == kRowBinarySwitchTight || cls == kRowOneBinaryTight ||
                              cls == kRowBinarySwitchWeak;
      if (one_binary == (pass == 0)) s->disagg_order.push_back(r);
    }
  return 1;
}

// The room is copied at this moment while the cut counter is shared by pointer, so the struct is
// built anew for each pass and not kept.
ImpliedBoundCall divbandb_implied_bound_call(const SeparationCall &c) {
  ImpliedBoundCall ib;
  ib.ctx = c.ctx;
  ib.stats = c.stats;
  ib.cut_count = c.round_cuts;
  ib.max_cuts = *c.room;
  ib.lower = c.ws->lower;
  ib.upper = c.ws->upper;
  ib.x = c.x;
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
  // These are the model's lower bounds, whereas the implied-bound call is given the workspace's.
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

// Runs one pass: reset, GUB family, then the later separators. Cuts are reported through
// *c.round_cuts and errors through *c.err, which is cleared even when there is no room. The return
// value is 1 only for a call at the GUB-only level, so 0 does not mean that nothing was found.
int divbandb_separate(const SeparationCall &c) {
  *c.err = 0;
  if (*c.room == 0) return 0;
  prepare_pass(c);
  int result = 0, g = -1, q = 0;
  bool finish = false;
  if (has(c.cut_level, kCutBitGubFamily)) {
    g = gub_family(c, &q);
    // Compares the whole level, not a bit: a level with the GUB bit and any further bit goes on to
    // the later separators.
    if (c.cut_level == kCutLevelGubOnly) result = 1, finish = true;
  }
  if (!finish) later_separators(c, g, q);
  // Has to come last, because the variable lower bound cuts skip columns that still carry this
  // mark. A round without cuts leaves the marks in place.
  if (*c.round_cuts != 0) clear_col_flag(c.ctx, kColOneBinaryUsed);
  return result;
}

// Separates x_j >= coef * v, where v is a binary or its complement, for columns with lower bound
// 0. Returns the number of cuts stored, 0 when the workspace has no such links.
int divbandb_variable_lower_bound_cuts(const SeparationCall &c) {
  MipBnbContext *ctx = c.ctx;
  const SeparationWorkspace *ws = c.ws;
  if (ws->vlb_coef == nullptr) return 0;
  const int n = ctx->lpdata.col_count;
  int stored = 0;
  for (int j = 0; j < n; ++j) {
    if (ctx->lpdata.col_flags[j] & kColOneBinaryUsed) continue;
    const double coef = ws->vlb_coef[j];
    const int link = ws->vlb_link[j];
    if (!(coef > 0) || ws->lower[j] != 0 || link <= 0) continue;
    // Links are stored one up so that 0 means none, and values above n name complements. With 10
    // columns, link 4 is column 3 and link 14 is the complement of column 3.
    const int k = link - 1;
    const bool complemented = k >= n;
    const int b = complemented ? k - n : k;
    // The partner must still be free between 0 and 1; once fixed it gives no cut.
    if (b >= n || ws->lower[b] != 0 || ws->upper[b] != 1) continue;
    const double v = complemented ? 1 - c.x[b] : c.x[b];
    if (!(coef * v > c.x[j] + c.sep_tol)) continue;
    // The cut is written as a less-or-equal row in ascending column order. For j = 7, b = 3 and
    // coef 5 it is 5 x_3 - x_7 <= 0; at x_3 = 0.6 and x_7 = 1 the left side is 2. For the
    // complement it is -5 x_3 - x_7 <= -5.
    const int cols[2] = {std::min(b, j), std::max(b, j)};
    const double on_b = complemented ? -coef : coef;
    const double coefs[2] = {b < j ? on_b : -1.0, b < j ? -1.0 : on_b};
    const double rhs = complemented ? -coef : 0.0;
    const int rc = divbandb_add_cut(ctx, *c.room, 1, ctx->settings.zero_tol, rhs, 2, cols, coefs,
                                    c.round_cuts, 0, nullptr, 0, "DISAGG");
    // Any result but 1 ends the scan over all remaining columns, not just this one; the cuts
    // stored so far stay counted.
    if (rc != 1) break;
    c.stats->disagg_cuts += 1;
    ++stored;
  }
  return stored;
}
