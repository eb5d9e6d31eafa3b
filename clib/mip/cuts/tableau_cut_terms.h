// The small row steps of the tableau cuts: a row written in variables shifted to their bounds
// (the form the rounding cut former reads), and two measures of a formed cut at the
// relaxation's point: its efficacy (the violation scaled by the largest coefficient that can
// still move to ease it) and the removal of the terms whose variables sit at a 0 or 1 bound.
// They keep nothing between calls and allocate nothing.
#ifndef MIP_TABLEAU_CUT_TERMS_H
#define MIP_TABLEAU_CUT_TERMS_H

#include <cstdint>

struct MipBnbContext;
struct SeparationWorkspace;

// Writes the row sum coefs_k v_{idx_k} (rhs) in the shifted variables y = x - lower in
// [0, ranges_k]: entries below n are columns, entry n + r the slack of row r (a model row below
// the context's row count, else pool cut r - m). A column's lower-bound term leaves *rhs. A
// column without a lower bound but with an upper bound u is reflected: lower_j becomes -u and
// x_j and its coefficient are negated (the caller restores lower and x after use); a column
// without any finite bound gets range 0 and makes the result 0, its term stays in the row. A
// slack's range is its row's slack room (0 for an equation); with `negate`, the slack of a
// greater-or-equal row has its coefficient negated. ranges may be null. Returns 1, or 0 when
// some column has no finite bound.
int32_t divbandb_shift_to_bounds(const MipBnbContext *ctx, double *lower, const double *upper,
                                 double *x, double *ranges, double *rhs, int32_t count,
                                 const int32_t *idx, double *coefs, int32_t negate, int32_t n);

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

// Removes the tiny coefficients of the cut sum coefs_k x_{idx_k} <= *rhs (sense > 0; >= for a
// negative sense), those below min(1e-5, 1e-6 times the largest), when the cut loses at most
// min(1e-4, violation / 1000) of its violation at x by it: a term that pushes against the cut is
// dropped with its lower-bound part moved into *rhs; a term that eases it moves to the binary (or
// general-integer) column of its variable upper bound when the workspace has a usable one, the
// entry taking that column when the cut has none, or else leaves with its upper-bound part in
// *rhs. Entries at or beyond the column count are slacks and stay. Uses the workspace's
// col_scratch (zero on entry and on return). Returns the number of coefficients changed.
int32_t divbandb_substitute_small_terms(const MipBnbContext *ctx, SeparationWorkspace *ws,
                                        int32_t sense, double *rhs, int32_t count, int32_t *idx,
                                        double *coefs, const double *x, double violation);

#endif
