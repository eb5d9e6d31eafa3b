// The backward rules of the arithmetic operators, powers, exponentials and logarithms, the
// hyperbolic functions and the normal distribution.
#include <algorithm>
#include <cmath>

#include "global/consprop_interval.h"
#include "global/consprop_rule_aids.h"
#include "global/consprop_rules.h"
#include "nlp/interval_kernels.h"
#include "nlp/opeval_special.h"

namespace {

using namespace consprop_aids;

constexpr double kNudge = 1e-29;  // a divisor's distance from 0

constexpr double kTinyExp = 1e-300;
constexpr double kTinyExpArg = -690;

// The narrowing of a rule whose inverse may run to infinity: a candidate wholly beyond the
// library's infinity on a side where the operand is unbounded leaves the operand alone.
int narrow_exempt(Iv c, double *lo, double *hi) {
  if (narrow(c, lo, hi) == 0) return 0;
  if ((c.lo >= kInf && *hi >= kInf) || (c.hi <= -kInf && *lo <= -kInf)) return 0;
  return kIntervalEmpty;
}

Iv mult(Iv x, Iv y) {
  Iv r{};
  opeval_ival_mult(x.lo, x.hi, y.lo, y.hi, &r.lo, &r.hi);
  return r;
}
Iv divide(Iv x, Iv y) {
  Iv r{};
  opeval_ival_divide(x.lo, x.hi, y.lo, y.hi, &r.lo, &r.hi);
  return r;
}
Iv power(Iv x, Iv y) {
  Iv r{};
  opeval_ival_power(x.lo, x.hi, y.lo, y.hi, &r.lo, &r.hi);
  return r;
}

bool holds_zero_inside(Iv v) {
  return v.lo < 0 && v.hi > 0;
}

// Moves an interval that touches 0 from one side off 0, for use as a divisor. The caller has
// checked that 0 is not strictly inside.
void nudge(Iv *v) {
  if (v->hi == 0 && v->lo < 0) {
    v->lo = std::min(v->lo, -kNudge);
    v->hi = -kNudge;
  } else if (v->lo == 0) {
    v->lo = kNudge;
    v->hi = std::max(v->hi, kNudge);
  }
}

// Logarithms of an interval's ends with the special values at 0, below 0 and beyond 1e300.
double log_lower(double x, double (*f)(double)) {
  if (x <= 0) return -kClamp;
  if (x > kClamp) return kClamp;
  return widen_down(f(x));
}
double log_upper(double x, double (*f)(double)) {
  if (x < 0 || x > kClamp) return kClamp;
  if (x == 0) return -kClamp;
  return widen_up(f(x));
}
double natural_log(double x) {
  return std::log(x);
}
double common_log(double x) {
  return std::log10(x);
}
Iv log_of(Iv v, double (*f)(double)) {
  return {log_lower(v.lo, f), log_upper(v.hi, f)};
}

// The hull of the two mirrored pieces [f, e] and [-e, -f] of y (for functions of |y|): the
// positive piece exists only when y reaches 0 or above, the negative one when it reaches 0 or
// below. Writes the hull, or answers 3 when neither meets y.
int narrow_mirrored(double f, double e, double *p, double *q) {
  Iv pos{*p, *q}, neg{*p, *q};
  const bool has_pos = *q >= 0 && narrow_iv({f, e}, &pos) == 0;
  const bool has_neg = *p <= 0 && narrow_iv({-e, -f}, &neg) == 0;
  if (!has_pos && !has_neg) return kIntervalEmpty;
  *p = has_neg ? neg.lo : pos.lo;
  *q = has_pos ? pos.hi : neg.hi;
  return 0;
}

// One narrowing of y from w = ln y (log10 y) in W: the rule of the logarithm with W as its
// result.
int log_rule_on(Iv w, bool common, Iv *y) {
  if (clip(0, kClamp, &y->lo, &y->hi)) return kIntervalEmpty;
  if (!common) return narrow_exempt(down_up(std::exp(w.lo), std::exp(w.hi)), &y->lo, &y->hi);
  return narrow_exempt(widened(power({10, 10}, w)), &y->lo, &y->hi);
}

bool holds_zero(Iv v) {
  return v.lo <= 0 && v.hi >= 0;
}

// x = y f(y) with f = ln or (common) log10, through w = f(y): y = x / w, w = x / y, y from w,
// and x = y w back to w and y. A divisor that reaches 0 is not moved off it (w = 0 is y = 1 and
// y = 0 a point of the row): the steps that divide by it are skipped. The local copy of x's
// interval is never written back.
int back_y_log_y(double a, double b, double *p, double *q, bool common) {
  Iv y{*p, *q}, x{a, b};
  Iv w = log_of(y, common ? common_log : natural_log);
  int rc = narrow_iv(divide(x, w), &y);
  if (!rc) rc = narrow_iv(divide(x, y), &w);
  if (!rc) rc = log_rule_on(w, common, &y);
  if (!rc && !holds_zero(w)) {
    rc = narrow_iv(mult(y, w), &x);
    if (!rc) rc = narrow_iv(divide(x, y), &w);
    if (!rc) rc = log_rule_on(w, common, &y);
  }
  if (!rc && !holds_zero(y)) {
    rc = narrow_iv(mult(w, y), &x);
    if (!rc) rc = narrow_iv(divide(x, w), &y);
  }
  *p = y.lo, *q = y.hi;
  return rc;
}

}  // namespace

