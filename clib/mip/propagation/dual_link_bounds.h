// Upper bounds on the continuous partner of a binary from the root's row duals. With the root's
// dual weight w_i of an inequality row i (reduced_cost_state.h), every point of the global box
// that satisfies the rows has an objective of at least the root's objective plus |w_i| times the
// row's slack, so a point that beats the cutoff leaves row i a slack of at most
// h = gap / |w_i| (widened by the margin that grows with the objective's norm and divided by a
// safety factor below 1). In a variable-bound row of a free binary y and one other column x,
// written a_y y + a_x x <= r with a_x < 0 (x at least a multiple of y), that slack bound caps x:
// |a_x| x <= h - r + max(0, a_y), whichever value y takes. A tighter row (a coefficient
// tightening after the duals were taken) only has the smaller slack, so the cap still holds.
//
// The same slack bound strengthens the lower link of a link record (branch.implied_lower_list:
// y switches x on, x >= v y by its lower link row). Its upper link row a_y y + a_x x <= 0
// (a_y < 0 < a_x) of dual weight w leaves slack -a_y y - a_x x <= h, so with y = 1 a point that
// beats the cutoff has x >= t = (-a_y - h) / a_x (an integer x the whole value at or above).
// When t clearly exceeds v, the lower link row becomes x >= t y: it keeps every such point
// (with y = 0 it says x >= 0 as before) and the record's value becomes t.
#ifndef MIP_DUAL_LINK_BOUNDS_H
#define MIP_DUAL_LINK_BOUNDS_H

struct MipBnbContext;

// Rewrites the lower link rows that way, in the solve's own working model only (rows the tree
// recorded a coefficient change for are left), at the root with the global bounds; the row's
// duals become 0. Returns the rows changed; *error receives 2015 when the working model refuses
// a change (the pass stops there), else 0. Nothing under the conditions below.
int bandb_dual_link_coefficients(MipBnbContext *ctx, int *error);

// Lowers the upper bounds (working bounds `upper`, `lower` beside it; the row data follows) of
// the continuous columns that such rows cap by more than 0.001 below their bound. Nothing
// without a cutoff, the root's dual weights or the row-wise copy, or for a nonlinear model.
// Returns the bounds changed.
int bandb_dual_link_bounds(MipBnbContext *ctx, const double *lower, double *upper);

#endif
