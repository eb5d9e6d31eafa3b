// The rounding cut former: one row (a constraint of the relaxation, an aggregation of rows or a
// row of the optimal tableau) into at most one cutting plane by complemented mixed-integer
// rounding. The row is read in bound-shifted variables, some of its variables are complemented,
// a divisor is chosen among its integer coefficients, the row is divided and rounded
// (rounding_cut_divisor.h and the roundings it runs), the complementation is undone and the cut
// is kept only when its scaled violation at the point exceeds a threshold. The former adds
// nothing to the pool: its caller checks, tags and adds the cut. It keeps no state between calls
// and allocates nothing; a work area that is too short only disables the steps that need it.
#ifndef MIP_ROUNDING_CUT_FORMER_H
#define MIP_ROUNDING_CUT_FORMER_H

#include <cstdint>

#include "mip/cuts/rounding_cut_measures.h"

struct MipBnbContext;
struct SeparationWorkspace;
struct SolverModel;

// Forms the rounding cut of the row sum coefs_j y_j <= rhs (sense >= 1) or >= rhs (sense <= 0;
// a sense of 0 reads as >=) over the n entries idx (all >= 0 on entry: columns below the
// context's column count, row slacks above) with the shifted variables y_j = x_j - lower_j in
// [0, ranges_j], row slacks |slack_i| (slack may be null).
//  - ws: the current bounds and variable-bound links the complementation and the coefficient
//    rules consult; null for none (the tableau rows).
//  - cut (n doubles, out), *cut_rhs (out), *status (out): 0 no cut, -1 cut >= *cut_rhs, +1 cut
//    <= *cut_rhs (the sense of the row), over the same entries and shifted variables.
//  - tol: the base integrality tolerance of the rounding (the context's cut_small_tol), also the
//    threshold below which a positive cut right-hand side becomes 0; min_violation: the scaled
//    violation a cut must exceed to be returned.
//  - work, work_len: scratch of at least n doubles for mixed rounding cuts; the right-hand-side
//    repair needs more than 2n, the tightened variant 3n.
//  - accept_first: return whatever the first pass forms, violated enough or not.
//  - restrict_continuous: no mixed rounding cut for a row whose positive continuous activity
//    exceeds what its integer terms can absorb.
// coefs and idx are read and written during the call and hold their input values on return.
void divbandb_form_rounding_cut(MipBnbContext *ctx, SeparationWorkspace *ws, int32_t n,
                                double *coefs, const double *x, const double *slack,
                                const double *lower, double rhs, int32_t sense,
                                const double *ranges, double *cut, double *cut_rhs, int32_t *idx,
                                int32_t *status, double tol, double min_violation, double *work,
                                int32_t work_len, int32_t accept_first,
                                int32_t restrict_continuous);

// The state that the complementation passes of one call share.
struct RoundingPassState {
  int32_t pass_on[3] = {1, 1, 1};  // the switches of passes 1, 2 and 3
  double max_coef = 0;             // M: the largest coefficient magnitude of the taking part
  double mu = 1e30;  // the smallest magnitude of an integer-like entry with a positive value
  int32_t has_continuous = 0;
  int32_t fractional = 0;
};

// Complementation of pass p (1 to 3): entries closer to the upper end of their range (pass 1),
// or by the pass's rule for continuous entries; writes the first version of the cut array (the
// positive coefficients) and may switch passes 2 and 3 off. *beta follows every flip.
void divbandb_rounding_complement(RoundingRow *row, int32_t pass, double *beta,
                                  RoundingPassState *st, double *cut);
// Moves a right-hand side that is almost 0 away from it by further flips (needs a work area of
// more than 2n doubles).
void divbandb_rounding_repair_rhs(RoundingRow *row, int32_t pass, double *beta,
                                  const RoundingPassState &st, double *cut, double *work,
                                  int32_t work_len);
// Undoes the complementation of a formed cut (status -1), restores the row's coefficients and
// normalises the cut: divided by the greatest common divisor of an all-integer cut, reduced to
// its integer part where that is more violated, a positive right-hand side at most tol set to 0.
void divbandb_rounding_finish(RoundingRow *row, double *cut, double *cut_rhs, int32_t *status,
                              double tol);

// Writes a cut over shifted variables back over the unshifted columns and row slacks: a column
// with a finite non-zero lower bound moves l a_j to the right-hand side, a reflected column
// (lower bound infinite, upper finite) changes sign and moves ub a_j, the slack of a row with a
// negative sense sign (row_signs, by row) or of a pool cut of sense 'G' (entries at or beyond
// row_count + ncols) changes sign. ncols -1: every entry is a column. Returns n.
int32_t divbandb_shift_row_bounds(int32_t ncols, int32_t row_count, const double *lower,
                                  const double *upper, double *rhs, int32_t n, const int32_t *idx,
                                  double *coefs, const int32_t *row_signs, SolverModel *model);

#endif
