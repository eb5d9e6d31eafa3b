// How much of a model is made of set rows (partitioning, packing and similar 0/1 rows), asked by
// the objective pump before it starts. It marks columns two ways: on a pure integer model rich in
// set rows and without incumbent, a representative column for as many set rows as possible,
// chosen from a relaxation point (the column the pump should put at its active value for that
// row); and the integer columns of class 3 or 4 that live (almost) only in set-packing rows.
// The result tells which marks hold; every column with a nonzero mark is one the pump leaves out
// of its rounding, distance and flips.
#ifndef MIP_SET_ROW_STRUCTURE_H
#define MIP_SET_ROW_STRUCTURE_H

struct MipBnbContext;

// Writes `assign` (one int per column): 0 none, r + 1 when the column represents set row r, -1
// for a marked class 3/4 column. `x` is the point (one value per column) the representatives are
// chosen from; `counts` holds at least columns + 2 x rows ints, `scratch` at least columns
// doubles. Returns 0 (no marks), 1 (representatives, and the marked columns at -1) or 2 (only
// the marked columns).
int bnbheu_set_row_structure(MipBnbContext *ctx, int *assign, const double *x, int *counts,
                             double *scratch);

#endif
