// The inverse distribution functions (@NORMSINV, @NORMINV, @TRIAINV, @EXPOINV, @UNIFINV) and the
// standard normal density (@NORMSDENS). Arguments are doubles passed by address. An entry with a
// status sets it to 0 on success and to kInverseDomainError when the arguments leave the
// domain; the value is then a penalty measuring how far they lie outside (negative), not a
// quantile. The callers check the domains themselves before calling; the entries' checks serve
// the callers that fold constants.
#ifndef ENGINE_INTERPRETER_INVERSE_DISTRIBUTIONS_H
#define ENGINE_INTERPRETER_INVERSE_DISTRIBUTIONS_H

#include <cstdint>

inline constexpr int32_t kInverseDomainError = 11;

// The standard normal quantile by the rational approximation of Applied Statistics algorithm 70
// (about 1.5e-8 absolute error; 0.5 gives 1.49e-8). Probabilities at or beyond 1e-18 from 0 or 1,
// and arguments outside [0, 1], give -8 or 8.
double FNORMSINV(const double *p);
// mean + deviation times the standard normal quantile; *status 11 only for an argument that is
// not a number.
double FNORMINV(const double *p, const double *mean, const double *deviation, int32_t *status);
// The quantile of the triangular distribution with lower limit a, mode c and upper limit b.
double FTRIAINV(const double *p, const double *a, const double *c, const double *b);
// The quantile of the exponential distribution with the given mean; p = 1 is taken as
// 1 - 1e-11.
double FEXPOINV(const double *p, const double *mean, int32_t *status);
// The quantile of the uniform distribution on [a, b].
double FUNIFINV(const double *p, const double *a, const double *b, int32_t *status);
// The standard normal density, flat beyond |x| = 8.
double FNORMDENS(const double *x);

#endif
