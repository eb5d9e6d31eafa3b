// Moving the working model between tree nodes, editing the tree's shape and deleting nodes.
//
// The tree is formed by `parent`, `child0`, `child1` and the live-child flags of BnbNode: a child
// link counts only while its flag is set, and every live child's `parent` names the node holding
// it. Depth does not always fall by one towards the root (an inserted change-only parent takes
// its child's depth). A node whose parent does not hold it, or two nodes without a common
// ancestor, mean a corrupt tree: the operation stops with 2015 and changes nothing more.
#ifndef MIP_TREE_PATH_H
#define MIP_TREE_PATH_H

#include "mip/context/node_heap.h"

struct MipBnbContext;

// Undoes the changes from `from` up to the lowest common ancestor of the two nodes and applies
// those from the ancestor down to `to` (deferred, saved), then flushes the integer bounds. With
// either node -1, or both the same, it only flushes. *out (may be null) names the first node
// from the top at which the path became infeasible, -1 none. Returns 0, 2001, or 2015 (a model
// change failed, or the nodes lie in different trees); after an error the working model's state
// is not that of `to`.
int node_switch_path(int from, int to, MipBnbContext *ctx, int *out);

// Puts the initialised node `np` between `node` and its parent. With merge > 0 and two integer
// changes of one kind on one column, the parent takes the combined change and the node's own
// change becomes empty.
void node_insert_parent(int node, int np, MipBnbContext *ctx, int merge);
// Hands `from`'s live children to `to`.
void node_move_children(int from, int to, MipBnbContext *ctx);
// Takes a node out of the tree, its live children taking its place under its parent. 1 when
// done; 0 for a root, a node its parent does not hold, and a node with two live children whose
// parent also has two. The node itself is not released.
int node_splice_out(int node, MipBnbContext *ctx);
// Appends `from`'s fixing list to `to`'s.
void node_move_fixings(int from, int to, MipBnbContext *ctx);

// Takes one node out of its heap or dive list, releases its basis reference, moves the current
// node to the parent (undoing the node) when it is the current one, and frees the node.
// Returns 0, 2015 (corrupt heap or dive list, or a failed undo).
int node_remove(int node, MipBnbContext *ctx);
// Deletes the node's subtree, children before parents, with an explicit stack (a deep tree never
// recurses). Returns 0, 2001 (the stack cannot grow) or 2015.
int node_delete_subtree(int node, MipBnbContext *ctx);
// Deletes the subtree, then every ancestor left without live children, below the (block) root.
int node_prune_path(int node, MipBnbContext *ctx);
// Flags the node benign (taken last) and puts it into the heap. Returns 0 or 2001.
int node_mark_benign(NodeHeap *heap, int node, BnbNodePool *pool);

// Returns the node's basis slot to the store when no open node refers to it any more; the node
// keeps no slot afterwards.
void bandb_node_free_basis_slot(MipBnbContext *ctx, int node);

#endif
