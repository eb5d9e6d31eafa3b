// Nonlinear rows of the LP presolve's working copy that lost every nonlinear entry: their
// function of the removed columns becomes a constant of the right-hand side, and the row joins
// the linear passes.
#ifndef PRESOLVE_LP_NONLINEAR_ROWS_H
#define PRESOLVE_LP_NONLINEAR_ROWS_H

struct LpPresolveContext;

// Linearises row i when it is excluded as nonlinear, the stack counts its nonlinear entries, none
// is left and the row is not free: the original's evaluation routine gives the row's value at
// the point where the columns of its nonlinear entries take their removed values and every other
// column 0, which leaves the right-hand side, and the row loses its nonlinear marks. A row of a
// model without evaluation routine, or whose evaluation fails, stays excluded. True when the row
// was linearised (its sums are then to be recomputed).
bool genpre_linearise_row(LpPresolveContext *ctx, int i);

#endif
