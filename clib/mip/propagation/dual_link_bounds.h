// Upper bounds on the continuous partner of a binary from the root's row duals. With the root's
// dual weight w_i of an inequality row i (reduced_cost_state.h), every point of the global box
// that satisfies the rows has an objective of at least the root's objective plus |w_i| times the
// row's slack, so a point that beats the cutoff leaves row i a slack of at most
// h = gap / |w_i| (widened by the margin that grows with the objective's norm and divided by a
// safety factor below 1). In a variable-bound row of a free binary y and one other column x,
// written a_y y + a_x x <= r with a_x < 0 (x at least a multiple of y), that slack bound caps x:
// |a_x| x <= h - r + max(0, a_y), whichever value y takes. A tighter row (a coefficient
// tightening after the duals were taken) only has the smaller slack, so the cap still holds.
#ifndef MIP_DUAL_LINK_BOUNDS_H
#define MIP_DUAL_LINK_BOUNDS_H

struct MipBnbContext;

// Lowers the upper bounds (working bounds `upper`, `lower` beside it; the row data follows) of
// the continuous columns that such rows cap by more than 0.001 below their bound. Nothing
// without a cutoff, the root's dual weights or the row-wise copy, or for a nonlinear model.
// Returns the bounds changed.
int bandb_dual_link_bounds(MipBnbContext *ctx, const double *lower, double *upper);

#endif
