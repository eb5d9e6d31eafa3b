// Node comparators, the end of long dives and the switches of the node order.
#include "mip/nodes/node_order.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"

namespace {

// Ranks open tree nodes and changes that ranking while the search runs. A comparator answers 1
// when l goes ahead of r, else 0; the helper rules may also answer kUndecided, which passes the
// choice to the next test. The comparators read the context through pool.ctx, and
// node_cmp_bound_depth also reads pool.ref_bound, which bandb_switch_node_order refreshes first. A
// new comparator goes in through install, which rebuilds the heaps with it. NodeOrderCounters
// carries the state between calls: 1 is the forced worst-bound order, 3 a bound order, 5 the
// worst-bound or estimate order.
constexpr int kUndecided = -1;

bool is_up(const BnbNode &n) {
  return n.change.kind == kChangeIntLower;
}

bool is_int_change(const BnbNode &n) {
  return n.change.kind == kChangeIntUpper || n.change.kind == kChangeIntLower;
}

bool same_column_changes(const BnbNode &l, const BnbNode &r) {
  return is_int_change(l) && is_int_change(r) && l.change.index == r.change.index;
}

// A node flagged kNodeBenign goes behind one without the flag; two nodes alike in this are left to
// the next rule.
int benign_rule(const BnbNode &l, const BnbNode &r) {
  const bool lb = l.flags & kNodeBenign, rb = r.flags & kNodeBenign;
  if (rb && !lb) return 1;
  if (lb && !rb) return 0;
  return kUndecided;
}

int larger_frac(const BnbNode &l, const BnbNode &r) {
  return std::fabs(l.branch_frac) > std::fabs(r.branch_frac);
}

// A node that is not an integer lower bound change counts as down here, whatever its kind. With
// branchdir 1 an up node leads a down node and two up nodes compare by |branch_frac|; branchdir 2
// leaves an up l behind and compares two down nodes the same way.
int direction_rule(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool) {
  switch (pool.branchdir) {
    case 1:
      if (!is_up(l)) return 0;
      if (!is_up(r)) return 1;
      return larger_frac(l, r);
    case 2:
      if (is_up(l)) return 0;
      if (is_up(r)) return 1;
      return larger_frac(l, r);
    case 0:
    case 3:
      return larger_frac(l, r);
    default:
      return 0;
  }
}

// The vector is tested as well as the status because incumbent_sibling_rule indexes into it.
bool has_incumbent(const MipBnbContext *ctx) {
  return ctx && ctx->outcome.mip_status == 3 && !ctx->incumbent.incumbent_x.empty();
}

// Siblings on one integer column with equal bounds: the one whose branch holds the incumbent's
// value goes first.
int incumbent_sibling_rule(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool, bool gate) {
  if (!gate || !same_column_changes(l, r) || l.parent != r.parent || l.bound != r.bound ||
      !has_incumbent(pool.ctx))
    return kUndecided;
  const double x = pool.ctx->incumbent.incumbent_x[l.change.index];
  auto contains = [x](const BnbNode &n) {
    return n.change.kind == kChangeIntUpper ? x <= n.change.value : x >= n.change.value;
  };
  // With siblings x <= 3 and x >= 4 and an incumbent value of 4, the second leads. A value of 3.5
  // lies in neither branch, so the rule stays undecided.
  if (contains(r)) return 0;
  if (contains(l)) return 1;
  return kUndecided;
}

// Opens the incumbent rule always for branchdir 3, and for branchdir 0 only near the best bound,
// measured as an absolute difference. The inclusive form matters at the edge: with relopttol 0, a
// node exactly at the best bound passes it but fails the strict form.
bool sibling_gate(const BnbNode &l, const BnbNodePool &pool, bool inclusive) {
  if (pool.branchdir == 3) return true;
  if (pool.branchdir != 0 || !pool.ctx) return false;
  const double d = std::fabs(l.bound - pool.ctx->bounds.best_bound);
  return inclusive ? d <= pool.ctx->settings.relopttol : d < pool.ctx->settings.relopttol;
}

// A column of a set-packing row: the branch that follows the column's orientation goes first.
int column_mark_rule(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool,
                     bool need_integer) {
  if (!same_column_changes(l, r) || !pool.ctx || pool.ctx->branch.col_pack_row.empty())
    return kUndecided;
  const int j = l.change.index;
  if (j < 0) return kUndecided;
  if (need_integer && (!pool.int_index || pool.int_index[j] < 0)) return kUndecided;
  const int v = pool.ctx->branch.col_pack_row[j];
  // A positive mark puts the up branch first, a negative one the down branch; 0 expresses no
  // preference.
  if (v == 0) return kUndecided;
  return is_up(l) ? v > 0 : v < 0;
}

// Small counts need a smaller difference to matter: 10 against 20 differ (margin 5), while 30
// against 40 do not (margin 15).
int frac_margin(const BnbNode &l, const BnbNode &r) {
  return std::min(l.frac_count, r.frac_count) >= 25 ? 15 : 5;
}

bool frac_counts_differ(const BnbNode &l, const BnbNode &r) {
  return std::abs(l.frac_count - r.frac_count) > frac_margin(l, r);
}

// A heap is only valid under the comparator it was built with, so the comparator and the heaps
// change together. With blocks, only the block heaps are rebuilt.
void install(MipBnbContext *ctx, NodeCmp cmp) {
  ctx->tree.node_cmp = cmp;
  if (ctx->blocks.block_count == 0) {
    heap_rebuild(&ctx->tree.open_heap, cmp, &ctx->tree.pool);
    return;
  }
  for (NodeHeap &heap : ctx->tree.block_heaps) heap_rebuild(&heap, cmp, &ctx->tree.pool);
}

int heap_node_count(const MipBnbContext *ctx) {
  if (ctx->blocks.block_count == 0)
    return ctx->tree.open_heap.count + std::max(ctx->tree.open_heap.ovf_count, 0);
  int o = 0;
  // A negative ovf_count adds nothing to the total.
  for (const NodeHeap &heap : ctx->tree.block_heaps) o += heap.count + std::max(heap.ovf_count, 0);
  return o;
}

// The relative gap u of the periodic switches.
double order_gap(const MipBnbContext *ctx) {
  double z;
  if (ctx->outcome.mip_status == 3)
    z = ctx->incumbent.incumbent_user_obj;
  else if (ctx->incumbent.usecutoffobj > 1)
    z = ctx->incumbent.cutoffobj;
  else
    return 0;
  // obj_sign brings the bound to the sense of z, and the 1 in the divisor keeps z = 0 usable. For
  // z = 100 and a signed bound of 98 the gap is 2/101, about 0.0198. Without an incumbent or
  // cutoff the gap is 0.
  return std::fabs(z - ctx->bounds.best_bound * ctx->lpdata.obj_sign) / (std::fabs(z) + 1);
}

// bandb_restart_order_counters flips prefer_depth while the state is 3, so when it runs after each
// switch, successive returns alternate between the two bound orders.
int switch_back(MipBnbContext *ctx, NodeOrderCounters *c) {
  install(ctx, c->prefer_depth ? node_cmp_bound_depth : node_cmp_bound_shallow);
  c->state = 3;
  return 1;
}

// Step 4: from a bound order to the worst-bound or estimate order.
int leave_bound_order(MipBnbContext *ctx, NodeOrderCounters *c, double u, int n) {
  const int used = ctx->tree.pool.used;
  const int lps = ctx->stats.lp_count;
  // Nothing happens in the first 2000 branchings after a switch, nor while the gap is positive but
  // at most 0.005 and the tree is still small.
  if (ctx->stats.branch_count - c->branches_at_switch <= 2000 ||
      !(u == 0 || u > 0.005 || used > 200000 || n > 20000))
    return 0;
  NodeCmp cmp = nullptr;
  if (used > 500000 && n > 7500) {
    cmp = node_cmp_worst_bound;
  } else {
    const bool crowded = (u > 1e-4 && (n > 5000 || used > 100000)) || (u <= 1e-4 && n > 20000);
    if (!crowded || lps < c->lp_at_switch + 1000) return 0;
    // The later of the last bound move and the last switch starts the wait. With u = 0.01, 6000
    // open nodes and 50000 used, the order stays if that was 3000 LPs ago, but becomes worst-bound
    // if it was 5000 LPs ago.
    const int m = std::max(c->lp_at_bound_move, c->lp_at_switch);
    if (lps < m + 10000) {
      if (used > 300000 && n > 10000)
        cmp = node_cmp_worst_bound;
      else if (lps < m + 4000)
        return 0;
    }
    if (!cmp)
      cmp =
          n <= 5000 && ctx->tree.pool.capacity <= 100000 ? node_cmp_estimate : node_cmp_worst_bound;
  }
  install(ctx, cmp);
  c->state = 5;
  return 1;
}

// Step 5: back from the worst-bound or estimate order, by the checks X, P, Q, R and S.
int return_to_bound_order(MipBnbContext *ctx, NodeOrderCounters *c, double u, int n, int o) {
  if (ctx->stats.branch_count - c->branches_at_switch > 5000) return switch_back(ctx, c);
  const int ints = ctx->ipdata.int_col_count;
  const int lps = ctx->stats.lp_count;
  const int d_heap = ctx->incumbent.heap_at_incumbent;
  // LPs solved since the later of the last incumbent and the last switch, that is, the length of
  // the run without a new solution.
  const int l_run = lps - std::max(ctx->incumbent.lp_at_incumbent, c->lp_at_switch);
  const int a = c->min_open;
  enum Check { kX, kP, kQ, kR, kS, kDone } check;
  // gap_at_switch holds a third of the gap at the counter restart, so this part asks whether the
  // gap has since shrunk below a third.
  if (o >= 2 * d_heap || (l_run >= 4 * std::max(1000, ints) && c->gap_at_switch > u))
    check = kX;
  else if (l_run >= std::max(1000, ints) && a < n)
    check = n < 100 ? kX : kP;
  else
    check = n < 100 ? kQ : kP;
  // The checks lead only forward (P to Q or R, Q to X or R, R to X or S, X to S), so the loop
  // ends. Only X can switch from inside it; S merely leads on to the tests below.
  while (check != kDone) {
    switch (check) {
      case kP:
        check = n <= std::max(10 * a, 1000) ? kR : kQ;
        break;
      case kQ:
        check = l_run >= std::max(10000, ints) ? kX : kR;
        break;
      case kR:
        check = c->heap_picks > 100 && l_run >= 10000 ? kX : kS;
        break;
      case kX:
        if (((a < n - 10 && n < 10000) || (a < n - 50 && n > 10000)) && c->switch_count > 0)
          return switch_back(ctx, c);
        check = kS;
        break;
      default:
        check = kDone;
        break;
    }
  }
  const int m = lps - std::max(c->lp_at_bound_move, c->lp_at_switch);
  if (m > 10000 && l_run > 10000 && m > 50 * (o - d_heap)) return switch_back(ctx, c);
  // After an earlier switch the order now stays; before the first one, a long enough run without a
  // new incumbent still switches back.
  if (c->switch_count > 0) return 0;
  return l_run >= std::max(10000, ints) ? switch_back(ctx, c) : 0;
}

}  // namespace

