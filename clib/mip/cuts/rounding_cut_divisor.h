// The divisor choice of the rounding cut former: by what the complemented row sum a_j y_j >= beta
// is divided before it is rounded, and which rounding runs (the mixed-integer rounding when the
// row has a continuous entry with a positive coefficient, else the pure-integer rounding with a
// divisor adjusted so that the fraction of the right-hand side lies in a usable band). It also
// tells whether a negative integer coefficient could be tightened.
#ifndef MIP_ROUNDING_CUT_DIVISOR_H
#define MIP_ROUNDING_CUT_DIVISOR_H

#include <cstdint>

#include "mip/cuts/rounding_cut_measures.h"

// The choices of one divisor call beside the row: M the largest coefficient magnitude of the
// row, eps the base rounding tolerance, the work area (used for candidate cuts only when it
// holds at least n doubles), the scaling switch (0 from the former, 1 from the improvement
// step), the fractional flag, the restriction flag and the shift switch (1 from every caller
// but the tightened variant).
struct DivisorRequest {
  double beta = 0, max_coef = 0, eps = 1e-6;
  int32_t work_len = 0;
  double *work = nullptr;
  int32_t scaling = 0;
  int32_t fractional = 0;
  int32_t restrict_continuous = 0;
  int32_t shift = 1;
};

// What the divisor call reports beside the cut in c: the status (-1 a cut >= cut_rhs), the scale
// limit (1 when the scaling switch is 0), whether the pure-integer rounding ran, the divisor
// used and the tightening hint.
struct DivisorOutcome {
  int32_t status = 0;
  double cut_rhs = 0;
  double scale_limit = 1;
  int32_t pure = 0;
  double delta_used = 0;
  int32_t tightening_hint = 0;
};

// Chooses the divisor and rounds the row into c (n doubles). `want_hint` 0 leaves the hint
// uncomputed (the tightened variant). Every early return leaves the status 0 and c untouched.
void divbandb_rounding_divisor(const RoundingRow &row, const DivisorRequest &req, double *c,
                               int32_t want_hint, DivisorOutcome *out);

// The divisor adjustments of the pure-integer rounding: keep delta when the fraction it leaves
// lies in (T1, 10 T1], else move it so that it does. h = max(|beta|, M); side as the divisor
// choice sets it. The first is for beta > 0, the second for beta <= 0.
void divbandb_rounding_divisor_positive(double *result, double beta, double delta, double h,
                                        double eps, int32_t side, int32_t fractional);
void divbandb_rounding_divisor_nonpositive(double *result, double beta, double delta, double h,
                                           double eps, int32_t side, int32_t fractional);

#endif
