// The implication walk over the search's conflict graph (see context_implications.h).
#include "mip/propagation/context_implications.h"

#include "mip/context/bnb_context.h"
#include "mip/propagation/int_tightening_records.h"

const ConflictGraph *bandb_walk_graph(const MipBnbContext *ctx) {
  return ctx->settings.conflict_graph_walk ? ctx->conflict_graph : nullptr;
}

// The two switches are independent: with conflict_graph_cuts on and conflict_graph_walk off, this
// still returns the graph while bandb_walk_graph returns null.
const ConflictGraph *bandb_cut_graph(const MipBnbContext *ctx) {
  return ctx->settings.conflict_graph_cuts ? ctx->conflict_graph : nullptr;
}

int bandb_walk_context_implications(MipBnbContext *ctx, int column, int *work, int node,
                                    double *lower, double *upper) {
  int count = 0;
  // The walk's own return value is not kept, so count alone carries the outcome: a walk cut short
  // looks like a complete one with fewer fixings, and a caller must test for -1 before using it as
  // a number.
  bandb_propagate_implications(ctx, bandb_walk_graph(ctx), column, work, node, &count, lower,
                               upper, ImplicationOutputs{});
  return count;
}

int bandb_walk_context_implications_run(const MipView &view, PropagatorCall &call) {
  return propagator_counted(
      call, bandb_walk_context_implications(view.records, call.column, call.work, call.node,
                                            call.lower, call.upper));
}
