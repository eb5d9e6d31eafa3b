// Best-bound refresh, progress line, tolerance test, bound publication and enumeration step.
#include "mip/tree_search_support.h"

#include <algorithm>
#include <cmath>

#include "core/timestamp.h"
#include "mip/bnb_context.h"
#include "mip/gap_test.h"
#include "mip/heuristic_family.h"
#include "mip/progress_log.h"
#include "mip/root_bookkeeping.h"
#include "mip/tree_path.h"
#include "model/callback_dispatch.h"
#include "model/log_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// Recomputes the best bound of the search from the nodes still open, publishes it to the solution
// records and settles the stop tests built on it. Bounds are compared in an internal sense;
// multiplying by the objective sign converts them to the model's sense and back. A refresh scans
// the heaps and dive lists, applies the caps, runs the gap test for its time value and only then
// publishes and calls back. The enumeration step moves the working model along the tree path and
// brings it back before the node is solved again.
constexpr double kInfinity = 1e30;
constexpr int kNewSolutionBound = 9;

double sign_of(const MipBnbContext *ctx) {
  return ctx->lpdata.obj_sign;
}

// Scans both heap arrays in full, as their order follows the node-selection comparator and need
// not be that of the bounds. With nothing open the result stays at 1e30, which a caller must read
// as no information and not as a bound.
double smallest_bound(const MipBnbContext *ctx, const NodeHeap &heap, bool with_dives) {
  double v = kInfinity;
  const auto &nodes = ctx->tree.pool.nodes;
  for (int p = 0; p < heap.count; ++p) v = std::min(v, nodes[heap.items[p]].bound);
  for (int p = 0; p < heap.ovf_count; ++p) v = std::min(v, nodes[heap.ovf[p].node].bound);
  if (with_dives)
    for (int list = 0; list < 2; ++list)
      for (int k = 0; k < ctx->tree.dive_count[list]; ++k)
        v = std::min(v, nodes[ctx->tree.dive_list[list][k]].bound);
  return v;
}

// The value a record receives for the internal-sense bound b; false when nothing is written.
bool published_value(const MipBnbContext *ctx, double b, double *out) {
  // With s = -1 and an internal bound of -40, mode 0 writes 40, unless bound_limit is lower, say
  // -45, which gives 45. In mode 1 *out is left untouched, so it may be read only after a true
  // result.
  const double s = sign_of(ctx);
  if (ctx->settings.submip_mode == 1) return false;
  *out = ctx->settings.submip_mode == 0 ? s * std::min(b, ctx->bounds.bound_limit) : b * s;
  return true;
}

void write_bound(SolverModel *model, double value) {
  if (model && model->mip_solution) model->mip_solution->best_bound = value;
}

void set_new_solution(SolverModel *model, int value) {
  if (model && model->mip_solution) model->mip_solution->new_ip_sol = value;
}

}  // namespace

void bandb_publish_best_bound(MipBnbContext *ctx, double v) {
  const double s = sign_of(ctx);
  double value = 0;
  if (!published_value(ctx, v * s, &value)) return;
  write_bound(ctx->model, value);
  if (!ctx->settings.is_submip || ctx->settings.submip_mode >= 2)
    write_bound(ctx->orig_model, value);
}

