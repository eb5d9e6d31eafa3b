// The backward rules of the two-operand special functions: the queueing probabilities (Erlang
// loss and delay, Poisson), the finance functions (annuity and discount factors), the modulus
// and the wrap. They follow the value pass: a negative operand of the probabilities or of the
// finance functions is a domain fault, the delay probability is 1 for every load at or above
// 0.99999 times the servers, and the modulus is y - z trunc(y / z) as computed.
#include <algorithm>
#include <cmath>

#include "global/consprop_interval.h"
#include "global/consprop_rule_aids.h"
#include "global/consprop_rules.h"

namespace {

using namespace consprop_aids;

// The result range of a function and the domain [0, inf) of both operands.
int clip_result_and_operands(double top, double *a, double *b, double *p, double *q, double *r,
                             double *s) {
  if (clip(0, top, a, b)) return kIntervalEmpty;
  if (clip(0, kClamp, p, q)) return kIntervalEmpty;
  return clip(0, kClamp, r, s);
}

// What the computed modulus can differ from its exact value by: a few ulps of the dividend (the
// quotient may round onto a whole number, and the product and difference round too); 4e-15
// relative holds them all, and the addend covers the shift by 1 of the wrap.
double modulus_margin(double p, double q) {
  return 4e-15 * (std::min(std::max(std::fabs(p), std::fabs(q)), kClamp) + 1);
}

// Narrows [*lo, *hi] to the values of magnitude at least k > 0: the hull of what is left of
// its positive and of its negative side.
int keep_magnitude_at_least(double k, double *lo, double *hi) {
  const bool positive = *hi >= k, negative = *lo <= -k;
  if (!positive && !negative) return kIntervalEmpty;
  if (!negative) *lo = std::max(*lo, k);
  if (!positive) *hi = std::min(*hi, -k);
  return 0;
}

// x = y mod z = y - z trunc(y / z): the result has the sign of y and is smaller in magnitude
// than both y and z, up to the rounding of its computation. A result that lies beyond that
// rounding on one side of 0 therefore fixes the sign of y and bounds |y| and |z| from below.
int modulus_rule(double a, double b, double *p, double *q, double *r, double *s) {
  const double m = modulus_margin(*p, *q);
  double least = 0;  // the smallest magnitude of the result
  if (a > m) {
    least = a - m;
    *p = std::max(*p, least);
  } else if (b < -m) {
    least = -b - m;
    *q = std::min(*q, -least);
  } else {
    return 0;
  }
  if (*p > *q) return kIntervalEmpty;
  return keep_magnitude_at_least(least, r, s);
}

}  // namespace

int consprop_back_pel(double a, double b, double *p, double *q, double *r, double *s) {
  return clip_result_and_operands(1, &a, &b, p, q, r, s);
}

int consprop_back_pps(double a, double b, double *p, double *q, double *r, double *s) {
  return clip_result_and_operands(1, &a, &b, p, q, r, s);
}

int consprop_back_fpl(double a, double b, double *p, double *q, double *r, double *s) {
  return clip_result_and_operands(1, &a, &b, p, q, r, s);
}

int consprop_back_fpa(double a, double b, double *p, double *q, double *r, double *s) {
  return clip_result_and_operands(kInf, &a, &b, p, q, r, s);
}

// The delay probability is 1 at every load from 0.99999 times the servers on, so only a result
// that cannot be 1 keeps the load below the servers.
int consprop_back_peb(double a, double b, double *p, double *q, double *r, double *s) {
  if (clip_result_and_operands(1, &a, &b, p, q, r, s)) return kIntervalEmpty;
  if (b >= 1) return 0;
  if (*p > *s) return kIntervalEmpty;
  *q = std::min(*q, *s);
  *r = std::max(*r, *p);
  return 0;
}

int consprop_back_mod(double a, double b, double *p, double *q, double *r, double *s) {
  return modulus_rule(a, b, p, q, r, s);
}

// wrap(y, z) = y - z trunc((y - 1) / z) = mod(y - 1, z) + 1, up to rounding that the modulus
// margin (with its addend for the shift) covers.
int consprop_back_wrap(double a, double b, double *p, double *q, double *r, double *s) {
  double p1 = *p - 1, q1 = *q - 1;
  if (modulus_rule(a - 1, b - 1, &p1, &q1, r, s)) return kIntervalEmpty;
  if (p1 > *p - 1) *p = std::max(*p, consprop_round_down(p1 + 1));
  if (q1 < *q - 1) *q = std::min(*q, consprop_round_up(q1 + 1));
  return *p > *q ? kIntervalEmpty : 0;
}
