// The gamma kernel shared by the chi-square, exponential and gamma members: a scale θ and a
// shape k, the density g(x) = x^(k-1)·e^(-x/θ) / (Γ(k)·θ^k), the regularised lower incomplete
// gamma function, the limits where g falls to 1e-15, and the density, distribution function and
// inverse with the family's truncation. The members check their own parameters (each with its
// own codes) and then hand the kernel a valid θ > 0 and k > 0.
#ifndef SAMPLING_DISTR_GAMMA_H
#define SAMPLING_DISTR_GAMMA_H

// ln Γ(k): exact as ln((m-1)!) for a shape within 1e-14·k of an integer m <= 12, otherwise the
// family's Stirling evaluation.
double distr_gamma_log_gamma(double shape);

// g(x) with the kernel's ln Γ; no checks, no truncation.
double distr_gamma_density(double x, double scale, double shape);

// P(k, y), the regularised lower incomplete gamma function, by the series for y <= 1 or y < k and
// the continued fraction otherwise (accuracy 1e-16, partial numerators and denominators scaled
// down by 1e30 when they grow past it). `log_gamma` is ln Γ(k). *fault is 1 for k <= 0, 2 for
// y < 0 (value 0), 3 when the series or fraction has not settled after its cap of terms (the
// value reached is returned), else 0. *terms, when given, receives the number of terms or
// fraction steps taken.
double distr_incomplete_gamma(double y, double shape, double log_gamma, int *fault,
                              int *terms = nullptr);

// The limit of the kernel: the upper one when `upper`, else the lower one; 2351 for a lower
// limit of a shape <= 1 (the density has none), 2349 when the root search ran out of rounds
// (its last iterate written).
int distr_gamma_limit(double scale, double shape, bool upper, double *limit);

// The members' bodies, after their parameter checks: x <= 0 writes 0 with 2347; far tails are
// truncated with 2353; p must lie in [0, 1].
int distr_gamma_pdf(double x, double scale, double shape, double *result);
int distr_gamma_cdf(double x, double scale, double shape, double *result);
int distr_gamma_inverse(double p, double scale, double shape, double *result);

#endif
