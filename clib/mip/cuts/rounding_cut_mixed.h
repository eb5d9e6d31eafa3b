// Mixed-integer rounding of a complemented row sum a_j y_j >= beta for one divisor: integer-like
// terms divided by the divisor and rounded up, continuous terms with a positive coefficient
// divided by the divisor times the fraction f of beta / divisor, the right-hand side rounded up;
// then neighbouring divisors proposed by the coefficient computation and up to four refinements,
// keeping the most violated cut. The coefficient computation and the trial test are shared with
// the pure-integer rounding and the tightened variant. Terms of columns that a binary switches
// on and off (both variable-bound links on one literal, with a minimum level) and integer
// columns with a semi-continuous level are strengthened through that level.
#ifndef MIP_ROUNDING_CUT_MIXED_H
#define MIP_ROUNDING_CUT_MIXED_H

#include <cstdint>

#include "mip/cuts/rounding_cut_measures.h"

// The ratio outputs of the coefficient computation in mode 0: the largest and smallest factor
// by which a coefficient changed against the cut the array held.
struct RoundingRatios {
  double max = 0, min = 0;
};

// The trial divisors the coefficient computation proposes (X1 to X4 in order); each starts at
// the divisor.
struct RoundingTrials {
  double x[4] = {0, 0, 0, 0};
};

// The inputs of one mixed rounding beside the row. t is the cap on integer coefficients
// (beta + S, 1e30 when infinite), h = max(|beta|, M), eps the base rounding tolerance and
// eps2 = max(eps, 1e-4), w the sum of a_j d_j over continuous entries with a_j > 0, side 1 when
// the divisor came from a positive coefficient or beta < 0.
struct MixedRoundingInput {
  double delta = 1, beta = 0, t = kRoundingInfinity, h = 0, eps = 1e-6, eps2 = 1e-4;
  int32_t fractional = 0;
  double w = 0;
  int32_t side = 0;
  int32_t restrict_continuous = 0;  // no cut when the positive continuous activity is too large
  int32_t shift = 1;                // the shift of negative continuous terms is allowed
};

// What a rounding reports: found 1 when the candidate buffer holds the best cut (with best_rhs),
// the status (-1 a cut in the cut arrays), the cut's right-hand side and the divisor used.
struct RoundingResult {
  int32_t found = 0;
  double best_rhs = 0;
  int32_t status = 0;
  double cut_rhs = 0;
  double delta_used = 0;
};

// Shift modes of the coefficient computation.
constexpr int32_t kShiftNone = 0;  // continuous terms with a positive coefficient only
constexpr int32_t kShiftKept = 1;  // negative continuous terms are kept (after the shift)
constexpr int32_t kShiftDrop = 2;  // every continuous term is dropped

// The cut coefficients c for the divisor and the fraction f. Mode 1 recomputes every entry;
// mode 0 leaves at 0 an entry whose current coefficient is 0 and whose row coefficient is >= 0.
// `ratios` may be null; `trials` receives the proposed divisors.
void divbandb_rounding_coefficients(const RoundingRow &row, double *c, double delta, double cap,
                                    double eps, double f, int32_t mode, int32_t shift_mode,
                                    RoundingRatios *ratios, RoundingTrials *trials);

// Zeroes the cut coefficients of the continuous entries with a negative coefficient. Such an
// entry has a coefficient of its own only through its switch's level, which stands for the
// switching binary's term in the row (s >= level z) with that binary then taken out through
// s <= upper z. A cap or a tightening by the row's largest slack over its integer entries alone
// leaves that binary's term out, and with both in one cut a feasible point with the column at its
// top is cut off; without the level the entries are dropped as the rounding drops every such
// entry, which holds beside any cap.
void divbandb_rounding_drop_linked_negatives(const RoundingRow &row, double *c);

// Whether the trial divisor improves the integer part of the cut c at the point, counting the
// change of right-hand side; *gain receives the weighted improvement. Returns 1 or 0.
int32_t divbandb_rounding_try_divisor(const RoundingRow &row, const double *c, double cap,
                                      double eps, double trial, double rhs_change, double *gain);

// The mixed-integer rounding cut of the row for in.delta into c. With a candidate buffer (n
// doubles, or null) the best cut of the trials and refinements ends there with found 1; without
// one the routine stops after the trial divisors and leaves its cut in c.
void divbandb_rounding_mixed(const RoundingRow &row, const MixedRoundingInput &in, double *c,
                             double *candidates, RoundingResult *out);

#endif
