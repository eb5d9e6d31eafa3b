// The polish of an incumbent by fixing and re-solving. Every integer column is fixed at the
// incumbent's value and the relaxation solved, so that the continuous columns take their best
// values for that integer assignment; then, where the integer columns allow cheap moves (every
// unfixed one has a single entry, or some can be moved one way without breaking a row), single
// flips of the fixed columns led by their reduced costs are solved one after the other, and each
// flip that does not worsen the objective is kept. Every better point goes to the incumbent
// update, so the incumbent never gets worse. The model's integer bounds and basis come back as
// they were found.
#ifndef MIP_INCUMBENT_POLISH_H
#define MIP_INCUMBENT_POLISH_H

struct MipBnbContext;

// Location code of the points the polish offers (it shares the rounding's).
constexpr int kFoundByPolish = 4;

// Polishes the incumbent. `time_limit` (seconds from the solve's start, negative none) bounds
// each relaxation; `save_basis` nonzero saves the model's basis before and loads it after.
// *found is 0 (the caller judges success by the incumbent's change). int_area holds the new
// integer bounds (2 x integer columns) and, with save_basis, two bases (columns, rows and cut
// rows each); dbl_area must hold more than rows + 2 x columns values. Returns 0 at once, nothing
// changed, when the areas are too small, there is no incumbent, no unfixed continuous column has
// a cost, or the basis cannot be read. Returns 0, 2023 when a relaxation was interrupted, or the
// incumbent update's error.
int bnbheu_polish_incumbent(MipBnbContext *ctx, double time_limit, int save_basis, int *found,
                            int *int_area, double *dbl_area, int int_area_size, int dbl_area_size);

// 1 when moving `column` from primal[column] to new_value keeps every row that holds it within
// `tol`, given each row's slack (right-hand side minus activity) in `slack`; 0 when a row would
// break, and always for an equality row or a row that may become one. Free rows are ignored.
int bnbheu_column_move_keeps_rows(const MipBnbContext *ctx, int column, double new_value,
                                  const double *primal, const double *slack, double tol);

// The integer an incumbent value is fixed at: the nearest, a half toward zero (2.5 gives 2,
// -2.5 gives -2, -2.7 gives -3).
double bnbheu_polish_nearest(double v);

#endif