void bandb_refresh_best_bound(MipBnbContext *ctx) {
  const double s = sign_of(ctx);
  double v;
  if (ctx->blocks.block_count == 0) {
    v = smallest_bound(ctx, ctx->tree.open_heap, true);
  } else {
    // In block mode the total is a sum: constants worth 3 and block bounds of 10 and 7 give 20. A
    // block with nothing open yields 1e30 below and adds its last stored bound instead, so that
    // infinity never enters the sum.
    v = (ctx->lpdata.obj_constant + ctx->blocks.block_obj_const) * s;
    for (int i = 0; i < ctx->blocks.block_count; ++i) {
      // The active block's node under work is in no list: its bound caps the block's.
      const bool active = i == ctx->blocks.cur_block;
      double b = smallest_bound(ctx, ctx->tree.block_heaps[i], active);
      if (active) b = std::min(b, ctx->bounds.tree_bound_limit);
      if (b > ctx->blocks.block_best_bound[i] && b < kInfinity) {
        ctx->blocks.block_best_bound[i] = b;
        if (ctx->blocks.block_status[i] == 3 || ctx->blocks.block_status[i] == 4)
          ctx->blocks.block_best_bound[i] = std::min(b, ctx->blocks.block_inc_obj[i] * s);
      }
      v += ctx->blocks.block_best_bound[i];
    }
  }
  if (v == kInfinity || std::max(v, ctx->bounds.best_bound) == ctx->bounds.best_bound) return;
  v = std::max(v, ctx->bounds.best_bound);
  if (ctx->settings.submip_mode != 0) {
    ctx->bounds.best_bound = v;
    // In a sub-MIP an incumbent better than the threshold p replaces v: in mode 2 with v = 12, a
    // parent bound of 10 and an incumbent of 11, p is 12 and v becomes 11.
    const double p = ctx->settings.submip_mode >= 2 ? std::max(v, ctx->bounds.parent_bound)
                                                    : ctx->bounds.parent_bound;
    if (ctx->outcome.mip_status == 3 && ctx->incumbent.incumbent_user_obj * s < p)
      v = ctx->incumbent.incumbent_user_obj * s;
  }
  ctx->bounds.best_bound = std::min(v, ctx->bounds.bound_limit);
  double gap = 0, seconds_left = -1;
  bandb_gap_test(ctx, &gap, &seconds_left);
  bandb_publish_counters(ctx, ctx->model, seconds_left);
  bandb_publish_best_bound(ctx, ctx->bounds.best_bound * s);
  SolverModel *target = ctx->orig_model ? ctx->orig_model : ctx->model;
  // The marker stands in the record only while the callback runs and is cleared right after, so a
  // later reader does not take it for a new event.
  set_new_solution(target, kNewSolutionBound);
  bandb_publish_counters(ctx, target, seconds_left);
  callback_dispatch(target, ctx->stats.start_time, -1, kLocMip, 1);
  set_new_solution(target, 0);
  if (ctx->cuts.separation.objective_cuts)
    ctx->cuts.separation.objective_cuts(ctx, MipCallPlace::kBestBound, 0, -1);
}

int bandb_log_progress(MipBnbContext *ctx) {
  if (ctx->outcome.mip_status != 3) return 0;
  return bandb_progress_log(ctx, kProgressHeuristicIncumbent, -1, 0);
}

int bandb_user_tolerance_met(MipBnbContext *ctx) {
  if (ctx->outcome.mip_status != 3 && ctx->incumbent.usecutoffobj == 0) return 0;
  return bandb_tolerance_test(ctx);
}

int bandb_node_enum_step(MipBnbContext *ctx, int *error, int *outcome, int mode, int arg) {
  *error = 0;
  *outcome = 0;
  const int root = ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0
                       ? ctx->blocks.block_root[ctx->blocks.cur_block]
                       : ctx->tree.root_node;
  if (mode > 0) {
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
  // The way back runs whatever the heuristic returned, because the solve below works on the
  // current node; a failure here replaces the heuristic's own error.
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
  // A status in none of the three lists leaves *outcome and *error as the heuristic set them.
  if (status == 50 || status == 20 || status == 4) *outcome = -1;
  if (status == 3 || status == 10) *outcome = 1;
  if (status == 2001 || status == 2016 || status == 2017 || status == 2023) *error = status;
  return r;
}

int bandb_settle_gap_stop(MipBnbContext *ctx, bool *stop) {
  double gap = 0, seconds_left = -1;
  const int answer = bandb_gap_test(ctx, &gap, &seconds_left);
  ctx->model->mip_solution->time_to_stop = seconds_left;
  *stop = answer != kGapContinue;
  // This case must come before the general stop below, which it would also match and which would
  // report a finished search.
  if (answer == kGapStale) {
    ctx->outcome.end_reason = kEndLimit;
    ctx->outcome.stop_cause = 2;
    return ZKERR_TIME_LIMIT;
  }
  if (answer != kGapContinue) {
    ctx->outcome.end_reason = kEndFinished;
    if (ctx->settings.print_level >= 2 && ctx->model->log_cb)
      model_forward_log_line(ctx->model, "\nUser optimality tolerance satisfied.\n");
    if (!bandb_user_tolerance_met(ctx))
      ctx->outcome.mip_status = ctx->outcome.mip_status == 3 ? 5 : -5;
  }
  return 0;
}
