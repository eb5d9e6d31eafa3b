// Objective-driven moves of integer columns on an integer-feasible working point x with its
// slack vector s and objective z (model sense), kept consistent through bnbround_shift_column
// (rounding_passes.h). A move is applied whole, with every row it touches holding within `tol`
// by the moves' own test, or not at all; the caller checks the final point.
//
// Terms: sc_j = obj_sign x cost_j (lower is better); a binary is an integer column whose current
// bounds are exactly 0 and 1; the objective threshold d = (|z| + 1) x 1e-6, or the smaller
// (|obj_sign x z - cutoff| + 1) x 1e-6 while a cutoff exists. A row's sense for these moves is 0
// for a tight row (kRowTight), else its own, then +1 for a row acting as <= and -1 for one acting
// as >= through its slack column; any change of a row of sense 0 breaks it.
#ifndef MIP_FLIP_IMPROVEMENT_H
#define MIP_FLIP_IMPROVEMENT_H

struct MipBnbContext;

// First phase: one pass over the integer columns; a binary whose cost pulls it to its other
// value, or a general column one step toward its better side, moves when no row breaks, or with
// a compensating move when exactly one row breaks. Second phase (only when every row holds every
// integer column, the objective levels exist and the objective step is positive): gaining 0/1
// flips repaired by paying flips of columns on their preferred value, at most 20 repairs per
// gaining flip and three gaining flips pending. Uses work.col_mark, left zero. Returns the
// number of first-phase moves.
int bnbround_improve_by_flips(MipBnbContext *ctx, double *x, double *s, double *z, double tol);

// Moves column j to `target` together with flips of binary partners in row r, the one row the
// move breaks (`pos`: r's position in j's entries, `a_rj` j's coefficient there), when the
// partners bring r back and the moves together gain more than `d`. Returns the number of
// accepted exchanges; 0 leaves everything unchanged.
int bnbround_compensating_move(int r, int j, int pos, double a_rj, double target,
                               MipBnbContext *ctx, double *x, double *s, double *z, double tol,
                               double d);

#endif
