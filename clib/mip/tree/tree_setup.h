// The set-up of the branch-and-bound tree before the search: the node pool, the work buffers,
// the packed basis store sized for the model, the comparator of the node-selection rule, the
// open-node heap (or one per independent block) and the root node(s) with the first root in the
// dive list.
#ifndef MIP_TREE_SETUP_H
#define MIP_TREE_SETUP_H

struct MipBnbContext;
struct BnbNodePool;

// Returns 0 or 2001; on failure the context keeps what was built, for bandb_free_context.
// With publish_root_bound the root relaxation's objective (from the snapshot) raises the best
// bound first.
int bandb_tree_setup(MipBnbContext *ctx, int publish_root_bound);

// The local-branching key of a node, evaluated when it enters a heap: the total, over the
// integer columns (of the active block for the block variant), of the integer units by which the
// incumbent (clamped into the column's global bounds) lies outside the current integer bounds,
// each excess rounded down after adding the integrality tolerance; 0 without an incumbent.
int bandb_incumbent_box_distance(MipBnbContext *ctx, int node, const BnbNodePool &pool);
int bandb_incumbent_block_box_distance(MipBnbContext *ctx, int node, const BnbNodePool &pool);

#endif
