// The bases of tree nodes: the working model's basis packed into the store when a node is
// branched (its children inherit the slot), and loaded back when a node taken from the heap is
// solved, so that every node relaxation is a warm dual simplex from its parent's optimal basis.
#ifndef MIP_NODE_BASES_H
#define MIP_NODE_BASES_H

struct MipBnbContext;

// Packs the working model's current basis into a new slot for `node` (-1: none). Returns -1
// when the basis could not be read, else the slot (-1 when the store had no room or the model
// is nonlinear); the node's slot is set either way.
int bandb_save_node_basis(MipBnbContext *ctx, int node);

// Loads the node's stored basis into the working model (after writing the pending integer
// bounds when flush is set). A node without a slot loads nothing (the model keeps the basis it
// has; at print level 4 a line says so). *changed (may be null) becomes -1 when the cut pool
// changed so that the relaxation must be rebuilt, else 0. Returns the row statuses loaded
// (0 when nothing was loaded).
int bandb_load_node_basis(MipBnbContext *ctx, int node, int flush, int *changed);

// Brings the pool's cuts in line with the basis just loaded (`rows` row statuses, as
// bandb_load_node_basis returned them): inactive cuts whose rows the basis holds binding become
// active, and, while settings.makecut_inactive_count is positive, active cuts of 3 or more
// coefficients whose rows have stayed basic for that many relaxation solves leave the
// relaxation (they stay in the pool), and so do active cuts of 50 or more coefficients whose
// rows this basis holds basic, whatever their age. Nothing when the basis does not cover every
// pool cut.
// Returns 1 when cuts were activated, else 0.
int bandb_match_cuts_to_basis(MipBnbContext *ctx, int rows);

// After a relaxation solve: the active cuts age by the working model's basis (a binding row
// back to age 0, any other one year older). Nothing when the model keeps no basis.
void bandb_age_pool_cuts(MipBnbContext *ctx);

#endif
