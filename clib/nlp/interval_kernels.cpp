// Interval kernels of arithmetic, powers, the elementary functions and the integer parts (see
// interval_kernels.h and INTERVALS.md).
#include "nlp/interval_kernels.h"

#include <algorithm>
#include <cmath>

#include "nlp/opeval_special.h"

namespace {

// Unbounded ends are this finite number, not an infinity: 0 times an unbounded end is then 0
// instead of NaN, and a product that overflows is brought back to it by the rounding functions.
constexpr double kUnbounded = 1e300;
// The ends answered by the tangent when its operand may hold a pole.
constexpr double kGiveUp = 1e30;
constexpr double kGrow = 1.0000000000000004;    // 1 + 2^-51
constexpr double kShrink = 0.9999999999999996;  // 1 - 2^-51
// The smallest normal double. Near zero the relative factors above move a value by too little or
// not at all, so the rounding functions also shift by this absolute amount.
constexpr double kTiny = 2.2250738585072014e-308;
// Serves the power kernel as the distance from 0 at which a base interval counts as strictly
// positive or strictly negative.
constexpr double kEps = 2.220446049250313e-16;  // 2^-52
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
// Beyond this magnitude the extreme points of sine and cosine can no longer be placed reliably
// next to the operand's ends: the whole range [-1, 1] is answered.
constexpr double kPeriodicLimit = 67108864.0;  // 2^26
// Exponents of this magnitude or more go to one call of std::pow instead of repeated interval
// products.
constexpr int kMultiplySteps = 10000;

// A closed interval. Nothing enforces lo <= up: the power kernel answers an operand without values
// by a lower end above the upper.
struct Ival {
  double lo, up;
};

// Moves each end outward by one rounding step, so that the error of the floating-point operation
// that gave it stays enclosed. Results of mult, divide and ipow are already rounded this way.
Ival rounded(double lo, double up) {
  return {opeval_round_lo(lo), opeval_round_hi(up)};
}

Ival mult(Ival x, Ival y) {
  Ival r;
  opeval_ival_mult(x.lo, x.up, y.lo, y.up, &r.lo, &r.up);
  return r;
}

Ival divide(Ival x, Ival y) {
  Ival r;
  opeval_ival_divide(x.lo, x.up, y.lo, y.up, &r.lo, &r.up);
  return r;
}

// The difference of two ends, exactly 0 when they are equal, else rounded by `round`.
double exact_or(double p, double q, double (*round)(double)) {
  return p == q ? 0.0 : round(p - q);
}

// Drops the fraction towards zero, so -1.5 gives -1. The period and branch searches below count on
// this and treat negative operands separately.
double trunc_part(double x) {
  return std::trunc(x);
}

// The ends of [x, x]^n.
Ival ipow(double x, double n) {
  // Each end is a separate run of the whole product, so the cost is twice that of one power.
  return {opeval_ival_ipow(x, n, -1), opeval_ival_ipow(x, n, 1)};
}

// Infinities and all doubles too large to carry a fraction count as whole; a NaN does not.
bool is_integral(double x) {
  return x == std::trunc(x);
}

// A negative base to an exponent interval has values only at whole exponents, of either sign:
// [-v, v] with v the largest magnitude at the corners, rounded up.
Ival negative_base(double a, double b, double c, double d) {
  // For [-3, -2]^[1, 2] the corner magnitudes are 3, 9, 2 and 4, so the answer is [-9, 9], widened
  // by the rounding.
  double v = 0;
  for (double x : {-a, -b})
    for (double e : {c, d}) v = std::max(v, opeval_round_hi(std::pow(x, e)));
  return {-v, v};
}

// Step 4 of the power kernel from its second rule on: base [a, b], point exponent c.
Ival power_point_exponent(double a, double b, double c) {
  const bool integral = is_integral(c);
  // The base starts at the pole, so only the far end bounds the result: [0, 2]^-1 gives [0.5,
  // 1e300].
  if (c < 0 && a == 0)
    return {integral ? ipow(b, c).lo : opeval_round_lo(std::pow(b, c)), kUnbounded};
  if (c < 0 && b == 0)
    return {-kUnbounded, integral ? ipow(a, c).up : opeval_round_hi(std::pow(a, c))};
  // The pole lies inside the base interval, so neither end bounds the result.
  if (c < 0 && a < 0 && b > 0) return {-kUnbounded, kUnbounded};
  if (integral) {
    // The power is monotone over the base intervals left here, but its direction depends on the
    // exponent, hence the minimum and maximum: [2, 3]^-1 has 1/2 at the lower end and 1/3 at the
    // upper. The ends from ipow need no further rounding, unlike those of std::pow below.
    const Ival pa = ipow(a, c), pb = ipow(b, c);
    return {std::min(pa.lo, pb.lo), std::max(pa.up, pb.up)};
  }
  const double pa = std::pow(a, c), pb = std::pow(b, c);
  return rounded(std::min(pa, pb), std::max(pa, pb));
}

// Picks the rule by which operands are proper intervals: both, only the base, only the exponent,
// or neither. The order matters, because the later branches take it for granted that the earlier
// ones have returned; the exponents 0 and 1 are settled before any of them.
Ival power(double a, double b, double c, double d) {
  if (c == 0 && d == 0) return rounded(1, 1);
  if (c == 1 && d == 1) return rounded(a, b);
  if (a < b && c < d) {
    // No whole exponent inside: a negative base has no power there. A whole exponent at an
    // end (c = 1 of [1, 1.5]) keeps the negative base.
    if (d - c < 1 && trunc_part(c) == trunc_part(d) && !is_integral(c) && !is_integral(d)) {
      // With fractional exponents only, the negative part of the base contributes nothing and is
      // cut off at 0.
      if (b >= 0 && a < 0) {
        a = 0;
      } else if (b < 0) {
        // Exponents such as [-0.25, 0.5] pass the test above, since both ends truncate to 0, and
        // yet hold the whole exponent 0, at which a negative base gives 1.
        return c <= 0 && 0 <= d ? Ival{1, 1} : Ival{-kUnbounded, kUnbounded};
      }
    }
    // For a positive base the power is monotone in each operand while the other is fixed, so its
    // extremes lie at the four corners.
    if (a >= kEps) {
      const double p[4] = {std::pow(a, c), std::pow(a, d), std::pow(b, c), std::pow(b, d)};
      return rounded(*std::min_element(p, p + 4), *std::max_element(p, p + 4));
    }
    if (b <= -kEps) return negative_base(a, b, c, d);
    if (c >= 0) {
      // The base reaches or crosses 0 here. The lower end comes from the largest magnitude on the
      // negative side, and its negation also competes for the upper end, since even exponents turn
      // that side positive. For [-2, 3]^[1, 2], lo is -4 and up is the largest of 4, 3 and 9.
      double lo = std::min(opeval_round_lo(-std::pow(-a, c)), opeval_round_lo(-std::pow(-a, d)));
      const double up =
          std::max({-lo, opeval_round_hi(std::pow(b, c)), opeval_round_hi(std::pow(b, d))});
      // Without a negative part of the base the result cannot fall below 0, whatever the line
      // above computed from -a.
      if (a >= 0) lo = 0;
      return {lo, up};
    }
    return {-kUnbounded, kUnbounded};
  }
  if (a < b) {
    // The fraction keeps the sign of the exponent: -0.5 gives -0.5.
    const double h = c - trunc_part(c);
    if (h != 0) {
      if (a >= 0) return power_point_exponent(a, b, c);
      // Recognises exponents of the form 1/k: 0.5 gives k = 2. An exponent of 1.5 also has h =
      // 0.5, but its integer part is not 0, so it is not taken for a root.
      const double k = 1 / h;
      const bool root = k == trunc_part(k) && trunc_part(c) == 0;
      if (!root) {
        if (b >= 0) return c < 0 ? rounded(std::pow(b, c), kUnbounded) : rounded(0, std::pow(b, c));
        return rounded(-kUnbounded, 0);
      }
      if (std::fmod(k, 2.0) == 0) {
        // An even root of a wholly negative base has no value, which the reversed ends express.
        if (b < 0) return {kUnbounded, -kUnbounded};
        return power_point_exponent(std::max(a, 0.0), b, c);
      }
      // std::pow returns NaN for a negative base with a fractional exponent, so the sign is taken
      // out first. With c = 1/3 the base [-8, 27] gives about [-2, 3].
      return rounded(-std::pow(-a, h), b >= 0 ? std::pow(b, h) : -std::pow(-b, h));
    }
    if (c > 0 && std::fmod(c, 2.0) == 0) {
      // An even power has its minimum 0 inside a base interval that crosses 0; on either side of 0
      // it is monotone, falling on the left and rising on the right.
      if (a < 0 && b > 0) return {0, std::max(ipow(a, c).up, ipow(b, c).up)};
      if (b <= 0) return {ipow(b, c).lo, ipow(a, c).up};
      return {ipow(a, c).lo, ipow(b, c).up};
    }
    return power_point_exponent(a, b, c);
  }
  if (c < d) {
    if (a == 0) return c < 0 ? Ival{-kUnbounded, kUnbounded} : Ival{a, b};
    if (a < 0) return negative_base(a, b, c, d);
    // A positive point base makes the power monotone in the exponent, falling when the base is
    // below 1: 0.5^[1, 2] gives [0.25, 0.5].
    const double pc = std::pow(a, c), pd = std::pow(a, d);
    return rounded(std::min(pc, pd), std::max(pc, pd));
  }
  if (!is_integral(c)) return rounded(std::pow(a, c), std::pow(a, c));
  // Both ends of [a, a]^c: its lower end alone need not reach the power.
  const Ival p = ipow(a, c);
  return rounded(p.lo, p.up);
}

// The end of ln or log10 at a lower (upper) operand end x.
double log_lower_end(double x, double (*f)(double)) {
  // An operand that reaches 0 or below leaves the logarithm without a lower bound.
  if (x <= 0) return -kUnbounded;
  return x > kUnbounded ? kUnbounded : f(x);
}
double log_upper_end(double x, double (*f)(double)) {
  // An upper end of exactly 0 gives the lowest value, while a negative one means that the whole
  // operand is outside the domain. Together with the lower end this then answers the whole range.
  if (x == 0) return -kUnbounded;
  return x < 0 || x > kUnbounded ? kUnbounded : f(x);
}

void logarithm(double a, double b, double (*f)(double), double *lo, double *up) {
  const Ival r = rounded(log_lower_end(a, f), log_upper_end(b, f));
  *lo = r.lo;
  *up = r.up;
}

double natural_log(double x) {
  return std::log(x);
}
double decimal_log(double x) {
  return std::log10(x);
}

// An increasing function at both ends, rounded.
void increasing(double a, double b, double (*f)(double), double *lo, double *up) {
  // Valid only for a function that does not decrease on [a, b]. An overflow at an end, such as
  // exp(1000), becomes 1e300 in the rounding.
  const Ival r = rounded(f(a), f(b));
  *lo = r.lo;
  *up = r.up;
}

// asin and atanh: defined on [-1, 1], increasing; an end outside goes to +-1e300.
double unit_domain(double x, double (*f)(double)) {
  if (x > 1) return kUnbounded;
  if (x < -1) return -kUnbounded;
  return f(x);
}

double x_ln_x(double x) {
  return x * std::log(x);
}
double x_log_x(double x) {
  return x * std::log10(x);
}

// x ln x and x log10 x: decreasing up to e^-1, increasing beyond, 0 at 0.
void x_log(double a, double b, double (*f)(double), double *lo, double *up) {
  const double e1 = std::exp(-1.0);
  double l, u;
  if (a >= e1) {
    l = f(a);
    u = f(b);
  } else if (b == 0) {
    l = u = 0;
  } else if (b < 0) {
    l = u = -kUnbounded;
  } else if (b <= e1) {
    l = f(b);
    // x ln x tends to 0 at 0, but evaluating it there would form 0 times minus infinity, a NaN, so
    // 0 is put in directly. The same holds for the upper end below.
    u = a > 0 ? f(a) : 0;
  } else {
    // The turning point lies inside the operand and gives the minimum, while the maximum is at one
    // of the ends. For x ln x on [0.1, 2] the ends give -0.230 and 1.386, so the result is about
    // [-0.368, 1.386].
    l = f(e1);
    u = std::max(f(b), a > 0 ? f(a) : 0.0);
  }
  const Ival r = rounded(l, u);
  *lo = r.lo;
  *up = r.up;
}

// ln Gamma at x, or `failed` where its kernel refuses the operand.
double log_gamma(double x, double failed) {
  // The caller chooses `failed` so that a refusal widens the result: the lowest value for a lower
  // end, 1e300 for an upper end.
  double v = 0;
  return opeval_lgamma(1, x, 0.0, &v, nullptr) == 0 ? v : failed;
}

// The first point at or above a and the last point at or below b of the form offset + 2 pi k,
// given the candidates the integer part of x / (2 pi) gives for a non-negative and a negative x.
double first_at_or_above(double a, double if_positive, double if_negative) {
  // The candidates are in units of pi. For the minima of the sine, 1.5 and -0.5, a = 5 gives k = 0
  // and m = 4.71, which is below a, so the answer is one period on, at 11.00.
  const double k = trunc_part(a / kTwoPi);
  const double m = (2 * k + (a >= 0 ? if_positive : if_negative)) * kPi;
  return a > m ? m + kTwoPi : m;
}
double last_at_or_below(double b, double if_positive, double if_negative) {
  // Mirrors the search above: for the maxima of the sine, b = 1 gives the candidate 1.57, which is
  // beyond b, so the answer is -4.71.
  const double k = trunc_part(b / kTwoPi);
  const double m = (2 * k + (b >= 0 ? if_positive : if_negative)) * kPi;
  return b < m ? m - kTwoPi : m;
}

void periodic(double a, double b, double (*f)(double), double min_pos, double min_neg,
              double max_pos, double max_neg, double *lo, double *up) {
  // An operand at least one period wide holds both a minimum and a maximum.
  if (b - a >= kTwoPi || std::fabs(a) > kPeriodicLimit || std::fabs(b) > kPeriodicLimit) {
    *lo = -1;
    *up = 1;
    return;
  }
  const double m = first_at_or_above(a, min_pos, min_neg);
  const double big_m = last_at_or_below(b, max_pos, max_neg);
  const double fa = f(a), fb = f(b);
  // An extreme point inside the operand gives exactly -1 or 1; otherwise that bound is at one of
  // the ends. For the sine on [1, 2] the maximum at 1.57 is inside and the next minimum at 4.71 is
  // not, so the result is about [0.841, 1].
  const Ival r = rounded(a <= m && m <= b ? -1.0 : std::min(fa, fb),
                         a <= big_m && big_m <= b ? 1.0 : std::max(fa, fb));
  *lo = r.lo;
  *up = r.up;
}

double sine(double x) {
  return std::sin(x);
}
double cosine(double x) {
  return std::cos(x);
}

// The branch of the tangent that holds x.
double tan_branch(double x) {
  // Branch k is centred on k pi and ends at the poles half a pi to each side, so an operand in the
  // outer half of its truncated step belongs to the next branch: 2 gives 1 and -2 gives -1.
  double k = trunc_part(x / kPi);
  if (x >= 0 && x >= k * kPi + kPi / 2) k += 1;
  if (x < 0 && x < k * kPi - kPi / 2) k -= 1;
  return k;
}

// The value pass's integer parts are increasing step functions: their ends enclose them.
void step_ends(double a, double b, double (*f)(double), double *lo, double *up) {
  const double l = f(a), u = f(b);
  *lo = l;
  *up = u;
}

// Computes x - y * trunc(x / y) step by step in intervals: [7, 8] and [3, 3] give the quotient
// [2.33, 2.67], the integer part 2 and the result [1, 2]. Since x enters twice, the result can be
// wider than the true range when the quotient crosses a whole number: [5, 7] and [3, 3] give [-1,
// 4].
Ival mod(Ival x, Ival y) {
  const Ival q = divide(x, y);
  const Ival t{trunc_part(q.lo), trunc_part(q.up)};
  const Ival p = mult(y, t);
  return {exact_or(x.lo, p.up, opeval_round_lo), exact_or(x.up, p.lo, opeval_round_hi)};
}

}  // namespace

