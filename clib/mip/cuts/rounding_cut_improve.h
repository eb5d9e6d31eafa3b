// The two second attempts of the rounding cut former after its first rounding of a complemented
// row sum a_j y_j >= beta: a rounding cut of a tightened copy of the row (every negative integer
// coefficient larger than the row's largest possible slack reduced to that slack), and the
// improvement of a pure-integer rounding cut by complementing further integer entries one at a
// time, keeping each change that raises the scaled violation.
#ifndef MIP_ROUNDING_CUT_IMPROVE_H
#define MIP_ROUNDING_CUT_IMPROVE_H

#include <cstdint>

#include "mip/cuts/rounding_cut_measures.h"

// The rounding cut of the tightened copy of the row. The work area of work_len doubles holds the
// cut (its first n entries), the tightened coefficients (the next n) and the candidate cuts (the
// last n); with fewer than 3n no cut is formed. M is the largest coefficient magnitude of the
// row, eps the base rounding tolerance. *status -1 with a cut >= *cut_rhs in work[0, n), else 0.
void divbandb_rounding_divisor_tightened(const RoundingRow &row, double beta, double max_coef,
                                         double eps, double *cut_rhs, int32_t *status,
                                         int32_t work_len, double *work, int32_t fractional);

// The context of one improvement call: the divisor the rounding used, M, eps, the fractional and
// restriction flags, and the work area (at least 2n doubles; each re-formed cut goes to its
// second half).
struct ImproveRequest {
  double delta = 1, max_coef = 0, eps = 1e-6;
  int32_t fractional = 0, restrict_continuous = 0;
  int32_t work_len = 0;
  double *work = nullptr;
};

// Improves the pure-integer cut c >= *cut_rhs of the row. Complements row entries (coefficients,
// marks and *beta change with the cut; the former's finishing step takes every mark back);
// *scale_limit is handed to every re-forming call. Returns 1 when the cut was changed, else 0.
int32_t divbandb_rounding_improve(RoundingRow *row, const ImproveRequest &req, double *beta,
                                  double *scale_limit, double *cut_rhs, double *c);

#endif