int node_cmp_bound_depth(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool) {
  int v = incumbent_sibling_rule(l, r, pool, sibling_gate(l, pool, false));
  if (v != kUndecided) return v;
  if (l.bound != r.bound) return l.bound < r.bound;
  const int branchrule = pool.ctx ? pool.ctx->settings.branchrule : 0;
  if (branchrule == 2 && l.frac_count != r.frac_count) return l.frac_count < r.frac_count;
  // The bounds are equal here, so both nodes lie on the same side of ref_bound. At or below it the
  // shallower node is favoured, above it the deeper one.
  const bool both_low = l.bound <= pool.ref_bound && r.bound <= pool.ref_bound;
  if ((l.depth < r.depth && both_low) || (l.depth > r.depth && !both_low) || l.depth == r.depth) {
    if ((l.depth > r.depth + 20 && !both_low) || (r.depth > l.depth + 20 && both_low)) return 1;
    if (frac_counts_differ(l, r)) return 1;
    if (l.depth != r.depth) return 1;
    v = column_mark_rule(l, r, pool, true);
    if (v != kUndecided) return v;
    return direction_rule(l, r, pool);
  }
  // Here r has the favoured depth, and a lead of more than 20 levels settles it whatever the
  // frac_count values. With both bounds low, depth 40 for l and 10 for r gives 0.
  if ((l.depth < r.depth - 20 && !both_low) || (r.depth < l.depth - 20 && both_low)) return 0;
  return frac_counts_differ(l, r) ? 1 : 0;
}

