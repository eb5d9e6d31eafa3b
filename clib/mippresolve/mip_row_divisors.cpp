// Right-hand sides of integral rows rounded to the divisor of their coefficients, and the rows
// divided by it (see the header).
#include "mippresolve/mip_row_divisors.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_tests.h"
#include "presolve/lp_presolve.h"

namespace {

// Right-hand sides from this size up are left as they are.
constexpr double kLargeRhs = 1e8;

// A row is scaled by a divisor above 1 only when every quotient stays at most this.
constexpr double kSmallQuotient = 100.1;
// The reason code of a column that the unit rule fixed, as the removal records it.
constexpr int kUnitRuleTag = 108;

struct DivisorTolerances {
  double zero_tol, itol, e5, e8;
};

DivisorTolerances tolerances_of(const MipPresolveContext *ctx) {
  const MipPresolveTolerances tol = ctx->tolerances ? *ctx->tolerances : MipPresolveTolerances{};
  return {tol.zero_tol, tol.rounding_slack, std::min(1e-5, tol.feas_tol),
          std::min(1e-8, tol.feas_tol)};
}

// Whether the right-hand side of row i is a multiple of g, or too large to tell.
bool rhs_is_multiple(const MipPresolveContext *ctx, int i, int g, const DivisorTolerances &tol) {
  const double q = ctx->rhs[i] / g;
  const double r = std::trunc(q + (q < 0 ? -tol.itol : tol.itol));
  return !(std::fabs(q) < kLargeRhs) || std::fabs(r - q) <= std::max(1.0, std::fabs(r)) * tol.e5;
}

// Rounds the right-hand side of row i, of divisor g, inward to a multiple of g. 0 when it is one
// already, 1 when it was moved, -1 when the row is an equation that no multiple meets.
int round_rhs(MipPresolveContext *ctx, int i, int g, const DivisorTolerances &tol) {
  BbLpData *lp = ctx->lp;
  if (rhs_is_multiple(ctx, i, g, tol)) return 0;
  if (lp->row_sense[i] == kSenseEqual) return -1;
  const double b = ctx->rhs[i], q = b / g;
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
void divide_row(MipPresolveContext *ctx, int i, double g) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    // An entry a reduction emptied may repeat the index of a column the row holds: only the
    // column's own entry divides its entry of the column-wise copy, once.
    if (rw->value[p] == 0) continue;
    rw->value[p] /= g;
    const int j = rw->index[p];
    for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
      if (cw->index[q] == i) cw->value[q] /= g;
  }
  ctx->rhs[i] /= g;
  bblpdata_mark_stale(lp, i);
  mippresl_refresh_row(ctx, i);
}

// Replaces each coefficient of row i within max(1, |c|) zero_tol of a whole number by it, in
// both copies; true when one was replaced.
bool snap_whole_coefficients(MipPresolveContext *ctx, int i, const DivisorTolerances &tol) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  bool snapped = false;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const double c = rw->value[p], whole = std::copysign(std::trunc(tol.itol + std::fabs(c)), c);
    if (whole == c || std::fabs(whole - c) > std::max(1.0, std::fabs(c)) * tol.zero_tol) continue;
    rw->value[p] = whole;
    snapped = true;
    const int j = rw->index[p];
    for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
      if (cw->index[q] == i) cw->value[q] = whole;
  }
  bblpdata_mark_stale(lp, i);
  mippresl_refresh_row(ctx, i);
  return snapped;
}

// The unit rule of an equation: when every entry but one column u (a coefficient of magnitude 1
// or a continuous column) is an integer column whose coefficient is a multiple of d >= 2, and the
// right-hand side is one too, u is a multiple of d at every point: u = d u', and the row is
// divided by d. 1 when u was fixed and removed by it, 0 otherwise, 3 when a record failed.
int unit_rule(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int i,
              const DivisorTolerances &tol) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  int u = -1;
  int64_t d = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    const double a = std::fabs(rw->value[p]);
    if (a == 0.0 || ctx->col_status[j] < 0) continue;
    if (a == 1.0 || mippresl_integer_index(ctx, j) < 0) {
      if (u >= 0) return 0;
      u = j;
      continue;
    }
    const double whole = std::trunc(a + tol.e8);
    if (std::fabs(whole - a) > (whole + 1) * tol.zero_tol || !(whole < kLargeRhs)) return 0;
    d = d == 0 ? static_cast<int64_t>(whole) : std::gcd(d, static_cast<int64_t>(whole));
    if (d < 2) return 0;
  }
  if (u < 0 || d < 2 || mippresl_column_nonlinear(lp, u)) return 0;
  const double q = std::fabs(ctx->rhs[i]) / static_cast<double>(d);
  if (std::fabs(q - std::trunc(tol.itol + q)) > tol.zero_tol) return 0;
  if (mippresl_transform_column(ctx, stack, u, 0.0, static_cast<double>(d)) != 0)
    return kPassNoMemory;
  divide_row(ctx, i, static_cast<double>(d));
  const int k = mippresl_integer_index(ctx, u);
  if (k < 0 || ctx->ip->int_lower[k] != ctx->ip->int_upper[k]) return 0;
  return mippresl_remove_fixed_column(ctx, stack, u, counters, 0, kUnitRuleTag) ? 1 : kPassNoMemory;
}

