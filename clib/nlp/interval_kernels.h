// Interval kernels of the instruction interpreter: for each operator, an interval that contains
// every value the operator takes over its operand intervals. The global optimizer's relaxations
// and bound propagation call the same kernels.
//
// Conventions shared by every kernel: operand intervals come end by end in operand order (lower
// and upper end of the first operand, then of the second, ...); the result's ends are written
// through the two last pointers, which may point at an operand's own cells. 1e300 stands for an
// unbounded end: every computed end at or beyond +-1e300 becomes exactly +-1e300, and ends
// outside a function's domain are answered with +-1e300. 1e30 (the library's infinity) is used
// where a kernel gives up (tangent across a pole, inverse normal at 0 or 1). Computed ends are
// widened outward by `opeval_round_lo` / `opeval_round_hi` unless a kernel says otherwise.
// The kernels keep no state, allocate nothing and cannot fail; operands come with lower end at
// most upper end (not checked).
#ifndef NLP_INTERVAL_KERNELS_H
#define NLP_INTERVAL_KERNELS_H

// Outward rounding of a computed lower (upper) end: +-1e300 clamps, 0 stays 0, otherwise the end
// moves away by the relative factor 2^-51 and the absolute 2^-1022, never across 0; NaN gives 0.
double opeval_round_lo(double x);
double opeval_round_hi(double x);

// gopbbman_reldiff: mode 0 a - b; mode 1 (a - b) / max(|a|, |b|), or a - b when floor exceeds
// that maximum; mode 2 whichever of those two is smaller in magnitude; any other mode 0. The
// global optimizer's relative difference, kept here because the interval kernels and the
// interpreter's bound tightening use it too.
double gopbbman_reldiff(int mode, double a, double b, double floor);

// Arithmetic, powers and elementary functions.
void opeval_ival_plus(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_minus(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_negate(double a, double b, double *lo, double *up);
void opeval_ival_mult(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_divide(double a, double b, double c, double d, double *lo, double *up);
// One end of [x, x]^n (n taken by its integer part): which -1 the lower end, 1 the upper end.
double opeval_ival_ipow(double x, double n, int which);
void opeval_ival_power(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_sqr(double a, double b, double *lo, double *up);
void opeval_ival_sqrt(double a, double b, double *lo, double *up);
void opeval_ival_abs(double a, double b, double *lo, double *up);
void opeval_ival_exp(double a, double b, double *lo, double *up);
void opeval_ival_ln(double a, double b, double *lo, double *up);
void opeval_ival_log(double a, double b, double *lo, double *up);
// The logarithm of [a, b] to the base [c, d].
void opeval_ival_logb(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_lnx(double a, double b, double *lo, double *up);
void opeval_ival_logx(double a, double b, double *lo, double *up);
void opeval_ival_lgm(double a, double b, double *lo, double *up);
void opeval_ival_sin(double a, double b, double *lo, double *up);
void opeval_ival_cos(double a, double b, double *lo, double *up);
void opeval_ival_tan(double a, double b, double *lo, double *up);
void opeval_ival_asin(double a, double b, double *lo, double *up);
void opeval_ival_acos(double a, double b, double *lo, double *up);
void opeval_ival_atan(double a, double b, double *lo, double *up);
// The angle of the point (x, y): first operand x in [a, b], second y in [c, d].
void opeval_ival_atan2(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_sinh(double a, double b, double *lo, double *up);
void opeval_ival_cosh(double a, double b, double *lo, double *up);
void opeval_ival_tanh(double a, double b, double *lo, double *up);
void opeval_ival_asinh(double a, double b, double *lo, double *up);
void opeval_ival_acosh(double a, double b, double *lo, double *up);
void opeval_ival_atanh(double a, double b, double *lo, double *up);
void opeval_ival_floor(double a, double b, double *lo, double *up);
void opeval_ival_int(double a, double b, double *lo, double *up);
// [a, b] truncated to [c, d] decimal digits.
void opeval_ival_trunc(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_mod(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_wrap(double a, double b, double c, double d, double *lo, double *up);

// Truth values: [0, 0] false, [1, 1] true, [0, 1] undecided.
void opeval_ival_gtoreq(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_gthan(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_ltoreq(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_lthan(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_equal(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_not_equal(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_not(double a, double b, double *lo, double *up);
void opeval_ival_or_vec(const double *lower, const double *upper, int n, double *lo, double *up);
void opeval_ival_and_vec(const double *lower, const double *upper, int n, double *lo, double *up);
void opeval_ival_or2(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_and2(double a, double b, double c, double d, double *lo, double *up);
void opeval_ival_sign(double a, double b, double *lo, double *up);
// The choice of [c, d] (condition nonzero) or [e, f] (condition 0) by the condition [a, b]: the
// hull of both while [a, b] holds 0 and is not [0, 0].
void opeval_ival_if(double a, double b, double c, double d, double e, double f, double *lo,
                    double *up);

// Aggregates over n operand intervals given as arrays of lower and of upper ends.
void opeval_ival_sum(const double *lower, const double *upper, int n, double *lo, double *up);
void opeval_ival_avg(const double *lower, const double *upper, int n, double *lo, double *up);
void opeval_ival_max(const double *lower, const double *upper, int n, double *lo, double *up);
void opeval_ival_min(const double *lower, const double *upper, int n, double *lo, double *up);

// The normal family and the queueing, Poisson and present-value functions.
void opeval_ival_psn(double a, double b, double *lo, double *up);
void opeval_ival_psl(double a, double b, double *lo, double *up);
void opeval_ival_normdens(double a, double b, double *lo, double *up);
void opeval_ival_normsinv(double a, double b, double *lo, double *up);
void opeval_ival_normpdf(double xa, double xb, double ma, double mb, double sa, double sb,
                         double *lo, double *up);
void opeval_ival_normcdf(double xa, double xb, double ma, double mb, double sa, double sb,
                         double *lo, double *up);
void opeval_ival_pel(double la, double lb, double sa, double sb, double *lo, double *up);
void opeval_ival_peb(double la, double lb, double sa, double sb, double *lo, double *up);
void opeval_ival_pps(double ma, double mb, double xa, double xb, double *lo, double *up);
void opeval_ival_fpa(double ra, double rb, double na, double nb, double *lo, double *up);
void opeval_ival_fpl(double ra, double rb, double na, double nb, double *lo, double *up);

#endif
