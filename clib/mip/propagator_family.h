// The bound work of the search as one family of components: node fixing on the root's reduced
// costs, probing and node preprocessing, root bound tightening, reduced-cost fixing, bound
// propagation at tree nodes, the integer bounds implied for one column and the walk of the
// implications of a fixed binary. The search calls a member only through propagator_run, with a
// PropagatorCall that carries the member's arguments and results; the members are the table of
// propagator_registry.cpp, in the order a solve first meets them.
//
// The routine the driver runs for a member is the context's slot for it
// (NodePropagationSeam::run), which starts as the registered routine; the debug solution's
// checks and the tests put their own routine in a slot, and the driver counts whatever runs there
// under the member's row: found the bound changes (or fixings) the member made or proposed, used
// those it applied, and a proof of infeasibility as one of each.
#ifndef MIP_PROPAGATOR_FAMILY_H
#define MIP_PROPAGATOR_FAMILY_H

#include "mip/mip_view.h"

struct MipBnbContext;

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

struct PropagatorEntry {
  const char *name;
  unsigned places;  // mip_place_bit of each place that calls it
  PropagatorRun run;
};

// The registered member `id`.
const PropagatorEntry &propagator_entry(PropagatorId id);

// Runs member `id` at `place` on the view of point x (see mip_view_at), counted under its row of
// ctx->components; returns what the member returns.
int propagator_run(MipBnbContext *ctx, PropagatorId id, MipCallPlace place, PropagatorCall &call,
                   const double *x = nullptr, double x_objective = 0);

// propagator_run for a member whose only output besides its result is call.error (node fixing
// in `mode`, root probing, root tightening): the error in *error.
int propagator_run_mode(MipBnbContext *ctx, PropagatorId id, MipCallPlace place, int mode,
                        int *error);

// The calls of the members with arguments of their own, through propagator_run: reduced-cost
// fixing from `bound` and `dj` (the error in *error); the implied bounds of `column` (*lower and
// *upper keep their values where the result finds none); the implications of binary `column`
// at `node` on `work`, `lower` and `upper`.
int propagator_reduced_cost_fixing(MipBnbContext *ctx, MipCallPlace place, double bound,
                                   const double *dj, int *error);
int propagator_implied_bounds(MipBnbContext *ctx, MipCallPlace place, int column, int *lower,
                              int *upper);
int propagator_implications(MipBnbContext *ctx, MipCallPlace place, int column, int *work, int node,
                            double *lower, double *upper);

// Declares the family's rows, one per member, at the set-up of a solve.
void propagator_declare(MipComponentStats &stats);

#endif
