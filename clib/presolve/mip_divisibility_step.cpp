// The divisibility step (presolve/mip_divisibility_step.h).
#include "presolve/mip_divisibility_step.h"

#include <cmath>

#include "presolve/mip_records.h"
#include "presolve/mip_reduction_support.h"
#include "presolve/mip_row_tests.h"

namespace {

// Rows looked at: at least two and at most twenty, of few entries on average.
constexpr int kMinRows = 2;
constexpr int kMaxRows = 20;
constexpr int kMeanEntries = 10;
constexpr double kMinStep = 1.5;

bool near_integer(double v, double tol) {
  return std::fabs(v - std::round(v)) <= tol;
}

// The step of up-locking row i for column j (coefficient a, upper bound u), or 0 when the row
// does not hold j to whole steps.
double row_step(const MipPresolveContext *ctx, const MipPresolveTolerances &tol, int i, int j,
                double a, double u) {
  const BbLpData *lp = ctx->lp;
  int g = 0, continuous = 0;
  double rg = 0;
  const int whole = mippresl_row_gcd_scaled(lp, ctx->ip, ctx->col_status, &g, &rg, 1.0, i,
                                            tol.zero_tol, tol.rounding_slack, &continuous,
                                            ctx->implied_int, ctx->lower, ctx->upper, j);
  if (whole != 1 || rg <= 1) return 0;
  // The fixed columns, which the divisor leaves out, move their share into the right-hand side.
  double rest = ctx->rhs[i] - a * u;
  const SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (k != j && rw->value[p] != 0.0 && ctx->col_status[k] >= 0 && ctx->lower[k] == ctx->upper[k])
      rest -= rw->value[p] * ctx->lower[k];
  }
  if (std::fabs(rest) > tol.zero_tol && !near_integer(rest / rg, tol.zero_tol)) return 0;
  return rg / std::fabs(a);
}

}  // namespace

int mippre_divisibility_step(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances &tol, int j, double s) {
  const BbLpData *lp = ctx->lp;
  const int q = mippresl_integer_index(ctx, j);
  if (q < 0 || s > 0) return 0;
  const double l = ctx->ip->int_lower[q], u = ctx->ip->int_upper[q];
  if (l <= -1e8 || u - l <= kMinStep || ctx->ip->int_upper[q] >= kIntUpperInfinite) return 0;
  const SparseMatrix *cw = lp->col_matrix;
  int rows = 0, entries = 0;
  double step = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const double a = cw->value[p];
    if (a == 0.0 || mippresl_row_deleted(lp, i) || a * lp->row_sense[i] <= 0) continue;
    if (++rows > kMaxRows) return 0;
    entries += lp->term_count[i] - 1;
    const double d = row_step(ctx, tol, i, j, a, u);
    // Every row must hold j to the same step: two different steps leave values between.
    if (d <= kMinStep || (step != 0 && std::fabs(d - step) > tol.zero_tol)) return 0;
    step = d;
  }
  if (rows < kMinRows || entries >= kMeanEntries * rows) return 0;
  if (std::fabs(u - l - step) > tol.zero_tol) return 0;
  return mippresl_transform_column(ctx, stack, j, l, step) != 0 ? 3 : 1;
}
