// The interval primitives of bound propagation: intersecting intervals with a tolerance that
// lets touching ends meet, joining vectors of intervals, testing for overlap, and rounding a
// computed bound outward so that floating-point error never cuts off a feasible value. Pure
// functions; none allocates.
#ifndef GLOBAL_CONSPROP_INTERVAL_H
#define GLOBAL_CONSPROP_INTERVAL_H

// Result codes of the interval operations.
constexpr int kIntervalNonEmpty = 0;
constexpr int kIntervalEmpty = 3;  // read by every caller as "infeasible"
constexpr int kIntervalsDisjoint = 1;
constexpr int kIntervalsOverlap = 5;

// [a, b] meets [c, d]: an end that overshoots the opposite end by at most 1e-10 (relative above
// magnitude 1) is moved onto it. Returns 0 and writes max(a, c), min(b, d) to the non-null
// outputs, or 3 and writes nothing.
int consprop_intersect(double a, double b, double c, double d, double *lo, double *hi);
// The same for n components in order; returns 3 at the first empty component (the components
// before it are written). Outputs may be the inputs; a null output is skipped.
int consprop_intersect_vec(int n, const double a[], const double b[], const double c[],
                           const double d[], double lo[], double hi[]);
// lo[i] = min(c[i], a[i]), hi[i] = max(b[i], d[i]); outputs may be the inputs.
void consprop_hull_vec(int n, const double a[], const double b[], const double c[],
                       const double d[], double lo[], double hi[]);
// 1 when [a, b] and [c, d] are disjoint after the snapping of consprop_intersect, else 5.
int consprop_overlap(double a, double b, double c, double d);
// x moved toward minus (plus) infinity by the factor 2^-51 and the addend 2^-1022, clamped to
// [-1e300, 1e300]; 0 stays 0, no bound crosses 0, and NaN gives -1e300 (+1e300).
double consprop_round_down(double x);
double consprop_round_up(double x);

#endif
