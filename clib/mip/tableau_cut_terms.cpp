#include "mip/tableau_cut_terms.h"

#include <algorithm>
#include <cmath>

#include "mip/bnb_context.h"

namespace {

// +1 for a <= cut, -1 for a >= cut, as divbandb_drop_bound_terms reads its sense.
double drop_sign(int32_t sense) {
  return sense < 0 ? -1.0 : 1.0;
}

}  // namespace

void divbandb_cut_efficacy(int32_t count, int32_t sense, const double *coefs, double rhs,
                           const double *x, const double *lower, const double *upper,
                           const int32_t *idx, double *result) {
  const double sign = sense > 0 ? 1.0 : -1.0;
  double scale = 1e-6, activity = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t j = idx[k];
    const double a = coefs[k];
    activity += a * x[j];
    const double toward = sign * a;
    const bool can_move = (toward > 0 && x[j] > lower[j]) || (toward < 0 && x[j] < upper[j]);
    if (can_move) scale = std::max(scale, std::fabs(a));
  }
  double value = activity - rhs;
  if (scale > 1e-6) value /= scale;
  *result = sense > 0 ? value : -value;
}

void divbandb_drop_bound_terms(const MipBnbContext *ctx, int32_t sense, double *rhs, int32_t count,
                               const int32_t *idx, double *coefs, const double *x,
                               const double *lower, const double *upper,
                               const double *reduced_costs) {
  const double sign = drop_sign(sense);
  const int32_t ncols = ctx->lpdata.col_count;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t j = idx[k];
    const double a = coefs[k];
    if (j >= ncols || a == 0) continue;
    const double toward = sign * a;
    if (toward > 0 && x[j] == 0 && lower[j] == 0 && (!reduced_costs || reduced_costs[j] <= 1e-6)) {
      coefs[k] = 0;
    } else if (toward < 0 && x[j] == 1 && upper[j] == 1 &&
               (!reduced_costs || reduced_costs[j] >= -1e-6)) {
      *rhs -= a;
      coefs[k] = 0;
    }
  }
}
