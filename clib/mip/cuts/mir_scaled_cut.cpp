// The integer-scaled rounding cut: complementing, the scale, the divisor and the cut.
#include "mip/cuts/mir_scaled_cut.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/cuts/rounding_cut_measures.h"

namespace {

constexpr int kMaxEntries = 100;
constexpr double kSmallestRhs = 1e-4;
// A scale is the smallest coefficient when that lies in (0.1, 1e8).
constexpr double kScaleLow = 0.1;
constexpr double kHuge = 1e8;
// Divisors are coefficients above 1.5, at most a hundredth of kHuge.
constexpr double kDivisorLow = 1.5;
constexpr double kDivisorReach = 100;

bool is_integer(const RoundingRow &row, int k) {
  const int v = rounding_entry_var(row, k);
  const std::vector<int> &map = row.ctx->ipdata.int_map;
  return v < static_cast<int>(map.size()) && map[v] >= 0;
}

bool integral_within(double v, double e) {
  return std::fabs(v - std::round(v)) <= e;
}

// The divisor chosen for the cut.
struct Divisor {
  double d = 0, rho = 0, sigma = 0;
};

double remainder_of(double b, double d, double e) {
  return b - std::floor(b / d + e) * d;
}

bool usable_remainder(double rho, double d) {
  return rho >= 1 && rho <= d - 1;
}

// The measures of step 4 over the entries with a nonzero copy.
struct ScaledMeasures {
  double M = 0, m = kHuge * kHuge;
  bool all_integral = true;
  int listed = 0, integers = 0;
};

ScaledMeasures measure(const RoundingRow &row, const double *c, int *list, double e, double eps) {
  ScaledMeasures s;
  for (int k = 0; k < row.n; ++k) {
    if (c[k] == 0) continue;
    const double a = std::fabs(c[k]);
    s.M = std::max(s.M, a);
    s.m = std::min(s.m, a);
    s.all_integral = s.all_integral && integral_within(a, e);
    if (!is_integer(row, k)) continue;
    ++s.integers;
    const double v = rounding_shifted_value(row, k);
    const double f = std::fabs(v - std::trunc(v));
    if (std::min(f, 1 - f) > eps) list[s.listed++] = k;
  }
  return s;
}

// The scale that makes every coefficient integral (0: none).
double integral_scale(const double *c, int n, const ScaledMeasures &s, double e) {
  if (s.all_integral) return 1;
  if (!(s.m > kScaleLow && s.m < kHuge)) return 0;
  for (int k = 0; k < n; ++k) {
    if (c[k] != 0 && !integral_within(c[k] / s.m, e)) return 0;
  }
  return s.m;
}

Divisor choose_divisor(const RoundingRow &row, const double *c, const int *list, int listed,
                       double beta, double e) {
  const double b = std::fabs(beta);
  long long G = 0, g = 0;
  for (int k = 0; k < row.n; ++k) {
    const double a = std::floor(std::fabs(c[k]) + e);
    if (c[k] != 0 && is_integer(row, k) && a != 1)
      G = divbandb_gcd(static_cast<int>(G), static_cast<int>(a));
  }
  Divisor best;
  bool found = false;
  for (int t = 0; t < listed; ++t) {
    const int k = list[t];
    const double d = std::fabs(c[k]);
    if (!is_integer(row, k) || !(d > kDivisorLow && kDivisorReach * d < kHuge)) continue;
    g = divbandb_gcd(static_cast<int>(g), static_cast<int>(std::floor(d + e)));
    const double rho = remainder_of(b, d, e);
    const double sigma = (d - rho) * rho;
    if (usable_remainder(rho, d) && sigma < kHuge && (!found || sigma > best.sigma)) {
      best = {d, rho, sigma};
      found = true;
    }
  }
  const auto take = [&](double d) {
    const double rho = remainder_of(b, d, e);
    if (usable_remainder(rho, d)) best = {d, rho, (d - rho) * rho};
  };
  if (g > 1) {
    if (G > 1) take(static_cast<double>(G));
    if (G < g) take(static_cast<double>(g));
  }
  return best;
}

// The coefficient of an integer entry with the signed coefficient c.
double integer_coef(double c, const Divisor &dv, double e) {
  double q = std::floor(std::fabs(c) / dv.d + e);
  if (q * dv.d > std::fabs(c) + e) q -= 1;
  if (c <= 0) q = -q - 1;
  const double rem = c - q * dv.d, comp = dv.d - rem;
  if (!(std::min(rem, comp) >= e)) return 0;
  return std::min(rem * (dv.d - dv.rho), comp * dv.rho);
}

// Turns the scaled row in `cut` into the cut sum cut_k y_k >= sigma over the complemented
// entries, in place; returns its violation at the point over max(1, its largest coefficient).
double write_cut(const RoundingRow &row, double sign, const Divisor &dv, double e, double *cut) {
  double activity = 0, largest = 1;
  for (int k = 0; k < row.n; ++k) {
    if (cut[k] == 0) continue;
    const double s = sign * cut[k];
    if (is_integer(row, k))
      cut[k] = integer_coef(s, dv, e);
    else
      cut[k] = s <= 0 ? -s * dv.rho : s * (dv.d - dv.rho);
    activity += cut[k] * rounding_shifted_value(row, k);
    largest = std::max(largest, std::fabs(cut[k]));
  }
  return (dv.sigma - activity) / largest;
}

// Copies the row into cut and complements the columns in the upper half of their range.
void copy_and_complement(RoundingRow *row, double *cut, double *beta, double e) {
  for (int k = 0; k < row->n; ++k) {
    cut[k] = 0;
    if (!(std::fabs(row->a[k]) > e) || !(row->u[k] > 0)) continue;
    cut[k] = row->a[k];
    if (!rounding_is_column(*row, k) || !(rounding_plain_value(*row, k) > 0.5 * row->u[k]))
      continue;
    cut[k] = -cut[k];
    *beta -= row->u[k] * row->a[k];
    row->idx[k] = ~row->idx[k];
  }
}

// The cut of the complemented row with its right-hand side (false: none); cut holds the working
// copy on entry.
bool form_cut(const RoundingRow &row, double beta, double *cut, int *list, double min_violation,
              double eps, double *cut_rhs) {
  const double e = row.ctx->settings.zero_tol;
  if (!(std::fabs(beta) >= std::max(row.ctx->cuts.bound_round_tol, kSmallestRhs))) return false;
  const ScaledMeasures s = measure(row, cut, list, e, eps);
  if (s.integers <= 1 || s.listed == 0 || !(1.5 * s.m < s.M)) return false;
  const double scale = integral_scale(cut, row.n, s, e);
  if (scale == 0) return false;
  beta /= scale;
  for (int k = 0; k < row.n; ++k) cut[k] /= scale;
  if (!integral_within(beta, e)) return false;
  const Divisor dv = choose_divisor(row, cut, list, s.listed, beta, e);
  if (dv.d == 0) return false;
  if (!(kDivisorReach * std::max(beta, s.M / scale) / dv.d < kHuge) || !(dv.sigma < kHuge))
    return false;
  *cut_rhs = dv.sigma;
  return write_cut(row, beta >= 0 ? 1 : -1, dv, e, cut) > min_violation;
}

}  // namespace

int divbandb_mir_scaled_cut(MipBnbContext *ctx, SeparationWorkspace *ws, int *list, const double *x,
                            const double *slacks, const double *lower, double beta, int count,
                            int *cols, double *coefs, double *cut, double *cut_rhs, int *sense,
                            const double *ranges, int int_room, double min_violation, double eps) {
  *sense = 0;
  if (count > kMaxEntries || int_room < count) return 0;
  RoundingRow row = rounding_row(ctx, ws, count, cols, coefs, ranges, x, slacks, lower);
  double b = beta;
  copy_and_complement(&row, cut, &b, ctx->settings.zero_tol);
  double rhs = 0;
  const bool made = form_cut(row, b, cut, list, min_violation, eps, &rhs);
  for (int k = 0; k < count; ++k) {
    if (!rounding_is_complemented(row, k)) continue;
    if (made) {
      rhs -= cut[k] * row.u[k];
      cut[k] = -cut[k];
    }
    cols[k] = ~cols[k];
  }
  if (!made) return 0;
  *cut_rhs = rhs;
  *sense = -1;
  return 1;
}
