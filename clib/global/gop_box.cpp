#include "global/gop_box.h"

#include <cmath>
#include <cstdlib>

#include "model/callback_dispatch.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"

namespace {

constexpr double kWholeTolerance = 1e-6;
constexpr double kPointSnap = 1e-10;
constexpr double kInfinity = 1e30;

double round_up_whole(double x) {
  const double r = std::round(x);
  return std::fabs(x - r) <= kWholeTolerance ? r : std::ceil(x);
}

double round_down_whole(double x) {
  const double r = std::round(x);
  return std::fabs(x - r) <= kWholeTolerance ? r : std::floor(x);
}

// Where a start value outside [lo, hi] goes.
double inside_value(double lo, double hi, double passed) {
  if (lo > -kInfinity && hi < kInfinity) return 0.5 * (lo + hi);
  return passed;
}

double snapped_start(double x, double lo, double hi) {
  if (std::fabs(x - lo) <= kPointSnap) return lo;
  if (std::fabs(x - hi) <= kPointSnap) return hi;
  if (x < lo) return inside_value(lo, hi, lo);
  if (x > hi) return inside_value(lo, hi, hi);
  if (x != x) return inside_value(lo, hi, lo > -kInfinity ? lo : (hi < kInfinity ? hi : 0));
  return x;
}

}  // namespace

int gopbbman_round_int_bounds(double lo, double hi, double *out_lo, double *out_hi, char type) {
  double l = lo, u = hi;
  int result = 0;
  if (type != 'C') {
    l = round_up_whole(lo);
    u = round_down_whole(hi);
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

int gopbbman_snap_relax_point(SolverModel *model) {
  NlpVarTable &vars = model->nlp_code->vars;
  if (!vars.start && vars.capacity > 0) {
    vars.start = static_cast<double *>(std::calloc(vars.capacity, sizeof(double)));
    if (!vars.start) return ZKERR_OUT_OF_MEMORY;
    for (int j = 0; j < vars.count; ++j)
      vars.start[j] = inside_value(vars.lower[j], vars.upper[j], 0);
  }
  for (int j = 0; j < vars.count; ++j)
    vars.start[j] = snapped_start(vars.start[j], vars.lower[j], vars.upper[j]);
  return 0;
}

int gopbbman_callback_check(SolverModel *model, PackedTimeStamp start, double time_limit) {
  const int answer = callback_dispatch(model, start, time_limit, kLocGlobal, 0);
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  if (answer == kDispatchTimeLimit) return ZKERR_TIME_LIMIT;
  return 0;
}
