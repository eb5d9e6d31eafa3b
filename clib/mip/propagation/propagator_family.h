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

#include "mip/context/mip_view.h"
#include "mip/context/node_propagation_seam.h"

struct MipBnbContext;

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

// A loop of propagator_implied_bounds calls, one column each, timed as one stretch of the
// member's row (see MipComponentBatch): a call is cheaper than two clock readings.
MipComponentBatch propagator_implied_bounds_loop(MipBnbContext *ctx);

// Declares the family's rows, one per member, at the set-up of a solve.
void propagator_declare(MipComponentStats &stats);

#endif
