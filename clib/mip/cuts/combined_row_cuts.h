// The cuts of one combined tableau row (built by divbandb_tableau_row_cuts): bounds of the row's
// basic column that the row implies over the bounds of its other entries ("IBOU"), the proof
// that an all-integer row with a fractional right-hand side has no integer point, and a cut of
// the row cut methods, rewritten over the columns, tidied, scored and added to the pool or
// handed to the driver's held cut.
#ifndef MIP_COMBINED_ROW_CUTS_H
#define MIP_COMBINED_ROW_CUTS_H

#include "mip/cuts/tableau_row_cuts.h"

// The row sum coefs_k v_idx[k] = rhs over `count` entries (columns below n, slacks n + r), with
// `complete` 1 when every entry is there and the columns come first in ascending order (else
// nothing is tried). `density` is five times the average length of the combined rows; `area`
// is the work room left behind the row (the row methods need 4 count doubles and more).
// Returns kTableauInfeasible when the node has no integer point: at the root the whole solve
// is settled (optimal with the incumbent, else infeasible); below the root only the node is,
// as its bounds and the rows' residual right-hand sides hold only there. Else kTableauTaken (a
// bound that cuts off the point was listed, or a one-entry cut became a bound),
// kTableauCutAdded (a cut went to the pool) or kTableauNothing.
int divbandb_combined_row_cuts(TableauRowCall *call, double rhs, int complete, int count, int *idx,
                               double *coefs, double density, TableauArea area);

#endif
