// Bound-change nodes and strong-branching tightenings (see bound_change_nodes.h).
#include "mip/propagation/bound_change_nodes.h"

#include <algorithm>

#include "mip/context/bnb_context.h"
#include "mip/context/node_pool.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/propagator_family.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr uint8_t kFlags2KeptOff = 0x02;

BnbNode &node_at(MipBnbContext *ctx, int node) {
  return ctx->tree.pool.nodes[node];
}

uint8_t kind_of_side(int side) {
  return side == 1 ? kChangeIntUpper : kChangeIntLower;
}

// The index goes into the integer arrays untested, so col must be an integer column.
int current_bound(const MipBnbContext *ctx, int col, int side) {
  const int k = bnb_int_index(ctx, col);
  return side == 1 ? ctx->ipdata.int_upper[k] : ctx->ipdata.int_lower[k];
}

// The bounds read here are the global ones, so a binary already fixed globally no longer counts as
// one.
bool is_binary(const MipBnbContext *ctx, int col) {
  return ctx->node.col_lower[col] == 0 && ctx->node.col_upper[col] == 1;
}

// Applies a node's fixing list and its own change to the working model (a detached node too).
// Returns 0, 2015 from a failed model change; *infeasible as the change routines report it.
int apply_node(MipBnbContext *ctx, int node, bool with_fixings, int *infeasible) {
  *infeasible = 0;
  // The fixings get a flag of their own, so that the result of the node's change cannot overwrite
  // theirs; the two are joined at the end.
  int fix_infeasible = 0;
  if (with_fixings)
    if (int rc = node_apply_fixings_checked(node, ctx, 0, 0, &fix_infeasible)) return rc;
  const int rc = node_apply_change(&node_at(ctx, node).change, ctx, 0, 0, infeasible);
  *infeasible |= fix_infeasible;
  return rc;
}

// Node a's own record already moves the same bound of col: it takes `value` (its old word kept)
// and is applied at once.
bool rewrite_in_place(MipBnbContext *ctx, int a, int side, int col, int value) {
  if (a < 0) return false;
  BnbChangeRecord &rec = node_at(ctx, a).change;
  if (rec.index != col || rec.kind != kind_of_side(side)) return false;
  const double old = rec.old;
  // The change routine must see the step from the bound in force, while the stored record must
  // still lead back to the bound before the node. A record 10 to 7 that is tightened to 5 is
  // applied as 7 to 5 and kept as 10 to 5.
  rec.old = current_bound(ctx, col, side);
  rec.value = value;
  int infeasible = 0;
  node_apply_change(&rec, ctx, 0, 0, &infeasible);
  rec.old = old;
  return true;
}

}  // namespace

// Records one tightening at node a, or globally when a is negative. A general integer goes into
// a's own record or a new node above a; a binary becomes an entry of a's fixing list, where side
// alone decides the value and `value` is not read. Returns the number of further changes that
// propagation made, -1 when infeasible, -2 when storage failed.
int node_record_int_tightening(MipBnbContext *ctx, int a, int side, int col, int value, int *work) {
  if (!is_binary(ctx, col)) {
    if (rewrite_in_place(ctx, a, side, col, value)) return 0;
    int n = -1;
    if (node_new_bound_change(ctx, a, side, col, value, &n, 1, 0, 1, a >= 0, -1e30)) return -2;
    // The detached node only served to carry the change into the working model. The global bounds
    // keep the tightening instead, and max and min see to it that they never loosen.
    if (a < 0) {
      node_pool_release(&ctx->tree.pool, n);
      if (side == 0)
        ctx->node.col_lower[col] = std::max(ctx->node.col_lower[col], double(value));
      else
        ctx->node.col_upper[col] = std::min(ctx->node.col_upper[col], double(value));
    }
    return 0;
  }
  int e = -1;
  if (node_pool_alloc_bin(&ctx->tree.pool, &e)) return -2;
  // The complement marks a fixing at 0: column 7 is stored as 7 when fixed at 1 and as -8 when
  // fixed at 0. Column 0 stays unambiguous, since its complement is -1.
  ctx->tree.pool.bins[e] = BnbBinNode{side == 0 ? col : ~col, -1};
  int infeasible = 0, redundant = 0;
  if (ctx->node.col_lower[col] != ctx->node.col_upper[col])
    node_apply_bin_entry(e, ctx, 0, 0, &infeasible, &redundant);
  if (a < 0) {
    node_pool_release_bin(&ctx->tree.pool, e);
    if (side == 0)
      ctx->node.col_lower[col] = 1;
    else
      ctx->node.col_upper[col] = 0;
  } else {
    // The entry goes to the head of a's list, ahead of the fixings already there.
    ctx->tree.pool.bins[e].next = node_at(ctx, a).fix_head;
    node_at(ctx, a).fix_head = e;
  }
  // This test waits until the entry is either released or linked to a, so an infeasible result
  // leaves no entry without an owner.
  if (infeasible) return -1;
  // At a tree node, propagation runs only when the caller passes a work array; for a global
  // tightening it does not depend on one.
  const bool propagate = a >= 0 ? work != nullptr : true;
  if (!propagate || !(ctx->settings.prelevel_tree & 0x80)) return 0;
  const int r = propagator_implications(ctx, MipCallPlace::kBranching, col, work, a,
                                        ctx->node.col_lower.data(), ctx->node.col_upper.data());
  return r < 0 ? -1 : r;
}

