// The pump's point repair (see pump_repair.h).
#include "mip/heuristics/pump_repair.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"
#include "mippresolve/point_checks.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

// Moves an LP point in place until the listed rows hold, then slides continuous columns toward a
// better objective. bnbheu_pump_repair_point fills the residuals once; after that repair_row
// changes the point through move_column, which keeps x and residuals in step, so later rows see
// the effect of earlier moves. Acceptance rests on a final check over the rows, not on each single
// repair having succeeded. The improvement comes last because it adjusts residuals and objective
// by differences and needs both to be correct on entry.
constexpr double kMinStep = 1e-6;
constexpr double kNoLimit = 1e20;  // a step this long was limited by no row and no bound

// A model without a cost array counts as having zero costs, under which repair_row picks no column
// and improving_step returns 0.
double cost(const MipBnbContext *ctx, int j) {
  return ctx->model->obj_coef ? ctx->model->obj_coef[j] : 0.0;
}

bool is_one_sided(int cls) {
  return cls == kColLockedUp || cls == kColLockedDown;
}

// With r as right-hand side minus activity, a less-or-equal row with side 10 and activity 12 has r
// = -2 and is violated. Rows of other senses are never reported here.
bool violated(int sense, double r, double tol) {
  return (sense == kSenseLess && r < -tol) || (sense == kSenseGreater && r > tol);
}

// The value that makes row i tight by column j (entry a), rounded the way its class moves for an
// integer column and kept in its bounds.
double repair_target(const MipBnbContext *ctx, int j, int cls, double a, double x_j, double r) {
  // For 4x <= 10 at x = 3 the residual is -2, so the target is 3 - 2/4 = 2.5; an integer column
  // that moves down lands on 2, past the tight point, so the row still holds.
  const double lo = ctx->node.col_lower[j], up = ctx->node.col_upper[j];
  double v = std::clamp(x_j + r / a, lo, up);
  if (bnb_int_index(ctx, j) >= 0) {
    v = cls == kColLockedDown ? std::ceil(v) : std::floor(v);
    v = std::clamp(v, lo, up);
  }
  return v;
}

void move_column(const MipBnbContext *ctx, int j, double v, double *x, double *resid) {
  const RoundColumn col = bnbround_column(ctx, j);
  // The residuals need the old x[j], so they are updated before it is overwritten.
  for (int e = 0; e < col.count; ++e) resid[col.row(e)] -= col.values[e] * (v - x[j]);
  x[j] = v;
}

// Repairs row i by the one-sided columns of its entries, cheapest harmful move first.
void repair_row(const MipBnbContext *ctx, int i, double *x, double *resid, int *positions,
                double tol) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  const int first = rm->start[i];
  int count = 0;
  for (int q = first; q < rm->start[i + 1]; ++q) {
    const int j = lmatrix_plain_index(rm->index[q]);
    if (ctx->node.col_lower[j] == ctx->node.col_upper[j]) continue;
    if (is_one_sided(bnbround_col_class(lp, j))) positions[count++] = q - first;
  }
  const double sigma = lp.obj_sign;
  while (count > 0 && violated(lp.row_sense[i], resid[i], tol)) {
    int best = -1;
    double best_score = 0;
    for (int c = 0; c < count; ++c) {
      const int q = first + positions[c];
      const int j = lmatrix_plain_index(rm->index[q]);
      const double unit = sigma * cost(ctx, j) / std::fabs(rm->value[q]);
      const double score = bnbround_col_class(lp, j) == kColLockedUp ? unit : -unit;
      if (score < best_score) best = c, best_score = score;
    }
    if (best < 0) return;
    const int q = first + positions[best];
    // The chosen candidate is replaced by the last one, so each column is tried at most once per
    // row and the loop must end.
    positions[best] = positions[--count];
    const int j = lmatrix_plain_index(rm->index[q]);
    const int cls = bnbround_col_class(lp, j);
    const double v = repair_target(ctx, j, cls, rm->value[q], x[j], resid[i]);
    // A target equal to x[j], as for a column already at its bound, or against the class's
    // direction is dropped, and the next candidate is tried.
    if (cls == kColLockedDown ? v > x[j] : v < x[j]) move_column(ctx, j, v, x, resid);
  }
}

