// Children of a node made from a sequence of binary fixings that a row dive found
// (row_dive.h), so that every solution of the node lies in at least one child.
//
//  - The fixing chain: one child D applies every fixing; a chain of placeholder nodes below a
//    second child B holds one child per fixing that reverses only that fixing. A fixing whose
//    reversal was proven infeasible (under the fixings before it) gets no child: a solution that
//    reverses it reverses an earlier fixing too.
//  - The row split of a set-packing row: child T fixes the dived columns, child S fixes the rest
//    of the row and makes the row an equality.
//
// Fixing-list entries are those of fixing_set_eval.h (c: column to 0, ~c: column to 1); an
// entry ncols + r of a row split's second list makes row r an equality. Estimates are objectives
// in the model's sense when that fixing is reversed; |estimate| >= 1e30 marks an infeasible
// reversal. A reversing child holds fewer fixings than the relaxation its estimate was measured
// on, so the estimate orders it but never raises its bound (the bound stays the node's).
#ifndef MIP_FIXING_CHAIN_H
#define MIP_FIXING_CHAIN_H

struct MipBnbContext;

// The fixing chain of `node` over n >= 1 fixings; all_estimate is the objective (model sense) of
// the last relaxation solved with fixings of the list applied, parent_obj the node's. The list
// and the estimates are reordered (infinite estimates to the back). Returns 0 or 2001.
int node_create_fixing_chain(MipBnbContext *ctx, int node, int frac_count, int n, int *list,
                             double all_estimate, double *estimates, double parent_obj);

// Whether model row `row` may be made an equality by a fixing entry of a node: an inequality of
// the model that carries no link flag.
bool node_row_may_become_equality(const MipBnbContext *ctx, int row);

// The row split of `node` on row `row`: T fixes list1 (n1 entries), S fixes list2 (n2 entries,
// the row marker included); S is the node's first child, and its bound rises to parent_obj (model
// sense; -1e30 times the objective sign leaves it). The children hold the node's basis; the node
// keeps its basis slot only when it is a top node. Returns 0 or 2001.
int node_create_row_split(MipBnbContext *ctx, int node, int frac_count, int n1, int n2,
                          const int *list1, const int *list2, double parent_obj, int row);

#endif
