// Bounds from the rows of quadratic blocks that are sums of squares. Such a row, read in the
// direction in which it bounds a convex set (a >= row negated, an equality as its <= half), is
// sum_k Q_k x_k^2 + a.x <= b with every Q_k > 0 (Q_k half the term's coefficient, turned). Over
// the box, a.x is at least its least value A, and every other square at least its least value
// over its own bounds, so each term's column holds Q_k x_k^2 <= b - A - sum_(i != k) Q_i m_i,
// which bounds |x_k|. The room gets the feasibility tolerance (relative to the right-hand side)
// so that a point the search accepts within that tolerance keeps its place; a bound of 1000 or
// more is not used (the row's rounding error outweighs it there), nor one that would cross the
// column's other bound. A row whose linear part has no least value over the box gives nothing.
#ifndef MIP_CONE_ROW_TIGHTENING_H
#define MIP_CONE_ROW_TIGHTENING_H

struct MipBnbContext;

// One pass over the working model's quadratic rows of that form, on the working bounds lower and
// upper: a continuous column's bound and the row data change together; an integer column's
// bound, rounded inward to a whole value, goes through the integer bound record of the root (the
// working model follows). The forms are classified once per model. Returns kConeRowIntBounds
// when an integer bound changed, else 1 when a continuous bound did, else 0; *error receives
// 2015 when the working model refuses a change, else 0.
constexpr int kConeRowIntBounds = 2;
int bandb_cone_row_tightening(MipBnbContext *ctx, double *lower, double *upper, int *error);

// Whether every quadratic block of the objective is a sum of squares in the direction of the
// objective's sense (true without such blocks): the quadratic part then never works against the
// objective's sense, so a point that beats a cutoff has its linear part beat the cutoff too.
bool bandb_objective_squares_only(MipBnbContext *ctx);

#endif