int consprop_back_mult(double a, double b, double *p, double *q, double *r, double *s) {
  if (narrow(divide({a, b}, {*r, *s}), p, q)) return kIntervalEmpty;
  return narrow(divide({a, b}, {*p, *q}), r, s);
}

int consprop_back_divide(double a, double b, double *p, double *q, double *r, double *s) {
  Iv z{*r, *s};
  if (holds_zero_inside(z)) return 0;
  nudge(&z);
  *r = z.lo, *s = z.hi;
  if (narrow(mult({a, b}, z), p, q)) return kIntervalEmpty;
  return narrow(divide({*p, *q}, {a, b}), r, s);
}

int consprop_back_logb(double a, double b, double *p, double *q, double *r, double *s) {
  Iv u = log_of({*p, *q}, common_log), v = log_of({*r, *s}, common_log), x{a, b};
  if (!holds_zero_inside(v)) {
    nudge(&v);
    if (narrow_iv(mult(x, v), &u) || narrow_iv(divide(u, x), &v)) return kIntervalEmpty;
  }
  if (narrow_iv(divide(u, v), &x) || narrow_iv(divide(u, x), &v)) return kIntervalEmpty;
  if (!holds_zero_inside(x)) {
    nudge(&x);
    if (narrow_iv(mult(v, x), &u)) return kIntervalEmpty;
    Iv check = x;
    if (narrow_iv(divide(u, v), &check)) return kIntervalEmpty;
  }
  if (clip(0, kClamp, p, q) || narrow_exempt(widened(power({10, 10}, u)), p, q))
    return kIntervalEmpty;
  if (clip(0, kClamp, r, s) || narrow_exempt(widened(power({10, 10}, v)), r, s))
    return kIntervalEmpty;
  return 0;
}

int consprop_back_power_num(double a, double b, double *p, double *q, double k) {
  // x = y^0 is 1 whatever y: nothing to derive (and no root to take).
  if (k == 0) return 0;
  const bool whole = k == std::trunc(k);
  const bool even = whole && std::fmod(std::fabs(k), 2.0) == 0;
  const double inv = 1 / k;
  Iv root = power({a, b}, {inv, inv});
  if (a < 0 && inv != std::trunc(inv)) root.lo = -kClamp;
  // The exponent 1/k is itself rounded: widen the root by the error that brings (at most
  // |ln x| / |k| * 2^-53 relative, below 1e-12 for every finite x).
  root = {consprop_round_down(root.lo - 1e-12 * std::fabs(root.lo)),
          consprop_round_up(root.hi + 1e-12 * std::fabs(root.hi))};
  if (!even) {
    if (narrow(root, p, q) == 0) return 0;
    const bool exempt =
        k > 0 && k < 1 && ((root.lo >= kInf && *q >= kInf) || (root.hi <= -kInf && *p <= -kInf));
    return exempt ? 0 : kIntervalEmpty;
  }
  return narrow_mirrored(root.lo, root.hi, p, q) == 0 ? 0 : kIntervalEmpty;
}

int consprop_back_num_power(double a, double b, double c, double *p, double *q) {
  widen_result(&a, &b);
  if (c <= 0) return 0;
  const double ln_c = c > kClamp ? kClamp : std::log(c);
  const Iv l{consprop_round_down(ln_c), consprop_round_up(ln_c)};
  Iv m = log_of({a, b}, natural_log);
  // c^y underflows to 0 far below; a result end below 1e-300 bounds ln x by -690 only.
  if (b >= 0 && b < kTinyExp) m.hi = kTinyExpArg;
  return narrow(divide(m, l), p, q);
}

