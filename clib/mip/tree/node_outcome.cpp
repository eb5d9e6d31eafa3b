// Node outcome processing (see node_outcome.h).
#include "mip/tree/node_outcome.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "mip/blocks/block_selection.h"
#include "mip/blocks/independent_blocks.h"
#include "mip/branching/branching_family.h"
#include "mip/branching/tree_reorder.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/nodes/node_bases.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/node_order.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_accuracy.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/node_work.h"
#include "mip/tree/root_steps.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr int kPrunedOutcome = -1;
constexpr int kSolvedOutcome = 0;
constexpr int kIntegerOutcome = 1;

BnbNode &at(MipBnbContext *ctx, int node) {
  return ctx->tree.pool.nodes[node];
}

void mark_finished(MipBnbContext *ctx, int node) {
  at(ctx, node).flags |= kNodeAuxiliary;
}

// What the node's relaxation, ending as `outcome`, teaches the pseudo-costs.
void update_branch_scores(MipBnbContext *ctx, int node, int outcome) {
  BranchingCall update;
  update.node = node;
  update.node_outcome = outcome;
  branching_run(ctx, BranchingId::kPseudoCostUpdate, MipCallPlace::kNodeRelaxation, update);
}

// The node gives back its reference on its basis slot, and the slot goes when unused.
void release_basis(MipBnbContext *ctx, int node) {
  if (ctx->structure.nonlinear) return;
  BnbNode &n = at(ctx, node);
  if (n.basis_slot >= 0) node_basis_store_release(&ctx->tree.basis_store, n.basis_slot);
  bandb_node_free_basis_slot(ctx, node);
}

// The end of a node propagates up the tree; the highest ancestor that goes with it is deleted
// with its subtree, else the node and its childless ancestors.
int retire_node(MipBnbContext *ctx, int node) {
  int top = -1;
  bandb_propagate_bound_after_removal(ctx, node, &top);
  return node_prune_path(top >= 0 ? top : node, ctx);
}

bool has_incumbent(const MipBnbContext *ctx) {
  return ctx->outcome.mip_status == 3;
}

bool in_block(const MipBnbContext *ctx) {
  return ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0;
}

// In block mode the candidates outside the active block are dropped, in order, and the counts
// taken again over the kept ones.
void keep_block_candidates(MipBnbContext *ctx, NodeWorkResult *w) {
  const std::vector<int> &col_block = ctx->blocks.col_block;
  const int block = ctx->blocks.cur_block + 1;
  int *list = ctx->ipdata.int_fractional_list.data();
  int kept = 0, slight = 0, extra = 0;
  for (int q = 0; q < w->frac_count; ++q) {
    if (col_block[list[q]] != block) continue;
    list[kept++] = list[q];
    if (q >= w->frac_count - w->nslight) ++slight;
  }
  for (int q = w->frac_count; q < w->frac_count + w->nextra; ++q)
    if (col_block[list[q]] == block) list[kept + extra++] = list[q];
  w->frac_count = kept;
  w->nslight = slight;
  w->nextra = extra;
}

// The node bound from its relaxation: rounded to the objective lattice when that prunes it or
// the raw value lies well below the best bound, else the raw value.
double solved_bound(MipBnbContext *ctx, double v) {
  const double r = node_round_objective_bound(ctx, v);
  const double bb = ctx->bounds.best_bound;
  const double b = ctx->incumbent.incumbent_obj <= r || v < bb - (std::fabs(bb) + 1) * 1e-6 ? r : v;
  return std::clamp(b, -kInfinity, kInfinity);
}

