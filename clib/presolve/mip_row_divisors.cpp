// Right-hand sides of integral rows rounded to the divisor of their coefficients, and the rows
// divided by it (see the header).
#include "presolve/mip_row_divisors.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "presolve/mip_reduction_support.h"
#include "presolve/mip_row_tests.h"

namespace {

// Right-hand sides from this size up are left as they are.
constexpr double kLargeRhs = 1e8;

struct DivisorTolerances {
  double zero_tol, itol, e5;
};

DivisorTolerances tolerances_of(const MipPresolveContext *ctx) {
  const MipPresolveTolerances tol = ctx->tolerances ? *ctx->tolerances : MipPresolveTolerances{};
  return {tol.zero_tol, tol.rounding_slack, std::min(1e-5, tol.feas_tol)};
}

// Rounds the right-hand side of row i, of divisor g, inward to a multiple of g. 0 when it is one
// already, 1 when it was moved, -1 when the row is an equation that no multiple meets.
int round_rhs(MipPresolveContext *ctx, int i, int g, const DivisorTolerances &tol) {
  BbLpData *lp = ctx->lp;
  const double b = ctx->rhs[i], q = b / g;
  const double r = std::trunc(q + (q < 0 ? -tol.itol : tol.itol));
  if (!(std::fabs(q) < kLargeRhs) || std::fabs(r - q) <= std::max(1.0, std::fabs(r)) * tol.e5)
    return 0;
  if (lp->row_sense[i] == kSenseEqual) return -1;
  const double moved = (lp->row_sense[i] == kSenseGreater ? std::ceil(q) : std::floor(q)) * g;
  const double delta = moved - b;
  ctx->rhs[i] = moved;
  if (!(lp->row_flags[i] & kRowStale)) {
    lp->min_residual[i] += delta;
    lp->max_residual[i] += delta;
  }
  return 1;
}

// Divides row i by g in the row-wise and the column-wise copy, its right-hand side with it.
void divide_row(MipPresolveContext *ctx, int i, int g) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    rw->value[p] /= g;
    const int j = rw->index[p];
    for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
      if (cw->index[q] == i) cw->value[q] /= g;
  }
  ctx->rhs[i] /= g;
  bblpdata_mark_stale(lp, i);
  mippresl_refresh_row(ctx, i);
}

}  // namespace

int mippre_row_divisor_pass(MipPresolveContext *ctx, int32_t *divisors, int rescale) {
  BbLpData *lp = ctx->lp;
  const DivisorTolerances tol = tolerances_of(ctx);
  int changed = 0;
  for (int i = 0; i < lp->row_count; ++i) {
    if (divisors) divisors[i] = 0;
    if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) ||
        lp->row_sense[i] == kSenseFree)
      continue;
    mippresl_refresh_row(ctx, i);
    int g = 1, continuous = 0;
    double rg = 0;
    if (mippresl_row_gcd(lp, ctx->ip, ctx->col_status, &g, &rg, i, tol.zero_tol, tol.itol,
                         &continuous, nullptr) != 1)
      continue;
    if (divisors) divisors[i] = g;
    const int rounded = round_rhs(ctx, i, g, tol);
    if (rounded < 0) return -1 - i;
    if (rounded > 0) {
      changed = 1;
      continue;
    }
    if (rescale != 0 && g >= 2 && g < kRowDivisorLimit) {
      divide_row(ctx, i, g);
      changed = 1;
    }
  }
  return changed;
}