int consprop_back_sqr(double a, double b, double *p, double *q) {
  if (clip(0, kClamp, &a, &b)) return kIntervalEmpty;
  const double f = a < 0 ? -kClamp : (a == 0 ? 0 : consprop_round_down(std::sqrt(a)));
  const double e = b < 0 ? kClamp : (b == 0 ? 0 : consprop_round_up(std::sqrt(b)));
  Iv pos{*p, *q}, neg{*p, *q};
  const bool has_pos = *q >= 0 && narrow_iv({f, e}, &pos) == 0;
  const bool has_neg = *p <= 0 && narrow_iv({-e, -f}, &neg) == 0;
  // An unbounded result leaves an unbounded side of y unbounded.
  const bool open_result = b == kInf;
  if (has_pos && has_neg) {
    *p = neg.lo, *q = pos.hi;
  } else if (has_pos) {
    *p = pos.lo;
    if (!(open_result && *q == kInf)) *q = pos.hi;
  } else if (has_neg) {
    *q = neg.hi;
    if (!(open_result && *p == -kInf)) *p = neg.lo;
  } else {
    return kIntervalEmpty;
  }
  return 0;
}

int consprop_back_sqrt(double a, double b, double *p, double *q) {
  widen_result(&a, &b);
  if (clip(0, kClamp, &a, &b) || clip(0, kClamp, p, q)) return kIntervalEmpty;
  return narrow_exempt(power({a, b}, {2, 2}), p, q);
}

int consprop_back_abs(double a, double b, double *p, double *q) {
  if (b < 0) return kIntervalEmpty;
  Iv c{-b, b};
  if (a < 0) {
    if (b == 0) c = {0, 0};
  } else if (*p >= 0) {
    c = {a, b};
  } else if (*q <= 0) {
    c = {-b, -a};
  } else if (*q == a && *p > -a) {
    c = {a, a};
  } else if (*p == -a && a > *q) {
    c = {-a, -a};
  } else if (*p > -a && a > *q) {
    return kIntervalEmpty;
  }
  return narrow(c, p, q);
}

int consprop_back_exp(double a, double b, double *p, double *q) {
  // exp underflows to 0 below -745 and is inexact far before: a result end below 1e-300 bounds y
  // by ln 1e-300 > -690.8 only.
  if (b < 0) return kIntervalEmpty;
  const double hi = b < kTinyExp ? kTinyExpArg : log_upper(b, natural_log);
  return narrow({log_lower(std::max(a, 0.0), natural_log), hi}, p, q);
}

int consprop_back_ln(double a, double b, double *p, double *q) {
  widen_result(&a, &b);
  if (clip(0, kClamp, p, q)) return kIntervalEmpty;
  return narrow_exempt(down_up(std::exp(a), std::exp(b)), p, q);
}

int consprop_back_log(double a, double b, double *p, double *q) {
  widen_result(&a, &b);
  if (clip(0, kClamp, p, q)) return kIntervalEmpty;
  return narrow_exempt(widened(power({10, 10}, {a, b})), p, q);
}

int consprop_back_lnx(double a, double b, double *p, double *q) {
  return back_y_log_y(a, b, p, q, false);
}

int consprop_back_logx(double a, double b, double *p, double *q) {
  return back_y_log_y(a, b, p, q, true);
}

int consprop_back_sinh(double a, double b, double *p, double *q) {
  widen_result(&a, &b);
  return narrow_exempt(down_up(opeval_asinh(a), opeval_asinh(b)), p, q);
}

int consprop_back_asinh(double a, double b, double *p, double *q) {
  widen_result(&a, &b);
  return narrow_exempt(down_up(std::sinh(a), std::sinh(b)), p, q);
}

int consprop_back_tanh(double a, double b, double *p, double *q) {
  widen_result(&a, &b);
  if (clip(-1, 1, &a, &b)) return kIntervalEmpty;
  const double lo = a <= -1 ? -kClamp : opeval_atanh(a);
  const double hi = b >= 1 ? kClamp : opeval_atanh(b);
  return narrow_exempt(down_up(lo, hi), p, q);
}

int consprop_back_atanh(double a, double b, double *p, double *q) {
  widen_result(&a, &b);
  if (clip(-1, 1, p, q)) return kIntervalEmpty;
  return narrow_exempt(down_up(std::tanh(a), std::tanh(b)), p, q);
}