// Moves dive nodes that are no longer promising to the heap and thins the stack.
int flush_dive(MipBnbContext *ctx, double t, double bb, int p) {
  int *d = ctx->tree.dive_list[0];
  int kept = 0;
  for (int k = 0; k < ctx->tree.dive_count[0]; ++k) {
    const BnbNode &n = at(ctx, d[k]);
    const bool stay = (n.bound < t && n.bound <= (bb + t) * 0.5) || n.frac_count < p - 3;
    if (stay) {
      d[kept++] = d[k];
      continue;
    }
    at(ctx, d[k]).flags &= static_cast<uint8_t>(~kNodeInDive);
    if (heap_insert(bandb_active_heap(ctx), d[k], &ctx->tree.pool)) return ZKERR_OUT_OF_MEMORY;
  }
  ctx->tree.dive_count[0] = kept;
  int *s = ctx->tree.dive_list[1];
  kept = 0;
  for (int k = 0; k < ctx->tree.dive_count[1]; ++k) {
    if (at(ctx, s[k]).bound <= bb) {
      s[kept++] = s[k];
      continue;
    }
    at(ctx, s[k]).flags &= static_cast<uint8_t>(~kNodeInDive);
    if (heap_insert(bandb_active_heap(ctx), s[k], &ctx->tree.pool)) return ZKERR_OUT_OF_MEMORY;
  }
  ctx->tree.dive_count[1] = kept;
  return 0;
}

// What the dive test weighs a node against: the best bound and the cutoff, and whether the
// test may flush the held lists. In block mode a block holding a part is weighed by its own
// bound and cutoff (the node's objective is then the block's part); a block without one has
// no cutoff of its own, so the whole's values stand and nothing is flushed.
struct DiveReference {
  double bound, cutoff;
  bool may_flush;
};

DiveReference dive_reference(const MipBnbContext *ctx) {
  if (in_block(ctx)) {
    const BnbBlockState &bl = ctx->blocks;
    const int b = bl.cur_block;
    if (bl.block_status[b] == kBlockHasPart)
      return {bl.block_best_bound[b], bl.block_cutoff[b], true};
    return {ctx->bounds.best_bound, ctx->incumbent.incumbent_obj, false};
  }
  return {ctx->bounds.best_bound, ctx->incumbent.incumbent_obj, true};
}

// The dive test: a node whose objective has drifted towards the cutoff ends the dive, its
// pending children going back to the heap. `v` is the node's objective in the model's sense
// (the active block's part in block mode).
int dive_test(MipBnbContext *ctx, const NodeFinishInput &in, const NodeWorkResult &w, int p,
              double v, NodeFinishState *state) {
  const int c = w.frac_count - w.nslight;
  const bool runs = (has_incumbent(ctx) || ctx->incumbent.usecutoffobj > 1) &&
                    ctx->tree.dive_starts % 20 != 0 &&
                    (in.select_mode == 5 || in.select_mode == 3) && c > 2 &&
                    (ctx->settings.anodes_switch_df < 0 ||
                     ctx->tree.open_count <= ctx->settings.anodes_switch_df);
  if (!runs || bandb_integer_range_sum(ctx) <= 20) return 0;
  const DiveReference ref = dive_reference(ctx);
  const double s = ctx->lpdata.obj_sign, bb = ref.bound, z = ref.cutoff;
  const double g = ctx->bounds.obj_step, z2 = z + 2 * g;
  const double rel = std::fabs(bb - z2) / (std::fabs(z2) + 1);
  const double vref = in.dive_reference, d0 = s * vref - z2;
  double wgt;
  if (ctx->tree.open_count <= 5000)
    wgt = rel > 1e-4 ? ctx->settings.half_const : rel >= 1e-6 ? 0.99 : 0;
  else
    wgt = rel > 1e-4 ? 0.1 : rel >= 1e-6 ? 0.99 : 0;
  if (ctx->tree.open_count > 10000 && rel < 1e-4) wgt = 0;
  const double t = (1 - wgt) * bb + wgt * s * z2;
  const bool worse = s * v > t || (std::fabs(bb - z) < g && ctx->tree.dive_steps > 4);
  bool decide = false;
  const double e = std::fabs(vref - v);
  if (worse) {
    decide = (c >= p && p != -1) ||
             ((c < p || p == -1) && c >= 11 && !(p == -1 && c < 21) && c >= p - 3);
  }
  if (!decide) {
    if (s * v <= 0.001 * bb + 0.999 * s * z2 || e >= 0.5 * std::fabs(d0)) return 0;
  }
  if (!(e < 0.9 * std::fabs(d0) && ctx->settings.nodeselrule != 1 && std::fabs(bb - z) >= g &&
        ref.may_flush))
    return 0;
  if (const int rc = flush_dive(ctx, t, bb, p)) return rc;
  if (ctx->tree.dive_count[0] == 0 && ctx->tree.dive_count[1] == 0) state->flush_held = 1;
  return 0;
}

