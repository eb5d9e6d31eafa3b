// Bounds from the cutoff on an integer column that drives several objective columns. A point
// that is to be as good as the incumbent keeps its objective (internal, minimising sense) within
// the cutoff F; its objective columns together may use at most the room w that F leaves above
// the objective's minimum over the box, plus their own minimal contributions. A row that holds
// exactly one objective column j and a column R, in the form X x_j + W x_R + rest <= b with
// W > 0 and X Z_j <= 0 (Z_j the internal cost of j; equality rows count as <= rows), forces
// Z_j x_j >= s x_R - q with s = -W Z_j / X and q = -S Z_j / X, S being b less the least the rest
// of the row can take. Summing such bounds over rows with distinct objective columns bounds
// s_1 x_R + ... + s_k x_R from above, hence x_R. Every subset of the rows gives a valid bound;
// the pass tries the prefixes of the rows sorted by q / s and keeps the smallest.
//
// The bound holds for every point at least as good as the incumbent, so it is a cutoff
// argument like reduced-cost fixing: it runs at the root on the working bounds of the root
// tightening, with an incumbent only.
#ifndef MIP_CUTOFF_PAIR_TIGHTENING_H
#define MIP_CUTOFF_PAIR_TIGHTENING_H

struct MipBnbContext;

// One pass over the integer columns on working bounds lower and upper with cutoff `cutoff`
// (internal sense): a lowered upper bound goes to the integer bounds, the row data and upper;
// the working model and the global bounds are left to the caller. Needs an incumbent, at least
// two objective columns and twice as many columns as objective columns, else does nothing.
// Returns 1 when an upper bound was lowered, else 0; *error receives 2001 when memory runs out.
int bandb_cutoff_pair_tightening(MipBnbContext *ctx, double *lower, double *upper, double cutoff,
                                 int *error);

#endif
