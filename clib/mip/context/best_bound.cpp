// The search's best bound: its update from a relaxation, its refresh from the open nodes and
// its publication in the solution records and to the callbacks.
#include "mip/context/best_bound.h"

#include <algorithm>

#include "mip/context/bnb_context.h"
#include "mip/context/gap_test.h"
#include "mip/context/progress_log.h"
#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// Stands for no open node: a minimum taken over empty lists stays at this value, and the refresh
// tests for it.
constexpr double kInfinity = 1e30;
constexpr int kNewSolutionBound = 9;
constexpr int kLocationBound = 9;
constexpr int kLocationForced = 11;

// Turns a value from the internal minimising sense to the model's sense or back. The sign being 1
// or -1, applying it twice restores the value: with -1, internal -40 is 40 in the model.
double sign_of(const MipBnbContext *ctx) {
  return ctx->lpdata.obj_sign;
}

// Looks at every entry of the heap and of its overflow list, so the result does not depend on how
// the heap is ordered. Heap items are node numbers, while overflow entries are records that carry
// one.
double smallest_bound(const MipBnbContext *ctx, const NodeHeap &heap, bool with_dives) {
  double v = kInfinity;
  const auto &nodes = ctx->tree.pool.nodes;
  for (int p = 0; p < heap.count; ++p) v = std::min(v, nodes[heap.items[p]].bound);
  for (int p = 0; p < heap.ovf_count; ++p) v = std::min(v, nodes[heap.ovf[p].node].bound);
  // Nodes on the two dive lists are open too; leaving them out could give a bound above that of a
  // node still to be searched.
  if (with_dives)
    for (int list = 0; list < 2; ++list)
      for (int k = 0; k < ctx->tree.dive_count[list]; ++k)
        v = std::min(v, nodes[ctx->tree.dive_list[list][k]].bound);
  return v;
}

// The value a record receives for the internal-sense bound b; false when nothing is written.
bool published_value(const MipBnbContext *ctx, double b, double *out) {
  const double s = sign_of(ctx);
  // *out stays unset here, so a caller must test the result before using it.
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

int bandb_update_best_bound(MipBnbContext *ctx, double x, const double *, double time_limit,
                            int objective_cuts, int force) {
  // The test is exact equality; a smaller x goes on and is published with the old bound kept by
  // the max below.
  if (x == ctx->bounds.best_bound && !force) return 0;
  const double s = sign_of(ctx);
  // In a sub-MIP with status 3 the incumbent can hold the bound down. In mode 2 with parent bound
  // 10, x = 14 and an incumbent of 12, ref is 14 and x becomes 12; in mode 1 ref stays 10, so x
  // stays 14.
  if (ctx->settings.submip_mode != 0 && ctx->outcome.mip_status == 3) {
    const double ref = x > ctx->bounds.parent_bound && ctx->settings.submip_mode > 1
                           ? x
                           : ctx->bounds.parent_bound;
    if (ctx->incumbent.incumbent_user_obj * s < ref) x = ctx->incumbent.incumbent_user_obj * s;
  }
  // The limit caps x before the max, so a low limit cannot pull the bound down: with an old bound
  // of 20 and x = 30, a limit of 25 gives 25 and a limit of 18 leaves 20.
  ctx->bounds.best_bound = std::max(ctx->bounds.best_bound, std::min(x, ctx->bounds.bound_limit));
  double gap = 0, seconds_left = -1;
  bandb_gap_test(ctx, &gap, &seconds_left);
  bandb_publish_counters(ctx, ctx->model, seconds_left);
  // Written before the dispatch below, so that the callback finds the new bound in the records.
  bandb_publish_best_bound(ctx, ctx->bounds.best_bound * s);
  SolverModel *target = ctx->orig_model ? ctx->orig_model : ctx->model;
  MipSolution *mip = target->mip_solution;
  // The code is set only around the dispatch and cleared after it, so it marks this one call.
  if (mip) mip->new_ip_sol = force ? kLocationForced : kLocationBound;
  bandb_publish_counters(ctx, target, seconds_left);
  const int answer = callback_dispatch(target, ctx->stats.start_time, time_limit, kLocMip, force);
  if (mip) mip->new_ip_sol = 0;
  // Runs before the callback's answer is turned into a return code, hence also when a stop was
  // requested.
  if (objective_cuts && ctx->cuts.separation.objective_cuts)
    ctx->cuts.separation.objective_cuts(ctx, MipCallPlace::kBestBound, 0, -1);
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  return answer > 0 ? ZKERR_TIME_LIMIT : 0;
}

// With blocks but none active (cur_block is -1) the bound of the whole search is returned.
double bandb_current_bound(const MipBnbContext *ctx) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0)
    return ctx->blocks.block_best_bound[ctx->blocks.cur_block];
  return ctx->bounds.best_bound;
}

void bandb_publish_best_bound(MipBnbContext *ctx, double v) {
  const double s = sign_of(ctx);
  double value = 0;
  // Multiplying by the sign again takes v back to the internal sense, in which the limit is
  // applied.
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
    // The whole bound is the constants plus one bound per block: constants of 5 and block bounds
    // of 10 and 12 give 27. The constants are in the model's sense, hence the sign.
    v = (ctx->lpdata.obj_constant + ctx->blocks.block_obj_const) * s;
    for (int i = 0; i < ctx->blocks.block_count; ++i) {
      // The active block's node under work is in no list: its bound caps the block's.
      const bool active = i == ctx->blocks.cur_block;
      // The dive lists are not kept per block, so they count for the active block alone.
      double b = smallest_bound(ctx, ctx->tree.block_heaps[i], active);
      if (active) b = std::min(b, ctx->bounds.tree_bound_limit);
      // A block without open nodes yields 1e30 and keeps its stored bound, which still enters the
      // sum.
      if (b > ctx->blocks.block_best_bound[i] && b < kInfinity) {
        ctx->blocks.block_best_bound[i] = b;
        // With a stored part, the block's bound stops at that part's objective: b = 15 over a part
        // worth 12 stores 12.
        if (ctx->blocks.block_status[i] == 3 || ctx->blocks.block_status[i] == 4)
          ctx->blocks.block_best_bound[i] = std::min(b, ctx->blocks.block_inc_obj[i] * s);
      }
      v += ctx->blocks.block_best_bound[i];
    }
  }
  // Without an open node or a real gain nothing is published and no callback runs.
  if (v == kInfinity || std::max(v, ctx->bounds.best_bound) == ctx->bounds.best_bound) return;
  v = std::max(v, ctx->bounds.best_bound);
  if (ctx->settings.submip_mode != 0) {
    ctx->bounds.best_bound = v;
    // From mode 2 on, the incumbent is compared with the larger of v and the parent bound, in mode
    // 1 with the parent bound alone, as in bandb_update_best_bound.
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
  set_new_solution(target, kNewSolutionBound);
  bandb_publish_counters(ctx, target, seconds_left);
  callback_dispatch(target, ctx->stats.start_time, -1, kLocMip, 1);
  set_new_solution(target, 0);
  if (ctx->cuts.separation.objective_cuts)
    ctx->cuts.separation.objective_cuts(ctx, MipCallPlace::kBestBound, 0, -1);
}