// Drops the candidates that are no longer integer columns with open bounds; the last entry of
// a part takes the place of a dropped one.
void compact_part(MipBnbContext *ctx, int *list, int *count) {
  const BbIpData &ip = ctx->ipdata;
  for (int q = 0; q < *count;) {
    const int p = bnb_int_index(ctx, list[q]);
    if (p < 0 || ip.int_lower[p] == ip.int_upper[p])
      list[q] = list[--*count];
    else
      ++q;
  }
}

constexpr int kNoEntry = INT_MIN;

bool is_int_bound_change(const BnbChangeRecord &c) {
  return c.kind == kChangeIntUpper || c.kind == kChangeIntLower;
}

// The fixing entry that stands for the child's own change in the node's state: kNoEntry when the
// change restricts nothing there (x <= 1 or x >= 0 on a 0/1 column, as a split at a bound makes;
// a fixing would cut off the other value). False when the child cannot be folded: another kind
// of change, a column that is not 0/1 there, a change that empties the column, or one on the
// column of the node's own change (the folded entries are applied before that change, and the
// entry's undo would not give back a general column's bound).
bool folded_change(const MipBnbContext *ctx, int node, int child, int *code) {
  *code = kNoEntry;
  const BnbChangeRecord &c = ctx->tree.pool.nodes[child].change;
  if (c.kind == kChangeNone || c.kind == kChangeFixingsOnly) return true;
  if (!is_int_bound_change(c) || c.index < 0) return false;
  const BnbChangeRecord &own = ctx->tree.pool.nodes[node].change;
  if (is_int_bound_change(own) && own.index == c.index) return false;
  const int p = node_tracked_int(ctx, c.index);
  if (p < 0) return false;
  const int lo = ctx->ipdata.int_lower[p], hi = ctx->ipdata.int_upper[p];
  if (c.kind == kChangeIntUpper ? c.value >= hi : c.value <= lo) return true;
  if (lo != 0 || hi != 1) return false;
  if (c.kind == kChangeIntUpper) {
    if (c.value < 0) return false;
    *code = ~c.index;
  } else {
    if (c.value > 1) return false;
    *code = c.index;
  }
  return true;
}

// A fixing entry of the child on the column of the node's own integer change would, folded,
// be applied before that change (see folded_change).
bool fixings_touch_own_column(const MipBnbContext *ctx, int node, int child) {
  const BnbChangeRecord &own = ctx->tree.pool.nodes[node].change;
  if (!is_int_bound_change(own)) return false;
  const BnbNodePool &pool = ctx->tree.pool;
  for (int e = pool.nodes[child].fix_head; e >= 0; e = pool.bins[e].next) {
    const int code = pool.bins[e].code;
    if (code < ctx->lpdata.col_count && (code < 0 ? ~code : code) == own.index) return true;
  }
  return false;
}

// Passes of the tree reordering on a pruned node while they ask for another; the node comes back
// open when it got a better bound elsewhere in the tree.
int reorder_after_prune(MipBnbContext *ctx, int node) {
  if (ctx->settings.tree_reorder_level <= 0 || ctx->outcome.restart_disabled) return 0;
  int again = 1;
  while (again) {
    int error = 0;
    bandb_reorder_after_prune(ctx, node, !ctx->structure.nonlinear, &error, &again);
    if (error) return error;
  }
  return 0;
}

