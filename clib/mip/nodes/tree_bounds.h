// Small services of branch and bound that the node store and the tree search share: the two
// wrappers through which every bound change of the working model passes, the switch of the
// flagged rows between inequality and equality, the rounding of an objective bound to the values
// an integer-feasible objective can take, and the propagation of node bounds up the tree.
#ifndef MIP_TREE_BOUNDS_H
#define MIP_TREE_BOUNDS_H

struct MipBnbContext;

// Bound changes of the working model: the result of ZKmodifyLowerBounds / ZKmodifyUpperBounds.
int bandb_modify_lower_bounds(MipBnbContext *ctx, int n, const int *columns, const double *values);
int bandb_modify_upper_bounds(MipBnbContext *ctx, int n, const int *columns, const double *values);

// Rows flagged kRowTight with sense L or G become 'E' rows, and back; rows the root took out of
// the model (kRowDroppedAtNode) become 'N' rows, and back. Returns 0 or the error of the type
// change; bandb_rows_from_equality sets *changed to 1 when a row changed.
int bandb_rows_to_equality(MipBnbContext *ctx);
int bandb_rows_from_equality(MipBnbContext *ctx, int *changed);
// The same rows' own types written into `types` (count rows, say a sub-MIP's shape), the model
// untouched.
void bandb_own_row_types(const MipBnbContext *ctx, char *types, int count);

// The bound x (internal sense) raised to the next objective value an integer-feasible solution
// can have: the grid obj_grid above the constant (when obj_step > 0 and 1000 obj_grid is whole),
// then the two-step lattice. Bounds beyond 1e8 stay. The 1e-6 relative reduction and the
// tolerance max(1e-4, inttol) keep a bound that is on a grid value up to noise where it is.
double node_round_objective_bound(const MipBnbContext *ctx, double x);
// The grid rule with a given step, without the reduction and without the lattice.
double node_round_to_granularity(const MipBnbContext *ctx, double x, double step);
// The grid rule alone, without the 1e8 guards and the reduction.
double node_round_objective_bound_plain(const MipBnbContext *ctx, double x);

// A node's subtree got the bound x: every ancestor takes the smallest bound of x and its live
// children until one already has at least that much; past the root the best bound (or the
// active block's bound) rises. *prunable receives the highest ancestor whose new bound reaches
// the cutoff, -1 none. Returns 1 when the best bound rose, else 0.
int bandb_propagate_bound_up(MipBnbContext *ctx, int node, double x, int *prunable);
// The same after `node` (and every ancestor left without another child) is removed.
int bandb_propagate_bound_after_removal(MipBnbContext *ctx, int node, int *prunable);

// The best bound rises no further than v (minimising sense): points below v are left unsearched,
// by a node or a search the optimality tolerance ended.
void bandb_hold_best_bound(MipBnbContext *ctx, double v);

// Raises the best bound to `bound` (never lowers it), limited by bound_limit. The driver of the
// search also publishes the bound in the model's MIP solution record; this is the part the tree
// bounds need.
void bandb_update_best_bound(MipBnbContext *ctx, double bound);

// The cutoff in force: the active block's in block mode, else incumbent_obj.
double bandb_block_cutoff(const MipBnbContext *ctx);

#endif
