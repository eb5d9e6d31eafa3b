// Shift-and-propagate rounding: turns a relaxation point into an integer-feasible point by
// rounding the integer columns one by one while the rows' activity ranges propagate what each
// rounding leaves for the others, then repairs the rows still violated by shifting columns and
// improves the point by one-unit moves of its one-sided columns. The root cut rounds call it on
// the relaxation point and its reduced costs; a feasible point that beats the incumbent is
// offered to the incumbent update (location kFoundByRounding).
//
// The point changes only through the column moves of shift_moves.h. The row-wise copy of the
// working data is reordered during the call (the integer entries of each row first, by
// decreasing absolute coefficient) and put back in its column order before any offer: its
// coefficients are never rewritten, so nothing else ever reads a changed row. Only the model rows
// below m are read; the model itself, its bounds and the branch-and-bound data are left as they
// were.
#ifndef MIP_SHIFT_HEURISTIC_H
#define MIP_SHIFT_HEURISTIC_H

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// The ints bnbheu_shift_heuristic needs in its int work: the column list, a queued flag per row,
// the row queue and a scan position per row.
int bnbheu_shift_int_work(int num_cols, int m);

// The driver. iwork (iwork_len ints, at least bnbheu_shift_int_work) and row_int_count (m ints)
// are the caller's; the doubles are the call's own. m: the model rows to consider (cut rows
// excluded); tol: the row tolerance (the callers pass feas_tol); col_lb, col_ub: the current
// bounds; point and rc: the relaxation point and its reduced costs. Returns 0 when nothing was
// found (also for a model with nonlinear rows or cones, or a short int work), 1 when an
// integer-feasible point was found and not taken, 2 when it was offered and became the incumbent.
// *error receives 0 or the error of the incumbent update (2017, 2023, ...).
int bnbheu_shift_heuristic(MipBnbContext *ctx, int *iwork, int iwork_len, int m, double tol,
                           int *row_int_count, const double *col_lb, const double *col_ub,
                           const double *point, const double *rc, int *error);

// The search on a prepared row-wise copy (integer entries first in each row, their number in
// row_int_count). point: in, the relaxation point; out, the integer point when it returns 1.
// rc is a copy the search may change; half_width the half-width of a continuous column's box
// (0 from the driver). Returns 1 when the point holds an integer-feasible point, else 0.
int bnbheu_shift_search(MipBnbContext *ctx, int m, double *point, const int *row_int_count,
                        int *iwork, double *rc, double half_width, double tol, const double *col_lb,
                        const double *col_ub);

// The same driver on the snapshot's point and reduced costs with the current bounds and the
// model rows, its work arrays its own: what the cut rounds call.
int bnbheu_shift_relaxation_point(MipBnbContext *ctx, int *error);

// The shift of the relaxation point as a member of the heuristic family (heuristic_family.h).
int bnbheu_shift_run(const MipView &view, HeuristicCall &call);

#endif
