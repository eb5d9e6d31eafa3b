// The cheap repair of a pump LP point before its integrality test: the listed rows are made
// feasible by moving columns that can move one way without harming other rows (column class 3
// only down, class 4 only up; an integer column lands on an integer), and the repaired point is
// accepted only when every row of the model holds within the tolerance. An accepted point is
// then improved by sliding its continuous one-sided columns toward their cheaper bound as far as
// the rows allow. Both work on the point in place and keep a vector of row residuals (right-hand
// side minus activity) up to date. Costs are the working model's current objective (during a
// pump round, the distance objective), bounds the context's current bounds.
#ifndef MIP_PUMP_REPAIR_H
#define MIP_PUMP_REPAIR_H

struct MipBnbContext;
struct RelaxationSnapshot;

// Repairs the primal values of `point` over the `row_count` rows of `rows`. `resid` (resid_size
// doubles, at least the working model's rows) receives the residuals, `positions`
// (positions_size ints, at least the columns) holds the candidates of one row; with less room the
// call returns 0 at once and leaves the point alone. Returns 1 when the repaired point holds
// every row within `tol`: its objective field is then the model's objective there,
// relax.relax_violation is `tol` and the continuous improvement has run. Returns 0 otherwise (the
// repair's moves stay in the point).
int bnbheu_pump_repair_point(MipBnbContext *ctx, RelaxationSnapshot *point, int row_count,
                             const int *rows, double *resid, int *positions, int resid_size,
                             int positions_size, double tol);

// Moves every continuous column of class 3 or 4 toward the bound its cost prefers, as far as no
// row (read on its slack column where it owns one) breaks by more than feas_tol; `resid`, `x` and
// the point's objective follow. A move that no row and no finite bound limits is not taken.
void bnbheu_pump_improve_continuous(MipBnbContext *ctx, double *x, double *resid,
                                    RelaxationSnapshot *point);

#endif
