// Reduced-cost tightening of the integer bounds (see redcost_tightening.h).
#include "mip/propagation/redcost_tightening.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/propagation/redcost_gap.h"
#include "mipdata/bb_records.h"
#include "mipdata/bblpdata_activity.h"

namespace {

// Cuts the range of each integer column to the steps its reduced cost allows before the objective
// passes the cutoff. One threshold, the gap plus its margin, serves all columns. A positive
// reduced cost lowers the upper bound, a negative one raises the lower bound.
constexpr double kLeastReducedCost = 1e-6;

}  // namespace

int bandb_reduced_cost_tighten(MipBnbContext *ctx, double bound, const double *dj) {
  if (!dj || ctx->settings.redcost_fix_cutoff_tree <= 0 || ctx->lpdata.has_nonlinear) return 0;
  const double cutoff = bandb_redcost_cutoff(ctx);
  if (cutoff >= 1e30 || bound <= -1e30) return 0;
  // A bound already past the cutoff counts as gap 0, so a range can shrink to one value but is
  // never emptied here.
  const double gap = std::max(0.0, cutoff - bound);
  const double f = bandb_tree_redcost_factor(ctx, gap / (std::fabs(cutoff) + 1));
  if (f <= 0) return 0;
  const double t = std::max(1.0, gap) * bandb_redcost_margin_scale(ctx) + gap;
  BbIpData &ip = ctx->ipdata;
  int changed = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const int lo = ip.int_lower[p], up = ip.int_upper[p];
    const double r = dj[j] * ctx->lpdata.obj_sign;
    if (std::fabs(r) <= kLeastReducedCost || lo >= up || lo <= kIntLowerInfinite ||
        up >= kIntUpperInfinite)
      continue;
    // Widened first, since up - lo can overflow an int.
    const long long range = static_cast<long long>(up) - lo;
    // With t = 5, f = 0.9 and r = 2, q is 2.78 and m is 2, so a range of 0 to 10 becomes 0 to 2.
    const long long m =
        std::fabs(r) * f > t ? 0 : bandb_redcost_allowed_steps(t, f, std::fabs(r), range);
    if (m >= range) continue;
    if (r > 0) {
      const int v = static_cast<int>(lo + m);
      bblpdata_int_upper_changed(&ctx->lpdata, j, up, v);
      ip.int_upper[p] = v;
    } else {
      const int v = static_cast<int>(up - m);
      bblpdata_int_lower_changed(&ctx->lpdata, j, lo, v);
      ip.int_lower[p] = v;
    }
    ++changed;
  }
  return changed;
}
