/*
 * Rebases the terms of a row onto variables measured from a bound, and rates or thins out cuts at
 * a given point. The shifting routine splits its entries by index: those below n are columns,
 * rebased by shift_column, and the rest are slacks, whose room slack_range looks up from the model
 * rows or the cut pool. Results are written into the caller's arrays, and a reflected column also
 * leaves its negated x and its new lower bound there for later use.
 */
#include "mip/tableau_cut_terms.h"

#include <algorithm>
#include <cmath>

#include "mip/bnb_context.h"
#include "model/cut_pool.h"

namespace {

// +1 for a <= cut, -1 for a >= cut, as divbandb_drop_bound_terms reads its sense.
double drop_sign(int32_t sense) {
  return sense < 0 ? -1.0 : 1.0;
}

// Bounds at or beyond these magnitudes read as absent.
constexpr double kNoBound = 1e28;
constexpr double kInfinite = 1e30;

// Shifts column j of entry coef to its lower bound (reflecting it when it has an upper bound
// only); returns its range, or -1 when the column has no finite bound.
double shift_column(int32_t j, double *lower, const double *upper, double *x, double *coef,
                    double *rhs) {
  // With lower = -5, upper = 5, coef = 2 and rhs = 10, rhs becomes 20 and the range 10. A zero
  // lower bound needs no shift, so rhs and coef stay untouched.
  double upper_value = upper[j];
  if (lower[j] == 0) return upper_value;
  if (lower[j] <= -kNoBound) {
    // Reflection replaces x by -x, whose lower bound is -upper. With upper = 4, coef = 3 and rhs =
    // 20, coef becomes -3, lower -4 and rhs 20 - 12 = 8.
    if (!(upper[j] < kNoBound && lower[j] <= -kInfinite)) return -1;
    lower[j] = -upper[j];
    x[j] = -x[j];
    *coef = -*coef;
    upper_value = kInfinite;
  }
  *rhs -= *coef * lower[j];
  return upper_value >= kNoBound ? kInfinite : upper_value - lower[j];
}

// The slack room of model row r, or of pool cut r - m; sets *greater for a >= row.
double slack_range(const MipBnbContext *ctx, int32_t r, bool *greater) {
  const BbLpData &lp = ctx->lpdata;
  if (r >= lp.row_count) {
    const int cut = r - lp.row_count;
    char sense = 0;
    cutpool_get_cut(ctx->model, cut, nullptr, &sense, nullptr, nullptr, nullptr, nullptr, nullptr);
    *greater = sense == 'G';
    return cutpool_get_slack_bound(ctx->model, cut);
  }
  *greater = lp.row_sense[r] < 0;
  if (lp.row_sense[r] == kSenseEqual || (lp.row_flags[r] & kRowTight)) return 0;
  return ctx->structure.row_slack_cap[r];
}

}  // namespace

int32_t divbandb_shift_to_bounds(const MipBnbContext *ctx, double *lower, const double *upper,
                                 double *x, double *ranges, double *rhs, int32_t count,
                                 const int32_t *idx, double *coefs, int32_t negate, int32_t n) {
  int32_t result = 1;
  for (int32_t k = 0; k < count; ++k) {
    double range = 0;
    if (idx[k] < n) {
      range = shift_column(idx[k], lower, upper, x, &coefs[k], rhs);
      if (range < 0) {
        range = 0;
        // One column without a finite bound makes the result 0, yet the loop goes on, so the
        // remaining entries are still shifted.
        result = 0;
      }
    } else {
      bool greater = false;
      range = slack_range(ctx, idx[k] - n, &greater);
      if (negate && greater) coefs[k] = -coefs[k];
    }
    if (ranges) ranges[k] = range;
  }
  return result;
}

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
  // If no variable can ease the cut, scale keeps its starting value and the plain violation is
  // returned. For 2x + 4y <= 5 at x = y = 1 with lower bounds 0, the result is (6 - 5) / 4 = 0.25.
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
