// The integer bounds the rows and the cutoff imply for one integer column; built by the integer
// bound tightening pass (int_tightening_pass.h).
#ifndef MIP_IMPLIED_INT_BOUNDS_H
#define MIP_IMPLIED_INT_BOUNDS_H

struct MipBnbContext;

// Rounded as in the pass and not applied: 1 lower, 2 upper, 3 both found (with *lower and
// *upper set), 0 nothing, -1 when they cross.
int bandb_implied_int_bounds(MipBnbContext *ctx, int column, int *lower, int *upper);

#endif
