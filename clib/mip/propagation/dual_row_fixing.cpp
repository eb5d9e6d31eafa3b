// Dual row fixing (see dual_row_fixing.h).
#include "mip/propagation/dual_row_fixing.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/propagation/redcost_gap.h"
#include "model/modify.h"

namespace {

constexpr int kModelRefused = 2015;

// Row classes whose rows the fixing takes: binary and integer rows.
bool takes_class(int cls) {
  return (cls >= kRowUnitBinary && cls <= kRowOddBinaryForcing) || cls == kRowSetPackingReversed ||
         cls == kRowSetCoveringReversed || cls == kRowOddBinary || cls == kRowInteger ||
         cls == kRowUnitInteger;
}

// The integer map holds the rows behind the columns, so row i sits at col_count + i; a map too
// short to reach it, or a negative entry, counts as not integral.
bool slack_is_integral(const MipBnbContext *ctx, int i) {
  const std::vector<int> &map = ctx->ipdata.int_map;
  const size_t k = static_cast<size_t>(ctx->lpdata.col_count + i);
  return k < map.size() && map[k] >= 0;
}

bool fixing_wanted(const MipBnbContext *ctx, double cutoff) {
  const BnbReducedCostData &d = ctx->rcdata;
  const bool nonlinear = ctx->lpdata.has_nonlinear || ctx->structure.nonlinear;
  // The last test skips a run whose cutoff equals the one stored by the previous run, as the
  // root's duals would be compared with the same gap again.
  return ctx->blocks.block_count == 0 && d.rc_data_valid && cutoff < 1e30 &&
         static_cast<int>(d.row_dual_weight.size()) >= ctx->lpdata.row_count &&
         (!nonlinear || ctx->lpdata.convex) && ctx->settings.redcost_fix_cutoff > 0 &&
         !ctx->lpdata.row_class.empty() && cutoff != d.dual_fixing_cutoff;
}

}  // namespace

int bandb_dual_row_fixing(MipBnbContext *ctx, const double *row_slacks, int *error) {
  *error = 0;
  const double cutoff = bandb_redcost_cutoff(ctx);
  if (!fixing_wanted(ctx, cutoff)) return 0;
  // Stored before the gap is tested, so a run that ends at a negative gap is not repeated for this
  // cutoff either.
  ctx->rcdata.dual_fixing_cutoff = cutoff;
  const double gap = cutoff - ctx->lpdata.obj_sign * ctx->rcdata.root_objective;
  if (gap < 0) return 0;
  const bool nonlinear = ctx->lpdata.has_nonlinear || ctx->structure.nonlinear;
  const double g = bandb_redcost_gap_factor(ctx, gap, cutoff, nonlinear ? 0.2 : 0);
  const double margin = gap + bandb_redcost_margin_scale(ctx) * std::max(1.0, gap);
  const double least_slack = 10 * ctx->settings.feas_tol;
  BbLpData &lp = ctx->lpdata;
  int converted = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    if ((lp.row_flags[i] & kRowTight) || !takes_class(static_cast<unsigned char>(lp.row_class[i])))
      continue;
    if (row_slacks && std::fabs(row_slacks[i]) <= least_slack) continue;
    // With a gap of 3 and a margin scale of 0.01 the margin is 3.03; a weight of 4 and g = 0.9
    // give 3.6, so the row is converted, while a weight of 3 gives 2.7 and leaves it an
    // inequality.
    if (!slack_is_integral(ctx, i) || bandb_root_dual_weight_in_sense(ctx, i) * g <= margin)
      continue;
    const char type = 'E';
    if (modify_constraint_types(ctx->model, 1, &i, &type)) {
      *error = kModelRefused;
      return converted;
    }
    // Flagged only after the model has taken the new type, so flag and type agree when a later row
    // is refused; rows converted before that stay converted and are counted in the return value.
    lp.row_flags[i] |= kRowTight;
    ++converted;
  }
  return converted;
}
