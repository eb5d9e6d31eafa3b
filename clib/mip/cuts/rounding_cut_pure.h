// Pure-integer rounding of a complemented row sum a_j y_j >= beta without continuous terms of
// positive coefficient: the row is divided by a divisor, every integer coefficient and the
// right-hand side rounded up and the continuous terms dropped; neighbouring divisors, an
// alternative divisor built from the rounded coefficients and a sequence of doubled multipliers
// (scales 1, 2, 4, 8) are tried and the most violated cut kept.
#ifndef MIP_ROUNDING_CUT_PURE_H
#define MIP_ROUNDING_CUT_PURE_H

#include <cstdint>

#include "mip/cuts/rounding_cut_mixed.h"

// The inputs of one pure-integer rounding beside the row: the divisor, the start scale (1 from
// every caller), beta, the cap t, h = max(|beta|, M), eps and eps2 = max(eps, 1e-4), the
// fractional flag and the scaling switch (honoured only for beta >= 0).
struct PureRoundingInput {
  double delta = 1, start_scale = 1, beta = 0, t = kRoundingInfinity, h = 0, eps = 1e-6,
         eps2 = 1e-4;
  int32_t fractional = 0;
  int32_t scaling = 0;
};

// The pure-integer rounding cut of the row into c. *scale_limit is read by the scaling and
// written as the scale of the cut taken. With a candidate buffer (n doubles, or null) the best
// cut ends there with found 1; without one the cut formed last stays in c.
void divbandb_rounding_pure(const RoundingRow &row, const PureRoundingInput &in, double *c,
                            double *candidates, double *scale_limit, RoundingResult *out);

// Replaces the cut c >= *rhs of divisor *delta by the cut of a divisor built from its rounded
// integer coefficients when that gains at the point. Returns 1 when it replaced the cut (c,
// *rhs, *delta and *status -1 written), else 0.
int32_t divbandb_rounding_alt_divisor(const RoundingRow &row, double *c, double *rhs, double beta,
                                      double t, double *delta, int32_t fractional, double h,
                                      double eps, double eps2, int32_t *status);

#endif
