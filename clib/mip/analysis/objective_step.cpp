// The objective's granularity (see objective_step.h).
#include "mip/analysis/objective_step.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr double kGcdTol = 1e-7;
constexpr double kLargestUnscaled = 1e8;
constexpr double kLargestScale = 1e5;

bool takes_whole_values(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0 || (ctx->lpdata.col_flags[j] & kColIntegralValued);
}

bool costed(const MipBnbContext *ctx, double c) {
  return std::fabs(c) > ctx->settings.zero_tol;
}

// Every costed column takes whole values; integer costs alone were seen at set-up.
bool objective_integral(const MipBnbContext *ctx) {
  if (ctx->ipdata.obj_int_only) return true;
  const BbLpData &lp = ctx->lpdata;
  for (int k = 0; k < lp.obj_count; ++k)
    if (costed(ctx, lp.obj_value[k]) && !takes_whole_values(ctx, lp.obj_index[k])) return false;
  return true;
}

bool is_whole(double v) {
  return std::fabs(v - std::nearbyint(v)) <= 1e-9 * std::max(1.0, std::fabs(v));
}

// What the open costed columns show: their magnitudes (how many distinct ones, up to three),
// whether each is bounded by a whole bound on its improving side, and the objective at the corner
// of those bounds.
struct CostSurvey {
  int open = 0;
  int distinct = 0;
  double values[2] = {0, 0};
  bool corner_bounded = true;
  double corner = 0;
};

void note_magnitude(CostSurvey *s, double a, double tol) {
  ++s->open;
  for (int d = 0; d < std::min(s->distinct, 2); ++d)
    if (std::fabs(s->values[d] - a) <= tol) return;
  if (s->distinct < 2) s->values[s->distinct] = a;
  s->distinct = std::min(s->distinct + 1, 3);
}

CostSurvey survey_costs(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  CostSurvey s;
  for (int k = 0; k < lp.obj_count; ++k) {
    const int j = lp.obj_index[k];
    const double c = lp.obj_value[k];
    const double lower = ctx->node.col_lower[j], upper = ctx->node.col_upper[j];
    if (lower == upper) {
      s.corner += c * lower;
      continue;
    }
    if (!costed(ctx, c)) continue;
    note_magnitude(&s, std::fabs(c), ctx->settings.zero_tol);
    const double best = lp.obj_sign * c >= 0 ? lower : upper;
    if (best <= -kInfinity || best >= kInfinity || !is_whole(best))
      s.corner_bounded = false;
    else
      s.corner += c * best;
  }
  return s;
}

// The running divisor of the costs at the scale that brings the largest below 1e8. Fixed columns
// count too: the rounding of bounds and cutoffs measures from the model's constant alone.
double objective_divisor(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  double largest = 0;
  int count = 0;
  for (int k = 0; k < lp.obj_count; ++k)
    if (costed(ctx, lp.obj_value[k])) {
      largest = std::max(largest, std::fabs(lp.obj_value[k]));
      ++count;
    }
  if (count == 1) return largest;
  double scale = 1;
  while (largest > scale * kLargestUnscaled && scale < kLargestScale) scale *= 10;
  double g = 0;
  for (int k = 0; k < lp.obj_count; ++k) {
    const double c = std::fabs(lp.obj_value[k]);
    if (!costed(ctx, c)) continue;
    g = g == 0 ? c / scale : divbandb_real_gcd(g, c / scale, kGcdTol);
    if (g == 0) return 0;
  }
  return g * scale;
}

}  // namespace

int bandb_objective_analysis(MipBnbContext *ctx) {
  BnbBoundState &b = ctx->bounds;
  b.obj_step = b.obj_grid = 0;
  b.obj_lattice = 0;
  if (ctx->lpdata.has_nonlinear || !objective_integral(ctx)) return 0;
  ctx->ipdata.obj_int_only = 1;
  const CostSurvey s = survey_costs(ctx);
  if (s.open == 0) return 0;
  if (s.distinct == 2 && s.corner_bounded) {
    b.obj_lattice = 1;
    b.obj_lattice_steps[0] = std::min(s.values[0], s.values[1]);
    b.obj_lattice_steps[1] = std::max(s.values[0], s.values[1]);
    b.obj_lattice_const = s.corner;
  }
  const double g = std::max(0.0, objective_divisor(ctx));
  const double margin = std::max(ctx->settings.inttol, 0.001);
  b.obj_grid = g;
  b.obj_step = std::max(0.0, g >= 100 ? g - margin * g : g - margin);
  return 0;
}
