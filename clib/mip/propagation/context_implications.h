// The search's readers of its own conflict graph (ctx->conflict_graph: the one the presolve
// hands over, with the edges the search learns at root children added): the implication walk
// as the propagator family's implications member, and the graph the walk and the clique
// cuts are given. Each reads the graph only while its switch of BnbSettings is on
// (conflict_graph_walk, conflict_graph_cuts); without a graph nothing is implied.
#ifndef MIP_CONTEXT_IMPLICATIONS_H
#define MIP_CONTEXT_IMPLICATIONS_H

#include "mip/propagation/propagator_family.h"

struct ConflictGraph;
struct MipBnbContext;

// The graph the implication walk follows, null while the walk is off.
const ConflictGraph *bandb_walk_graph(const MipBnbContext *ctx);

// The graph the clique cuts read, null while they are off.
const ConflictGraph *bandb_cut_graph(const MipBnbContext *ctx);

// Follows the graph from binary `column` now fixed, at `node` (-1: globally, on lower and
// upper), with `work` (room for ncols ints) as the walk's queue. Returns the columns fixed, -1
// when the fixings contradict the graph. A walk that cannot finish (no room for a change
// record, or the working model refused a bound) returns what it fixed so far: each fixing it
// made is recorded like any other, and an implication left out never cuts a point.
int bandb_walk_context_implications(MipBnbContext *ctx, int column, int *work, int node,
                                    double *lower, double *upper);

// The walk as a member of the propagator family, on call.column, call.work, call.node,
// call.lower and call.upper.
int bandb_walk_context_implications_run(const MipView &view, PropagatorCall &call);

#endif
