// Measures of reduced-cost fixing (see redcost_gap.h).
#include "mip/redcost_gap.h"

#include <algorithm>
#include <cmath>

#include "mip/bnb_context.h"

namespace {

// Derives the cutoff, the margin scale and the reduced-cost factor from the context without
// writing to it.
constexpr double kNoCutoff = 1e30;

}  // namespace

double bandb_redcost_cutoff(const MipBnbContext *ctx) {
  double f = ctx->outcome.mip_status == 3 ? ctx->incumbent.incumbent_obj : kNoCutoff;
  if (ctx->incumbent.usecutoffobj > 0)
    f = std::min(f, ctx->incumbent.cutoffobj * ctx->lpdata.obj_sign);
  return f;
}

double bandb_redcost_margin_scale(const MipBnbContext *ctx) {
  const double per_column = ctx->relax.obj_norm / (ctx->lpdata.col_count + 1);
  // Lies between 1e-5 and 0.1; a norm of 1e4 per column gives 1e-3.
  return std::min(0.1, 1e-5 * std::sqrt(std::max(1.0, per_column)));
}

double bandb_redcost_gap_factor(const MipBnbContext *ctx, double gap, double cutoff,
                                double lowering) {
  // The added 1 avoids dividing by a zero cutoff: gap 0.05 at cutoff 99 gives 5e-4, hence 0.9.
  const double rel = gap / (std::fabs(cutoff) + 1);
  const double m = rel < 1e-4 ? 0.85 : rel < 1e-3 ? 0.9 : rel < 1e-2 ? 0.95 : 0.99;
  return std::min(ctx->settings.redcost_fix_cutoff, m - lowering);
}
