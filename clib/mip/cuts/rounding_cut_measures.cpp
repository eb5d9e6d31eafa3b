// The row conventions and the shared measures of the rounding cut former.
#include "mip/cuts/rounding_cut_measures.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"

namespace {

// Column flag of BbLpData: the column takes integral values although it is not integer.
constexpr int kColIntegerLike = 0x8;
// Coefficients at or below this do not count in the violation.
constexpr double kViolationNegligible = 1e-10;
// The smallest scale of a violation.
constexpr double kViolationScaleFloor = 1e-6;

}  // namespace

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
  return row;
}

double rounding_plain_value(const RoundingRow &row, int32_t k) {
  const int32_t v = rounding_entry_var(row, k);
  if (v < row.ncols) return row.x[v] - row.lower[v];
  return row.slack ? std::fabs(row.slack[v - row.ncols]) : 0.0;
}

double rounding_shifted_value(const RoundingRow &row, int32_t k) {
  const double d = rounding_plain_value(row, k);
  return rounding_is_complemented(row, k) ? row.u[k] - d : d;
}

bool rounding_is_integer_like(const RoundingRow &row, int32_t k) {
  const int32_t v = rounding_entry_var(row, k);
  const std::vector<int> &map = row.ctx->ipdata.int_map;
  if (v < static_cast<int32_t>(map.size()) && map[v] >= 0) return true;
  const std::vector<int> &flags = row.ctx->lpdata.col_flags;
  return v < row.ncols && v < static_cast<int32_t>(flags.size()) && (flags[v] & kColIntegerLike);
}

void rounding_flip_entry(RoundingRow *row, int32_t k, double *beta) {
  *beta += row->u[k] * -row->a[k];
  row->a[k] = -row->a[k];
  row->idx[k] = ~row->idx[k];
}

double rounding_zero_tol(const RoundingRow &row) {
  return row.ctx->settings.zero_tol;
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
  if (q >= 0) return std::trunc(q + 1 - t);
  return -std::trunc(t - q);
}

double rounding_t2(double delta, double h, double eps) {
  return std::min(kRoundingMaxTol, std::max(1.0, h / delta) * eps);
}

double rounding_coefficient(double q, double tau) {
  if (!(std::fabs(q) < kRoundingHuge) || q == 0) return q;
  if (q < 0) return -std::trunc(std::fabs(q) + tau);
  const double whole = std::trunc(q);
  return q <= tau + whole ? whole : whole + 1;
}