int pruned_node(MipBnbContext *ctx, const NodeFinishInput &in) {
  const int node = in.node;
  ctx->bounds.tree_bound_limit = kInfinity;
  ctx->relax.relax_valid = 0;
  --ctx->tree.open_count;
  mark_finished(ctx, node);
  update_branch_scores(ctx, node, kPrunedOutcome);
  if (ctx->incumbent.new_incumbent_pending) {
    ctx->incumbent.new_incumbent_pending = 0;
    if (const int rc = bandb_prune_open_nodes(ctx)) return rc;
  }
  if (in.forced_delete < 0) {
    if (node != bandb_search_root(ctx)) {
      int unused = -1;
      bandb_propagate_bound_after_removal(ctx, node, &unused);
      if (const int rc = reorder_after_prune(ctx, node)) return rc;
      if (at(ctx, node).flags & kNodeAuxiliary) {
        release_basis(ctx, node);
        if (const int rc = node_prune_path(node, ctx)) return rc;
      }
    }
  } else {
    release_basis(ctx, node);
    if (in.forced_delete != bandb_search_root(ctx))
      if (const int rc = node_prune_path(in.forced_delete, ctx)) return rc;
  }
  return bandb_absorb_single_child(ctx, ctx->tree.cur_node);
}

int branch_node(MipBnbContext *ctx, int *status, NodeWorkResult *w, const NodeFinishInput &in,
                NodeFinishState *state) {
  const int node = in.node;
  const double v = in_block(ctx) ? bandb_block_objective(ctx, ctx->relax.snapshot.x.data())
                                 : ctx->relax.snapshot.obj;
  const int c = w->frac_count - w->nslight;
  if (const int rc = dive_test(ctx, in, *w, state->held_ninf, v, state)) return rc;
  state->held_ninf = c > 0 ? c : -1;
  const int slot = bandb_save_node_basis(ctx, node);
  if (slot >= 0 && node == ctx->tree.root_node)
    node_basis_store_addref(&ctx->tree.basis_store, slot);
  if (w->nslight < w->frac_count && w->frac_count > 5 && w->nslight > 5) {
    w->frac_count -= w->nslight;
    w->nextra += w->nslight;
  }
  int *list = ctx->ipdata.int_fractional_list.data();
  int fractional = w->frac_count, extra = w->nextra;
  compact_part(ctx, list, &fractional);
  compact_part(ctx, list + w->frac_count, &extra);
  if (fractional < w->frac_count)
    std::copy(list + w->frac_count, list + w->frac_count + extra, list + fractional);
  int resolve = 0;
  if (fractional < w->frac_count) {
    w->frac_count = fractional;
    if (fractional == 0 || extra > 0) resolve = 1;
  }
  w->nextra = extra;
  if (!resolve) {
    const MipDebugBox before = mipdebug_box_now(ctx);
    BranchingCall decision;
    decision.node = node;
    decision.candidates = list;
    decision.cand_count = w->frac_count;
    const int rc = branching_run(ctx, BranchingId::kDecision, MipCallPlace::kBranching, decision,
                                 ctx->relax.snapshot.x.data(), ctx->relax.snapshot.obj);
    const int reprocess = decision.reprocess, infeasible = decision.infeasible;
    if (rc) {
      state->stop = 1;
      return rc;
    }
    mipdebug_box_after(ctx, before, "branching decision");
    if (!reprocess && infeasible) mipdebug_check_infeasible(ctx, before, "branching decision");
    if (!reprocess && !infeasible) mipdebug_check_branch(ctx, node);
    resolve = reprocess;
    // At the root the decision's tightenings are global: no point beats the cutoff anywhere.
    if (!resolve && infeasible && node == ctx->tree.root_node) {
      state->tree_done = 1;
      return 0;
    }
    if (!resolve && infeasible) {
      *status = kRelaxInfeasible;
      if (const int rc = retire_node(ctx, node)) return rc;
      return bandb_absorb_single_child(ctx, ctx->tree.cur_node);
    }
  }
  BnbNode &n = at(ctx, node);
  const bool pending = ctx->incumbent.new_incumbent_pending != 0;
  if (pending && (!resolve || ctx->tree.dive_count[0] < 3) && node != ctx->tree.root_node &&
      ctx->tree.open_count >= 6) {
    if (resolve) {
      if (n.basis_slot >= 0) node_basis_store_addref(&ctx->tree.basis_store, n.basis_slot);
      n.flags = static_cast<uint8_t>((n.flags | kNodeInDive) & ~kNodeAuxiliary);
      ctx->tree.dive_list[0][ctx->tree.dive_count[0]++] = node;
      ++ctx->tree.open_count;
    }
    ctx->incumbent.new_incumbent_pending = 0;
    if (const int rc = bandb_prune_open_nodes(ctx)) return rc;
    if (!ctx->structure.nonlinear) {
      int error = 0;
      const int fixed = propagator_run_mode(ctx, PropagatorId::kNodeFixing,
                                            MipCallPlace::kNewIncumbent, 1, &error);
      if (error) return error;
      if (fixed < 0) {
        state->tree_done = 1;
        return 0;
      }
    }
    resolve = 0;
  } else if (resolve) {
    if (n.bound >= bandb_block_cutoff(ctx)) return retire_node(ctx, node);
    ++ctx->tree.open_count;
    ctx->relax.relax_valid = 2;
    if (!ctx->structure.nonlinear) {
      if (node == ctx->tree.root_node && n.basis_slot >= 0)
        node_basis_store_release(&ctx->tree.basis_store, n.basis_slot);
      bandb_node_free_basis_slot(ctx, node);
    }
    at(ctx, node).basis_slot = -1;
    at(ctx, node).flags &= static_cast<uint8_t>(~kNodeAuxiliary);
  }
  state->continue_dive = resolve;
  if (ctx->incumbent.new_incumbent_pending && !resolve) {
    ctx->incumbent.new_incumbent_pending = 0;
    if (const int rc = bandb_prune_open_nodes(ctx)) return rc;
    if (in.restart_allowed) state->restart_wanted = bandb_tree_restart_wanted(ctx, 1, node);
  }
  return 0;
}

