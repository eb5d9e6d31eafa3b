// Two small measures of a cut read at the relaxation's point: its efficacy (the violation scaled
// by the largest coefficient that can still move to ease it) and the removal of the terms whose
// variables sit at a 0 or 1 bound. The tableau cut routines use them on the cuts they form
// before a cut is scored or stored; both keep nothing between calls and allocate nothing.
#ifndef MIP_TABLEAU_CUT_TERMS_H
#define MIP_TABLEAU_CUT_TERMS_H

#include <cstdint>

struct MipBnbContext;

// The violation of the cut sum coefs_k x_{idx_k} <= rhs (sense > 0) or >= rhs (sense <= 0) at x,
// divided by the largest |coef| of a variable that can still move to ease the cut (for a <= cut
// a positive coefficient above its lower bound, a negative one below its upper bound) when that
// exceeds 1e-6. Positive when x violates the cut. idx are columns.
void divbandb_cut_efficacy(int32_t count, int32_t sense, const double *coefs, double rhs,
                           const double *x, const double *lower, const double *upper,
                           const int32_t *idx, double *result);

// Weakens the cut (sense as above; a negative sense reads as >=, any other as <=) by setting to
// 0 the coefficient of every column at a bound where the term cannot tighten it: a term that
// pushes against the cut on a column at x = lower = 0 is dropped, a term that eases it on a
// column at x = upper = 1 moves into *rhs. With reduced costs, only columns whose reduced cost
// keeps them at that bound lose their term. Entries at or beyond the context's column count are
// row slacks and stay as they are.
void divbandb_drop_bound_terms(const MipBnbContext *ctx, int32_t sense, double *rhs, int32_t count,
                               const int32_t *idx, double *coefs, const double *x,
                               const double *lower, const double *upper,
                               const double *reduced_costs);

#endif