int node_cmp_worst_bound(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool) {
  int v = benign_rule(l, r);
  if (v != kUndecided) return v;
  v = incumbent_sibling_rule(l, r, pool, sibling_gate(l, pool, true));
  if (v != kUndecided) return v;
  const double c = pool.ctx ? pool.ctx->incumbent.incumbent_obj : 1e30;
  if (c < 1e30) {
    const double t = std::max(1e-6, std::min(1e-4, pool.ctx->settings.relopttol));
    // Nodes this close to the incumbent go behind the others, although larger bounds otherwise
    // lead. With c = 100 and relopttol 1e-4 the band starts at 100 - 0.0001 * 101 * 50 = 99.495.
    const double band = c - t * (std::fabs(c) + 1) * 50;
    if (l.bound >= band && r.bound < band) return 0;
    if (l.bound < band && r.bound >= band) return 1;
  }
  if (l.depth == r.depth && (l.bound > r.bound || (l.bound == r.bound && larger_frac(l, r))))
    return direction_rule(l, r, pool);
  // Bounds less than 1e-8 apart count as equal, and the deeper node leads.
  if (std::fabs(l.bound - r.bound) < 1e-8) return l.depth > r.depth;
  return l.bound > r.bound;
}

int node_cmp_bound_shallow(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool) {
  int v = benign_rule(l, r);
  if (v != kUndecided) return v;
  v = incumbent_sibling_rule(l, r, pool, sibling_gate(l, pool, false));
  if (v != kUndecided) return v;
  if (l.bound != r.bound) return l.bound < r.bound;
  if (!is_int_change(l) || !is_int_change(r)) return 0;
  if (l.depth > r.depth || l.change.index < 0 || r.change.index < 0) return 0;
  if (l.depth < r.depth) return 1;
  v = column_mark_rule(l, r, pool, false);
  if (v != kUndecided) return v;
  return direction_rule(l, r, pool);
}

