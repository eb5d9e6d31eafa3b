// Two services of the cut code on rows that are sums of model rows: a relaxation that makes an
// aggregated row weaker but cleaner (terms that only add to its left-hand side dropped at their
// lower end, integer coefficients tightened against its largest activity), and the score the
// separators compare candidate cuts by (the violation at the point over the largest
// coefficient of a term that could still move). Neither keeps state nor allocates.
//
// A row is e entries over the context's columns: an entry index j < n is a column, n <= j < n + m
// the slack of model row j - n, j >= n + m the slack of pool cut j - n - m. A slack is never
// negative; its value is |slacks[j - n]| (slacks by row of the relaxation, model rows first; 0
// without slacks). The slack of a row with a negative sense carries the
// opposite sign in the row as stored.
#ifndef MIP_ROW_RELAXATION_H
#define MIP_ROW_RELAXATION_H

struct MipBnbContext;

// Relaxes and tightens sum coefs_k y_k <= *rhs (D > 0) or >= *rhs (D < 0) over the bounds
// [lower, upper] at the point x. Mode 0 drops every eligible term; mode 2 only terms whose value
// lies within tol of their lower end. A dropped continuous column gets col_state[j] = -n - 2 (when
// col_state is given; a column already marked negative there is left alone). Returns the number
// of tightened coefficients plus the number of dropped terms (the latter also in *removed); 0 when
// it gives up: on a slack of a pool cut, a term that adds to the row without a usable bound, or a
// negative term without a finite lower bound. A give-up keeps what was changed before it: every
// such change leaves the row implied by the one that came in.
int divbandb_relax_tighten_row(MipBnbContext *ctx, const double *lower, const double *upper,
                               const double *x, const double *slacks, int e, double D,
                               const int *cols, double *coefs, double *rhs, int *col_state,
                               int *removed, int mode, double tol);

// The violation of sum coefs_k v_k <= rhs (sense > 0) or >= rhs (sense <= 0) at the point: with
// normalize set it is divided by the largest |a_k| of the terms that can still move in the
// direction of sense (a sense of 0 moves as > 0), or by the largest slack weight |a_k| times the
// largest coefficient of the slack's row when that is larger and the row has more than one slack
// entry. With shift set column values, floors and ceilings are measured from `lower`. A slack
// coefficient is read as the weight of the slack's value, as in the row cut methods' shifted rows.
void divbandb_cut_violation(int e, int sense, const double *coefs, double rhs, const double *x,
                            const double *slacks, const double *lower, const double *upper,
                            const int *cols, double *score, int normalize, int shift,
                            MipBnbContext *ctx);

// The same score of a row whose slack entries stand as stored (a >= row's slack with the
// opposite sign: the raw slack, rhs less activity, that the cut adders substitute), as the path
// aggregation rows hold them. The plain score would read such a slack term against the point:
// the >= row itself, its slack entry alone, would score as violated by the row's own room.
void divbandb_stored_cut_violation(int e, int sense, const double *coefs, double rhs,
                                   const double *x, const double *slacks, const double *lower,
                                   const double *upper, const int *cols, double *score,
                                   int normalize, int shift, MipBnbContext *ctx);

#endif
