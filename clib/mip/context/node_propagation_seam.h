// Where the bound work meets the search: the members of the propagator family
// (propagator_family.h), the record of one call, and one slot per member, which propagator_run runs
// and counts. The slots start as the routines of the family's table (propagator_registry.cpp); the
// debug solution's checks and the tests put their own routine in a slot. The members keep their
// working data behind `data`, which they create at their first call and which bandb_free_context
// hands to `release`.
#ifndef MIP_NODE_PROPAGATION_SEAM_H
#define MIP_NODE_PROPAGATION_SEAM_H

#include "mip/context/mip_view.h"

enum class PropagatorId {
  kNodeFixing,         // node fixing on the root's reduced costs, for the whole solve
  kRootProbing,        // one more pass of node preprocessing at the root passes
  kRootTightening,     // bound tightening of the global bounds after the root relaxation
  kNodePreprocess,     // one preprocessing pass (set-row and column probing) at the node
  kReducedCostFixing,  // reduced-cost fixing from a bound and reduced costs handed in
  kNodeTightening,     // the tightening pass at a tree node before its relaxation
  kNodePropagation,    // bound propagation at a tree node, the tightening pass's rounds
  kSubtreeFixing,      // reduced-cost fixing for a node's subtree from its own relaxation
  kImpliedIntBounds,   // the integer bounds the rows and the cutoff imply for one column
  kImplications,       // the implications of a binary now fixed, over the conflict graph
};
constexpr int kPropagatorCount = 10;

// What one node preprocessing pass reports.
struct NodePreprocessOutcome {
  int changes = 0;    // bounds or rows changed, -1 when the node is infeasible
  int processed = 0;  // candidates and set rows probed
  int status = -1;    // relaxation status it left, -1: it solved no relaxation
};

// The arguments of one call (each member reads the fields whose comment names it) and its
// results. A member's run returns what the member's routine returns; the driver clears the
// counts before the run.
struct PropagatorCall {
  int mode = 0;         // node fixing: 0 the root passes, else the tree (node_fixing.h)
  int pass = 0;         // node preprocessing: the passes made at this node before
  int first_pass = 0;   // node preprocessing: starts the node's count of passes afresh
  int column = -1;      // implied bounds, implications: the column
  int node = -1;        // implications: the node (-1 globally, kWalkInArrays of
                        // int_tightening_records.h in the integer arrays); node tightening, node
                        // propagation, subtree fixing: the tree node
  int node_limit = -1;  // node tightening: no rounds while the node store holds more records
  int frequency = 0;    // node tightening: the full pass every `frequency` branches
  int force = 0;        // node tightening: the full pass whatever the depth
  double bound = 0;     // reduced-cost fixing: the objective bound, internal sense
  const double *dj = nullptr;  // reduced-cost fixing: the reduced costs, one per column
  int *work = nullptr;         // implications: the walk's queue, room for ncols ints
  double *lower = nullptr;     // implications: the bounds it works on
  double *upper = nullptr;

  int error = 0;          // 0, or the error that stopped the member (see its routine)
  int implied_lower = 0;  // implied bounds: the bounds found (the result says which)
  int implied_upper = 0;
  NodePreprocessOutcome outcome;  // node preprocessing: the pass's report
  int full_pass = 0;              // node tightening: 1 when the full pass ran

  // Counts for the member's row, set by its run.
  int changes = 0;  // bound changes or fixings found
  int applied = 0;  // of those, applied to the node or the global bounds
  bool infeasible = false;
};

// The member's result `result` as the counts of a member that applies what it finds: a positive
// result is that many changes made, a negative one a proof of infeasibility. Returns `result`.
inline int propagator_counted(PropagatorCall &call, int result) {
  if (result < 0) call.infeasible = true;
  if (result > 0) call.changes = call.applied = result;
  return result;
}

using PropagatorRun = int (*)(const MipView &view, PropagatorCall &call);

struct NodePropagationSeam {
  NodePropagationSeam();  // every slot the registered member's routine

  void *data = nullptr;                   // the members' working data, not the search's
  void (*release)(void *data) = nullptr;  // frees `data`; null when there is nothing to free
  PropagatorRun run[kPropagatorCount];

  PropagatorRun &slot(PropagatorId id) { return run[static_cast<int>(id)]; }
};

#endif
