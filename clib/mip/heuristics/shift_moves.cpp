// The column moves of the shift-and-propagate search (see shift_moves.h).
#include "mip/heuristics/shift_moves.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"
#include "model/solver_model.h"

namespace {

// Below this step a column counts as already at its target, so a column sitting at its bound is
// not shifted for nothing.
constexpr double kLeastMove = 1e-6;

// The tail advances before the write, so it always indexes the newest entry and wraps from m - 1
// to 0. Callers test the queued flag first, which keeps a waiting row from being entered twice. A
// row without integer entries gets scan -1, as there is nothing in it to look at.
void enqueue(ShiftRowQueue *q, int i, int m) {
  q->tail = q->tail + 1 == m ? 0 : q->tail + 1;
  q->queue[q->tail] = i;
  q->queued[i] = 1;
  q->scan[i] = q->int_count[i] > 0 ? 0 : -1;
}

// Moves column k to v, the residuals of all its rows below m following.
void shift_to(const MipBnbContext *ctx, double *x, double *res, int k, double v, int m) {
  // The residuals need the old x[k], so x[k] is overwritten only after the loop.
  bnbheu_shift_for_rows(ctx, k, m, [&](int i, double c) { res[i] += (x[k] - v) * c; });
  x[k] = v;
}

// Moves the columns of row i other than j to the bound their class can always take.
void release_row_partners(const MipBnbContext *ctx, double *x, double *res, int i, int j, int m,
                          const double *col_lb, const double *col_ub) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  for (int e = rm->start[i]; e < rm->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rm->index[e]);
    if (k == j) continue;
    const double bound =
        bnbround_col_class(ctx->lpdata, k) == kColLockedUp ? col_lb[k] : col_ub[k];
    // An infinite bound would destroy the residuals; a column already at its bound has nothing to
    // change.
    if (std::fabs(bound) >= kActivityInfinity || x[k] == bound) continue;
    shift_to(ctx, x, res, k, bound, m);
  }
}

}  // namespace

// Truncation goes toward zero, so a negative fraction needs the extra step down: -1.5 gives -2 or
// -1. At an upper bound of 5, x = 5 gives 4 or 5, keeping the upper choice within the bound.
double bnbheu_shift_rounded_value(double x, double lb, double ub, int up) {
  const double f = std::trunc(x);
  if (lb >= f) return lb + up;
  if (f < ub) return (f <= x ? f : f - 1) + up;
  return ub - 1 + up;
}

void bnbheu_shift_fix_column(const MipBnbContext *ctx, int m, int j, double *lo, double *hi,
                             const double *x, double *result, int up, ShiftRowQueue *q, double tol,
                             const double *col_lb, const double *col_ub) {
  result[j] = bnbheu_shift_rounded_value(x[j], col_lb[j], col_ub[j], up);
  const std::vector<int> &sense = ctx->lpdata.row_sense;
  bnbheu_shift_for_rows(ctx, j, m, [&](int i, double c) {
    // One unbounded side freezes both sides of the row.
    if (lo[i] == -kShiftUnbounded || hi[i] == kShiftUnbounded) return;
    // Rounding up with c > 0, or down with c <= 0, raises the smallest activity: the high side
    // loses room; the other two cases lower the largest activity: the low side loses room.
    const bool high_side = (c > 0) == (up != 0);
    // The box is one unit wide, so fixing the column takes exactly |c| from one side.
    const double a = std::fabs(c);
    const bool needed = high_side ? sense[i] != kSenseGreater : sense[i] != kSenseLess;
    if (needed) {
      if (q->open != 0 && !q->queued[i]) enqueue(q, i, m);
      // This tests the range as it will be after the update below: with c = 3 and hi = 2, rounding
      // up leaves -1, which no choice of the other columns can repair. Later rows still get their
      // ranges updated but are no longer queued.
      if (high_side ? a > hi[i] + tol : a > tol - lo[i]) q->open = 0;
    }
    if (high_side)
      hi[i] -= a;
    else
      lo[i] += a;
  });
}

void bnbheu_shift_move_column(const MipBnbContext *ctx, double *x, double *res, int j, double v,
                              int m, const double *col_lb, const double *col_ub) {
  const std::vector<int> &sense = ctx->lpdata.row_sense;
  const double old = x[j];
  bnbheu_shift_for_rows(ctx, j, m, [&](int i, double c) {
    res[i] += (old - v) * c;
    // For a row with sense +1 and c < 0, lowering j raises the activity and eats the residual. The
    // partner shifts add to the same residuals, and as they skip j, the stale x[j] does no harm
    // until it is set below.
    if (v < old && c * sense[i] < 0) release_row_partners(ctx, x, res, i, j, m, col_lb, col_ub);
  });
  x[j] = v;
}

int bnbheu_shift_can_raise(const MipBnbContext *ctx, const double *x, const double *res, int j,
                           int m, double tol, double b) {
  const std::vector<int> &sense = ctx->lpdata.row_sense;
  bool fits = true;
  bnbheu_shift_for_rows(ctx, j, m, [&](int i, double c) {
    // The left side is the residual after the move, signed so that negative means violated: x = 2,
    // b = 2, c = 3 and residual 2 give -1 under sense +1, a refusal.
    if (((x[j] - (b + 1)) * c + res[i]) * sense[i] < -tol) fits = false;
  });
  return fits ? 1 : 0;
}

void bnbheu_shift_improve_column(const MipBnbContext *ctx, int j, double *x, double *res, int m) {
  const BbLpData &lp = ctx->lpdata;
  const int cls = bnbround_col_class(lp, j);
  if (cls != kColLockedUp && cls != kColLockedDown) return;
  const double d = bnbround_cost(ctx, j) * lp.obj_sign;
  if (d == 0) return;
  const int p = bnb_int_index(ctx, j);
  const double lb = p >= 0 ? ctx->ipdata.int_lower[p] : ctx->node.col_lower[j];
  const double ub = p >= 0 ? ctx->ipdata.int_upper[p] : ctx->node.col_upper[j];
  // Steps start from the truncated value, so 2.4 goes to 3 or to 1 before the bounds clip it.
  const double v = d > 0 ? std::min(ub, std::trunc(x[j]) + 1) : std::max(lb, std::trunc(x[j]) - 1);
  if (std::fabs(v - x[j]) <= kLeastMove) return;
  const double tol = ctx->settings.feas_tol;
  bool fits = true;
  bnbheu_shift_for_rows(ctx, j, m, [&](int i, double c) {
    // A zero coefficient cannot change the row, so a row already violated must not block the move
    // through it.
    if (c == 0) return;
    const double r = res[i] + (x[j] - v) * c;
    // Equality needs its own two-sided test, because the sense product only checks one direction.
    if (lp.row_sense[i] == kSenseEqual ? std::fabs(r) > tol : r * lp.row_sense[i] < -tol)
      fits = false;
  });
  if (fits) shift_to(ctx, x, res, j, v, m);
}
