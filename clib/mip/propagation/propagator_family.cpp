// The propagator family's driver (see propagator_family.h).
#include "mip/propagation/propagator_family.h"

#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"

// Funnels every bound-changing call through one driver. The helpers pack their arguments into a
// fresh PropagatorCall; propagator_run builds the view, runs the routine found in the context's
// slot and reports the counts to the statistics; the helpers then copy results back to their
// callers. The id's integer value serves both as slot and as statistics row, so the two must keep
// the same order.
int propagator_run(MipBnbContext *ctx, PropagatorId id, MipCallPlace place, PropagatorCall &call,
                   const double *x, double x_objective) {
  const int index = static_cast<int>(id);
  const MipView view = mip_view_at(ctx, place, x, x_objective);
  // Cleared so that a call object used twice does not count its earlier results again; call.error
  // is not reset here.
  call.changes = call.applied = 0;
  call.infeasible = false;
  MipComponentCall counted(ctx->components, MipFamily::kPropagator, index);
  const int result = ctx->propagation.run[index](view, call);
  // With 3 changes, 2 of them applied, and a proof, the row gets found 4 and used 3.
  const int proof = call.infeasible ? 1 : 0;
  counted.found(call.changes + proof);
  counted.used(call.applied + proof);
  return result;
}

int propagator_run_mode(MipBnbContext *ctx, PropagatorId id, MipCallPlace place, int mode,
                        int *error) {
  PropagatorCall call;
  call.mode = mode;
  const int result = propagator_run(ctx, id, place, call);
  *error = call.error;
  return result;
}

int propagator_reduced_cost_fixing(MipBnbContext *ctx, MipCallPlace place, double bound,
                                   const double *dj, int *error) {
  PropagatorCall call;
  call.bound = bound;
  call.dj = dj;
  const int result = propagator_run(ctx, PropagatorId::kReducedCostFixing, place, call);
  *error = call.error;
  return result;
}

int propagator_implied_bounds(MipBnbContext *ctx, MipCallPlace place, int column, int *lower,
                              int *upper) {
  PropagatorCall call;
  call.column = column;
  call.implied_lower = *lower;
  call.implied_upper = *upper;
  const int result = propagator_run(ctx, PropagatorId::kImpliedIntBounds, place, call);
  *lower = call.implied_lower;
  *upper = call.implied_upper;
  return result;
}

MipComponentBatch propagator_implied_bounds_loop(MipBnbContext *ctx) {
  return MipComponentBatch(ctx->components, MipFamily::kPropagator,
                           static_cast<int>(PropagatorId::kImpliedIntBounds));
}

int propagator_implications(MipBnbContext *ctx, MipCallPlace place, int column, int *work, int node,
                            double *lower, double *upper) {
  PropagatorCall call;
  call.column = column;
  // The arrays go in as pointers, so nothing is copied back after the run, unlike the implied
  // bounds.
  call.work = work;
  call.node = node;
  call.lower = lower;
  call.upper = upper;
  return propagator_run(ctx, PropagatorId::kImplications, place, call);
}
