// The node slot of the bound propagation in the form the node-propagation seam takes it
// (node_propagation_seam.h); built by node_bound_propagation.h, which says what it does.
#ifndef MIP_NODE_BOUND_PROPAGATION_SLOT_H
#define MIP_NODE_BOUND_PROPAGATION_SLOT_H

struct MipBnbContext;

int bandb_node_propagate(MipBnbContext *ctx, int node, int *error);

#endif
