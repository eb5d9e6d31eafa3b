// Stand-ins (see driver_standins.h).
#include "mip/driver_standins.h"

#include <algorithm>
#include <cmath>

#include "mip/bnb_context.h"

namespace {

constexpr double kGcdTol = 1e-7;

// The greatest common divisor of a and b (both positive) within the tolerance, 0 when none
// larger than the tolerance exists.
double real_gcd(double a, double b) {
  if (a < b) std::swap(a, b);
  for (int step = 0; step < 100; ++step) {
    if (b <= kGcdTol * std::max(1.0, a)) return a > 10 * kGcdTol ? a : 0;
    const double r = std::fmod(a, b);
    a = b;
    b = r > b - kGcdTol * std::max(1.0, b) ? 0 : r;
  }
  return 0;
}

}  // namespace

int bandb_root_probing(MipBnbContext *) {
  return 0;
}

int bandb_node_preprocess(MipBnbContext *, int, int, NodePreprocessOutcome *out) {
  *out = NodePreprocessOutcome{};
  return 0;
}

int bandb_offer_block_solution(MipBnbContext *, const double *, int, int, int, int *error, double,
                               int) {
  *error = 0;
  return 0;
}

int bandb_objective_analysis(MipBnbContext *ctx) {
  ctx->bounds.obj_step = ctx->bounds.obj_grid = 0;
  const BbLpData &lp = ctx->lpdata;
  if (lp.has_nonlinear || !ctx->ipdata.obj_int_only) return 0;
  double largest = 0;
  for (int k = 0; k < lp.obj_count; ++k)
    if (std::fabs(lp.obj_value[k]) > ctx->settings.zero_tol)
      largest = std::max(largest, std::fabs(lp.obj_value[k]));
  if (largest == 0) return 0;
  double scale = 1;
  while (largest > scale * 1e8 && scale < 1e5) scale *= 10;
  double g = 0;
  for (int k = 0; k < lp.obj_count; ++k) {
    const double c = std::fabs(lp.obj_value[k]);
    if (c <= ctx->settings.zero_tol) continue;
    g = g == 0 ? c / scale : real_gcd(g, c / scale);
    if (g == 0) return 0;
  }
  g *= scale;
  const double margin = std::max(ctx->settings.inttol, 0.001);
  ctx->bounds.obj_grid = std::max(0.0, g);
  ctx->bounds.obj_step = std::max(0.0, g >= 100 ? g - margin * g : g - margin);
  return 0;
}