// A row whose columns are all integer with whole coefficients, of divisor g.
int integral_row(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int i,
                 int g, int rescale, const DivisorTolerances &tol) {
  const int rounded = round_rhs(ctx, i, g, tol);
  if (rounded != 0 || rescale == 0) return rounded;
  if (g >= 2 && g < kRowDivisorLimit) {
    divide_row(ctx, i, g);
    return 1;
  }
  if (g == 1 && ctx->lp->row_sense[i] == kSenseEqual && std::fabs(ctx->rhs[i]) < kLargeRhs)
    return unit_rule(ctx, stack, counters, i, tol);
  return 0;
}

// Divides row i by its decimal divisor rg when that brings its coefficients to whole numbers of
// a moderate size, snapping the quotients that land within the zero tolerance of a whole number.
// 1 when the row changed.
int scale_by_real_divisor(MipPresolveContext *ctx, int i, double rg, int continuous,
                          const DivisorTolerances &tol) {
  BbLpData *lp = ctx->lp;
  const double b = ctx->rhs[i];
  if (rg >= 1e-4 && rg < 0.9999 && std::fabs(b) < 1e5 * rg) {
    if (lp->row_sense[i] == kSenseEqual && continuous == 1 &&
        std::fabs(std::trunc(b / rg) * rg - b) >= tol.zero_tol)
      return 0;
    divide_row(ctx, i, rg);
    return 1;
  }
  if (continuous != 0 || rg < 0.99 || rg > 1000 || std::fabs(b / rg) > kSmallQuotient) return 0;
  SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (ctx->col_status[rw->index[p]] >= 0 && std::fabs(rw->value[p] / rg) > kSmallQuotient)
      return 0;
  // A divisor of 1 (the divisor of a row without live entries too) leaves the row as it is: only
  // a snapped coefficient is a change, else the pass loop would repeat its rounds for nothing.
  if (rg == 1.0) return snap_whole_coefficients(ctx, i, tol) ? 1 : 0;
  divide_row(ctx, i, rg);
  snap_whole_coefficients(ctx, i, tol);
  return 1;
}

// A row of other columns or coefficients (verdict 0 or -1 of the row gcd).
int other_row(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int i,
              int g, double rg, int verdict, int continuous, int integral_only, int rescale,
              const DivisorTolerances &tol) {
  const int sense = ctx->lp->row_sense[i];
  if (g == 1 && verdict == 0 && continuous == 1 && sense == kSenseEqual)
    return unit_rule(ctx, stack, counters, i, tol);
  if (integral_only || rescale <= 0 || std::abs(sense) + continuous >= 2 || rg == 0.0) return 0;
  return scale_by_real_divisor(ctx, i, rg, continuous, tol);
}

}  // namespace

int mippre_row_divisor_pass(MipPresolveContext *ctx, PresolveStack *stack,
                            PresolveCounters *counters, int32_t *divisors, int integral_only,
                            int rescale) {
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
    const int verdict = mippresl_row_gcd(lp, ctx->ip, ctx->col_status, &g, &rg, i, tol.zero_tol,
                                         tol.itol, &continuous, nullptr);
    int r = 0;
    if (verdict == 1) {
      if (divisors) divisors[i] = g;
      r = integral_row(ctx, stack, counters, i, g, rescale, tol);
    } else {
      r = other_row(ctx, stack, counters, i, g, rg, verdict, continuous, integral_only, rescale,
                    tol);
    }
    if (r < 0) return -1 - i;
    if (r == kPassNoMemory) return r;
    if (r > 0) changed = 1;
  }
  return changed;
}

int mippre_integral_equation_check(MipPresolveContext *ctx) {
  const BbLpData *lp = ctx->lp;
  const DivisorTolerances tol = tolerances_of(ctx);
  for (int i = 0; i < lp->row_count; ++i) {
    if (lp->row_sense[i] != kSenseEqual || mippresl_row_deleted(lp, i) ||
        mippresl_row_excluded(lp, i))
      continue;
    int g = 1, continuous = 0;
    double rg = 0;
    const int verdict = mippresl_row_gcd(lp, ctx->ip, ctx->col_status, &g, &rg, i, tol.zero_tol,
                                         tol.itol, &continuous, nullptr);
    if (verdict == 1 && !rhs_is_multiple(ctx, i, g, tol)) return -1 - i;
  }
  return 0;
}
