// The node cut passes (see node_cut_passes.h).
#include "mip/tree/node_cut_passes.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mip/analysis/residual_rhs.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/gap_test.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_pass_state.h"
#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mip/cuts/variable_bounds.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/cut_resolve.h"
#include "mip/tree/cut_round_loop.h"
#include "mip/tree/tree_search_support.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

// Runs one separation call on a node, with the root rounds and the tree pass sharing a single path
// that a flag switches between settings. The run checks row and cut limits, reserves pool space,
// builds a state object on the stack, then hands pointers into it to the round loop. The room left
// by the loop goes to the objective cuts, and the statistics are reported last. Results travel
// back through the caller's call record, so its error field has to be read besides the return
// value.
constexpr int kRoundLimit = 15;
constexpr double kRootNodeTolerance = 0.0055625;
constexpr double kTreeTolerance = 0.278125;
constexpr int kStatusTimeLimit = 2017;
constexpr int kStatusInterrupted = 2023;
constexpr int kRowSizeLimit = 1000;

int pool_count(const MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

// Row lengths are differences of neighbouring starts: starts 0, 3, 7 give a longest row of 4 and a
// total of 7. Without a row matrix both results stay 0.
void row_sizes(const MipBnbContext *ctx, int *longest, int *total) {
  *longest = *total = 0;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  if (!rows) return;
  for (int i = 0; i < ctx->lpdata.row_count; ++i)
    *longest = std::max(*longest, rows->start[i + 1] - rows->start[i]);
  *total = rows->start[ctx->lpdata.row_count];
}

// The separation state of one call, freed with it.
struct NodePass : CutPassState {
  MipBnbContext *ctx = nullptr;
  NodeCutCall *call = nullptr;
  bool in_tree = false;
  int room = 0, reserve = 0, reactivated = 0, stop = 0;
};

// Workspace, candidate, residual right-hand sides over the node's bounds, work buffer, scratch
// and the node's variable bounds. False when memory ran out.
bool build_state(NodePass *p) {
  MipBnbContext *ctx = p->ctx;
  if (divbandb_sepwork_init(&p->ws, ctx, p->room) != 1) return false;
  divbandb_select_flow_path_rows(&p->ws, ctx);
  // One slot for each cut that may be added, each cut already in the pool, each row and each
  // column.
  const size_t size = static_cast<size_t>(p->room) + pool_count(ctx) + ctx->lpdata.row_count +
                      ctx->lpdata.col_count;
  p->cand_cols.assign(size, 0);
  p->cand_coefs.assign(size, 0);
  p->cand.cols = p->cand_cols.data();
  p->cand.coefs = p->cand_coefs.data();
  p->cand.capacity = static_cast<int>(size);
  // The workspace now points into this same object, and the candidate points into its two vectors,
  // so the object must not be copied or moved and the vectors must not be resized while the loop
  // runs.
  p->ws.bound_cand_count = &p->cand.bound_count;
  p->ws.bound_record = &p->cand;
  p->ws.lower = ctx->model->lower;
  p->ws.upper = ctx->model->upper;
  if (divbandb_residual_rhs(ctx, p->ws.row_rhs, ctx->model->lower, ctx->model->upper) != 1)
    return false;
  int longest = 0, total = 0;
  row_sizes(ctx, &longest, &total);
  // The order matters: the scratch is set up over the work buffer, so the short-circuit keeps it
  // from starting on a buffer that could not be reserved.
  if (cutgen_workbuf_reserve(ctx, &p->work, p->room, kRowSizeLimit, longest, total) != 1 ||
      divbandb_separation_scratch_init(&p->scratch, ctx, &p->work) != 1)
    return false;
  cutgen_find_variable_bounds(ctx, &p->ws, ctx->relax.snapshot.x.data(), 1);
  return true;
}

void configure_loop(NodePass *p, CutRoundLoop *l) {
  MipBnbContext *ctx = p->ctx;
  const NodeCutCall *c = p->call;
  l->stats = &p->stats;
  l->ws = &p->ws;
  l->work = &p->work;
  l->scratch = &p->scratch;
  l->bound_cands = &p->cand;
  l->counts.room = p->room;
  l->counts.reserve = p->reserve;
  l->max_passes = c->max_passes;
  l->cut_level = c->cut_level;
  l->agg_limit = p->in_tree ? ctx->settings.agg_cut_lim_tree : ctx->settings.agg_cut_lim_top;
  l->heu_level = -ctx->settings.heu_level;
  l->start_time = tstamp_now();
  l->tableau_ok = p->in_tree ? (c->cut_level & kCutBitTableau) != 0 : 1;
  // The setting can only be tightened here: 5 becomes 1 for the root rounds and 0 in the tree,
  // while a negative setting passes through unchanged.
  l->max_nonimp = std::min(ctx->settings.max_nonimp_cut_pass, p->in_tree ? 0 : 1);
  l->in_tree = p->in_tree;
  l->min_tol = p->in_tree ? kTreeTolerance : kRootNodeTolerance;
  l->dispatch_flag = 0;
  l->warn_time_out = 1;
  l->log_on = p->in_tree ? 1 : c->full;
  l->round_limit = kRoundLimit;
}

// The objective cut, else the objective bound cuts, with the room the rounds left.
void objective_cuts(NodePass *p) {
  MipBnbContext *ctx = p->ctx;
  NodeCutCall *c = p->call;
  const BnbObjectiveCuts &oc = ctx->objective_cuts;
  // The remembered flag blocks only the objective-step reason; a bounded or integral objective
  // qualifies regardless.
  const bool applies = (!oc.remembered && ctx->bounds.obj_step > 0) || oc.bounded || oc.integral;
  if (!applies || !c->full || c->cuts_added != 0 || c->error != 0 || p->room <= 0 ||
      (p->in_tree && c->lp_status == kRelaxUnreliable))
    return;
  SeparatorCall call;
  call.room = p->room;
  call.cut_level = c->cut_level;
  call.lp_status = &c->lp_status;
  const MipCallPlace place = divbandb_cut_round_place(ctx);
  // A sub-MIP whose usecutoffobj is at most 1 skips the objective cut, leaving the count at 0 so
  // that the bound cuts are tried directly.
  if (!(ctx->settings.is_submip && ctx->incumbent.usecutoffobj <= 1)) {
    // Marked global only for the root rounds at depth 0; the bound cuts below reuse the same call
    // record and inherit the mark.
    call.global = !p->in_tree && ctx->cuts.cut_node_depth == 0;
    c->error = separator_run(ctx, SeparatorId::kObjectiveCut, place, call);
    if (c->error) return;
  }
  if (call.count == 0) c->error = separator_run(ctx, SeparatorId::kObjectiveBound, place, call);
  const int added = call.count;
  c->cuts_added += added;
  p->room -= added;
  p->stats.obj_cuts += static_cast<uint32_t>(added);
  if (c->lp_status == kRelaxCutOff || c->lp_status == kRelaxInfeasible) p->stop = 1;
}

void report(NodePass *p) {
  MipBnbContext *ctx = p->ctx;
  const NodeCutCall *c = p->call;
  // A time limit, an interrupt or a light sub-MIP drops the statistics as well as the printed
  // report.
  if (c->error == kStatusTimeLimit || c->error == kStatusInterrupted ||
      ctx->settings.light_submip())
    return;
  const int level = ctx->settings.print_level;
  // Print level 3 shows full root rounds but no tree passes, which need level 4.
  const bool shown = p->in_tree ? level > 3 : level > 2 && c->full;
  if (c->cuts_added > 0 && ctx->model->log_cb && shown) divbandb_cut_report(&p->stats, ctx->model);
  divbandb_cut_stats_to_info(&p->stats, ctx->model);
}

int run(MipBnbContext *ctx, NodeCutCall *call, bool in_tree) {
  call->error = call->cuts_added = call->bound_changes = 0;
  const int k = pool_count(ctx);
  const int limit = ctx->cuts.row_limit;
  // A limit of -1 means none. With a limit of 100, 90 pool cuts and 9 rows make 99, which reaches
  // 99 and ends the call; 98 would go on.
  if (limit != -1 && k + ctx->lpdata.row_count >= limit - 1) return 0;
  if (call->cut_limit == 0) return 0;
  NodePass p;
  p.ctx = ctx;
  p.call = call;
  p.in_tree = in_tree;
  p.room = std::max(call->cut_limit, 0);
  p.reserve = call->reserved_limit;
  if ((call->error = cutpool_reserve_cuts(ctx->model, p.room, ctx->settings.cut_pool_limit / 100)))
    return 0;
  if (ctx->ipdata.int_col_count == 0) return 1;
  if (!build_state(&p)) return 0;
  double gap = 0, seconds_left = 0;
  if (!bandb_user_tolerance_met(ctx) && bandb_gap_test(ctx, &gap, &seconds_left) == kGapContinue) {
    CutRoundLoop loop;
    configure_loop(&p, &loop);
    call->error = divbandb_cut_round_loop(ctx, &loop);
    call->cuts_added = loop.counts.active_cuts + loop.dropped_cuts;
    // Added to rather than set, and not cleared at the start of the run, so a record used for
    // several calls carries the running total.
    call->reserved_added += loop.counts.reserved_used;
    // The loop counts the bound candidates of its rounds, which change bounds only at the root.
    call->bound_changes = ctx->cuts.cut_node_depth == 0 ? loop.bound_changes : 0;
    p.room = loop.counts.room;
    p.reactivated = loop.reactivated;
    // A node the loop settled by an integral point goes back to the node work, whose outcome
    // takes the point when the incumbent update did not; a relaxation proven infeasible, cut off
    // or within the optimality tolerance of the cutoff ends the node here.
    p.stop = loop.stop == 2 || (loop.stop && (loop.lp_status == kRelaxInfeasible ||
                                              loop.lp_status == kRelaxCutOff));
    // In the tree, reactivated cuts count before the objective step, which requires a zero count,
    // so a single one suppresses it. At the root they are added afterwards and do not stand in its
    // way.
    if (in_tree) call->cuts_added += p.reactivated;
    objective_cuts(&p);
    if (!in_tree) call->cuts_added += p.reactivated;
    // Cut-off and infeasible endings are both handed back as infeasible, so the caller has one
    // status to test.
    if (p.stop) call->lp_status = kRelaxInfeasible;
    report(&p);
  }
  if (p.room != 0) cutpool_trim(ctx->model);
  if (call->error == 0) call->error = bandb_grow_work_arrays(ctx);
  // The result depends on the counters alone: it can be 1 with an error set, and is 0 when the gap
  // test skipped the loop.
  return call->cuts_added + call->bound_changes != 0;
}

}  // namespace

int divbandb_node_cut_rounds(MipBnbContext *ctx, NodeCutCall *call) {
  return run(ctx, call, false);
}

int divbandb_node_cut_pass(MipBnbContext *ctx, NodeCutCall *call) {
  return run(ctx, call, true);
}
