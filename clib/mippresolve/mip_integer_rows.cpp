// The integer-row pass (see the header).
#include "mippresolve/mip_integer_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_continuous_merge.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_row_tests.h"
#include "presolve/lp_presolve.h"

namespace {

// New coefficients of a combination below this in magnitude refuse it.
constexpr double kCombineSmallCoef = 1e-5;

bool final_result(int r) {
  return r < 0 || r > 2;
}

bool visited_class(int row_class) {
  switch (row_class) {
    case kRowBinaryKnapsack:
    case kRowMixed:
    case kRowContinuous:
    case kRowContinuousUniform:
    case kRowInteger:
    case kRowIntegerManyContinuous:
      return true;
    default:
      return false;
  }
}

struct RowTolerances {
  double zero_tol, itol, tmin, tmax;
};

// Live entries of row i whose column has two active rows.
int two_row_columns(const MipPresolveContext *ctx, int i) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int count = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0.0 && ctx->col_status[rw->index[p]] == 2) ++count;
  return count;
}

// A bound of a continuous term's contribution a x: its least or greatest value over the
// column's bounds, with whether it is finite.
struct Contribution {
  double low, high;
  bool low_finite, high_finite;
};

Contribution contribution(const MipPresolveContext *ctx, int j, double a) {
  const double l = ctx->lower[j], u = ctx->upper[j];
  const bool lf = l > -kActivityInfinity, uf = u < kActivityInfinity;
  if (a >= 0) return {a * l, a * u, lf, uf};
  return {a * u, a * l, uf, lf};
}

// The range [lo, hi] (with finiteness) of P = a0 x0 + a1 x1 that the other terms of equation i
// leave; false when the row does not have exactly two continuous terms or one is excluded.
struct PairRange {
  int c[2];
  double a[2];
  double lo, hi;
  bool lo_finite, hi_finite;
};

bool pair_range(MipPresolveContext *ctx, int i, PairRange *out) {
  const BbLpData *lp = ctx->lp;
  double rmax = lp->max_residual[i], rmin = lp->min_residual[i];
  int kmax = lp->max_finite[i], kmin = lp->min_finite[i], found = 0;
  const SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[j] < 0 || mippresl_integer_index(ctx, j) >= 0) continue;
    if (mippresl_column_nonlinear(lp, j)) return false;
    if (found < 2) {
      out->c[found] = j;
      out->a[found] = a;
    }
    ++found;
    const Contribution t = contribution(ctx, j, a);
    if (t.high_finite) {
      --kmax;
      rmax += t.high;
    }
    if (t.low_finite) {
      --kmin;
      rmin += t.low;
    }
  }
  if (found != 2) return false;
  const int others = lp->term_count[i] - found;
  const Contribution t0 = contribution(ctx, out->c[0], out->a[0]);
  const Contribution t1 = contribution(ctx, out->c[1], out->a[1]);
  // rmax bounds P from below when every other term's maximum is finite, rmin from above.
  out->lo_finite = kmax == others;
  out->hi_finite = kmin == others;
  out->lo = rmax;
  out->hi = rmin;
  if (t0.low_finite && t1.low_finite && (!out->lo_finite || t0.low + t1.low > out->lo)) {
    out->lo = t0.low + t1.low;
    out->lo_finite = true;
  }
  if (t0.high_finite && t1.high_finite && (!out->hi_finite || t0.high + t1.high < out->hi)) {
    out->hi = t0.high + t1.high;
    out->hi_finite = true;
  }
  return true;
}

// Moves column j's bounds to [lo, hi] where that is a real tightening of moderate size.
void tighten(MipPresolveContext *ctx, int j, double lo, bool lo_finite, double hi, bool hi_finite,
             const RowTolerances &tol) {
  if (lo_finite && lo >= ctx->lower[j] && lo > ctx->lower[j] + tol.tmax &&
      lo > -kIntegerRowBoundLimit && lo <= ctx->upper[j])
    mippresl_set_lower(ctx, j, lo);
  if (hi_finite && hi <= ctx->upper[j] && hi < ctx->upper[j] - tol.tmax &&
      hi < kIntegerRowBoundLimit && hi >= ctx->lower[j])
    mippresl_set_upper(ctx, j, hi);
}

