// The backward rules of the trigonometric functions. The periodic ones narrow the operand to the
// hull of the feasible points of its boundary: the ends of the operand interval where the value
// lies in the result interval, and every crossing of a result bound inside the operand interval.
// The feasible set is closed, and its lowest and highest points are among these, so the hull
// holds every feasible point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "global/consprop_interval.h"
#include "global/consprop_rule_aids.h"
#include "global/consprop_rules.h"
#include "nlp/interval_kernels.h"

namespace {

using namespace consprop_aids;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

// Beyond this magnitude a period holds too few doubles for crossings to mean anything.
constexpr double kLargestPeriodicArg = 1e8;

// A crossing u + j * period carries the rounding of both terms; the margin covers it where the
// sum is small and the terms are not.
double crossing_margin(double y, double period_shift) {
  return kInverseMargin * (std::fabs(y) + std::fabs(period_shift) + 8);
}

// The solutions of f(y) = level within one period, for a periodic f.
using LevelSolutions = void (*)(double level, double out[2]);

void sine_solutions(double level, double out[2]) {
  const double s = std::asin(level);
  out[0] = s;
  out[1] = kPi - s;
}

void cosine_solutions(double level, double out[2]) {
  const double s = std::acos(level);
  out[0] = s;
  out[1] = -s;
}

// Collects, widened outward, every crossing of `level` within [p, q] into `points`.
void add_crossings(LevelSolutions solve, double level, double p, double q,
                   std::vector<Iv> *points) {
  double base[2];
  solve(level, base);
  for (double u : base) {
    const double first = std::floor((p - u) / kTwoPi) - 1;
    for (double j = first; j <= first + 4; ++j) {
      const double shift = j * kTwoPi;
      const double y = u + shift;
      const double m = crossing_margin(y, shift);
      if (y + m < p || y - m > q) continue;
      points->push_back({consprop_round_down(y - m), consprop_round_up(y + m)});
    }
  }
}

// x = f(y) for a 2 pi periodic f with range [-1, 1].
int periodic_rule(double (*f)(double), LevelSolutions solve, double a, double b, double *p,
                  double *q) {
  if (clip(-1, 1, &a, &b)) return kIntervalEmpty;
  if ((a == -1 && b == 1) || *q - *p >= kTwoPi) return 0;
  if (std::fabs(*p) > kLargestPeriodicArg || std::fabs(*q) > kLargestPeriodicArg) return 0;
  widen_result(&a, &b);
  std::vector<Iv> points;
  for (double end : {*p, *q}) {
    const double v = f(end);
    if (v >= a && v <= b) points.push_back({end, end});
  }
  if (a > -1) add_crossings(solve, a, *p, *q, &points);
  if (b < 1) add_crossings(solve, b, *p, *q, &points);
  if (points.empty()) return kIntervalEmpty;
  Iv hull = points[0];
  for (const Iv &v : points) {
    hull.lo = std::min(hull.lo, v.lo);
    hull.hi = std::max(hull.hi, v.hi);
  }
  return narrow(hull, p, q);
}

double sine(double y) {
  return std::sin(y);
}
double cosine(double y) {
  return std::cos(y);
}

// The bound of y from an inverse function's result end at the edge of its range: beyond the
// edge (within the widening) every y of that side can give it.
double end_or_unbounded(double t, double edge, double unbounded) {
  return std::fabs(t) >= edge ? unbounded : std::tan(t);
}

}  // namespace

int consprop_back_sin(double a, double b, double *p, double *q) {
  return periodic_rule(sine, sine_solutions, a, b, p, q);
}

int consprop_back_cos(double a, double b, double *p, double *q) {
  return periodic_rule(cosine, cosine_solutions, a, b, p, q);
}

int consprop_back_tan(double a, double b, double *p, double *q) {
  if (*q - *p >= kPi) return 0;
  if (std::fabs(*p) > kLargestPeriodicArg || std::fabs(*q) > kLargestPeriodicArg) return 0;
  // The first pole at or above p, searched with a margin so that a pole the rounded pi puts
  // just outside still counts.
  const double pole = kHalfPi + std::ceil((*p - kHalfPi) / kPi) * kPi;
  const double m = crossing_margin(pole, pole);
  if (pole - m <= *q || pole - kPi + m >= *p) return 0;
  const double shift = pole - kHalfPi;  // the centre of the branch below the pole
  widen_result(&a, &b);
  const double lo = std::atan(a) + shift, hi = std::atan(b) + shift;
  const Iv c{consprop_round_down(lo - crossing_margin(lo, shift)),
             consprop_round_up(hi + crossing_margin(hi, shift))};
  return narrow(c, p, q);
}

int consprop_back_asin(double a, double b, double *p, double *q) {
  if (clip(-kHalfPi, kHalfPi, &a, &b)) return kIntervalEmpty;
  if (clip(-1, 1, p, q)) return kIntervalEmpty;
  widen_result(&a, &b);
  a = std::max(a, -kHalfPi);
  b = std::min(b, kHalfPi);
  return narrow({widen_down(std::sin(a)), widen_up(std::sin(b))}, p, q);
}

int consprop_back_acos(double a, double b, double *p, double *q) {
  if (clip(0, kPi, &a, &b)) return kIntervalEmpty;
  if (clip(-1, 1, p, q)) return kIntervalEmpty;
  widen_result(&a, &b);
  a = std::max(a, 0.0);
  b = std::min(b, kPi);
  return narrow({widen_down(std::cos(b)), widen_up(std::cos(a))}, p, q);
}

int consprop_back_atan(double a, double b, double *p, double *q) {
  if (clip(-kHalfPi, kHalfPi, &a, &b)) return kIntervalEmpty;
  widen_result(&a, &b);
  const double lo = end_or_unbounded(a, kHalfPi, -kClamp);
  const double hi = end_or_unbounded(b, kHalfPi, kClamp);
  return narrow({widen_down(lo), widen_up(hi)}, p, q);
}

// x = atan2(z, y), the angle of the point (y, z). Only a positive y is used: there the angle lies
// in (-pi/2, pi/2) and z / y = tan x. The angle's own rounding is covered by widening the result
// before tan is taken, and an end at +-pi/2 leaves that side of the slope unbounded.
int consprop_back_atan2(double a, double b, double *p, double *q, double *r, double *s) {
  if (*p <= 0) return 0;
  if (clip(-kHalfPi, kHalfPi, &a, &b)) return kIntervalEmpty;
  widen_result(&a, &b);
  const Iv slope =
      down_up(end_or_unbounded(a, kHalfPi, -kClamp), end_or_unbounded(b, kHalfPi, kClamp));
  Iv z{};
  opeval_ival_mult(*p, *q, slope.lo, slope.hi, &z.lo, &z.hi);
  if (narrow(widened(z), r, s)) return kIntervalEmpty;
  // y = z / slope, where the slope keeps one sign.
  if (slope.lo > 0 || slope.hi < 0) {
    Iv y{};
    opeval_ival_divide(*r, *s, slope.lo, slope.hi, &y.lo, &y.hi);
    if (narrow(widened(y), p, q)) return kIntervalEmpty;
  }
  return 0;
}
