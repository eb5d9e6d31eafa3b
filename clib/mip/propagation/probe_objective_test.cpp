// The objective test of a probing trial (see probe_objective_test.h).
#include "mip/propagation/probe_objective_test.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/propagation/redcost_gap.h"
#include "mip/propagation/reduced_cost_data.h"

namespace {

// Bounds a trial's objective through the recorded dual data and judges the trial's side by it.
// bandb_probe_objective_test must run while the context's integer arrays still hold the node's
// bounds; bandb_probe_side_increase reads the same arrays after a trial has moved them. The
// increase it returns feeds the dominance check and the cost learning, and of these functions only
// the cost learning writes to the context.
constexpr double kNoCutoff = 1e30;
constexpr double kInfiniteValue = 1e29;
constexpr double kLeastCost = 1e-6;  // relative to the recorded objective
constexpr double kCostStep = 1e-5;   // the least move of a kept cost

// v as a float no farther from 0 than v: a cost the float rounds up would claim too much.
float toward_zero(double v) {
  const float f = static_cast<float>(v);
  return std::fabs(f) > std::fabs(v) ? std::nextafter(f, 0.0f) : f;
}

}  // namespace

ProbeObjectiveTest bandb_probe_objective_test(const MipBnbContext *ctx, bool at_root) {
  ProbeObjectiveTest t;
  const BnbReducedCostData &d = ctx->rcdata;
  if (!d.rc_data_valid || ctx->settings.redcost_fix_cutoff <= 0 || ctx->lpdata.has_nonlinear ||
      ctx->structure.nonlinear || static_cast<int>(d.root_rc.size()) < ctx->lpdata.col_count)
    return t;
  const double s = ctx->lpdata.obj_sign;
  const double x = s * bandb_lagrangian_bound(ctx, d.root_rc.data(), d.root_dual_value);
  if (x <= -kInfiniteValue) return t;
  const int n = ctx->lpdata.col_count;
  // Set before the cutoff is looked at, so the early returns below can still hand back a test that
  // learns costs without being usable.
  t.learns_costs = at_root && static_cast<int>(d.rc_up_cost.size()) >= n &&
                   static_cast<int>(d.rc_down_cost.size()) >= n;
  t.base = x - s * d.root_objective;
  const double cutoff = bandb_redcost_cutoff(ctx);
  if (cutoff >= kNoCutoff) return t;
  const double gap = cutoff - x;
  if (gap < 0) return t;
  t.factor = bandb_redcost_gap_factor(ctx, gap, cutoff, 0);
  // The floor of 1 keeps the widening from vanishing at a small gap: a gap of 0.5 is widened by
  // the scale itself, a gap of 200 by 200 times the scale.
  t.margin = gap + bandb_redcost_margin_scale(ctx) * std::max(1.0, gap);
  t.usable = t.factor > 0;
  return t;
}

double bandb_probe_side_increase(const MipBnbContext *ctx, const int *node_lower,
                                 const int *node_upper) {
  const BbIpData &ip = ctx->ipdata;
  const double s = ctx->lpdata.obj_sign;
  const double *rc = ctx->rcdata.root_rc.data();
  double increase = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    // A bound the node leaves infinite gives no increase: the Lagrangian value did not use it.
    const double c = s * rc[ip.int_col_list[p]];
    // With c = 2 a lower bound moved from 0 to 1 adds 2; with c = -3 an upper bound moved from 1
    // to 0 adds 3.
    if (c > 0 && node_lower[p] > kIntLowerInfinite)
      increase += c * (ip.int_lower[p] - static_cast<double>(node_lower[p]));
    else if (c < 0 && node_upper[p] < kIntUpperInfinite)
      increase -= c * (node_upper[p] - static_cast<double>(ip.int_upper[p]));
  }
  return increase;
}

bool bandb_probe_side_dominated(const ProbeObjectiveTest &test, double increase) {
  return test.usable && test.margin < test.factor * increase;
}

int bandb_probe_learn_side_cost(MipBnbContext *ctx, const ProbeObjectiveTest &test, int column,
                                int value, double increase) {
  if (!test.learns_costs) return 0;
  BnbReducedCostData &d = ctx->rcdata;
  const double cost = test.base + increase;
  // With a recorded objective of 99 the cost must pass 100 * 1e-6 = 0.0001; the negated test also
  // turns away a NaN.
  if (!(cost > (std::fabs(d.root_objective) + 1) * kLeastCost)) return 0;
  if (value == 1 && cost > d.rc_up_cost[column] + kCostStep) {
    d.rc_up_cost[column] = toward_zero(cost);
    return 1;
  }
  // Down costs are kept negated: a proven cost of 4 against a stored -2.5 stores -4.
  if (value == 0 && -cost < d.rc_down_cost[column] - kCostStep) {
    d.rc_down_cost[column] = toward_zero(-cost);
    return 1;
  }
  return 0;
}