int node_cmp_estimate(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool) {
  int v = benign_rule(l, r);
  if (v != kUndecided) return v;
  v = incumbent_sibling_rule(l, r, pool, pool.branchdir == 3);
  if (v != kUndecided) return v;
  // The smaller sum leads here, while node_cmp_worst_estimate puts the larger one first.
  const double ls = l.bound + l.estimate, rs = r.bound + r.estimate;
  if (ls != rs) return ls < rs;
  if (l.depth != r.depth) return l.depth > r.depth;
  if (std::fabs(r.branch_frac) <= std::fabs(l.branch_frac)) return 0;
  return (pool.branchdir == 1 && is_up(l) && !is_up(r)) ||
         (pool.branchdir == 2 && is_up(r) && !is_up(l));
}

int node_cmp_worst_estimate(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool) {
  const int v = benign_rule(l, r);
  if (v != kUndecided) return v;
  const double ls = l.bound + l.estimate, rs = r.bound + r.estimate;
  if (ls != rs) return ls > rs;
  if (l.depth > r.depth) return 0;
  if (l.depth == r.depth && std::fabs(l.branch_frac) <= std::fabs(r.branch_frac)) return 0;
  return direction_rule(l, r, pool);
}

// Rule 0 is read as 4, and a value without a case of its own gets node_cmp_bound_depth.
// bandb_switch_node_order also passes a saved state here: 3 gives the depth order, 5 the estimate
// order.
NodeCmp node_cmp_for_rule(int rule) {
  switch (rule == 0 ? 4 : rule) {
    case 2:
      return node_cmp_worst_bound;
    case 5:
    case 6:
      return node_cmp_estimate;
    case 7:
      return node_cmp_worst_estimate;
    default:
      return node_cmp_bound_depth;
  }
}

NodeHeap *bandb_active_heap(MipBnbContext *ctx) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0)
    return &ctx->tree.block_heaps[ctx->blocks.cur_block];
  return &ctx->tree.open_heap;
}

