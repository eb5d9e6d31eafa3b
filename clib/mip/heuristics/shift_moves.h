// The column moves of the shift-and-propagate search (shift_heuristic.h): the only routines
// through which the search changes its point. They work on one point x of the branch-and-bound
// model (a value per column) and on per-row data the search keeps:
//   res  the residual right-hand side minus activity at x;
//   lo   the residual at the largest activity the columns' rounding boxes allow (rhs - max);
//   hi   the residual at the smallest one (rhs - min). -1e30 (lo) and 1e30 (hi) mark a side that
//        is unbounded; such a row is no longer updated.
// Only model rows below the caller's row count m are read (cut rows lie beyond it), and free rows
// are skipped by all of them. A column's entries come from the working copy's column-wise matrix
// (or the model's arrays), a row's from its row-wise copy; senses are BbLpData::row_sense.
#ifndef MIP_SHIFT_MOVES_H
#define MIP_SHIFT_MOVES_H

#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"

// The marker of an activity side that no longer bounds anything.
constexpr double kShiftUnbounded = 1e30;

// Calls visit(row, coefficient) for each entry of column j in a non-free model row below m.
template <typename Visit>
void bnbheu_shift_for_rows(const MipBnbContext *ctx, int j, int m, Visit visit) {
  const RoundColumn col = bnbround_column(ctx, j);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    if (i >= m || ctx->lpdata.row_sense[i] == kSenseFree) continue;
    visit(i, col.values[e]);
  }
}

// The row queue of the propagation: a circular array of m row numbers, a per-row queued flag, a
// per-row scan position (the next integer entry of the row to look at, -1 when done) and the
// per-row count of integer entries (which the search keeps at the front of each row).
struct ShiftRowQueue {
  int *queued = nullptr;
  int *queue = nullptr;
  int head = 0;
  int tail = 0;
  int *scan = nullptr;
  const int *int_count = nullptr;
  double open = 0;  // while non-zero, rows whose needed room a fixing consumes are queued
};

// The value an integer column at x with bounds [lb, ub] rounds to: down (up 0) or up (up 1) from
// the integer below x, kept so that both values lie in the bounds.
double bnbheu_shift_rounded_value(double x, double lb, double ub, int up);

// Rounds integer column j, whose box [f, f + 1] around x_j the ranges hold, down (up 0) or up
// (up 1): the value goes into result[j], the rows' ranges lose the room the fixing consumes, and
// each row whose sense needs that room is queued while q->open is non-zero. q->open drops to 0
// when the fixing leaves such a row unsatisfiable even at its best.
void bnbheu_shift_fix_column(const MipBnbContext *ctx, int m, int j, double *lo, double *hi,
                             const double *x, double *result, int up, ShiftRowQueue *q, double tol,
                             const double *col_lb, const double *col_ub);

// Moves column j to v, res following. When v lies below x_j, every row where lowering j works
// against the row's sense has its other columns moved to the bound their class can always take
// (lower for class 3, upper otherwise; an infinite bound leaves the column alone), with the
// residuals of all their rows following.
void bnbheu_shift_move_column(const MipBnbContext *ctx, double *x, double *res, int j, double v,
                              int m, const double *col_lb, const double *col_ub);

// 1 when column j can take the value b + 1 without any inequality row of it falling short by
// more than tol; equality rows never refuse.
int bnbheu_shift_can_raise(const MipBnbContext *ctx, const double *x, const double *res, int j,
                           int m, double tol, double b);

// A one-unit move of a one-sided column (class 3 or 4) in the direction of its cost's sign (up
// for a positive cost in the minimising sense, down for a negative one), within its integer
// bounds; dropped when it moves x_j by at most 1e-6 or breaks a row by more than feas_tol (an
// equality row breaks when its residual leaves [-feas_tol, feas_tol]).
void bnbheu_shift_improve_column(const MipBnbContext *ctx, int j, double *x, double *res, int m);

#endif
