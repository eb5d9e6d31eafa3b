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

#endif
