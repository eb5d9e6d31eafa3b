// The special-function and probability kernels of the instruction interpreter: log-gamma, the
// inverse normal, the queueing and Poisson distributions, Student t and chi-square, the inverse
// exponential and the inverse hyperbolic functions. Each computes its value and, in mode 2, the
// exact derivative of that value along the seeds given for its operands (the sum of partial times
// seed), so the interpreter obtains single partials with unit seeds. Mode 1 computes the value
// only and reads no seed. The kernels keep no state and allocate nothing.
//
// Return codes: 0, or 11 for a domain violation (see each kernel).
#ifndef NLP_OPEVAL_SPECIAL_H
#define NLP_OPEVAL_SPECIAL_H

// The comparison tolerance f 10^(e - 14), e the integer part (toward zero) of log10 |x|, or 0
// when |x| <= 5e-15.
double opeval_compare_tolerance(double x, double f);
// The integer part toward zero, snapped to the nearest whole number within the comparison
// tolerance (factor 1.1); and the floor built on it: one below for a negative x that is not
// (tolerantly) whole. Both are increasing step functions.
double opeval_int_part(double x);
double opeval_int_floor(double x);

// a^e; a whole exponent of magnitude up to 64 by repeated squaring (a few products instead of a
// logarithm and an exponential), any other by std::pow.
double opeval_power(double a, double e);

double opeval_asinh(double x);
double opeval_acosh(double x);
double opeval_atanh(double x);

// Phi(z), phi(z) and the linear loss max(phi(z) - z (1 - Phi(z)), 2^-1022); each output may be
// null. Accurate in both tails (the lower tail from erfc, not from 1 - erf).
void opeval_normal(double z, double *cdf, double *density, double *loss);

// ln Gamma(x) and its derivative psi(x) times the seed. x <= 8e-8: 16.63555 and -12500000, code
// 11. Outputs may be null.
int opeval_lgamma(int mode, double x, double seed, double *value, double *deriv);
// The second and third derivatives of ln Gamma (trigamma and tetragamma) at x > 8e-8.
void opeval_polygamma(double x, double *d2, double *d3);

// The inverse normal distribution mean + sd Phi^-1(p) (Odeh and Evans); for min(p, 1 - p) <=
// 1e-18 the standard deviate is -1e30 or 1e30. deriv may be null. Always 0.
int opeval_norminv(int mode, double p, double mean, double sd, double dp, double dmean, double dsd,
                   double *value, double *deriv);

// Erlang loss (pel) and delay (peb) probability for offered load a and s servers, interpolated
// linearly between whole server counts. A negative operand: value 0, code 11.
int opeval_pel(int mode, double a, double s, double da, double ds, double *value, double *deriv);
int opeval_peb(int mode, double a, double s, double da, double ds, double *value, double *deriv);

// P(X <= x) and E[max(X - x, 0)] of a Poisson variable X of mean m (the probability
// interpolated linearly between whole x). A negative mean gives the penalty 1000 m - 0.5 in both.
// Both outputs and both derivative outputs are always written. Always 0.
int opeval_pps_ppl(int mode, double m, double x, double dm, double dx, double *prob, double *loss,
                   double *dprob, double *dloss);

// Student t P(T <= x) and chi-square P(X <= x) with n degrees of freedom, interpolated linearly
// between whole n; n < 1 gives the penalty n - 1. The derivative is written in mode 2 only.
int opeval_ptd(int mode, double x, double n, double dx, double dn, double *value, double *deriv);
int opeval_pcx(int mode, double x, double n, double dx, double dn, double *value, double *deriv);
// The same at a whole number of degrees of freedom n >= 1 (code 11 below 1).
int opeval_ptd_int(int mode, double x, double n, double dx, double *value, double *deriv);
int opeval_pcx_int(int mode, double x, double n, double dx, double *value, double *deriv);

// The inverse exponential distribution -mean ln(1 - p). mean < 0, p < 0 or p > 1: the size of the
// violation as value, derivative 0, code 11. Both outputs are always written.
int opeval_expoinv(int mode, double p, double mean, double dp, double dmean, double *value,
                   double *deriv);

// The inverse uniform distribution a + (b - a) p and the inverse triangular distribution (lower a,
// mode c, upper b), with seeds for every operand. Outside the domain (b < a; c outside [a, b];
// p outside [0, 1]) the size of the violation as value, derivative 0, code 11. Both outputs are
// always written.
int opeval_unifinv(int mode, double p, double a, double b, const double *seeds, double *value,
                   double *deriv);
int opeval_triainv(int mode, double p, double a, double c, double b, const double *seeds,
                   double *value, double *deriv);

// Binomial P(X <= x) for success probability p and n trials, hypergeometric P(X <= x) for a
// population N with K successes and a sample of n, and the F distribution P(F <= x) with m and n
// degrees of freedom; whole-number operands are interpolated linearly (seeds: one per operand,
// in operand order). Both outputs are always written. pbn and pfd return 0; phg returns 11 for
// an infeasible population (K or n above N).
int opeval_pbn(int mode, double p, double n, double x, const double *seeds, double *value,
               double *deriv);
int opeval_phg(int mode, double pop, double k, double n, double x, const double *seeds,
               double *value, double *deriv);
// The mean number in a finite-source queue with load a, s servers and f customers (s and f
// interpolated between whole counts). Always 0.
int opeval_pfs(int mode, double a, double s, double f, const double *seeds, double *value,
               double *deriv);
int opeval_pfd(int mode, double m, double n, double x, const double *seeds, double *value,
               double *deriv);

// A pseudo-random number in [0, 1) derived from the fraction of |x| by two Lehmer steps modulo
// 2^31 - 1; *x is rewritten to that fraction.
double opeval_rand(double *x);

#endif