int consprop_back_acosh(double a, double b, double *p, double *q) {
  widen_result(&a, &b);
  if (clip(0, kClamp, &a, &b) || clip(1, kClamp, p, q)) return kIntervalEmpty;
  Iv c = down_up(std::cosh(a), std::cosh(b));
  if (a < 0)
    c = b <= 0 ? down_up(std::cosh(b), std::cosh(a))
               : Iv{1, consprop_round_up(std::max(std::cosh(a), std::cosh(b)))};
  return narrow_exempt(c, p, q);
}

int consprop_back_cosh(double a, double b, double *p, double *q) {
  widen_result(&a, &b);
  if (clip(1, kClamp, &a, &b)) return kIntervalEmpty;
  const double f = a <= 1 ? 0 : widen_down(opeval_acosh(a));
  const double e = b <= 1 ? 0 : widen_up(opeval_acosh(b));
  return narrow_mirrored(f, e, p, q);
}

namespace {

// Probabilities inside this margin of 0 or 1 are not inverted: the distribution function rounds
// to 0 or 1 far before the inverse reaches its +-1e30.
constexpr double kTailProbability = 1e-12;
constexpr double kNormalSlack = 1e-5;
constexpr double kInverseError = 1e-6;
// Relative error allowed for the computed density, and the deviation beyond which the density
// is taken as too small (subnormal) to be trusted.
constexpr double kDensityError = 1e-13;
constexpr double kDensityTail = 36;

double inverse_normal(double prob) {
  double z = 0, dz = 0;
  opeval_norminv(1, prob, 0.0, 1.0, 0.0, 0.0, 0.0, &z, &dz);
  return z;
}

double normal_cdf(double z) {
  double cdf = 0;
  opeval_normal(z, &cdf, nullptr, nullptr);
  return cdf;
}

}  // namespace

int consprop_back_psn(double a, double b, double *p, double *q) {
  double ca = a, cb = b;
  if (clip(0, 1, &ca, &cb)) return kIntervalEmpty;
  // Phi(y) >= a gives y >= Phi^-1(a') for any a' <= a, and Phi(y) <= b gives y <= Phi^-1(b')
  // for any b' >= b. The computed Phi saturates at 0 and 1 long before its inverse reaches
  // +-1e30, so no bound is taken from a probability within 1e-12 of the saturating end.
  const double lo = a < kTailProbability
                        ? -kInf
                        : inverse_normal(std::min(a, 1 - kTailProbability)) - kNormalSlack;
  const double hi = b > 1 - kTailProbability
                        ? kInf
                        : inverse_normal(std::max(b, kTailProbability)) + kNormalSlack;
  return narrow({std::min(lo, hi), std::max(lo, hi)}, p, q);
}

int consprop_back_psl(double, double b, double *, double *) {
  return b < 0 ? kIntervalEmpty : 0;
}

int consprop_back_normdens(double a, double b, double *p, double *q) {
  double peak = 0;
  opeval_normal(0, nullptr, &peak, nullptr);
  if (clip(0, peak, &a, &b)) return kIntervalEmpty;
  // phi(y) >= a bounds |y| by m; the density's own rounding error is allowed for, so that a
  // result end at (or just below) the peak keeps the values the computed density reaches.
  const double tiny = peak * std::exp(-0.5 * kDensityTail * kDensityTail);
  if (a > tiny) {
    const double m2 = -2 * std::log(std::min(a / peak, 1.0)) + 2 * kDensityError;
    const double m = consprop_round_up(std::sqrt(m2) * (1 + 1e-15));
    if (narrow({-m, m}, p, q)) return kIntervalEmpty;
  }
  if (b >= peak) return 0;
  // phi(y) <= b bounds |y| from below by m'.
  const double m2 = -2 * std::log(std::max(b, tiny) / peak) - 2 * kDensityError;
  const double m = m2 <= 0 ? 0 : consprop_round_down(std::sqrt(m2) * (1 - 1e-15));
  if (*q < 0) return narrow({-kClamp, -m}, p, q);
  if (*p > 0) return narrow({m, kClamp}, p, q);
  return 0;
}

int consprop_back_normsinv(double a, double b, double *p, double *q) {
  // The value pass inverts with a rational approximation good to 1.5e-8: the probabilities
  // come from a result interval widened by more than that, and are rounded outward.
  const double lo = std::max(0.0, consprop_round_down(normal_cdf(a - kInverseError)));
  const double hi = std::min(consprop_round_up(normal_cdf(b + kInverseError)), 1.0);
  return narrow({lo, hi}, p, q);
}