// The step of column j toward its cheaper bound (x moves to x - step), cut back where a row
// would break.
double improving_step(const MipBnbContext *ctx, int j, const double *x, const double *resid) {
  const BbLpData &lp = ctx->lpdata;
  const double g = lp.obj_sign * cost(ctx, j);
  double d = 0;
  if (g > 0) d = x[j] - ctx->node.col_lower[j];
  if (g < 0) d = x[j] - ctx->node.col_upper[j];
  if (std::fabs(d) <= kMinStep) return 0;
  const RoundColumn col = bnbround_column(ctx, j);
  const double tol = ctx->settings.feas_tol;
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    const double a = col.values[e];
    if (lp.row_sense[i] == kSenseFree || a == 0) continue;
    const int m = bnbround_move_sense(lp, i);
    if ((resid[i] + a * d) * m >= -tol) continue;
    // Cuts the step to where the residual reaches zero: with m = 1, residual 4, a = -2 and d = 3,
    // the residual would become -2, so d shrinks to 2. The bound at 0 keeps a row that is already
    // broken from reversing the step.
    d = m * a >= 0 ? std::min(0.0, std::max(-resid[i] / a, d))
                   : std::max(0.0, std::min(-resid[i] / a, d));
    if (std::fabs(d) <= kMinStep) return 0;
  }
  return std::fabs(d) < kNoLimit ? d : 0;
}

}  // namespace

int bnbheu_pump_repair_point(MipBnbContext *ctx, RelaxationSnapshot *point, int row_count,
                             const int *rows, double *resid, int *positions, int resid_size,
                             int positions_size, double tol) {
  const BbLpData &lp = ctx->lpdata;
  // Checked before anything is written, since the residuals cover the larger of the two row
  // counts.
  if (resid_size < std::max(lp.row_count, ctx->model->num_rows) || positions_size < lp.col_count)
    return 0;
  if (!lp.row_matrix) return 0;
  double *x = point->x.data();
  int failures = 0;
  nlpeval_row_slacks(ctx->model, x, resid, &failures, 0, 0);
  for (int k = 0; k < row_count; ++k) {
    const int i = rows[k];
    if (i < 0 || i >= lp.row_count) continue;
    if (violated(lp.row_sense[i], resid[i], tol)) repair_row(ctx, i, x, resid, positions, tol);
  }
  if (mippre_max_row_violation(resid, lp) > tol) return 0;
  // Must precede the improvement, which only subtracts its gains from this value.
  point->obj = nlpeval_objective(ctx->model, x, &failures);
  ctx->relax.relax_violation = tol;
  bnbheu_pump_improve_continuous(ctx, x, resid, point);
  return 1;
}

void bnbheu_pump_improve_continuous(MipBnbContext *ctx, double *x, double *resid,
                                    RelaxationSnapshot *point) {
  const BbLpData &lp = ctx->lpdata;
  for (int j = 0; j < lp.col_count; ++j) {
    // Integer columns are left out because a slide could make them fractional again.
    if (!is_one_sided(bnbround_col_class(lp, j)) || bnb_int_index(ctx, j) >= 0) continue;
    const double d = improving_step(ctx, j, x, resid);
    if (d == 0) continue;
    const RoundColumn col = bnbround_column(ctx, j);
    // x falls by d, so each residual grows by a * d; at cost 3 and d = 2 the objective drops by 6.
    // Later columns are limited by the residuals left here.
    for (int e = 0; e < col.count; ++e) resid[col.row(e)] += col.values[e] * d;
    point->obj -= cost(ctx, j) * d;
    x[j] -= d;
  }
}
