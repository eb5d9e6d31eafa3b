// The shared pieces of the backward rules: intervals as pairs, outward widening of computed
// inverses and of result intervals, and narrowing and clipping with the snapping of
// consprop_intersect.
#ifndef GLOBAL_CONSPROP_RULE_AIDS_H
#define GLOBAL_CONSPROP_RULE_AIDS_H

#include <algorithm>
#include <cmath>

#include "global/consprop_interval.h"

namespace consprop_aids {

constexpr double kInf = 1e30;     // the library's infinity
constexpr double kClamp = 1e300;  // where interval ends saturate

struct Iv {
  double lo, hi;
};

// An inverse computed by library functions, rounded outward. Besides the rounding of the inverse
// itself, the forward function's own error moves the operand by up to |f| ulp relative (for
// y = exp(b) from ln y <= b: |b| * 2^-52 relative); 1e-12 covers every finite end.
constexpr double kInverseMargin = 1e-12;
inline double widen_down(double x) {
  return consprop_round_down(x - kInverseMargin * std::fabs(x));
}
inline double widen_up(double x) {
  return consprop_round_up(x + kInverseMargin * std::fabs(x));
}
inline Iv down_up(double lo, double hi) {
  return {widen_down(lo), widen_up(hi)};
}
inline Iv widened(Iv v) {
  return down_up(v.lo, v.hi);
}

// The result interval widened by the error of the forward function's value (a few ulps), so
// that an operand whose computed value just reaches an end is kept even where the inverse is
// ill-conditioned (acosh near 1, atanh near +-1).
constexpr double kForwardError = 8.9e-16;  // 4 ulps relative
inline void widen_result(double *a, double *b) {
  *a -= kForwardError * std::max(std::fabs(*a), 1e-300);
  *b += kForwardError * std::max(std::fabs(*b), 1e-300);
}

// Narrows [*lo, *hi] with the candidate c; 3 when they do not meet.
inline int narrow(Iv c, double *lo, double *hi) {
  return consprop_intersect(*lo, *hi, c.lo, c.hi, lo, hi);
}

inline int narrow_iv(Iv c, Iv *v) {
  return narrow(c, &v->lo, &v->hi);
}

// Clips [*a, *b] to [from, to] with the snapping of the narrowing.
inline int clip(double from, double to, double *a, double *b) {
  return consprop_intersect(*a, *b, from, to, a, b);
}

}  // namespace consprop_aids

#endif