// The tail of a solved node that is not closed at its point: retired when its bound reaches the
// cutoff, else its bound goes up the tree, the subtree's reduced-cost fixing runs and the node is
// branched.
int branch_or_retire(MipBnbContext *ctx, int *status, NodeWorkResult *w, const NodeFinishInput &in,
                     NodeFinishState *state) {
  const int node = in.node;
  const double s = ctx->lpdata.obj_sign;
  const double b = at(ctx, node).bound, cutoff = bandb_block_cutoff(ctx);
  const bool by_user_cutoff = ctx->incumbent.usecutoffobj &&
                              s * ctx->incumbent.cutoffobj < b + bandb_block_objective_offset(ctx);
  if (cutoff <= b || by_user_cutoff) {
    if (by_user_cutoff && b < cutoff) ++ctx->stats.cutoff_node_count;
    return retire_node(ctx, node);
  }
  ctx->bounds.tree_bound_limit = b;
  int unused = -1;
  bandb_propagate_bound_up(ctx, node, b, &unused);
  if (*status != kRelaxUnreliable) {
    PropagatorCall call;
    call.node = node;
    if (const int rc = propagator_run(ctx, PropagatorId::kSubtreeFixing,
                                      MipCallPlace::kNodeRelaxation, call)) {
      state->stop = 1;
      return rc;
    }
  }
  return branch_node(ctx, status, w, in, state);
}

