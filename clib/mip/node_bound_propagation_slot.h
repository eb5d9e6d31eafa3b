// The bound propagation at a tree node as the propagator family takes it (propagator_family.h);
// built by node_bound_propagation.h, which says what it does.
#ifndef MIP_NODE_BOUND_PROPAGATION_SLOT_H
#define MIP_NODE_BOUND_PROPAGATION_SLOT_H

#include "mip/propagator_family.h"

struct MipBnbContext;

int bandb_node_propagate(MipBnbContext *ctx, int node, int *error);

// The same as a member of the propagator family, on call.node, with call.error.
int bandb_node_propagate_run(const MipView &view, PropagatorCall &call);

#endif
