// Backward interval rules of bound propagation: given the interval [a, b] of a defining row's
// result x and the current intervals of the operands, each rule narrows the operands to values
// that can still give a result in [a, b]. Operand intervals are read and written in place; a
// rule never widens an operand. Every rule returns 0 (done, possibly without change) or 3 (no
// operand values fit the result).
//
// Shared conventions: a candidate interval narrows an operand as consprop_intersect does (ends
// within 1e-10 meet); a result interval is first clipped to the range of its function and a
// domain clip of an operand is stored at once; inverses evaluated by library functions are
// rounded outward; a rule whose inverse can run to infinity keeps the operand (and answers 0)
// when the candidate lies wholly beyond +-1e30 on the side where the operand is unbounded.
#ifndef GLOBAL_CONSPROP_RULES_H
#define GLOBAL_CONSPROP_RULES_H

// x = y z, x = y / z, x = log10 y / log10 z.
int consprop_back_mult(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_divide(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_logb(double a, double b, double *p, double *q, double *r, double *s);
// x = y^k for a number k, and x = c^y for a number c.
int consprop_back_power_num(double a, double b, double *p, double *q, double k);
int consprop_back_num_power(double a, double b, double c, double *p, double *q);
// One-operand functions x = f(y).
int consprop_back_abs(double a, double b, double *p, double *q);
int consprop_back_sqr(double a, double b, double *p, double *q);
int consprop_back_sqrt(double a, double b, double *p, double *q);
int consprop_back_exp(double a, double b, double *p, double *q);
int consprop_back_ln(double a, double b, double *p, double *q);
int consprop_back_log(double a, double b, double *p, double *q);
int consprop_back_lnx(double a, double b, double *p, double *q);
int consprop_back_logx(double a, double b, double *p, double *q);
int consprop_back_sinh(double a, double b, double *p, double *q);
int consprop_back_cosh(double a, double b, double *p, double *q);
int consprop_back_tanh(double a, double b, double *p, double *q);
int consprop_back_asinh(double a, double b, double *p, double *q);
int consprop_back_acosh(double a, double b, double *p, double *q);
int consprop_back_atanh(double a, double b, double *p, double *q);
int consprop_back_psn(double a, double b, double *p, double *q);
int consprop_back_psl(double a, double b, double *p, double *q);
int consprop_back_normdens(double a, double b, double *p, double *q);
int consprop_back_normsinv(double a, double b, double *p, double *q);
// The trigonometric functions x = f(y); sin and cos narrow only operand intervals narrower than a
// period, tan only those on one branch.
int consprop_back_sin(double a, double b, double *p, double *q);
int consprop_back_cos(double a, double b, double *p, double *q);
int consprop_back_tan(double a, double b, double *p, double *q);
int consprop_back_asin(double a, double b, double *p, double *q);
int consprop_back_acos(double a, double b, double *p, double *q);
int consprop_back_atan(double a, double b, double *p, double *q);
// x = atan2(z, y) with y first; only a positive y derives anything.
int consprop_back_atan2(double a, double b, double *p, double *q, double *r, double *s);
// Comparisons of y and z: x = (y <= z), (y < z), (y >= z), (y > z), (y = z), (y <> z).
int consprop_back_le(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_lt(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_ge(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_gt(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_equal(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_not_equal(double a, double b, double *p, double *q, double *r, double *s);
// x = AND or OR of n operands in lo[], hi[] (two for the operators, n for the vector forms);
// whole[j] marks an operand that takes whole values only.
int consprop_back_and(double a, double b, int n, double lo[], double hi[], const char whole[]);
int consprop_back_or(double a, double b, int n, double lo[], double hi[], const char whole[]);
// x = NOT y, x = sign y, and the integer parts toward zero (EP_FLOOR) and downward (EP_INT).
int consprop_back_not(double a, double b, double *p, double *q);
int consprop_back_sign(double a, double b, double *p, double *q);
int consprop_back_floor(double a, double b, double *p, double *q);
int consprop_back_int(double a, double b, double *p, double *q);
// The two-operand special functions x = f(y, z): the Erlang loss and delay probabilities, the
// Poisson probability, the annuity and discount factors, the modulus and the wrap.
int consprop_back_pel(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_peb(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_pps(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_fpa(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_fpl(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_mod(double a, double b, double *p, double *q, double *r, double *s);
int consprop_back_wrap(double a, double b, double *p, double *q, double *r, double *s);
// x = IF(condition, then-value, else-value).
struct IfOperands {
  double cond_lo, cond_hi, then_lo, then_hi, else_lo, else_hi;
  bool cond_whole;
};
int consprop_back_if(double a, double b, IfOperands *v);
// n operands in lo[], hi[]: x = min(...), x = max(...).
int consprop_back_min(double a, double b, int n, double lo[], double hi[]);
int consprop_back_max(double a, double b, int n, double lo[], double hi[]);

#endif
