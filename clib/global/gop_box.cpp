/*
 * Tightens integer bounds with a tolerant rounding, so that a lower bound of 2.9999999 becomes 3
 * and one of 3.2 becomes 4, and turns the callback dispatcher's answer into an error code. No
 * state is kept between calls.
 */
#include "global/gop_box.h"

#include <cmath>
#include <cstdlib>

#include "model/callback_dispatch.h"
#include "model/solver_model.h"

namespace {

constexpr double kWholeTolerance = 1e-6;

double round_up_whole(double x) {
  const double r = std::round(x);
  return std::fabs(x - r) <= kWholeTolerance ? r : std::ceil(x);
}

double round_down_whole(double x) {
  const double r = std::round(x);
  return std::fabs(x - r) <= kWholeTolerance ? r : std::floor(x);
}

}  // namespace

int gopbbman_round_int_bounds(double lo, double hi, double *out_lo, double *out_hi, char type) {
  double l = lo, u = hi;
  int result = 0;
  if (type != 'C') {
    l = round_up_whole(lo);
    u = round_down_whole(hi);
    // Bounds 2.3 and 2.7 round to 3 and 2: no whole number lies between them.
    if (l > u) {
      l = lo;
      u = hi;
      result = 3;
    }
  }
  if (out_lo) *out_lo = l;
  if (out_hi) *out_hi = u;
  return result;
}

int gopbbman_callback_check(SolverModel *model, PackedTimeStamp start, double time_limit) {
  const int answer = callback_dispatch(model, start, time_limit, kLocGlobal, 0);
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  if (answer == kDispatchTimeLimit) return ZKERR_TIME_LIMIT;
  return 0;
}
