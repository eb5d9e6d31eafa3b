// Node path compaction: the chain of records from a node up to its branching ancestor (the
// nearest ancestor with two live children) shrinks while the node keeps exactly the bounds it
// had. Ancestors with one live child whose change is void (old = new, kind 0, or a bound record
// of a column the node store does not track) leave the path; a branching x <= 0 or x >= 1 on a
// binary of the global bounds becomes a fixing entry of the child below it; two branchings of one
// direction on one integer column merge into the deeper node, which takes the older node's old
// value. A void ancestor with two live children whose parent has only it hands its children to
// that parent.
//
// The mark arrays (one int per integer position) name, as node index + 1, the node of the
// compacted path that holds a column's upper-bound branching (up marks) or lower-bound branching
// (low marks), 0 for none: a later tightening of that bound for the node's subtree can rewrite
// that record instead of adding one.
//
// The working model is not touched: every removed record was redundant on the path, or its effect
// lives on in the record that absorbed it. The current node is never removed.
#ifndef MIP_PATH_COMPACTION_H
#define MIP_PATH_COMPACTION_H

struct MipBnbContext;

// The nearest ancestor of `node` with two live children, or the root of its tree when there is
// none (-1 for a root itself).
int bandb_branching_ancestor(MipBnbContext *ctx, int node);

// Compacts the path above `node` (see above). With both mark arrays they are cleared and filled.
// With fix_depth, when the walk stopped at an ancestor more than one level above the node, the
// node and the chain between take that ancestor's depth + 1. Returns 0, -1 when a bound record
// of an untracked column on the path lies more than 0.1 outside its global bounds (the node is
// infeasible), or 2015 when the node store failed to remove a node.
int bandb_compact_node_path(MipBnbContext *ctx, int node, int *low_marks, int *up_marks,
                            int fix_depth);

// Records the fixing entries of `node` in the marks: a fixing to 1 in low_marks, to 0 in
// up_marks, as node + 1. An entry whose column is already marked that way repeats a fixing of
// the path below and leaves the node's list.
void bandb_mark_node_fixings(MipBnbContext *ctx, int node, int *low_marks, int *up_marks);

// Every fixing of `node` that the marks name leaves its list and goes to `target`: into the
// global bounds and the working model when target is the tree's root, else to the front of
// target's list; the marking node's entry of that fixing is released and the mark cleared.
// Returns 0 or the model's error (2015).
int bandb_hoist_common_fixings(MipBnbContext *ctx, int node, int target, int *low_marks,
                               int *up_marks);

// A fixing held both on the path from `node` up to its branching ancestor d and on the chain of
// single children below d's other child holds for every live node below d: it moves to d, or
// into the global bounds when d is the root. Of the chains' nodes only their ends can be open,
// so no open node's state changes. Into the global bounds only while the working model stands
// at the root (the current node); the marks are two scratch arrays of one int per integer
// position. Returns 0 or the model's error (2015).
int bandb_hoist_fixings_to_branching_ancestor(MipBnbContext *ctx, int node, int *low_marks,
                                              int *up_marks);

// Below the root, after the path of `node` was compacted (the marks name its branchings): what
// both sides of its branching ancestor d hold moves to d. A branching of the chain of single
// children below d's other child that equals the path's record of that bound (value and old
// value) leaves that chain, and the path's record moves above d (or into d's own record of that
// bound); the fixings both sides share move to d's list (fix_low and fix_up: two scratch arrays
// of one int per integer position). The marks of a moved record are cleared. Only the tree's
// shape changes: every node keeps its state, so the working model may stand at any node. Returns
// 0 or the node store's error (2015).
int bandb_lift_to_branching_ancestor(MipBnbContext *ctx, int node, int *low_marks, int *up_marks,
                                     int *fix_low, int *fix_up);

// Makes the root's chain of single live children permanent. While the root has one live child r,
// every point the search still looks for lies in r's box: when r is no open node of its own (it
// has live children) and holds only what global bounds can take (a bound change on a tracked
// integer column or no change, and fixing entries of columns), its fixings and its change become
// global bounds, its children the root's, and r leaves the tree. The working model must stand at
// the root (the current node); it keeps the root's state, now with the promoted bounds. Below
// the root's first split, the path of its first child's chain is compacted, a bound that both
// children's chains branch takes the looser of the two values as a global bound (a record left
// void leaves the tree), and the fixings the two chains share become global bounds. Returns the
// number of nodes promoted, or a negative model error (-2015) when a bound change failed.
int bandb_promote_root_chain(MipBnbContext *ctx);

#endif