int solved_node(MipBnbContext *ctx, int *status, NodeWorkResult *w, const NodeFinishInput &in,
                NodeFinishState *state) {
  const int node = in.node;
  const double s = ctx->lpdata.obj_sign;
  const double v = s * ctx->relax.snapshot.obj;
  state->continue_dive = 0;
  if (*status != kRelaxUnreliable)
    at(ctx, node).bound =
        in_block(ctx) ? std::clamp(s * bandb_block_objective(ctx, ctx->relax.snapshot.x.data()),
                                   -kInfinity, kInfinity)
                      : solved_bound(ctx, v);
  if (*status != kRelaxUnreliable && !in_block(ctx))
    mipdebug_check_node_bound(ctx, at(ctx, node).bound);
  if (in_block(ctx)) keep_block_candidates(ctx, w);
  if (w->frac_count == 0) {
    const bool rows_violated = ctx->relax.relax_violation > 10 * ctx->settings.feas_tol &&
                               !ctx->lpdata.has_nonlinear && w->nextra > 0;
    const bool improves = ctx->outcome.mip_status == 0 || s * ctx->incumbent.incumbent_user_obj > v;
    // Columns within the integrality tolerance whose integers break a row: the point is no
    // integer solution, and branching on them takes the fractions away.
    const int inexact =
        rows_violated || in_block(ctx) || !improves
            ? 0
            : bandb_inexact_integer_columns(ctx, ctx->relax.snapshot.x.data(),
                                            ctx->ipdata.int_fractional_list.data(), w->nextra);
    if (rows_violated) {
      w->frac_count = w->nextra;
      w->nextra = 0;
    } else if (inexact > 0) {
      w->frac_count = inexact;
      w->nextra -= inexact;
    } else {
      mark_finished(ctx, node);
      release_basis(ctx, node);
      --ctx->tree.open_count;
      update_branch_scores(ctx, node, kIntegerOutcome);
      // A block's integral part went to the block offer before the node came here.
      if (in_block(ctx) || !improves) return retire_node(ctx, node);
      int error = 0;
      bool closed = true;
      // The box as the node left it: an accepted point may move the model's bounds on.
      const bool held = mipdebug_region_holds(ctx, nullptr);
      bandb_new_incumbent(ctx, ctx->relax.snapshot.x.data(), ctx->relax.snapshot.obj, node, 1, 1, 1,
                          in.time_limit, &error, kFoundInTree, &closed);
      state->iteration = 0;
      if (error != 0) return error;
      if (!closed) {
        // Its point was judged at its completion, or refused, and integer columns are free
        // below it: the node is branched on them.
        w->frac_count = w->nextra;
        w->nextra = 0;
        return branch_or_retire(ctx, status, w, in, state);
      }
      // Closed on its point: taken as the incumbent, or refused with every integer fixed.
      mipdebug_check_region_claim(ctx, held, ctx->incumbent.incumbent_obj,
                                  "node closed at its relaxation point");
      if (in.restart_allowed) state->restart_wanted = bandb_tree_restart_wanted(ctx, 0, node);
      return 0;
    }
  }
  mark_finished(ctx, node);
  release_basis(ctx, node);
  --ctx->tree.open_count;
  update_branch_scores(ctx, node, kSolvedOutcome);
  return branch_or_retire(ctx, status, w, in, state);
}

}  // namespace

double bandb_integer_range_sum(const MipBnbContext *ctx) {
  double sum = 0;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p)
    sum += static_cast<double>(ctx->ipdata.int_upper[p]) - ctx->ipdata.int_lower[p];
  return sum;
}

