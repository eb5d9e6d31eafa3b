// Coefficient tightening at the root: an inequality row whose integer column j cannot fill it
// alone becomes tight at the column's bound. In a <= row (a G row is read negated) with j's
// coefficient a > 0 and the rest of the row at most R over the global bounds: when the row
// already holds with j one step below its upper bound u (R + a (u - 1) < b) but not for every
// value (R + a u > b), d = b - R - a (u - 1) comes off both a and b u; the rewritten row has
// the same integer points in the box (every value of j below u gets room a - d >= 0 per step
// less, which the rest never fills) and a stronger relaxation. A negative coefficient is
// treated the same way at the lower bound. The rows change for the whole tree, so this runs
// at the root only, and only on a working model that is not the caller's own.
//
// Every change goes to the row data (both sparse copies, the right-hand side and the row's
// activity sums), the working model and the relaxation's row duals (the row's become 0).
#ifndef MIP_COEFFICIENT_TIGHTENING_H
#define MIP_COEFFICIENT_TIGHTENING_H

struct MipBnbContext;

// Sets column `column`'s coefficients in rows[0..count-1] to values: in the column-wise copy
// when `in_copy` is set and the copy exists, and in the working model. Returns 0, or 2015 when
// the working model refuses them.
int bandb_set_column_coefficients(MipBnbContext *ctx, int column, int count, const int *rows,
                                  const double *values, int in_copy);

// Sets row r's coefficient of column j to `value` and its right-hand side to `rhs` everywhere
// (both sparse copies, the working model; the row's duals in the relaxation become 0) and
// refreshes the row's activity sums and whole-slack mark. 0, or 2015 when the row does not hold
// the column or the working model refuses the change.
int bandb_change_row_coefficient(MipBnbContext *ctx, int r, int j, double value, double rhs);

// The pass over the switched columns of the link records (branch.implied_lower_list), each
// read from its two link rows: x = 0 while its binary y = 0, x >= w while y = 1. In any other
// inequality row of x, read as a <= row whose other columns reach at most M1 with y at 1 and
// M0 with y at 0 (x then 0): a negative coefficient a of x with a w + M1 < b becomes
// -(M1 - b) / w (every x >= w still satisfies the row, and the row is tight at x = w);
// otherwise, when y is in the row and y = 0 leaves a slack t = b - M0, the row gains t (1 - y).
// Both keep every point of the model and cut its relaxation. Returns and errors as below.
int bandb_tighten_link_coefficients(MipBnbContext *ctx, int *error);

// One pass over the inequality rows with the global bounds of the context, after the link pass
// above. Returns 1 when a coefficient changed, else 0; *error receives 2015 when the working
// model refuses a change (the pass stops there), else 0.
int bandb_tighten_coefficients(MipBnbContext *ctx, int *error);

#endif
