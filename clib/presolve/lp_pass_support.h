// Small helpers the LP reduction passes share: tolerances, live entries, bound changes that keep
// the row sums current, and the bounds a row implies for one of its columns.
#ifndef PRESOLVE_LP_PASS_SUPPORT_H
#define PRESOLVE_LP_PASS_SUPPORT_H

#include <algorithm>
#include <cmath>
#include <new>

#include "core/param_blocks.h"
#include "mipdata/bblpdata_activity.h"
#include "presolve/lp_presolve.h"
#include "presolve/lp_presolve_context.h"

namespace lp_pass {

constexpr double kInf = 1e30;      // a stored bound at or beyond this is infinite
constexpr double kSoftInf = 1e28;  // the activity threshold

struct Tolerances {
  double feastol, opttol, ztol, ctol, aij_zerotol;
};
inline Tolerances tolerances(const LpPresolveContext *ctx) {
  const LpParamBlock *p = ctx->params;
  return {p->solver_feastol, p->solver_opttol, std::max(1e-10, p->lp_aij_zerotol), ctx->lp.coef_tol,
          p->lp_aij_zerotol};
}

inline bool is_quadratic(const LpPresolveContext *ctx, int j) {
  return !ctx->lp.col_flags.empty() && (ctx->lp.col_flags[j] & kColNonlinear);
}
inline bool is_basic(const LpPresolveContext *ctx, int j) {
  return ctx->col_basis && ctx->col_basis[j] >= 0;
}
inline bool row_dead(const LpPresolveContext *ctx, int i) {
  return (ctx->lp.row_flags[i] & kRowIgnored) != 0;
}
inline bool row_excluded(const LpPresolveContext *ctx, int i) {
  return (ctx->lp.row_flags[i] & kRowNonlinear) != 0;
}
inline bool live_column(const LpPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0;
}

// Column terms of row i: the slack of an inequality counts in term_count but is no column.
inline int column_terms(const LpPresolveContext *ctx, int i) {
  const int s = ctx->lp.row_sense[i];
  return ctx->lp.term_count[i] - ((s == kSenseLess || s == kSenseGreater) ? 1 : 0);
}

// Calls f(column, coefficient) for each live entry of row i.
template <typename F>
void for_row(const LpPresolveContext *ctx, int i, F f) {
  const SparseMatrix *rw = ctx->lp.row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0.0 && live_column(ctx, rw->index[p])) f(rw->index[p], rw->value[p]);
}
// Calls f(row, coefficient) for each live entry of column j.
template <typename F>
void for_column(const LpPresolveContext *ctx, int j, F f) {
  const SparseMatrix *cw = ctx->lp.col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->value[p] != 0.0 && !row_dead(ctx, cw->index[p])) f(cw->index[p], cw->value[p]);
}

inline void refresh_row(LpPresolveContext *ctx, int i) {
  if (ctx->lp.row_flags[i] & kRowStale)
    bblpdata_recompute_row(&ctx->lp, ctx->rhs, ctx->lower, ctx->upper, nullptr, nullptr, nullptr, i,
                           ctx->col_status);
}
inline void recompute_row(LpPresolveContext *ctx, int i) {
  bblpdata_recompute_row(&ctx->lp, ctx->rhs, ctx->lower, ctx->upper, nullptr, nullptr, nullptr, i,
                         ctx->col_status);
}

// Bound changes that the row sums follow.
inline void set_lower(LpPresolveContext *ctx, int j, double v) {
  if (ctx->lower[j] == v) return;
  bblpdata_lower_bound_changed(&ctx->lp, j, ctx->lower[j], v);
  ctx->lower[j] = v;
}
inline void set_upper(LpPresolveContext *ctx, int j, double v) {
  if (ctx->upper[j] == v) return;
  bblpdata_upper_bound_changed(&ctx->lp, j, ctx->upper[j], v);
  ctx->upper[j] = v;
}

// The bounds row i implies for its column j (coefficient a), from the row's sums with j's own
// contributions taken out; each side only when every other term is finite on it.
struct RowImplied {
  double lower, upper;
  bool has_lower, has_upper;
};
inline RowImplied row_implied(const LpPresolveContext *ctx, int i, int j, double a) {
  const BbLpData &lp = ctx->lp;
  double min_r = lp.min_residual[i], max_r = lp.max_residual[i];
  int min_n = lp.min_finite[i], max_n = lp.max_finite[i];
  const double l = ctx->lower[j], u = ctx->upper[j];
  const bool lf = l > -kSoftInf, uf = u < kSoftInf;
  if (a > 0) {
    if (lf) min_r += a * l, --min_n;
    if (uf) max_r += a * u, --max_n;
  } else {
    if (uf) min_r += a * u, --min_n;
    if (lf) max_r += a * l, --max_n;
  }
  const int others = lp.term_count[i] - 1;
  const bool min_ok = min_n == others, max_ok = max_n == others;
  if (a > 0) return {max_r / a, min_r / a, max_ok, min_ok};
  return {min_r / a, max_r / a, min_ok, max_ok};
}

// Whether the bounds of a column singleton are free given the bounds its row implies.
struct FreeTest {
  bool lower, upper;
};
inline FreeTest free_bounds(const LpPresolveContext *ctx, int r, int j, double a) {
  const RowImplied im = row_implied(ctx, r, j, a);
  const double l = ctx->lower[j], u = ctx->upper[j];
  const bool lower =
      l <= -kInf || (im.has_lower && l <= im.lower && (im.lower >= -1e8 || im.lower >= l / 1e8));
  const bool upper =
      u >= kInf || (im.has_upper && u >= im.upper && (im.upper <= 1e8 || im.upper <= u / 1e8));
  return {lower, upper};
}

// A pass's scratch vectors may fail to grow: the pass then ends as a failed push does.
template <typename F>
int guarded(F f) {
  try {
    return f();
  } catch (const std::bad_alloc &) {
    return kPassNoMemory;
  }
}

// Results that end a pass at once: infeasible, unbounded, out of memory.
inline bool fatal(int rc) {
  return rc < 0 || rc == kPassNoMemory;
}

}  // namespace lp_pass

#endif