// Rounds towards minus infinity for lower ends. A NaN becomes 0, values beyond 1e300 are clamped,
// and 0 stays exact.
double opeval_round_lo(double x) {
  if (std::isnan(x)) return 0;
  if (x <= -kUnbounded) return -kUnbounded;
  if (x >= kUnbounded) return kUnbounded;
  if (x == 0) return 0;
  const double r = x * (x < 0 ? kGrow : kShrink) - kTiny;
  // A positive value must not get a negative lower end: 1e-308 less the smallest normal double
  // would be negative, so 0 is answered.
  if (x > 0 && r <= 0) return 0;
  return std::max(r, -kUnbounded);
}

// The mirror image for upper ends: a negative value is not carried above 0.
double opeval_round_hi(double x) {
  if (std::isnan(x)) return 0;
  if (x <= -kUnbounded) return -kUnbounded;
  if (x >= kUnbounded) return kUnbounded;
  if (x == 0) return 0;
  const double r = x * (x < 0 ? kShrink : kGrow) + kTiny;
  if (x < 0 && r >= 0) return 0;
  return std::min(r, kUnbounded);
}

// With a = 110, b = 100 and floor = 1, the modes give 10, 10/110 and the smaller of the two. While
// both magnitudes are below `floor` the plain difference replaces the relative one. If both
// operands can be 0, `floor` must be positive, or mode 1 divides 0 by 0.
double gopbbman_reldiff(int mode, double a, double b, double floor) {
  const double d = a - b, m = std::max(std::fabs(a), std::fabs(b));
  const double r = floor > m ? d : d / m;
  switch (mode) {
    case 0:
      return d;
    case 1:
      return r;
    case 2:
      return std::fabs(r) < std::fabs(d) ? r : d;
    default:
      return 0;
  }
}

