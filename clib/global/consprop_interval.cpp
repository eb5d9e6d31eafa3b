#include "global/consprop_interval.h"

#include <algorithm>

#include "nlp/interval_kernels.h"

namespace {

constexpr double kSnapTolerance = 1e-10;
constexpr double kClamp = 1e300;
constexpr double kGrow = 1.0000000000000004;    // 1 + 2^-51
constexpr double kShrink = 0.9999999999999996;  // 1 - 2^-51
constexpr double kTiny = 2.2250738585072014e-308;

// Whether an end e that overshoots the opposite end f counts as touching it.
bool snaps(double e, double f) {
  return gopbbman_reldiff(2, f, e, kSnapTolerance) >= -kSnapTolerance;
}

// Steps 1 and 2 of the intersection: overshooting ends within the tolerance meet.
void snap_ends(double a, double b, double *c, double *d) {
  if (a > *d && snaps(a, *d)) *d = a;
  if (b < *c && snaps(*c, b)) *c = b;
}

}  // namespace

int consprop_intersect(double a, double b, double c, double d, double *lo, double *hi) {
  snap_ends(a, b, &c, &d);
  if (a > d || b < c) return kIntervalEmpty;
  if (lo) *lo = std::max(a, c);
  if (hi) *hi = std::min(b, d);
  return kIntervalNonEmpty;
}

int consprop_intersect_vec(int n, const double a[], const double b[], const double c[],
                           const double d[], double lo[], double hi[]) {
  for (int i = 0; i < n; ++i) {
    double l = 0, h = 0;
    if (consprop_intersect(a[i], b[i], c[i], d[i], &l, &h) != kIntervalNonEmpty)
      return kIntervalEmpty;
    if (lo) lo[i] = l;
    if (hi) hi[i] = h;
  }
  return kIntervalNonEmpty;
}

void consprop_hull_vec(int n, const double a[], const double b[], const double c[],
                       const double d[], double lo[], double hi[]) {
  for (int i = 0; i < n; ++i) {
    const double l = std::min(c[i], a[i]), h = std::max(b[i], d[i]);
    lo[i] = l;
    hi[i] = h;
  }
}

int consprop_overlap(double a, double b, double c, double d) {
  snap_ends(a, b, &c, &d);
  return a > d || b < c ? kIntervalsDisjoint : kIntervalsOverlap;
}

// A NaN bound (an inverse evaluated outside its domain) becomes the widest bound, so that it
// never cuts anything off.
double consprop_round_down(double x) {
  if (x != x) return -kClamp;
  if (x <= -kClamp) return -kClamp;
  if (x >= kClamp) return kClamp;
  if (x == 0) return 0;
  if (x > 0) {
    const double r = x * kShrink - kTiny;
    return r > 0 ? r : 0;
  }
  return std::max(x * kGrow - kTiny, -kClamp);
}

double consprop_round_up(double x) {
  if (x != x) return kClamp;
  if (x <= -kClamp) return -kClamp;
  if (x >= kClamp) return kClamp;
  if (x == 0) return 0;
  if (x < 0) {
    const double r = x * kShrink + kTiny;
    return r < 0 ? r : 0;
  }
  return std::min(x * kGrow + kTiny, kClamp);
}