// Creates a node for one bound change in one of three places: as child of a, between a and its
// parent (insert_above), or detached when a is negative. *out receives the node to go on from,
// which stays a when the change went above it or into its own record. `bound` is used only for a
// detached node.
int node_new_bound_change(MipBnbContext *ctx, int a, int side, int col, int value, int *out,
                          int keep_flags2, int depth_add, int apply, int insert_above,
                          double bound) {
  *out = a;
  if (insert_above && rewrite_in_place(ctx, a, side, col, value)) return 0;
  int n = -1;
  if (node_pool_alloc(&ctx->tree.pool, &n)) return kOutOfMemory;
  BnbNode &nn = node_at(ctx, n);
  nn.child0 = nn.child1 = -1;
  nn.flags2 = 0;
  if (a >= 0 && !insert_above) {
    BnbNode &an = node_at(ctx, a);
    nn.parent = a;
    nn.depth = an.depth + depth_add;
    nn.bound = an.bound;
    nn.frac_count = an.frac_count;
    nn.estimate = an.estimate;
    // The basis slot moves to the child and is cleared in a, so that it has one holder.
    nn.basis_slot = an.basis_slot;
    an.basis_slot = -1;
    nn.flags = kNodeAuxiliary;
    nn.flags2 = keep_flags2 ? an.flags2 : static_cast<uint8_t>(an.flags2 & ~kFlags2KeptOff);
    // The new node takes a's first child position, so a must not hold a live child there.
    an.child0 = n;
    an.flags |= kNodeChild0;
    ctx->tree.cur_node = n;
    ctx->tree.last_node = a;
  } else if (a >= 0) {
    const BnbNode &an = node_at(ctx, a);
    nn.depth = an.depth;
    nn.frac_count = an.frac_count;
    nn.estimate = an.estimate;
    // Node a keeps its basis slot and stays the current node; the node above it starts without
    // one.
    nn.basis_slot = -1;
    nn.flags = kNodeAuxiliary;
    node_insert_parent(a, n, ctx, 0);
    ctx->tree.last_node = n;
  } else {
    nn.parent = -2;
    nn.depth = 0;
    nn.bound = bound;
    nn.frac_count = 1;
    nn.estimate = 0;
    nn.basis_slot = -1;
    nn.flags = kNodeAuxiliary;
  }
  node_at(ctx, n).branch_frac = 0.5f;
  const int k = bnb_int_index(ctx, col);
  if (k >= 0 && k < static_cast<int>(ctx->ipdata.int_stat_flags.size()))
    ctx->ipdata.int_stat_flags[k] |= kIntBranched;
  // The old bound has to be read before the change is applied below, or the record would hold the
  // new bound twice.
  node_at(ctx, n).change = BnbChangeRecord{double(current_bound(ctx, col, side)), double(value),
                                           col, 0, kind_of_side(side)};
  if (!(a >= 0 && insert_above)) *out = n;
  if (apply) {
    int infeasible = 0;
    if (apply_node(ctx, n, true, &infeasible)) return 2015;
  }
  return 0;
}

// Returns the number of tightenings including those propagation added, -1 when infeasible, or -2
// when a tightening could not be stored.
int node_tighten_implied_bounds(MipBnbContext *ctx, int a, int skip, int count, const int *cols,
                                int *work) {
  int changes = 0;
  const MipComponentBatch loop = propagator_implied_bounds_loop(ctx);
  for (int q = 0; q < count; ++q) {
    const int col = cols[q];
    // Negative entries are candidates that node_sb_fix_root has already eliminated.
    if (q == skip || col < 0) continue;
    const int k = bnb_int_index(ctx, col);
    if (k < 0 || ctx->ipdata.int_lower[k] == ctx->ipdata.int_upper[k]) continue;
    int lo = ctx->ipdata.int_lower[k], up = ctx->ipdata.int_upper[k];
    // lo and up go in as the current bounds, so a difference afterwards shows which side was
    // tightened.
    const int r = propagator_implied_bounds(ctx, MipCallPlace::kBranching, col, &lo, &up);
    if (r == -1) return -1;
    if (r < 1 || r > 3) continue;
    if (lo != ctx->ipdata.int_lower[k]) {
      const int t = node_record_int_tightening(ctx, a, 0, col, lo, work);
      if (t < 0) return t;
      changes += 1 + t;
    }
    if (up != ctx->ipdata.int_upper[k]) {
      const int t = node_record_int_tightening(ctx, a, 1, col, up, work);
      if (t < 0) return t;
      changes += 1 + t;
    }
  }
  return changes;
}

