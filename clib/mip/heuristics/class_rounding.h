// The rounding of the candidate integer columns of the column classes that have a rule of their
// own, on a working point w with its slacks s (right-hand side minus activity) and objective z
// (model sense), kept consistent through bnbround_shift_column (rounding_passes.h):
//   - class 12 (kColDominatedDown): rounding down moves the other columns of the rows the column
//     supports to their bounds; the pass prices that, cheapest first, and rounds up where the rows
//     allow;
//   - the one-sided classes 14 and 15 (and 6, 21, 22 by their cost): the first neighbouring
//     integer when no row breaks, else the second, else through the two-row companion move.
//
// A row's sign here is bnbround_move_sense (a row owning a slack column reads as <= or >= on it);
// free rows are never looked at. Only candidates of the selected block are rounded.
#ifndef MIP_CLASS_ROUNDING_H
#define MIP_CLASS_ROUNDING_H

#include "mip/heuristics/paired_rounding.h"

struct MipBnbContext;

// Rounds the class-12 columns among the num_candidates `candidates`, each fractional by more than
// feas_tol / 1000: priced by what rounding down costs with the forced partner moves, cheapest
// first, and rounded up where none of its rows breaks (the dearest first), down otherwise.
// `records` (capacity `record_capacity`) holds the priced candidates. Returns 1 on success (also
// with nothing to do), 0 when a supported row holds a partner that cannot be forced to a finite
// bound of its safe side, or when the candidates reach (num_cols - 1) / 2 or the capacity; the
// point is then to be discarded.
int bnbround_round_class12_columns(MipBnbContext *ctx, int num_candidates, const int *candidates,
                                   PricedColumn *records, int record_capacity, double *w, double *s,
                                   double *z);

// Sets column j to `target` and, when that lowers it, moves every other column of each row j
// supports to the bound on its safe side (class 3 to its lower, any other to its upper bound).
// Returns the new z.
double bnbround_class12_move(MipBnbContext *ctx, double *w, double *s, double *z, int j,
                             double target);

// Rounds the one-sided candidates among the first num_candidates - num_tail `candidates` (classes
// 14 and 15; 6, 21 and 22 as 14 when obj_sign x cost > 0, else as 15) to the neighbouring integer
// that breaks no row at tolerance `tol`, the costlier one second, else by
// bnbround_round_short_column. A candidate none of them rounds is appended to list[*list_len]
// when `list` is given; without a list it ends the pass with 0. Returns 1 otherwise.
int bnbround_round_one_sided_columns(MipBnbContext *ctx, int num_candidates, int num_tail,
                                     const int *candidates, double *w, double *s, double *z,
                                     double tol, int *list_len, int *list);

// Rounds column x, which sits in exactly two two-entry inequality rows with one other column y,
// by moving y within the range both rows allow for the two integer values of x (equality rows of
// y absorbed by their cone column, work.cone_row_map), then x to the value y's new place allows.
// Returns 1 when both rows hold afterwards, 0 when nothing was done or when they do not (the
// moves then stay made).
int bnbround_round_short_column(MipBnbContext *ctx, int x, double *w, double *s, double *z,
                                double tol);

#endif
