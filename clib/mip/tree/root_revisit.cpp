// The root revisit of the tree search (see root_revisit.h).
#include "mip/tree/root_revisit.h"

#include <algorithm>
#include <cmath>

#include "mip/blocks/block_selection.h"
#include "mip/context/bnb_context.h"
#include "mip/context/search_outcome.h"
#include "mip/nodes/tree_path.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/root_cut_rounds.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr int kManyIntegerColumns = 1000;

// The gate on the tree's size and the bound's progress: a tree that is still small, or one
// that moved its bound lately, is left to close on its own.
bool tree_grown(const RootRevisitInputs &in) {
  if (in.count >= 1 && !(in.open > 15000 && in.lp > in.last_lp + 50000)) return false;
  bool quiet;
  if (in.lp > in.ref_lp + 5000 || in.gap > 0.1 || in.count <= 0)
    quiet = in.open + 500 <= in.ref_open && in.open <= 5000;
  else
    quiet = in.open <= 5000 || in.lp_at_incumbent + 10000 >= in.lp;
  return !(quiet && (in.has_incumbent || in.use_cutoff_obj == 2));
}

// The gate on the gap: without an incumbent, or with a gap still worth closing.
bool gap_open(const RootRevisitInputs &in) {
  if (in.heu_level <= 2) return false;
  if (in.is_submip == 0 || in.submip_mode > 1) {
    if (!in.has_incumbent || in.gap > 0.005 || (in.gap > 1e-4 && in.open > 10000)) return true;
  }
  return (in.count == 1 && in.gap > 0.0005) ||
         (in.is_submip > 0 && in.count == 0 && in.submip_mode > 1 && in.open > 5000 &&
          in.gap > 0.0005);
}

enum class Wait { kSkip, kLong, kShort, kRun };

// The gate on the time since the last revisit (the search's start before the first): the first
// waits T1, the later ones T2, both shortened under a time limit.
Wait time_gate(const RootRevisitInputs &in) {
  const double cap = 0.5 * in.time_limit + 8;
  const int s = in.seconds, c = in.open, r = in.root_centiseconds;
  Wait step = Wait::kLong;
  if (in.count <= 0) {
    const double t1 = std::min({static_cast<double>(std::max(100, r / 2)), cap, 600.0});
    if (s <= t1) {
      if (c <= 3000) return Wait::kSkip;
      step = !in.has_incumbent && !in.no_current_node ? Wait::kRun : Wait::kLong;
    } else if (in.no_current_node) {
      step = Wait::kLong;
    } else if (c > 1500) {
      step = Wait::kRun;
    } else if (in.lp >= 1000) {
      return Wait::kSkip;
    } else {
      step = std::max(600, r / 2) < s ? Wait::kRun : Wait::kLong;
    }
  }
  if (step == Wait::kRun) return Wait::kRun;
  if (c <= 10000) return Wait::kSkip;
  const double t2 = std::min({static_cast<double>(std::max(600, r)), cap, 1200.0});
  if (s > t2) return Wait::kRun;
  if (in.lp > 50000) return Wait::kShort;
  return in.count == 0 ? Wait::kRun : Wait::kSkip;
}

double cutoff_reference(const MipBnbContext *ctx) {
  const double s = ctx->lpdata.obj_sign;
  if (ctx->outcome.mip_status != 3 && ctx->incumbent.usecutoffobj >= 1)
    return ctx->incumbent.cutoffobj;
  const double cutoff = ctx->incumbent.incumbent_obj, step = ctx->bounds.obj_step;
  return cutoff - step > ctx->bounds.best_bound ? s * (cutoff - step) : s * cutoff;
}

int pool_cuts(SolverModel *model) {
  int count = 0;
  cutpool_get_status(model, &count, nullptr);
  return count;
}

// The tree's call of the root cut rounds, at the raised level: a gap above a hundredth doubles
// the level (and the model's, more for a model of many integer columns), a smaller one runs the
// driver at level 2. Returns whether the call changed anything; *err its error.
int run_driver_at_root(MipBnbContext *ctx, int long_wait, int *err) {
  const int kept_level = ctx->settings.heu_level, kept_param = ctx->params.mip_heulevel;
  if (bandb_root_revisit_gap(ctx) > 0.01) {
    ctx->settings.heu_level = long_wait + 2 * kept_level + 1;
    ctx->params.mip_heulevel = 2 * (long_wait + kept_param) + 1 +
                               (ctx->ipdata.int_col_count > kManyIntegerColumns ? 2 : 0);
  } else {
    ctx->settings.heu_level = ctx->params.mip_heulevel = 2;
  }
  RootCutCall call;
  const int cuts = pool_cuts(ctx->model);
  call.room = std::max(1, ctx->settings.root_cut_limit - cuts);
  call.reserve = std::max(1, ctx->settings.extra_cut_room);
  call.heu_level = ctx->settings.heu_level;
  call.root_call = 0;
  const int changed = divbandb_root_cut_rounds(ctx, &call);
  ctx->settings.heu_level = kept_level;
  ctx->params.mip_heulevel = kept_param;
  ctx->cuts.cut_count = pool_cuts(ctx->model);
  *err = call.err;
  return changed;
}

}  // namespace

bool bandb_root_revisit_wanted(const RootRevisitInputs &in, int *long_wait) {
  *long_wait = 0;
  if (!tree_grown(in) || !gap_open(in)) return false;
  const Wait w = time_gate(in);
  if (w == Wait::kSkip) return false;
  if (w == Wait::kRun) *long_wait = in.lp < 500 && in.seconds > 600 ? 1 : 0;
  return true;
}

double bandb_root_revisit_gap(const MipBnbContext *ctx) {
  const double a = cutoff_reference(ctx);
  return std::fabs(ctx->lpdata.obj_sign * a - ctx->bounds.best_bound) / (std::fabs(a) + 1);
}

int bandb_root_revisit(MipBnbContext *ctx, RootRevisitState *state, int long_wait) {
  const int node = ctx->tree.cur_node, root = bandb_search_root(ctx);
  if (node != root) {
    if (const int rc = node_switch_path(node, root, ctx, nullptr)) return rc;
    ctx->tree.cur_node = root;
  }
  int err = 0;
  const int changed = run_driver_at_root(ctx, long_wait, &err);
  if (node != root) {
    if (const int rc = node_switch_path(root, node, ctx, nullptr)) return rc;
    ctx->tree.cur_node = node;
  }
  if (err == ZKERR_USER_INTERRUPT) ctx->outcome.end_reason = kEndInterrupt;
  // A better incumbent prunes the open nodes now; the loop's global fixing against the new
  // cutoff follows after the next node.
  if (ctx->incumbent.new_incumbent_pending) {
    if (const int rc = bandb_prune_open_nodes(ctx)) return rc;
    ctx->incumbent.new_incumbent_pending = 0;
  }
  state->last_lp = ctx->stats.lp_count;
  state->count += changed ? 1 : 2;
  state->last_time = tstamp_now();
  return err == ZKERR_USER_INTERRUPT ? err : 0;
}
