// Interval kernels of comparisons, logic, sign, IF, the aggregates, the normal family and the
// queueing, Poisson and present-value functions (see interval_kernels.h and INTERVALS.md).
#include <algorithm>
#include <cmath>

#include "core/diag_output.h"
#include "nlp/interval_kernels.h"
#include "nlp/opeval_special.h"

namespace {

constexpr double kUnbounded = 1e300;
constexpr double kGiveUp = 1e30;
constexpr double kEps = 2.220446049250313e-16;  // 2^-52
constexpr double kNormalClip = 8.0;
constexpr double kClipTolerance = 1e-10;
constexpr double kPoissonShortcut = 6.0;

struct Ival {
  double lo, up;
};

void put(Ival r, double *lo, double *up) {
  *lo = r.lo;
  *up = r.up;
}

Ival rounded(double lo, double up) {
  return {opeval_round_lo(lo), opeval_round_hi(up)};
}

// The largest comparison tolerance (factor f) of any value in [a, b]: the value pass decides its
// comparisons with it, so only a gap wider than this one is certain.
double slack(double a, double b, double f) {
  return f * 1e-14 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

Ival truth(bool certainly_true, bool certainly_false) {
  if (certainly_true) return {1, 1};
  if (certainly_false) return {0, 0};
  return {0, 1};
}

// The value pass takes an operand as true when it is positive.
bool surely_true(double lo) {
  return lo > 0;
}
bool surely_false(double up) {
  return up <= 0;
}

double phi_cdf(double z) {
  double cdf = 0;
  opeval_normal(z, &cdf, nullptr, nullptr);
  return cdf;
}
double phi_density(double z) {
  double density = 0;
  opeval_normal(z, nullptr, &density, nullptr);
  return density;
}
double linear_loss(double z) {
  double loss = 0;
  opeval_normal(z, nullptr, nullptr, &loss);
  return loss;
}

// A probability end: 0 and 1 are exact, anything between is rounded.
double probability_lo(double p) {
  return p > 0 && p < 1 ? opeval_round_lo(p) : p;
}
double probability_hi(double p) {
  return p > 0 && p < 1 ? opeval_round_hi(p) : p;
}

Ival psn(double a, double b) {
  const double l = a < -kNormalClip ? 0 : (a > kNormalClip ? phi_cdf(kNormalClip) : phi_cdf(a));
  const double u = b > kNormalClip ? 1 : (b < -kNormalClip ? phi_cdf(-kNormalClip) : phi_cdf(b));
  return {probability_lo(l), probability_hi(u)};
}

Ival normdens(double a, double b) {
  if (a > 0) return rounded(phi_density(b), phi_density(a));
  if (b < 0) return rounded(phi_density(a), phi_density(b));
  return rounded(std::max(0.0, std::min(phi_density(a), phi_density(b))), phi_density(0));
}

// The standardised operand ([x] - [mean]) / [deviation].
Ival standardised(double xa, double xb, double ma, double mb, double sa, double sb) {
  Ival z, q;
  opeval_ival_minus(xa, xb, ma, mb, &z.lo, &z.up);
  opeval_ival_divide(z.lo, z.up, sa, sb, &q.lo, &q.up);
  return q;
}

// Widening of the inverse normal's ends: the rounding rule with 1e-5 as its absolute part.
double widen_lo(double x) {
  if (x <= -kUnbounded) return -kUnbounded;
  if (x >= kUnbounded) return kUnbounded;
  if (x == 0) return 0;
  const double r = x < 0 ? x * 1.0000000000000004 - 1e-5 : x * 0.9999999999999996 - 1e-5;
  return x > 0 && r <= 0 ? 0 : r;
}
double widen_hi(double x) {
  if (x <= -kUnbounded) return -kUnbounded;
  if (x >= kUnbounded) return kUnbounded;
  if (x == 0) return 0;
  const double r = x < 0 ? x * 0.9999999999999996 + 1e-5 : x * 1.0000000000000004 + 1e-5;
  return x < 0 && r >= 0 ? 0 : r;
}

double standard_inverse(double p) {
  double v = 0;
  opeval_norminv(1, p, 0.0, 1.0, 0.0, 0.0, 0.0, &v, nullptr);
  return v;
}

// A lower end that reaches 0 from below starts at 0.
Ival zero_crossing(Ival x) {
  return x.lo <= 0 && 0 <= x.up ? Ival{0, x.up} : x;
}

// Clipping to [0, 1e30], with a floor of u itself for an upper end just below 0 and a cap of l
// itself for a lower end just above 1e30. False when the interval lies beyond both.
bool clip(Ival *x) {
  double floor = 0, cap = kGiveUp;
  if (x->up < 0 && gopbbman_reldiff(2, x->up, 0, kClipTolerance) >= -kClipTolerance) floor = x->up;
  if (x->lo > kGiveUp && gopbbman_reldiff(2, kGiveUp, x->lo, kClipTolerance) >= -kClipTolerance)
    cap = x->lo;
  if (x->lo > cap || x->up < floor) return false;
  *x = {std::max(x->lo, floor), std::min(x->up, cap)};
  return true;
}

// The corner values of a probability-type function; a failing corner gives `if_failed`.
using Kernel = int (*)(double, double, double *);

double corner(Kernel k, double p, double q, double if_failed) {
  double v = 0;
  return k(p, q, &v) == 0 ? v : if_failed;
}

int pel_value(double a, double s, double *v) {
  return opeval_pel(1, a, s, 0.0, 0.0, v, nullptr);
}
int peb_value(double a, double s, double *v) {
  return opeval_peb(1, a, s, 0.0, 0.0, v, nullptr);
}
int pps_value(double m, double x, double *v) {
  double loss = 0, dp = 0, dl = 0;
  return opeval_pps_ppl(1, m, x, 0.0, 0.0, v, &loss, &dp, &dl);
}

// The line of an empty result of the pps, fpa and fpl kernels, before its rounding.
void report_empty(const char *name, Ival x, Ival y, Ival r) {
  if (r.lo <= r.up) return;
  diag_printf("%s: x1lb=%20.18f x1ub=%20.18f x2lb=%20.18f x2ub=%20.18f dlb=%20.18f dub=%20.18f\n",
              name, x.lo, x.up, y.lo, y.up, r.lo, r.up);
}

double annuity(double r, double n) {
  return r == 0 ? n : (1 - std::pow(1 + r, -n)) / r;
}
double discount(double r, double n) {
  return r == 0 || n == 0 ? 1 : std::pow(1 + r, -n);
}

}  // namespace

void opeval_ival_gtoreq(double a, double b, double c, double d, double *lo, double *up) {
  put(truth(a >= d, c > b + slack(a, b, 0.5)), lo, up);
}

void opeval_ival_gthan(double a, double b, double c, double d, double *lo, double *up) {
  put(truth(a >= d + slack(c, d, 1.1), b <= c), lo, up);
}

void opeval_ival_ltoreq(double a, double b, double c, double d, double *lo, double *up) {
  put(truth(b <= c, a > d + slack(c, d, 1.1)), lo, up);
}

void opeval_ival_lthan(double a, double b, double c, double d, double *lo, double *up) {
  put(truth(c >= b + slack(a, b, 1.1), a >= d), lo, up);
}

void opeval_ival_equal(double a, double b, double c, double d, double *lo, double *up) {
  const bool apart = a > d + slack(c, d, 1.1) || c > b + slack(a, b, 0.5);
  put(truth(a == b && b == c && c == d, apart), lo, up);
}

void opeval_ival_not_equal(double a, double b, double c, double d, double *lo, double *up) {
  const bool apart = a > d + slack(c, d, 1.1) || c > b + slack(a, b, 1.1);
  put(truth(apart, false), lo, up);
}

void opeval_ival_not(double a, double b, double *lo, double *up) {
  put(truth(a == 0 && b == 0, a > 0 || b < 0), lo, up);
}

void opeval_ival_or_vec(const double *lower, const double *upper, int n, double *lo, double *up) {
  bool any_true = false, all_false = true;
  for (int i = 0; i < n; ++i) {
    any_true = any_true || surely_true(lower[i]);
    all_false = all_false && surely_false(upper[i]);
  }
  put(truth(any_true, all_false), lo, up);
}

void opeval_ival_and_vec(const double *lower, const double *upper, int n, double *lo, double *up) {
  bool any_false = false, all_true = true;
  for (int i = 0; i < n; ++i) {
    any_false = any_false || surely_false(upper[i]);
    all_true = all_true && surely_true(lower[i]);
  }
  put(truth(all_true, any_false), lo, up);
}

void opeval_ival_or2(double a, double b, double c, double d, double *lo, double *up) {
  const double lower[2] = {a, c}, upper[2] = {b, d};
  opeval_ival_or_vec(lower, upper, 2, lo, up);
}

void opeval_ival_and2(double a, double b, double c, double d, double *lo, double *up) {
  const double lower[2] = {a, c}, upper[2] = {b, d};
  opeval_ival_and_vec(lower, upper, 2, lo, up);
}

void opeval_ival_sign(double a, double b, double *lo, double *up) {
  Ival r{-1, 1};
  if (a > kEps)
    r = {1, 1};
  else if (b < -kEps)
    r = {-1, -1};
  else if (a == 0 && b == 0)
    r = {0, 0};
  else if (a == 0 && b > kEps)
    r = {0, 1};
  else if (a < -kEps && b == 0)
    r = {-1, 0};
  put(r, lo, up);
}

void opeval_ival_if(double a, double b, double c, double d, double e, double f, double *lo,
                    double *up) {
  // The value pass takes every nonzero condition, however small, as true.
  Ival r{std::min(c, e), std::max(d, f)};
  if (a > 0 || b < 0)
    r = {c, d};
  else if (a == 0 && b == 0)
    r = {e, f};
  put(r, lo, up);
}

void opeval_ival_sum(const double *lower, const double *upper, int n, double *lo, double *up) {
  double l = 0, u = 0;
  for (int i = 0; i < n; ++i) {
    l = opeval_round_lo(l + lower[i]);
    u = opeval_round_hi(u + upper[i]);
  }
  *lo = l;
  *up = u;
}

void opeval_ival_avg(const double *lower, const double *upper, int n, double *lo, double *up) {
  Ival s;
  opeval_ival_sum(lower, upper, n, &s.lo, &s.up);
  opeval_ival_divide(s.lo, s.up, n, n, lo, up);
}

void opeval_ival_max(const double *lower, const double *upper, int n, double *lo, double *up) {
  if (n <= 0) {
    put({-kGiveUp, -kGiveUp}, lo, up);
    return;
  }
  put({*std::max_element(lower, lower + n), *std::max_element(upper, upper + n)}, lo, up);
}

void opeval_ival_min(const double *lower, const double *upper, int n, double *lo, double *up) {
  if (n <= 0) {
    put({kGiveUp, kGiveUp}, lo, up);
    return;
  }
  put({*std::min_element(lower, lower + n), *std::min_element(upper, upper + n)}, lo, up);
}

void opeval_ival_psn(double a, double b, double *lo, double *up) {
  put(psn(a, b), lo, up);
}

void opeval_ival_psl(double a, double b, double *lo, double *up) {
  put(rounded(linear_loss(b), linear_loss(a)), lo, up);
}

void opeval_ival_normdens(double a, double b, double *lo, double *up) {
  put(normdens(a, b), lo, up);
}

void opeval_ival_normsinv(double a, double b, double *lo, double *up) {
  if (a >= 1) {
    put({kGiveUp, kGiveUp}, lo, up);
    return;
  }
  if (b <= 0) {
    put({-kGiveUp, -kGiveUp}, lo, up);
    return;
  }
  const double l = a <= 0 ? -kGiveUp : standard_inverse(a);
  const double u = b >= 1 ? kGiveUp : standard_inverse(b);
  put({widen_lo(l), widen_hi(u)}, lo, up);
}

void opeval_ival_normpdf(double xa, double xb, double ma, double mb, double sa, double sb,
                         double *lo, double *up) {
  const Ival z = standardised(xa, xb, ma, mb, sa, sb);
  const Ival density = normdens(z.lo, z.up);
  opeval_ival_divide(density.lo, density.up, sa, sb, lo, up);
}

void opeval_ival_normcdf(double xa, double xb, double ma, double mb, double sa, double sb,
                         double *lo, double *up) {
  const Ival z = standardised(xa, xb, ma, mb, sa, sb);
  put(psn(z.lo, z.up), lo, up);
}

void opeval_ival_pel(double la, double lb, double sa, double sb, double *lo, double *up) {
  Ival load = zero_crossing({la, lb}), servers = zero_crossing({sa, sb});
  if (load.up <= 0) return put({0, 0}, lo, up);
  // No servers lose every arrival, but a load of 0 none.
  if (servers.up <= 0) return put({load.lo <= 0 ? 0.0 : 1.0, 1}, lo, up);
  if (!clip(&load) || !clip(&servers)) return put({0, 1}, lo, up);
  put(rounded(corner(pel_value, load.lo, servers.up, 0), corner(pel_value, load.up, servers.lo, 1)),
      lo, up);
}

void opeval_ival_peb(double la, double lb, double sa, double sb, double *lo, double *up) {
  Ival load = zero_crossing({la, lb}), servers = zero_crossing({sa, sb});
  if (load.up <= 0) return put({0, 0}, lo, up);
  if (servers.up <= 0 || load.lo > servers.up) return put({load.lo <= 0 ? 0.0 : 1.0, 1}, lo, up);
  if (!clip(&load) || !clip(&servers)) return put({0, 1}, lo, up);
  put(rounded(corner(peb_value, load.lo, servers.up, 0), corner(peb_value, load.up, servers.lo, 1)),
      lo, up);
}

void opeval_ival_pps(double ma, double mb, double xa, double xb, double *lo, double *up) {
  Ival mean = zero_crossing({ma, mb}), x = zero_crossing({xa, xb});
  // A mean of 0 puts all mass at 0: probability 1 from x = 0 on. Negative x has probability 0.
  if (mean.up <= 0) return put({x.lo >= 0 ? 1.0 : 0.0, x.up >= 0 ? 1.0 : 0.0}, lo, up);
  if (x.up < 0) return put({0, 0}, lo, up);
  if (!clip(&mean) || !clip(&x)) return put({0, 1}, lo, up);
  // The value kernel answers 1 beyond six deviations for a mean above 6 and computes the sums
  // otherwise, a little below 1: the ends look at a mean of 6 too.
  const double six = std::clamp(kPoissonShortcut, mean.lo, mean.up);
  Ival r{std::min(corner(pps_value, mean.up, x.lo, 0), corner(pps_value, six, x.lo, 0)),
         corner(pps_value, mean.lo, x.up, 1)};
  const double m = std::max(mean.lo, kPoissonShortcut);
  if (mean.up > kPoissonShortcut && (x.up - m) / std::sqrt(m) >= kPoissonShortcut) r.up = 1;
  report_empty("Pps", mean, x, r);
  put(rounded(r.lo, r.up), lo, up);
}

void opeval_ival_fpa(double ra, double rb, double na, double nb, double *lo, double *up) {
  Ival rate = zero_crossing({ra, rb}), periods = zero_crossing({na, nb});
  // Only negative rates or periods remain: the value pass has no value there.
  if (rate.up < 0 || periods.up < 0) return put({-kUnbounded, kUnbounded}, lo, up);
  if (!clip(&rate) || !clip(&periods)) return put({0, kUnbounded}, lo, up);
  const Ival r{annuity(rate.up, periods.lo), annuity(rate.lo, periods.up)};
  report_empty("Fpa", rate, periods, r);
  put(rounded(r.lo, r.up), lo, up);
}

void opeval_ival_fpl(double ra, double rb, double na, double nb, double *lo, double *up) {
  Ival rate = zero_crossing({ra, rb}), periods = zero_crossing({na, nb});
  if (rate.up <= 0 || periods.up <= 0) return put(rounded(1, 1), lo, up);
  if (!clip(&rate) || !clip(&periods)) return put({0, 0}, lo, up);
  const Ival r{discount(rate.up, periods.up), discount(rate.lo, periods.lo)};
  report_empty("Fpl", rate, periods, r);
  put(rounded(r.lo, r.up), lo, up);
}
