// The orders in which open nodes leave the heap: five comparators, the end of long dives, and
// the switches of the order while the search runs. A comparator returns non-zero when its left
// node goes first. Nodes whose relaxation failed without proving infeasibility (kNodeBenign)
// come last under every comparator but node_cmp_bound_depth. A kind-2 change (lower bound
// raised) is the up branch, kind 1 the down branch.
#ifndef MIP_NODE_ORDER_H
#define MIP_NODE_ORDER_H

#include "mip/context/node_heap.h"

// Smaller bound first; on ties a depth preference relative to the pool's reference bound.
int node_cmp_bound_depth(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool);
// Larger bound first inside the band just below the cutoff.
int node_cmp_worst_bound(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool);
// Smaller bound + estimate first.
int node_cmp_estimate(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool);
// Larger bound + estimate first.
int node_cmp_worst_estimate(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool);
// Smaller bound first, shallower first on ties.
int node_cmp_bound_shallow(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool);

// The comparator of a node-selection rule (0 read as 4): 2 worst bound, 5 and 6 estimate,
// 7 worst estimate, anything else bound and depth.
NodeCmp node_cmp_for_rule(int rule);

// The heap new open nodes go to: the active block's in block mode, else the open-node heap.
NodeHeap *bandb_active_heap(MipBnbContext *ctx);

// Ends a long dive: after more than 1000 steps, or more than 100 with an incumbent found more
// than 100 relaxations ago, the dive-list nodes move into the heap. Returns 0 or 2001.
int bandb_flush_dive_lists(MipBnbContext *ctx);

// The counters the tree search keeps for bandb_switch_node_order and restarts after a switch.
struct NodeOrderCounters {
  int state;     // the rule (4 as 3, 6 as 5); 1 under the active-node switch
  int min_open;  // smallest open-node count since the last switch
  int heap_picks;
  int lp_at_bound_move;  // relaxations when the best bound last moved
  int lp_at_switch;
  int branches_at_switch;
  int switch_count;
  int prefer_depth;      // switching back installs bound-depth (set) or bound-shallow
  double gap_at_switch;  // a third of the relative gap at the last switch (0.1 at the start)
};

// Called when both dive lists are empty: the active-node switch to the worst-bound order above
// ZK_IPARAM_MIP_ANODES_SWITCH_DF open nodes (and back below 9/10 of it), and for rules 4 and 6
// the periodic switches between a bound order and the worst-bound or estimate order. Returns 1
// when a periodic rule changed the comparator, else 0.
int bandb_switch_node_order(MipBnbContext *ctx, NodeOrderCounters *c);

// The counters start again after a switch that bandb_switch_node_order reported: the relaxation
// and branching counts, the smallest open-node count and the heap picks from now, one more
// switch, the depth preference toggled when a bound order is back, and a third of the gap.
// Without the restart the next call measures against the first switch and turns straight back.
void bandb_restart_order_counters(const MipBnbContext *ctx, NodeOrderCounters *c);

// Sort orders of scored candidates, in the manner of a qsort callback on ScorePair records.
struct ScorePair {
  int32_t index;
  float score;
};
int score_pair_cmp_desc(const void *a, const void *b);
int score_pair_cmp_desc_index(const void *a, const void *b);

#endif
