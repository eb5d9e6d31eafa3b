// The probability, queueing and special functions behind the model language's @P.. functions and
// @LGM, and the random number generator of @RAND. Every routine is pure: it reads its arguments
// and writes its outputs, all doubles passed by address.
//
// Conventions the callers rely on:
// - Arguments outside a function's domain give a negative result, a penalty that grows with the
//   distance from the domain; a caller treats a negative result as a domain error. Valid results
//   (probabilities, expectations) are 0 or above.
// - The auxiliary output `aux` is a signed distance telling how far the arguments lie in a region
//   where the function is flat (at 0 or 1) or was clipped; 0 in the interior. The interpreter adds
//   it to its accumulator.
// - Counts that the distribution defines only for integers (trials, servers, degrees of freedom,
//   sample size) may be fractional: the function is interpolated linearly between the
//   neighbouring integers, so that it is continuous in every argument. Likewise a fractional x
//   gives P(X <= k) + (x - k) P(X = k + 1) with k = trunc(x).
// - Exact sums run outwards from the mode over terms scaled to 1 there, each direction stopping
//   at a stated cut-off, so that every call takes bounded time; large arguments switch to normal
//   or asymptotic forms. Some steps are kept in single precision on purpose (they define the
//   published values), so results agree with exact values only to the accuracy of the formulas
//   (the normal distribution function has an absolute error below 7.5e-8).
#ifndef ENGINE_INTERPRETER_DISTRIBUTIONS_H
#define ENGINE_INTERPRETER_DISTRIBUTIONS_H

#include <cstdint>

// The standard normal distribution function (@PSN); aux = x.
void FNORMCDF(const double *x, double *result, double *aux);
// ln Gamma(x) (@LGM); *error is 0 when valid, positive for x <= 8e-8 (a domain error).
void FLOGGAM(const double *x, double *result, double *error);
// Poisson with the given mean at x: distribution F (@PPS), two further outputs d1 and d2, the
// linear loss E[max(X - x, 0)] (@PPL).
void FPOISSON(const double *mean, const double *x, double *distribution, double *d1, double *d2,
              double *loss, double *aux);
// Erlang's loss probability for the offered load and the number of servers (@PEL).
void FERLLOSS(const double *load, const double *servers, double *result, double *aux);
// Erlang's delay probability, that an arrival has to wait (@PEB).
void FERLBUSY(const double *load, const double *servers, double *result, double *aux);
// Hypergeometric distribution: population, good items in it, sample size, at x (@PHG).
void FHYPGEO(const double *population, const double *good, const double *sample, const double *x,
             double *result, double *aux);
// Finite-source queue: expected number in the system for the servers, the sources and the
// load (@PFS).
void FFINSRC(const double *servers, const double *sources, const double *load, double *result,
             double *aux);
// Binomial distribution: trials, success probability, at x (@PBN).
void FBINOM(const double *trials, const double *p, const double *x, double *result, double *aux);
// F distribution with nu1 and nu2 degrees of freedom at x (@PFD).
void FFDIST(const double *nu1, const double *nu2, const double *x, double *result, double *aux);
// Chi-square distribution with nu degrees of freedom at x (@PCX).
void FCHISQ(const double *nu, const double *x, double *result, double *aux);
// Student t distribution at x with nu degrees of freedom (@PTD).
void FTDIST(const double *x, const double *nu, double *result, double *aux);

// The next number of @RAND's stream, in (0, 1): the seed is replaced by the fractional part of
// its magnitude, which then determines the result (two multiplicative congruential steps modulo
// 2^31 - 1).
void RANDGEN(double *seed, double *result);

#endif