// a_k x_k = P - a_o x_o over the range of P and the bounds of the other continuous column o
// (taken before either moved).
void tighten_pair(MipPresolveContext *ctx, int i, const RowTolerances &tol) {
  PairRange r;
  if (!pair_range(ctx, i, &r)) return;
  const Contribution t[2] = {contribution(ctx, r.c[0], r.a[0]), contribution(ctx, r.c[1], r.a[1])};
  for (int k = 0; k < 2; ++k) {
    const Contribution &o = t[1 - k];
    const double low = r.lo - o.high, high = r.hi - o.low;
    const bool low_finite = r.lo_finite && o.high_finite, high_finite = r.hi_finite && o.low_finite;
    const double a = r.a[k];
    if (a > 0)
      tighten(ctx, r.c[k], low / a, low_finite, high / a, high_finite, tol);
    else
      tighten(ctx, r.c[k], high / a, high_finite, low / a, low_finite, tol);
  }
}

// The entry of column j in row i, 0 when none.
double coefficient_in(const SparseMatrix *cw, int j, int i) {
  for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
    if (cw->index[q] == i) return cw->value[q];
  return 0.0;
}

// The three-term equation i of one integer column and two continuous columns h and k takes the
// pair out of every other row that holds it in the same ratio, leaving a multiple of the integer
// column in its place. 1 when a row changed.
int sparsify(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
             PresolveCounters *counters, int i, MipCombineWork *work, double zero_tol) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  int cont[2] = {-1, -1}, found = 0, integers = 0;
  double a[2] = {0, 0};
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0) continue;
    if (mippresl_integer_index(ctx, j) >= 0) {
      ++integers;
    } else if (found < 2 && !mippresl_column_nonlinear(lp, j)) {
      cont[found] = j;
      a[found++] = rw->value[p];
    } else {
      return 0;
    }
  }
  if (found != 2 || integers != 1) return 0;
  const double rho = a[0] / a[1];
  const SparseMatrix *cw = lp->col_matrix;
  std::vector<std::pair<int, double>> rows;
  for (int q = cw->start[cont[0]]; q < cw->start[cont[0] + 1]; ++q)
    if (cw->index[q] != i && cw->value[q] != 0.0 && !mippresl_row_deleted(lp, cw->index[q]))
      rows.emplace_back(cw->index[q], cw->value[q]);
  int changed = 0;
  for (const auto &[y, yh] : rows) {
    const double yk = coefficient_in(lp->col_matrix, cont[1], y);
    if (yk == 0.0 || std::fabs(yh / yk - rho) >= zero_tol) continue;
    changed |=
        mippre_combine_rows(ctx, settings, counters, i, y, -yk / a[1], work, kCombineSmallCoef);
  }
  return changed;
}

}  // namespace

int mippre_pass_integer_rows(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             MipCombineWork *work, int allow_slack, int merge_pairs) {
  BbLpData *lp = ctx->lp;
  const MipPresolveTolerances base = settings ? *settings : MipPresolveTolerances{};
  const RowTolerances tol{base.zero_tol, base.rounding_slack, std::min(1e-8, base.feas_tol),
                          std::max(1e-6, base.feas_tol)};
  int changed = 0;
  for (int i = 0; i < lp->row_count; ++i) {
    if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) ||
        !visited_class(lp->row_class[i]))
      continue;
    mippresl_refresh_row(ctx, i);
    int g = 1, ncont = 0;
    double rg = 0;
    const int rc = mippresl_row_gcd(lp, ctx->ip, ctx->col_status, &g, &rg, i, tol.zero_tol,
                                    tol.itol, &ncont, ctx->implied_int);
    const bool equation = lp->row_sense[i] == kSenseEqual;
    int r = kPassNoChange;
    if (rc == -1) {
      if (two_row_columns(ctx, i) == 1 &&
          lp->row_matrix->start[i + 1] - lp->row_matrix->start[i] > 2)
        r = mippre_combine_doubleton_column(ctx, stack, settings, counters, i, work,
                                            kCombineSmallCoef, allow_slack);
    } else {
      // The pair of an integral-looking equation is the merge's (when it may run).
      const double b = std::fabs(ctx->rhs[i]);
      const bool merge_pair = ncont == 2 && rc == 0 && std::fabs(b - std::round(b)) < tol.tmin;
      if (merge_pair && equation) {
        const int merged =
            merge_pairs ? mippre_merge_continuous_pair(ctx, stack, settings, counters, i) : 0;
        if (merged == kPassNoMemory) return merged;
        changed |= merged;
        if (merged == 0 && rg > 0 && lp->term_count[i] - ncont == 1)
          changed |= sparsify(ctx, settings, counters, i, work, tol.zero_tol);
      } else if ((ncont == 1 || ncont == 2) && equation && ncont < lp->term_count[i]) {
        tighten_pair(ctx, i, tol);
      }
      if (equation)
        r = mippre_combine_doubleton_column(ctx, stack, settings, counters, i, work,
                                            kCombineSmallCoef, allow_slack);
    }
    if (final_result(r)) return r;
    if (r != kPassNoChange) changed = 1;
  }
  return changed;
}
