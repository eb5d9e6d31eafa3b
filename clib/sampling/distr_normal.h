// What the normal and lognormal members share: the truncation point of the standard normal and
// the rational approximation of its inverse.
#ifndef SAMPLING_DISTR_NORMAL_H
#define SAMPLING_DISTR_NORMAL_H

// Z = 8.199980227013494, the standard point at which the standard normal density falls to the
// limiting density 1e-15.
double distr_normal_limit();

// The value the normal members use for sqrt(2π) (as written; it differs from sqrt(2π)
// in the thirteenth digit).
constexpr double kDistrSqrtTwoPi = 2.506628274630684;

// The inverse standard normal distribution function by Acklam's rational approximation (no
// refinement step) for 0 < p < 1; 0 for any other p.
double distr_inverse_normal_approx(double p);

#endif
