// Where an integer-bound tightening found by root or node presolve is kept so that it holds
// exactly where it is valid: found at the root (no node, or a root node) it changes the working
// model for the whole solve; found below the root it becomes a change of the tree that the
// search undoes when it leaves the node's subtree: a fixing entry of the node for a 0-1 column,
// otherwise an auxiliary node inserted above the node. An auxiliary node made in the same pass
// for the same bound of the same column is reused, so two tightenings share one node.
//
// After a 0-1 column became fixed, the implication walk follows the conflict graph
// (mipdata/conflict_graph.h) from its literal transitively and fixes every free 0-1 column a
// neighbour literal forbids, the same way (globally, or in the tree at the node).
//
// Both work on the current node: the node handed in is ctx->tree.cur_node, or -1 at the root.
#ifndef MIP_INT_TIGHTENING_RECORDS_H
#define MIP_INT_TIGHTENING_RECORDS_H

#include "mip/context/bnb_context.h"
#include "mipdata/conflict_graph.h"

// One side of a tightening: whether it was found, the old bound (finite or not, as a double and
// as an int), the value the bound was derived from (reference) and the new int bound.
struct IntBoundRequest {
  int found = 0;
  bool old_finite = false;
  double old_value = 0;
  double reference = 0;
  int old_int = 0;
  int new_int = 0;
};

// Where one pass records: the node (-1 or a root node: globally), strictness (below the root a
// tightening is kept only when it beats its reference by more than the integrality tolerance;
// its column is flagged either way), the pass's auxiliary nodes per integer position (1 + node
// index, 0 none; null: only 0-1 columns are recorded below the root), the branching fraction of
// new auxiliary nodes, and the double bounds that follow a global change (may be null).
struct IntRecordTarget {
  int node = -1;
  int strict = 0;
  int *lower_node_of = nullptr;
  int *upper_node_of = nullptr;
  float branch_frac = 0.5f;
  double *lower = nullptr;
  double *upper = nullptr;
};

// Records the tightenings of integer column j (position p), the lower request first. *result
// becomes at least 1 when something was recorded, and below the root at least 2 (and rises by
// one) for an auxiliary-node tightening that beats its reference. Returns 0, or 2015 when the
// working model refused a change; an allocation failure leaves the tightening unrecorded.
int bandb_record_int_tightening(MipBnbContext *ctx, int p, int j, const IntBoundRequest &lower,
                                const IntBoundRequest &upper, const IntRecordTarget &target,
                                int *result);

// What the walk hands back besides its count: the new integer bounds by integer position and
// the list of columns fixed globally (each may be null; the list needs room for every column).
struct ImplicationOutputs {
  int *int_lower = nullptr;
  int *int_upper = nullptr;
  int *listed_count = nullptr;
  int *listed = nullptr;
};

// The `node` of a walk whose fixings go to the integer arrays (and their activity sums) only, as
// a bound propagation's own fixings do: its caller keeps them as records of a node, or undoes
// them after a trial.
constexpr int kWalkInArrays = -2;

// The walk from fixed 0-1 column j at `node` (-1 or a root node: every fixing global, with
// lower and upper receiving the new bounds; kWalkInArrays: in the integer arrays only). queue needs room for ncols ints: a column is
// queued once, when it becomes fixed. *count receives the columns fixed, -1 on
// a contradiction (fixings made so far stay). Returns 0, 2001 when a node or an entry cannot be
// allocated, 2015 when the working model refused a change.
int bandb_propagate_implications(MipBnbContext *ctx, const ConflictGraph *graph, int j, int *queue,
                                 int node, int *count, double *lower, double *upper,
                                 const ImplicationOutputs &out);

#endif
