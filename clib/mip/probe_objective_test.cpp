// The objective test of a probing trial (see probe_objective_test.h).
#include "mip/probe_objective_test.h"

#include <algorithm>
#include <cmath>

#include "mip/bnb_context.h"
#include "mip/redcost_gap.h"
#include "mip/reduced_cost_data.h"

namespace {

constexpr double kNoCutoff = 1e30;
constexpr double kInfiniteValue = 1e29;

}  // namespace

ProbeObjectiveTest bandb_probe_objective_test(const MipBnbContext *ctx) {
  // The test starts unusable, so each early return below means that no side gets dropped.
  ProbeObjectiveTest t;
  const BnbReducedCostData &d = ctx->rcdata;
  if (!d.rc_data_valid || ctx->settings.redcost_fix_cutoff <= 0 || ctx->lpdata.has_nonlinear ||
      ctx->structure.nonlinear || static_cast<int>(d.root_rc.size()) < ctx->lpdata.col_count)
    return t;
  const double cutoff = bandb_redcost_cutoff(ctx);
  if (cutoff >= kNoCutoff) return t;
  // obj_sign brings the value into the internal sense, where smaller is better and the cutoff lies
  // above it.
  const double x =
      ctx->lpdata.obj_sign * bandb_lagrangian_bound(ctx, d.root_rc.data(), d.root_dual_value);
  if (x <= -kInfiniteValue) return t;
  const double gap = cutoff - x;
  if (gap < 0) return t;
  t.factor = bandb_redcost_gap_factor(ctx, gap, cutoff, 0);
  // The widening is absolute for gaps up to 1 and relative above: with a scale of 0.01, a gap of
  // 0.5 becomes 0.51 and a gap of 4 becomes 4.04.
  t.margin = gap + bandb_redcost_margin_scale(ctx) * std::max(1.0, gap);
  t.usable = t.factor > 0;
  return t;
}

// With a factor of 1, a signed reduced cost of 2 and a lower bound moved from 0 to 3 give an
// increase of 6, which passes a margin of 5 but not one of 6.
bool bandb_probe_side_dominated(const MipBnbContext *ctx, const ProbeObjectiveTest &test,
                                const int *node_lower, const int *node_upper) {
  if (!test.usable) return false;
  const BbIpData &ip = ctx->ipdata;
  const double s = ctx->lpdata.obj_sign;
  const double *rc = ctx->rcdata.root_rc.data();
  double increase = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    // A bound the node leaves infinite gives no increase: the Lagrangian value did not use it.
    const double c = s * rc[ip.int_col_list[p]];
    if (c > 0 && node_lower[p] > kIntLowerInfinite)
      increase += c * (ip.int_lower[p] - static_cast<double>(node_lower[p]));
    else if (c < 0 && node_upper[p] < kIntUpperInfinite)
      increase -= c * (node_upper[p] - static_cast<double>(ip.int_upper[p]));
  }
  return test.margin < test.factor * increase;
}
