// The row conventions and the shared measures of the rounding cut former.
#include "mip/cuts/rounding_cut_measures.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"

namespace {

// Coefficients at or below this do not count in the violation.
constexpr double kViolationNegligible = 1e-10;
// The smallest scale of a violation.
constexpr double kViolationScaleFloor = 1e-6;

}  // namespace

// The row holds raw pointers into the context's vectors, so it must not outlive them or a
// reallocation of them.
RoundingRow rounding_row(MipBnbContext *ctx, SeparationWorkspace *ws, int32_t n, int32_t *idx,
                         double *a, const double *u, const double *x, const double *slack,
                         const double *lower) {
  RoundingRow row;
  row.ctx = ctx;
  row.ws = ws;
  row.n = n;
  row.idx = idx;
  row.a = a;
  row.u = u;
  row.x = x;
  row.slack = slack;
  row.lower = lower;
  row.ncols = ctx->lpdata.col_count;
  row.int_map = ctx->ipdata.int_map.data();
  row.int_map_size = static_cast<int32_t>(ctx->ipdata.int_map.size());
  row.col_flags = ctx->lpdata.col_flags.data();
  row.col_flags_size = static_cast<int32_t>(ctx->lpdata.col_flags.size());
  row.zero_tol = ctx->settings.zero_tol;
  return row;
}

// The right-hand side has to be updated before the sign changes, as it needs the old coefficient.
// A repeated call restores the entry: a = 3, u = 2, beta = 5 gives -3 and -1, then 3 and 5 again.
void rounding_flip_entry(RoundingRow *row, int32_t k, double *beta) {
  *beta += row->u[k] * -row->a[k];
  row->a[k] = -row->a[k];
  row->idx[k] = ~row->idx[k];
}

double rounding_rhs_tol(const RoundingRow &row) {
  return row.ctx->cuts.bound_round_tol;
}

double divbandb_rounding_violation(const RoundingRow &row, int32_t sense, const double *c,
                                   double rhs) {
  const double sigma = sense > 0 ? 1.0 : -1.0;
  double v = -rhs, m = kViolationScaleFloor;
  for (int32_t k = 0; k < row.n; ++k) {
    if (!(std::fabs(c[k]) > kViolationNegligible)) continue;
    const double d = rounding_shifted_value(row, k);
    v += c[k] * d;
    // For a >= cut, a positive coefficient counts only below its upper end. With 2 y1 + 4 y2 >= 6
    // at y = (0.5, 1) and both ranges 1, y2 cannot rise, so the violation 1 is divided by 2, not
    // 4.
    const bool can_move = (sigma * c[k] > 0 && d > 0) || (sigma * c[k] < 0 && d < row.u[k]);
    if (can_move) m = std::max(m, std::fabs(c[k]));
  }
  if (m > kViolationScaleFloor) v /= m;
  return sigma > 0 ? v : -v;
}

double divbandb_rounding_tolerance(int32_t strict, double a, double b, double c) {
  const double m = std::max(1.0, std::fabs(b) / c) * a;
  if (strict != 0 || b / c >= 1e6) return std::min(m, kRoundingMaxTol);
  return std::min(m / 100, kRoundingMaxTol);
}

double rounding_ceil(double q, double t) {
  if (!(std::fabs(q) < kRoundingHuge)) return q;
  // Truncation goes toward zero, so each sign needs its own form. With t = 0.0009, 2.3 gives 3 and
  // 2.0005 gives 2, while -1.5 gives -1 and -1.9995 gives -2.
  if (q >= 0) return std::trunc(q + 1 - t);
  return -std::trunc(t - q);
}

double rounding_t2(double delta, double h, double eps) {
  return std::min(kRoundingMaxTol, std::max(1.0, h / delta) * eps);
}