int bandb_finish_node(MipBnbContext *ctx, int *status, NodeWorkResult *work,
                      const NodeFinishInput &in, NodeFinishState *state) {
  state->tree_done = 0;
  switch (*status) {
    case ZKERR_USER_INTERRUPT:
      ctx->outcome.end_reason = 2;
      state->stop = 1;
      return ZKERR_USER_INTERRUPT;
    case ZKERR_TIME_LIMIT:
      ctx->outcome.end_reason = 1;
      state->stop = 1;
      return ZKERR_TIME_LIMIT;
    case ZKERR_ITERATION_LIMIT:
      ctx->outcome.end_reason = 7;
      state->stop = 1;
      return ZKERR_ITERATION_LIMIT;
    case ZKERR_OUT_OF_MEMORY:
      state->stop = 1;
      return ZKERR_OUT_OF_MEMORY;
    case 25:
      state->stop = 1;
      return ZKERR_INTERNAL_ERROR;
    case kRelaxUnbounded:
    case kRelaxFailed: {
      if (node_mark_benign(bandb_active_heap(ctx), in.node, &ctx->tree.pool))
        return ZKERR_OUT_OF_MEMORY;
      ctx->relax.numerics_mode = 2;
      release_basis(ctx, in.node);
      ctx->relax.relax_valid = 0;
      *status = kRelaxFailed;
      return 0;
    }
    case kRelaxOptimal:
    case kRelaxBasicOptimal:
      if (in_block(ctx)) {
        int error = 0;
        const int offer = bandb_offer_block_solution(ctx, ctx->relax.snapshot.x.data(),
                                                     kFoundInTree, 1, &error, in.time_limit, 1);
        if (error) return error;
        if (offer == kBlockOfferNotBetter) {
          mipdebug_check_prune(ctx, "pruned node (block offer not better)");
          *status = kRelaxInfeasible;
          return pruned_node(ctx, in);
        }
      }
      return solved_node(ctx, status, work, in, state);
    case kRelaxUnreliable:
      return solved_node(ctx, status, work, in, state);
    default:
      mipdebug_check_prune(ctx, "pruned node (relaxation infeasible or cut off)");
      return pruned_node(ctx, in);
  }
}

int bandb_absorb_single_child(MipBnbContext *ctx, int node) {
  if (node < 0 || node != ctx->tree.cur_node || node == ctx->tree.root_node ||
      at(ctx, node).parent < 0)
    return 0;
  for (;;) {
    const BnbNode &n = at(ctx, node);
    const uint8_t live = n.flags & (kNodeChild0 | kNodeChild1);
    if (live != kNodeChild0 && live != kNodeChild1) break;
    const int child = live == kNodeChild0 ? n.child0 : n.child1;
    // An open child waits until it is solved and branched: folded now it would take the node's
    // change, and its own branching would never be scored.
    const uint8_t kf = at(ctx, child).flags;
    if (!(kf & (kNodeChild0 | kNodeChild1)) || (kf & (kNodeInHeap | kNodeInDive))) break;
    int code = kNoEntry;
    if (!folded_change(ctx, node, child, &code) || fixings_touch_own_column(ctx, node, child))
      break;
    int entry = -1;
    if (code != kNoEntry && node_pool_alloc_bin(&ctx->tree.pool, &entry)) break;
    // The model goes back to the parent's state and comes down again through the merged node,
    // so that it holds exactly what a later path switch undoes.
    if (const int rc = node_undo(node, ctx, 1, 1, 1)) return rc;
    if (entry >= 0) {
      ctx->tree.pool.bins[entry] = BnbBinNode{code, at(ctx, child).fix_head};
      at(ctx, child).fix_head = entry;
    }
    node_move_fixings(child, node, ctx);
    node_move_children(child, node, ctx);
    // The node now stands for the child's region: the child's bound holds for it, and the
    // grandchildren's score steps stay measured from it.
    at(ctx, node).bound = std::max(at(ctx, node).bound, at(ctx, child).bound);
    if (ctx->tree.last_node == child) ctx->tree.last_node = node;
    node_pool_release(&ctx->tree.pool, child);
    int infeasible = 0;
    if (const int rc = node_apply(node, ctx, 1, 1, 1, &infeasible)) return rc;
  }
  return node_switch_path(node, node, ctx, nullptr);
}
