// Progress line, gap stop and enumeration step of the search.
#include "mip/tree/tree_search_support.h"

#include <algorithm>
#include <cmath>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/gap_test.h"
#include "mip/context/progress_log.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/node_order.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/nodes/tree_path.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/tree_setup.h"
#include "model/callback_dispatch.h"
#include "model/log_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

int bandb_log_progress(MipBnbContext *ctx) {
  if (ctx->outcome.mip_status != 3) return 0;
  return bandb_progress_log(ctx, kProgressHeuristicIncumbent, -1, 0);
}

int bandb_node_enum_step(MipBnbContext *ctx, int *error, int *outcome, int mode, int arg) {
  *error = 0;
  *outcome = 0;
  // With a block active, both path switches below use that block's root, otherwise the root of the
  // whole tree; it is fixed here so that the way out and the way back share one end point.
  const int root = ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0
                       ? ctx->blocks.block_root[ctx->blocks.cur_block]
                       : ctx->tree.root_node;
  if (mode > 0) {
    // When this switch fails the heuristic never runs: the result is 0 and *outcome stays 0.
    const int rc = node_switch_path(ctx->tree.cur_node, root, ctx, nullptr);
    if (rc) {
      *error = rc;
      return 0;
    }
  }
  HeuristicCall call;
  call.mode = mode;
  call.arg = arg;
  *error =
      heuristic_run(ctx, HeuristicId::kFractionalEnumeration, MipCallPlace::kNodeRelaxation, call);
  *outcome = call.outcome;
  const int r = call.result;
  // The way back is taken even if the heuristic reported an error, since the solve below needs the
  // model at cur_node. An error of this switch replaces the heuristic's.
  if (mode > 0) {
    const int rc = node_switch_path(root, ctx->tree.cur_node, ctx, nullptr);
    if (rc) {
      *error = rc;
      return r;
    }
  }
  if (r == 0 || !ctx->hooks.solve_relaxation) return r;
  const double bound = ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0
                           ? ctx->blocks.block_best_bound[ctx->blocks.cur_block]
                           : ctx->bounds.best_bound;
  int status = 0;
  ctx->hooks.solve_relaxation(ctx, &status, ctx->settings.timlim, bound);
  // Statuses outside these groups leave *outcome as the heuristic set it: 3 gives outcome 1, while
  // 2017 sets only *error.
  if (status == 50 || status == 20 || status == 4) *outcome = -1;
  if (status == 3 || status == 10) *outcome = 1;
  if (status == 2001 || status == 2016 || status == 2017 || status == 2023) *error = status;
  return r;
}

int bandb_settle_gap_stop(MipBnbContext *ctx, bool *stop) {
  double gap = 0, seconds_left = -1;
  const int answer = bandb_gap_test(ctx, &gap, &seconds_left);
  // Written on each call, also when the search goes on; seconds_left keeps its -1 unless the gap
  // test fills it in.
  ctx->model->mip_solution->time_to_stop = seconds_left;
  *stop = answer != kGapContinue;
  if (answer == kGapStale) {
    ctx->outcome.end_reason = kEndLimit;
    ctx->outcome.stop_cause = 2;
    return ZKERR_TIME_LIMIT;
  }
  if (answer != kGapContinue) {
    ctx->outcome.end_reason = kEndFinished;
    bandb_hold_best_bound(ctx, ctx->bounds.best_bound);
    if (ctx->settings.print_level >= 2 && ctx->model->log_cb)
      model_forward_log_line(ctx->model, "\nUser optimality tolerance satisfied.\n");
    // Status 3 becomes 5 and each other status becomes -5; when the user's own tolerance is met,
    // the status stays untouched.
    if (!bandb_user_tolerance_met(ctx))
      ctx->outcome.mip_status = ctx->outcome.mip_status == 3 ? 5 : -5;
  }
  return 0;
}

bool bandb_local_branching_start(MipBnbContext *ctx) {
  const int rule = ctx->settings.nodeselrule;
  if ((rule != 4 && rule != 6) ||
      (ctx->outcome.mip_status != 3 && ctx->incumbent.usecutoffobj < 1) ||
      ctx->lpdata.has_nonlinear)
    return false;
  double bound = 0, reference = 0;
  bandb_get_bounds(ctx, &bound, &reference);
  // The added 1 keeps the division defined for a reference of 0. A reference of 1000 allows a
  // difference just under 0.01001, a reference of 0 one just under 0.00001.
  if (std::fabs(ctx->relax.snapshot.obj - reference) / (std::fabs(reference) + 1) >= 1e-5)
    return false;
  NodeHeap &heap = ctx->tree.open_heap;
  // The new heap is filled beside the old one, which is given up only after every insert has
  // succeeded; until then a failure costs nothing but the copy.
  NodeHeap fresh;
  bool built = heap_init(&fresh, node_cmp_bound_depth, bandb_incumbent_box_distance,
                         ctx->settings.local_branch_limit) == 0;
  for (int p = 0; built && p < heap.count; ++p)
    built = heap_insert(&fresh, heap.items[p], &ctx->tree.pool) == 0;
  // Open nodes sit in two arrays of the heap, items and ovf. Both must be carried over, or the
  // nodes in the second would drop out of the search.
  for (int p = 0; built && p < heap.ovf_count; ++p)
    built = heap_insert(&fresh, heap.ovf[p].node, &ctx->tree.pool) == 0;
  if (!built) {
    heap_free(&fresh);
    return false;
  }
  heap_free(&heap);
  heap = std::move(fresh);
  // The stored comparison has to change together with the heap, so that it names the order the
  // heap was built in.
  ctx->tree.node_cmp = node_cmp_bound_depth;
  return true;
}
