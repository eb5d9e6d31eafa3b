// The closed-form rounding of a model with one row, an equality over 0/1 integer columns with
// coefficients +1 and -1 (row classes 1, 3, 4, 14 or 15 by the row classification): its
// fractional columns, each entering with coefficient +1 or -1 (then as its complement 1 - x),
// are ordered by value and the largest set to 1 until the right-hand side is used up;
// every other fractional column of the row goes to 0.
#ifndef MIP_SINGLE_ROW_ROUNDING_H
#define MIP_SINGLE_ROW_ROUNDING_H

#include "mip/heuristics/paired_rounding.h"

struct MipBnbContext;

// Rounds the columns of row 0 from `point` into w (a copy of `point` on entry; only the row's
// columns are written), with `scratch` (scratch_len records) for the fractional columns. Returns
// 1 when the rounded w meets the row's right-hand side, else 0 (also, before anything is written,
// when the row is no such equality or num_candidates exceeds scratch_len).
int bnbround_round_single_equality_row(MipBnbContext *ctx, const double *point, double *w,
                                       int num_candidates, PricedColumn *scratch, int scratch_len);

#endif