// Makes the change held in the detached *node permanent at the root: applies it, propagates it,
// strikes out candidates that became fixed, then moves it into the global bounds and releases the
// node. Returns the number of further changes, or -1 when infeasible.
int node_sb_fix_root(MipBnbContext *ctx, int col, int k, int count0, int *count, int *eliminated,
                     int *cand_col, int *node, int rc_valid, double rc_bound, const double *rc,
                     int *work, int cut_off, int *error) {
  *error = 0;
  int infeasible = 0;
  apply_node(ctx, *node, true, &infeasible);
  const int p = bnb_int_index(ctx, col);
  if (ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p]) ++ctx->branch.fix_events;
  int n = 0;
  if (is_binary(ctx, col) && (ctx->settings.prelevel_tree & 0x80))
    n = propagator_implications(ctx, MipCallPlace::kBranching, col, work, -1,
                                ctx->node.col_lower.data(), ctx->node.col_upper.data());
  if (n >= 0) {
    const int r = node_tighten_implied_bounds(ctx, -1, k, count0, cand_col, work);
    // With n at 2, a result of 3 gives 5, -2 gives 3, and -1 makes the whole outcome infeasible.
    n = r == -2 ? n + 1 : r < 0 ? -1 : n + r;
  }
  const auto rc_fixing = [&](double bound, const double *dj) {
    // Once the outcome is infeasible or an error is set, later fixing rounds do nothing.
    if (n < 0 || *error) return;
    const int r = propagator_reduced_cost_fixing(ctx, MipCallPlace::kBranching, bound, dj, error);
    n = r < 0 ? -1 : n + r;
  };
  if (rc_valid) rc_fixing(rc_bound, rc);
  // The kept relaxation's reduced costs bound the objective from its own value (internal sense)
  // and from no other: a bound above it would fix columns that a better point still needs.
  const RelaxationSnapshot &kept = ctx->relax.snapshot;
  if (cut_off && kept.dinf < std::min(ctx->settings.feas_tol, 1e-6))
    rc_fixing(ctx->lpdata.obj_sign * kept.obj, kept.dj.data());
  if (n != 0) {
    for (int q = 0; q < count0; ++q) {
      const int c = cand_col[q];
      if (q == k || c < 0 || ctx->node.col_lower[c] != ctx->node.col_upper[c]) continue;
      // Candidate 4 becomes -5: the sign takes it out of later loops, and the column can still be
      // recovered.
      cand_col[q] = -1 - c;
      --*count;
      ++*eliminated;
    }
  }
  // The global bounds of col change only now, because is_binary reads them above: a binary fixed
  // earlier would have skipped its implications.
  ctx->node.col_lower[col] = std::max(ctx->node.col_lower[col], double(ctx->ipdata.int_lower[p]));
  ctx->node.col_upper[col] = std::min(ctx->node.col_upper[col], double(ctx->ipdata.int_upper[p]));
  node_pool_release(&ctx->tree.pool, *node);
  *node = -1;
  return n;
}

// Entry e of the list holds an integer position and, at 2e and 2e + 1, its lower and upper bound.
// Only the parts tighter than the current bounds are recorded: 2 and 12 against 0 and 10 raise the
// lower bound to 2 and leave the upper at 10.
int node_sb_tighten_common(MipBnbContext *ctx, int list_count, const int *list_pos,
                           const int *list_bounds, int a, int *work, int *err) {
  int changes = 0;
  for (int e = 0; e < list_count; ++e) {
    const int i = list_pos[e];
    const int col = ctx->ipdata.int_col_list[i];
    const int l = list_bounds[2 * e], u = list_bounds[2 * e + 1];
    const int cur_l = ctx->ipdata.int_lower[i];
    if (l <= cur_l && u >= ctx->ipdata.int_upper[i]) continue;
    if (std::max(cur_l, l) != cur_l) {
      ++changes;
      const int t = node_record_int_tightening(ctx, a, 0, col, std::max(cur_l, l), work);
      // Out of memory is reported through *err, with the count so far as the result; -1 stays
      // reserved for infeasibility.
      if (t == -2) {
        *err = kOutOfMemory;
        return changes;
      }
      if (t < 0) return -1;
      changes += t;
    }
    // The upper bound is read only here, since the propagation of the lower tightening may have
    // moved it.
    const int cur_u = ctx->ipdata.int_upper[i];
    if (std::min(cur_u, u) < cur_u) {
      ++changes;
      const int t = node_record_int_tightening(ctx, a, 1, col, std::min(cur_u, u), work);
      if (t == -2) {
        *err = kOutOfMemory;
        return changes;
      }
      if (t < 0) return -1;
      changes += t;
    }
  }
  return changes;
}