// Up to 100 dive steps nothing moves. Up to 1000, the lists are kept while there is no incumbent
// or it is at most 100 LPs old: at 500 steps an incumbent found 300 LPs ago triggers the move.
// Returns 0, or 2001 when an insertion fails.
int bandb_flush_dive_lists(MipBnbContext *ctx) {
  const int s = ctx->tree.dive_steps;
  if (s <= 100) return 0;
  const bool recent =
      ctx->outcome.mip_status != 3 || ctx->stats.lp_count - ctx->incumbent.lp_at_incumbent <= 100;
  if (s <= 1000 && recent) return 0;
  NodeHeap *heap = bandb_active_heap(ctx);
  for (int list = 0; list < 2; ++list) {
    int *items = ctx->tree.dive_list[list];
    // A reference, so the shortened count after a failure is what the context holds.
    int &count = ctx->tree.dive_count[list];
    for (int k = 0; k < count; ++k) {
      BnbNode &n = ctx->tree.pool.nodes[items[k]];
      n.flags &= static_cast<uint8_t>(~kNodeInDive);
      if (heap_insert(heap, items[k], &ctx->tree.pool)) {
        // The nodes not yet moved stay in their list, so nothing is lost.
        n.flags |= kNodeInDive;
        // If the insertion fails at k = 2 of 5, entries 2 to 4 slide to the front and the count
        // becomes 3; the two already in the heap must not remain listed.
        std::copy(items + k, items + count, items);
        count -= k;
        return 2001;
      }
    }
    count = 0;
  }
  return 0;
}

int bandb_switch_node_order(MipBnbContext *ctx, NodeOrderCounters *c) {
  ctx->tree.pool.ref_bound = ctx->bounds.best_bound;
  const int w = ctx->settings.anodes_switch_df;
  const int n = ctx->tree.open_count;
  // A negative saved_order means that the forced worst-bound order is off; otherwise it holds the
  // state to return to.
  if (ctx->tree.saved_order < 0) {
    if (ctx->tree.node_cmp != node_cmp_worst_bound && w >= 0 && w < n) {
      install(ctx, node_cmp_worst_bound);
      ctx->tree.saved_order = c->state;
      c->state = 1;
      return 0;
    }
  } else if (c->state == 1 && w >= 0) {
    // The order is left at a lower count than it was entered, which prevents flipping back and
    // forth: with w = 1000 it starts at 1001 open nodes and ends below 900. Until then the
    // periodic switches are skipped.
    if (10.0 * n < std::max(9.0 * w, std::min(w / 2.0, 1000.0))) {
      c->state = ctx->tree.saved_order;
      ctx->tree.saved_order = -1;
      install(ctx, node_cmp_for_rule(c->state));
    }
    return 0;
  }
  const int rule = ctx->settings.nodeselrule;
  if ((rule != 4 && rule != 6) ||
      (ctx->outcome.mip_status != 3 && ctx->incumbent.usecutoffobj <= 1))
    return 0;
  const double u = order_gap(ctx);
  if (c->state == 3) return leave_bound_order(ctx, c, u, n);
  if (c->state == 5) return return_to_bound_order(ctx, c, u, n, heap_node_count(ctx));
  return 0;
}

// Starts a new measuring period for the periodic switches. min_open begins at the present open
// count, and the raised switch_count enables check X of return_to_bound_order.
void bandb_restart_order_counters(const MipBnbContext *ctx, NodeOrderCounters *c) {
  c->min_open = ctx->tree.open_count;
  c->heap_picks = 0;
  c->lp_at_switch = ctx->stats.lp_count;
  c->branches_at_switch = ctx->stats.branch_count;
  if (c->state == 3) c->prefer_depth = !c->prefer_depth;
  ++c->switch_count;
  const double z = ctx->incumbent.incumbent_user_obj;
  c->gap_at_switch =
      std::fabs(z - ctx->lpdata.obj_sign * ctx->bounds.best_bound) / ((std::fabs(z) + 1) * 3);
}

// Compares instead of subtracting, since a difference such as 0.3 converted to int would become 0
// and read as a tie.
int score_pair_cmp_desc(const void *a, const void *b) {
  const float sa = static_cast<const ScorePair *>(a)->score;
  const float sb = static_cast<const ScorePair *>(b)->score;
  return sa > sb ? -1 : sa < sb ? 1 : 0;
}

// The index settles equal scores, so the result does not depend on how the sort treats ties.
int score_pair_cmp_desc_index(const void *a, const void *b) {
  const int by_score = score_pair_cmp_desc(a, b);
  if (by_score) return by_score;
  const int ia = static_cast<const ScorePair *>(a)->index;
  const int ib = static_cast<const ScorePair *>(b)->index;
  return ia < ib ? -1 : ia > ib ? 1 : 0;
}
