// Measures of reduced-cost fixing (see redcost_gap.h).
#include "mip/propagation/redcost_gap.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"

namespace {

// Computes the numbers that decide how far reduced costs may restrict a column: the cutoff, the
// margin scale, the safety factors and the steps still allowed. A caller takes the cutoff first,
// forms its gap to a relaxation bound, and turns gap, margin and factor into a threshold and
// steps. A smaller factor allows more steps and so tightens less. The functions only read the
// context.
constexpr double kNoCutoff = 1e30;
constexpr double kLargestFactor = 0.99999;
constexpr int kFewFreeNodes = 1000;

}  // namespace

double bandb_redcost_cutoff(const MipBnbContext *ctx) {
  double f = ctx->outcome.mip_status == 3 ? ctx->incumbent.incumbent_obj : kNoCutoff;
  // The setting is in the model's sense and needs the sign; the incumbent's objective is used as
  // stored.
  if (ctx->incumbent.usecutoffobj > 0)
    f = std::min(f, ctx->incumbent.cutoffobj * ctx->lpdata.obj_sign);
  return f;
}

double bandb_redcost_margin_scale(const MipBnbContext *ctx) {
  const double per_column = ctx->relax.obj_norm / (ctx->lpdata.col_count + 1);
  // A norm of 400 over 99 columns gives 4 per column and a scale of 2e-5; the result stays between
  // 1e-5 and 0.1.
  return std::min(0.1, 1e-5 * std::sqrt(std::max(1.0, per_column)));
}

double bandb_redcost_gap_factor(const MipBnbContext *ctx, double gap, double cutoff,
                                double lowering) {
  const double rel = gap / (std::fabs(cutoff) + 1);
  const double m = rel < 1e-4 ? 0.85 : rel < 1e-3 ? 0.9 : rel < 1e-2 ? 0.95 : 0.99;
  return std::min(ctx->settings.redcost_fix_cutoff, m - lowering);
}

long long bandb_redcost_allowed_steps(double t, double f, double r, long long range) {
  // Both f and r must be positive.
  const double q = t / (f * r);
  // Tested before the cast, since a tiny r can make q too large for a long long.
  if (q >= double(range)) return range;
  long long m = static_cast<long long>(q) + 1;
  // For q = 3.7 the 4 drops to 3; for q = 3.0 it stays 4, so rounding error in q cannot cost a
  // step.
  if (double(m - 1) <= q - (std::fabs(q) + 1) * 1e-5) --m;
  return std::min(m, range);
}

double bandb_tree_redcost_factor(const MipBnbContext *ctx, double rel) {
  const double c = ctx->settings.redcost_fix_cutoff_tree;
  const double d = rel;
  double f = 0;
  // At rel = 5e-6 the three cases give 0.05, 0.9 and 0.5.
  if (ctx->relax.relax_dual_infeas > 1e-7) {
    f = d < 1e-6 ? 0.01 : d < 1e-5 ? 0.05 : d < 1e-4 ? 0.85 : d < 1e-3 ? 0.9 : d < 1e-2 ? 0.95 : c;
  } else if (ctx->bounds.obj_step > 0) {
    f = d < 1e-6   ? 0.5
        : d < 1e-5 ? 0.9
        : d < 1e-4 ? std::min(0.99, c)
        : d < 1e-3 ? std::min(0.999, c)
        : d < 1e-2 ? std::min(0.9999, c)
                   : c;
  } else {
    f = d < 1e-6   ? 0.1
        : d < 1e-5 ? 0.5
        : d < 1e-4 ? std::min(0.9, c)
        : d < 1e-3 ? std::min(0.95, c)
                   : std::min(0.99, c);
  }
  // The limit of 0.3 keeps the lowered factor from reaching zero: 0.5 becomes 0.3, while 0.05
  // stays.
  if ((ctx->lpdata.has_nonlinear || ctx->structure.nonlinear) && f >= 0.3) f -= 0.2;
  return std::min({c, f, kLargestFactor});
}

bool bandb_node_pool_nearly_full(const MipBnbContext *ctx) {
  const BnbNodePool &pool = ctx->tree.pool;
  return pool.free_count < kFewFreeNodes &&
         pool.capacity > std::max(500000, 10 * ctx->lpdata.col_count);
}

double bandb_root_dual_weight_in_sense(const MipBnbContext *ctx, int i) {
  const double w = ctx->rcdata.row_dual_weight[i];
  const int sense = ctx->lpdata.row_sense[i];
  if (sense == kSenseGreater) return std::max(0.0, w);
  if (sense == kSenseLess) return std::max(0.0, -w);
  return 0;
}