void opeval_ival_plus(double a, double b, double c, double d, double *lo, double *up) {
  const Ival r = rounded(a + c, b + d);
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_minus(double a, double b, double c, double d, double *lo, double *up) {
  // Each end pairs with the opposite end of the other operand: [1, 2] - [0, 1] gives [0, 2], where
  // the 0 is exact.
  const double l = exact_or(a, d, opeval_round_lo), u = exact_or(b, c, opeval_round_hi);
  *lo = l;
  *up = u;
}

void opeval_ival_negate(double a, double b, double *lo, double *up) {
  // The ends swap roles, and negation is exact, so no rounding is applied.
  const double l = -b, u = -a;
  *lo = l;
  *up = u;
}

void opeval_ival_mult(double a, double b, double c, double d, double *lo, double *up) {
  // The product is linear in each operand, so its extremes lie at the four corners whatever the
  // signs.
  const double p[4] = {a * c, a * d, b * c, b * d};
  double l = kUnbounded, u = -kUnbounded;
  for (double x : p) {
    l = std::min(l, opeval_round_lo(x));
    u = std::max(u, opeval_round_hi(x));
  }
  *lo = l;
  *up = u;
}

void opeval_ival_divide(double a, double b, double c, double d, double *lo, double *up) {
  const double inf = kUnbounded;
  // The whole range stands unless a case below narrows it, as when the divisor holds 0 in its
  // interior or is [0, 0].
  Ival r{-inf, inf};
  if (a >= 0) {
    if (c > 0) {
      // The signs of both operands fix which corners are extreme, so two quotients are enough: [1,
      // 2] / [4, 5] gives [0.2, 0.5].
      r = rounded(a / d, b / c);
    } else if (d < 0) {
      r = rounded(b / d, a / c);
    } else if (a > 0 && c == 0 && d > 0) {
      // A divisor that only touches 0 leaves one side bounded, provided the numerator stays away
      // from 0; otherwise the whole range remains.
      r = {opeval_round_lo(a / d), inf};
    } else if (a > 0 && c < 0 && d == 0) {
      r = {-inf, opeval_round_hi(a / c)};
    }
  } else if (b <= 0) {
    if (c > 0) {
      r = rounded(a / c, b / d);
    } else if (d < 0) {
      r = rounded(b / c, a / d);
    } else if (b < 0 && c == 0 && d > 0) {
      r = {-inf, opeval_round_hi(b / d)};
    } else if (b < 0 && c < 0 && d == 0) {
      r = {opeval_round_lo(b / c), inf};
    }
  } else if (c > 0) {
    // A numerator that crosses 0 reaches both extremes at the divisor's end nearest 0: [-2, 3] /
    // [4, 5] gives [-0.5, 0.75].
    r = rounded(a / c, b / c);
  } else if (d < 0) {
    r = rounded(b / d, a / d);
  }
  *lo = r.lo;
  *up = r.up;
}

double opeval_ival_ipow(double x, double n, int which) {
  n = trunc_part(n);
  Ival base{x, x};
  // A negative exponent inverts the base first and then multiplies: 2^-3 becomes 0.5 * 0.5 * 0.5.
  // At x = 0 the inverse is the whole range and stays so. For n = 0 the loop does not run and the
  // result is exactly 1.
  if (n <= 0) base = divide({1, 1}, base);
  Ival r{1, 1};
  if (std::fabs(n) < kMultiplySteps) {
    for (int i = 0; i < static_cast<int>(std::fabs(n)); ++i) r = mult(r, base);
  } else {
    r = rounded(std::pow(x, n), std::pow(x, n));
  }
  return which == -1 ? r.lo : r.up;
}

void opeval_ival_power(double a, double b, double c, double d, double *lo, double *up) {
  const Ival r = power(a, b, c, d);
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_sqr(double a, double b, double *lo, double *up) {
  // Tighter than multiplying the interval by itself, which would treat the factors as independent:
  // [-1, 2] squared is [0, 4], but the product would be [-2, 4].
  Ival r;
  if (a >= 0)
    r = rounded(a * a, b * b);
  else if (b <= 0)
    r = rounded(b * b, a * a);
  else
    r = rounded(0, std::max(a * a, b * b));
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_sqrt(double a, double b, double *lo, double *up) {
  // An end below 0 has no root and opens that side: [-1, 4] gives [-1e300, 2].
  const double l = a > 0 ? std::sqrt(a) : (a == 0 ? 0 : -kUnbounded);
  const double u = b > 0 ? std::sqrt(b) : (b == 0 ? 0 : kUnbounded);
  const Ival r = rounded(l, u);
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_abs(double a, double b, double *lo, double *up) {
  Ival r;
  if (a >= 0)
    r = {a, b};
  else if (b <= 0)
    r = {-b, -a};
  else
    r = {0, std::max(-a, b)};
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_exp(double a, double b, double *lo, double *up) {
  increasing(
      a, b, [](double x) { return std::exp(x); }, lo, up);
}

void opeval_ival_ln(double a, double b, double *lo, double *up) {
  logarithm(a, b, natural_log, lo, up);
}

void opeval_ival_log(double a, double b, double *lo, double *up) {
  logarithm(a, b, decimal_log, lo, up);
}

void opeval_ival_logb(double a, double b, double c, double d, double *lo, double *up) {
  Ival x, y;
  opeval_ival_ln(a, b, &x.lo, &x.up);
  opeval_ival_ln(c, d, &y.lo, &y.up);
  // A base interval around 1 has a logarithm interval that holds 0 inside, so the quotient is the
  // whole range.
  const Ival q = divide(x, y);
  const Ival r = rounded(q.lo, q.up);
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_lnx(double a, double b, double *lo, double *up) {
  x_log(a, b, x_ln_x, lo, up);
}

void opeval_ival_logx(double a, double b, double *lo, double *up) {
  x_log(a, b, x_log_x, lo, up);
}

void opeval_ival_lgm(double a, double b, double *lo, double *up) {
  // The cases below take the function as falling up to m and rising beyond it, with g as its value
  // at m.
  constexpr double m = 1.4616321449653713, g = -0.12148629054713904;
  double l, u;
  if (a >= m) {
    l = log_gamma(a, g);
    u = log_gamma(b, kUnbounded);
  } else if (b <= 0) {
    l = b == 0 ? g : kUnbounded;
    u = kUnbounded;
  } else if (b <= m) {
    l = log_gamma(b, g);
    u = log_gamma(a, kUnbounded);
  } else {
    l = g;
    u = std::max(log_gamma(b, kUnbounded), log_gamma(a, kUnbounded));
  }
  const Ival r = rounded(l, u);
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_sin(double a, double b, double *lo, double *up) {
  // The four numbers are the positions of the minima and then of the maxima, in units of pi, each
  // for a non-negative and a negative operand end.
  periodic(a, b, sine, 1.5, -0.5, 0.5, -1.5, lo, up);
}

void opeval_ival_cos(double a, double b, double *lo, double *up) {
  periodic(a, b, cosine, 1.0, -1.0, 0.0, 0.0, lo, up);
}

void opeval_ival_tan(double a, double b, double *lo, double *up) {
  // Different branches at the ends mean a pole in between, as for [1, 2]. The branch numbers are
  // whole, so the tolerance only tests whether they differ.
  if (b - a >= kPi || std::fabs(tan_branch(a) - tan_branch(b)) >= 1e-6) {
    *lo = -kGiveUp;
    *up = kGiveUp;
    return;
  }
  const Ival r = rounded(std::tan(a), std::tan(b));
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_asin(double a, double b, double *lo, double *up) {
  auto f = [](double x) { return std::asin(x); };
  const Ival r = rounded(unit_domain(a, f), unit_domain(b, f));
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_acos(double a, double b, double *lo, double *up) {
  // Decreasing: the lower end comes from b, the upper from a; beyond 1 the value would fall
  // below every bound, below -1 above every bound.
  auto end = [](double x) { return x > 1 ? -kUnbounded : (x < -1 ? kUnbounded : std::acos(x)); };
  const Ival r = rounded(end(b), end(a));
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_atan(double a, double b, double *lo, double *up) {
  increasing(
      a, b, [](double x) { return std::atan(x); }, lo, up);
}

void opeval_ival_atan2(double a, double b, double c, double d, double *lo, double *up) {
  // The first operand is x and the second is y, so the quotient is y / x.
  const Ival q = divide({c, d}, {a, b});
  Ival sx, sy;
  opeval_ival_sign(a, b, &sx.lo, &sx.up);
  opeval_ival_sign(c, d, &sy.lo, &sy.up);
  // On the negative x axis the angle of y = +0 is +pi and that of y = -0 is -pi: a y interval
  // that reaches 0 counts as of both signs there.
  if (d >= 0) sy.up = 1;
  if (c <= 0) sy.lo = -1;
  // The arc tangent covers only the half plane x > 0. The term (1 - sign x) / 2 * sign y * pi adds
  // nothing there and shifts by pi or -pi for negative x: x = -1 and y = 1 give -pi/4 + pi = 3
  // pi/4.
  const Ival half{exact_or(1, sx.up, opeval_round_lo), exact_or(1, sx.lo, opeval_round_hi)};
  const Ival w = mult(mult(divide(half, {2, 2}), sy), {kPi, kPi});
  const Ival r = rounded(std::atan(q.lo) + w.lo, std::atan(q.up) + w.up);
  const Ival twice = rounded(r.lo, r.up);
  *lo = twice.lo;
  *up = twice.up;
}

void opeval_ival_sinh(double a, double b, double *lo, double *up) {
  increasing(
      a, b, [](double x) { return std::sinh(x); }, lo, up);
}

void opeval_ival_cosh(double a, double b, double *lo, double *up) {
  // An even function with its minimum 1 at 0, handled in the same three cases as the square.
  Ival r;
  if (a >= 0)
    r = rounded(std::cosh(a), std::cosh(b));
  else if (b <= 0)
    r = rounded(std::cosh(b), std::cosh(a));
  else
    r = rounded(1, std::max(std::cosh(a), std::cosh(b)));
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_tanh(double a, double b, double *lo, double *up) {
  increasing(
      a, b, [](double x) { return std::tanh(x); }, lo, up);
}

void opeval_ival_asinh(double a, double b, double *lo, double *up) {
  increasing(a, b, opeval_asinh, lo, up);
}

void opeval_ival_acosh(double a, double b, double *lo, double *up) {
  const double l = a > 1 ? opeval_acosh(a) : (a == 0 ? 0 : -kUnbounded);
  const double u = b > 1 ? opeval_acosh(b) : (b == 1 ? 0 : kUnbounded);
  const Ival r = rounded(l, u);
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_atanh(double a, double b, double *lo, double *up) {
  const Ival r = rounded(unit_domain(a, opeval_atanh), unit_domain(b, opeval_atanh));
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_floor(double a, double b, double *lo, double *up) {
  step_ends(a, b, opeval_int_part, lo, up);
}

void opeval_ival_int(double a, double b, double *lo, double *up) {
  step_ends(a, b, opeval_int_floor, lo, up);
}

void opeval_ival_trunc(double a, double b, double c, double d, double *lo, double *up) {
  // The digits are limited to -14 .. 14 as in the value pass.
  const Ival n{opeval_int_part(std::clamp(c, -14.0, 14.0)),
               opeval_int_part(std::clamp(d, -14.0, 14.0))};
  // Scales by a power of ten, takes the integer part and scales back: 2.718 with two digits goes
  // through 271.8 and 271 to 2.71. The power is itself an interval, because the number of digits
  // may be one.
  Ival p;
  opeval_ival_power(10, 10, n.lo, n.up, &p.lo, &p.up);
  const Ival q = mult({a, b}, p);
  const Ival t = divide({opeval_int_part(q.lo), opeval_int_part(q.up)}, p);
  const Ival r = rounded(t.lo, t.up);
  *lo = r.lo;
  *up = r.up;
}

void opeval_ival_mod(double a, double b, double c, double d, double *lo, double *up) {
  const Ival m = mod({a, b}, {c, d});
  *lo = m.lo;
  *up = m.up;
}

void opeval_ival_wrap(double a, double b, double c, double d, double *lo, double *up) {
  // Shifting by 1 before and after the remainder makes the count start at 1 instead of 0: 9 with
  // divisor 7 becomes 8, leaves the remainder 1 and gives 2.
  const Ival shifted{exact_or(a, 1, opeval_round_lo), exact_or(b, 1, opeval_round_hi)};
  const Ival m = mod(shifted, {c, d});
  const Ival r = rounded(m.lo + 1, m.up + 1);
  *lo = r.lo;
  *up = r.up;
}
