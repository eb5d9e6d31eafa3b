// The remaining problem of a node whose relaxation is solved: when few binaries are left free,
// no general integer of several rows is, and more columns of global range 1 are fixed at the
// node than are left free (or more than 10), the node's subtree is solved at once as a short
// sub-MIP (the switched-parameter sub-MIP of submip_resolve.h, level 1) instead of being branched.
// A settled subtree (optimal or infeasible within the node) closes the node; any other outcome
// leaves the node to the ordinary branching, with the model's basis as it was before the sub-MIP.
//
// The subtree of a node whose free columns are all singletons (at most one row each, sharing no
// row) would go to the enumeration of the small solvers instead; such a node is left alone here.
#ifndef MIP_REMAINING_PROBLEM_H
#define MIP_REMAINING_PROBLEM_H

struct MipBnbContext;

// The counts of the columns of the current node (integer columns by their integer bounds,
// continuous ones by the model's bounds).
struct RemainingCounts {
  int range_one = 0;       // integer columns with upper = lower + 1
  int general = 0;         // other free integer columns with more than one matrix entry
  int continuous = 0;      // free continuous columns with more than one matrix entry
  int near_fixed = 0;      // integer columns fixed at the node whose global range is 1
  int singleton_cols = 0;  // free continuous or general columns with one entry
};

// The counts of the current node. Allocation-free: it runs at every solved node.
RemainingCounts bandb_remaining_counts(const MipBnbContext *ctx);

// Whether a node of relaxation objective `objective` (internal sense) lies close enough to the
// best bound for its subtree to be solved as a sub-MIP, the one test of bandb_subtree_wanted that
// needs no counts: most nodes fail it, so it is asked before the counts are made.
bool bandb_subtree_near_bound(const MipBnbContext *ctx, double objective);

// Whether the node's subtree is solved as a sub-MIP: `objective` the node relaxation's objective
// (internal sense), `depth` the node's depth, `runs` the subtree solves so far.
bool bandb_subtree_wanted(const MipBnbContext *ctx, const RemainingCounts &c, double objective,
                          int depth, int runs);

// Solves the node's subtree. *settled is 1 when the sub-MIP settled it. Returns 0, 2023 (an
// interrupt of the sub-MIP or the incumbent update), or 2016 and 2037, which end the search;
// other errors of the sub-MIP leave the node to the ordinary branching and return 0.
int bandb_solve_subtree(MipBnbContext *ctx, int *settled);

#endif
