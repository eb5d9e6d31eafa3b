// The disaggregated linking cuts of a plant-location row: one entry (the facility) with a
// coefficient of magnitude other than 1, every other entry (an assignment) with +1 or -1. For
// each assignment whose literal and the facility's literal sum above 1 at the point, the
// two-entry cut "assignment literal + facility literal <= 1" (for x_1 + ... + x_k - M y <= 0
// the cut x_i <= y) goes to the pool with the tag "PLANLOC". A cut is offered only when the row
// proves it: with both literals at 1 the least activity of the row over the current bounds
// exceeds its right-hand side. The separation dispatcher's row loop and the quick node cuts
// call it.
#ifndef MIP_PLANT_LOCATION_CUTS_H
#define MIP_PLANT_LOCATION_CUTS_H

struct MipBnbContext;

// The row sum coefs[k] x_cols[k] <= rhs (direction >= 0) or >= rhs (direction < 0) of n entries
// at the point x (indexed by column); rhs is the residual right-hand side, the terms of columns
// not listed already moved into it. Both columns of a cut are binary within the working model's
// current bounds (the node's): below the root the add-cut routine keeps the cut local to the
// node's subtree. A pair whose columns both carry kColBinRowCliqueUsed is skipped. tol: the least
// excess of the two literals over 1 (the dispatcher passes its separation tolerance / 100).
// Returns 1 when cuts were stored, 0 when there was nothing to do, -1 when the counter reached
// max_cuts, the row limit was reached or storing failed (cuts stored before stay), 2 when the
// add-cut routine found no coefficient to store.
int divbandb_plant_location_cuts(MipBnbContext *ctx, int max_cuts, int n, const int *cols,
                                 const double *coefs, double rhs, const double *x, int *cut_count,
                                 double tol, int direction);

#endif
