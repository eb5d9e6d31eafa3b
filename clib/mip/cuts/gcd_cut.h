// The common-divisor cut of a row in shifted variables: when the integer coefficients share a
// divisor g, the row divided by g has integral integer coefficients and rounding its right-hand
// side up gives a valid cut, with the continuous entries at their mixed-integer rounding
// coefficients. The divisor is the greatest common divisor of the integral coefficients, one
// shared by part of them with the rest rounded up to its multiples, or 2 after every coefficient
// has been made even. Nothing here keeps state or allocates.
#ifndef MIP_GCD_CUT_H
#define MIP_GCD_CUT_H

struct MipBnbContext;

// The cut of sum coefs_k y_k <= rhs (direction >= 0) or >= rhs (direction < 0) over `count`
// entries cols (columns below the context's column count, row slacks above) in the shifted
// variables y_k = x - lower in [0, ranges_k], row slacks |slacks| (slacks may be null: 0).
// Integer entries are those of the context's integer index map or with column flag 0x8.
// Writes the cut (count coefficients) and its right-hand side with *sense: 0 no cut, -1 a >= cut
// of a >= row, +1 a <= cut of a <= row. marks: int scratch of `room` entries (at least count).
// coefs is negated during the call and holds its input on return.
void divbandb_gcd_cut(MipBnbContext *ctx, int count, double *coefs, double rhs, int direction,
                      const double *ranges, double *cut, double *cut_rhs, const int *cols,
                      int *sense, const double *x, const double *slacks, const double *lower,
                      int *marks, int room);

#endif
