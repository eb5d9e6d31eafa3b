// Variable-bound rows at a tree node. A variable-bound row (class 12) a_x x + a_y y <= rest, read
// in its own sense, switches x off with the binary literal of y (rest 0: x <= u y; rest = a_y:
// x <= u (1 - y)). Two node-local reasonings strengthen such rows:
//  - from the relaxation point: when the node's bounds imply x <= l with l below the row's
//    factor u (the column's upper bound, or what an equality row holding x allows over the
//    others' bounds), the row becomes x <= l y (x's coefficient raised to |a_y| / l), which the
//    point violates when x* - l y* is large; l = 0 fixes x at 0 instead;
//  - from the row duals: a row of dual y_i whose literal is on at the node reads a_x x <= |a_y|;
//    every point of the node below the cutoff has a slack of at most gap / |y_i| in it, which
//    raises x's lower bound.
// Both hold in the node's subtree only: every change is a change record of an auxiliary node
// inserted above the current node (kinds 8 and 9 for real bounds, 1 and 2 for integer bounds,
// 15 and 16 for a coefficient), so that the search undoes it when it leaves the subtree. At the
// top node bound changes are global; a coefficient change is not made there, because the model
// would keep it after the solve while the branch-and-bound row copy keeps the old row. Rows a
// change record has already changed (kRowCoefChanged) are left alone.
#ifndef MIP_NODE_VUB_H
#define MIP_NODE_VUB_H

struct MipBnbContext;

// The smallest upper bound of column j that its current upper bound and the equality rows
// holding it (over the other columns' current bounds) give; an implied value counts when it lies
// more than 1e-4 below the current bound, and an integer column's is rounded down after adding
// 1e-4.
double bandb_vub_implied_bound(const MipBnbContext *ctx, int j);

// The variable-bound row that links column j to the binary of `literal` (j' for the binary j' at
// 1, n + j' for it at 0): *row, and x's and the binary's coefficients read in the row's sense
// (<=). False when no unchanged class-12 row of that shape holds both.
bool bandb_vub_row_coefficient(const MipBnbContext *ctx, int j, int literal, int *row, double *a_x,
                               double *a_y);

// Strengthens the variable-bound rows of the columns at lower bound 0 whose value in x exceeds
// `threshold` at `node` (the current node; -1 or the root: the top node), through their primary
// link (ctx->branch.col_partner). Returns the number of changes, -1 when a change record could
// not be allocated, -2 when the working model refused a change.
int bandb_node_vub_strengthening(MipBnbContext *ctx, const double *x, double threshold, int node);

// Raises lower bounds of the continuous or integer columns of variable-bound rows whose literal
// is on at `node` from the row duals `row_duals` and the gap between the relaxation and the
// cutoff. Returns 1 when a lower bound was raised, else 0; *error 0, 2001 when a change record
// could not be allocated, or 2015 when the working model refused a change (the call then ends).
int bandb_node_vub_tightening(MipBnbContext *ctx, const double *row_duals, double gap, int node,
                              int *error);

// Column j's lower (is_lower) or upper bound set to `value` for the subtree of `node` (the current
// node): a change-only node inserted above it holds the change (kinds 1 and 2 for an integer
// column, 8 and 9 for the others), or the node's own change when that moves the same bound, or
// at the top node (-1 or the root) it holds for the whole solve. Returns 0, -1 when no change record could be had, -2 when the working model refused it.
int bandb_node_bound_change(MipBnbContext *ctx, int node, int j, bool is_lower, double value);

#endif
