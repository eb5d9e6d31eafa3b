// Tree reordering after a pruned node: does the node fail because of its own branching decision
// alone, or just as well with decisions higher up its path taken back? Walking up the path, the
// node's decision is kept and the ancestors' decisions are taken back level by level; each
// enlarged box is tested by the row activity bounds, by bound propagation and, a few times per
// call, by solving its relaxation from the node's stored basis. When the failure persists up to
// an ancestor A, the opposite decision holds for the whole subtree of A's parent G: it becomes a
// new node between G and G's children (or a global bound change when G is the root). When the
// relaxation of an enlarged box is clearly better than the node's parent bound without being
// cut off, the node comes back under G with that bound, next to the opposite node.
//
// Every test is a proof or nothing: a box is only taken as failing when its rows, its propagation
// or its relaxation say so, or when the Lagrangian bound of the root's recorded reduced costs
// over the box reaches the cutoff, so the tree keeps every point that beats the cutoff. When that
// bound reaches the cutoff even with the node's own decision taken off the box, the sibling
// subtree at that level holds no such point either and is deleted. The walk moves the working
// model up the path itself; when the tree is reshaped the model is left at G (the current node
// then), otherwise it is back at the node. With independent blocks the walk stays in the active
// block's tree and judges boxes by the block's part (its bound, its cutoff), the reduced-cost
// bound by the whole's cutoff.
#ifndef MIP_TREE_REORDER_H
#define MIP_TREE_REORDER_H

struct MipBnbContext;

// Location code of an incumbent found by the relaxation of an enlarged box.
constexpr int kFoundByTreeReorder = 10;

// Reorders after `node`, which the search has just flagged finished (pruned). `use_bases`: the
// enlarged boxes may be solved from the node's stored basis (no relaxation solves otherwise).
// Returns 1 when an opposite node was placed or the node's sibling was deleted, else 0 (also
// when the opposite decision became global); *again asks for another pass on the same node
// (after the sibling's deletion, to climb above the parent); *error receives 2001 (no node for
// the opposite decision or a failed heap insertion), 2015 (a model change failed), or the stop
// code of a relaxation solve (2016, 2017, 2023), else 0.
int bandb_reorder_after_prune(MipBnbContext *ctx, int node, int use_bases, int *error,
                              int *again);

// Tree reordering of a strong-branching bound: at `node`, the current node, a child of column
// `col`'s split was pruned, the one with the change of `kind` (kChangeIntUpper or
// kChangeIntLower) to `value`. The same walk as after a pruned node tests that pruned side with
// the decisions up the path taken back; when it still fails up to an ancestor, the opposite bound
// goes into a new node there (a global bound at the root's children), and the pruned side comes
// back as an open node when its box's relaxation gave a clearly better bound. Runs only with
// tree_reorder_level above 0. Returns 1 when the opposite bound was placed above the node: the
// working model is at the node again, under that bound, and the node is the current node. 0 when
// nothing was placed (the tree and the model are as they were); *error 0, 2001 or 2015, or the
// stop code of a relaxation solve.
int bandb_reorder_branch_bound(MipBnbContext *ctx, int node, int col, int kind, int value,
                               int *error);

#endif
