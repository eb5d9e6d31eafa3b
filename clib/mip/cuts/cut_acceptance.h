// The acceptance check every candidate cut of a separator passes through when the separator
// keeps only the best of several: it drops negligible coefficients, rejects weakly violated
// candidates and equations, turns a candidate in one integer column into a bound candidate of
// the record, scores the rest and stores a candidate that beats the record's cut. The owner of
// the record adds its cut afterwards through divbandb_add_cut; the bound candidates go to
// divbandb_apply_bound_candidates. Also the two violation measures of a cut.
#ifndef MIP_CUT_ACCEPTANCE_H
#define MIP_CUT_ACCEPTANCE_H

#include "mip/context/cut_contract.h"

struct MipBnbContext;

// Entry k of a cut names column cols[k] < n, or the slack of model row cols[k] - n; the
// context's integer index map says which are integer. `sense` > 0 reads sum <= rhs, < 0 sum >= rhs,
// 0 is an equation (never kept). `violation` is by how much the point x violates the cut.
//  - coefs: entries not above drop_tol in magnitude are set to 0 in place.
//  - lower, upper, x: indexed by column (the node's bounds and the separated point).
//  - widths: per entry, the width of its variable as the caller sees it, or null; given, a
//    width of 0 marks a fixed entry and a one-column candidate is read in the shifted variable
//    the caller's width describes.
//  - copy_cols: nonzero to store the column indices along with the coefficients.
// A fixed column entry (not counted) still carries its terms: its a_j l_j moves to the right-hand
// side before a one-column candidate becomes a bound. A one-column bound whose value lies beyond
// the integer bound range is not recorded. Returns 1 when the candidate became the record's cut,
// else 0 (rejected, not better, or handled as a bound candidate).
int cutgen_check_cut(CutCandidate *rec, int sense, int nnz, const int *cols, double *coefs,
                     double rhs, const char *tag, double violation, double min_violation,
                     double drop_tol, double int_tol, const double *lower, const double *upper,
                     const double *x, const double *widths, int n, int copy_cols,
                     MipBnbContext *ctx);

// Lists the bound candidate `code` (j a new upper bound on column j, ~j a new lower bound) with
// value v in rec's bound list: a listed code keeps the tighter value, a full list drops the
// change.
void cutgen_list_bound(CutCandidate *rec, int code, double v);

// sum coefs[k] x[cols[k]] - rhs, also stored in *out.
double cutgen_cut_violation(int nnz, const double *coefs, double rhs, const double *x,
                            const int *cols, double *out);
// The same sum, with each point value less its lower bound when `shift` is set, divided by the
// largest |a_k| of the entries that can lower the activity (a_k > 0 above its lower bound,
// a_k < 0 below its upper bound) when that exceeds 1e-6. Also stored in *out.
double cutgen_scaled_violation(int nnz, const double *coefs, double rhs, const double *x,
                               const double *lower, const double *upper, const int *cols,
                               double *out, int shift);

#endif
