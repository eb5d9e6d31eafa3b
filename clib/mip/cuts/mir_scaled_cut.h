// The integer-scaled rounding cut of a short row read as an equation in shifted variables: the
// entries in the upper half of their range are complemented, the row is divided by one scale that
// makes every coefficient integral, an integer divisor d is chosen among the coefficients and
// their common divisors so that the right-hand side leaves a remainder rho in [1, d - 1], and the
// Gomory mixed-integer cut for that divisor is written in integer form (every coefficient times
// rho (d - rho)). Nothing here keeps state or allocates.
#ifndef MIP_MIR_SCALED_CUT_H
#define MIP_MIR_SCALED_CUT_H

struct MipBnbContext;
struct SeparationWorkspace;

// The cut of the equation sum coefs_k y_k = beta over `count` entries cols (columns below the
// context's column count, row slacks above) in the shifted variables y_k = x - lower in
// [0, ranges_k], row slacks |slacks| (slacks may be null: 0). Integer entries are those of the
// context's integer index map. The cut comes back over the same entries in the uncomplemented
// variables as sum cut_k y_k >= *cut_rhs with *sense -1 (0: no cut); it is offered only when
// its violation at the point, over max(1, its largest coefficient), exceeds min_violation.
//  - list: int scratch of int_room entries (at least count); rows of more than 100 entries are
//    refused.
//  - eps: the fractionality below which an integer entry's value counts as integral.
// cols is changed during the call (~j marks a complemented entry) and holds its input on return.
// Returns 1 when it produced a cut, else 0.
int divbandb_mir_scaled_cut(MipBnbContext *ctx, SeparationWorkspace *ws, int *list, const double *x,
                            const double *slacks, const double *lower, double beta, int count,
                            int *cols, double *coefs, double *cut, double *cut_rhs, int *sense,
                            const double *ranges, int int_room, double min_violation, double eps);

#endif
