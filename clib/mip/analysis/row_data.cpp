// The branch-and-bound data's rows under the current bounds.
#include "mip/analysis/row_data.h"

#include <cmath>
#include <new>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/row_classes.h"
#include "zunka.h"

// Recomputes the rows' activities and classes from the node's bounds, supplies the row-wise matrix
// and shrinks the slack caps of the inequality rows. The refresh resets the rows before it
// classifies them and gives up with ZKERR_INTERNAL_ERROR at the first step that fails, its work
// array included. Without integer columns it returns 0 and leaves the row data as they were. The
// slack step reads the stored residuals, so it first recomputes rows flagged stale.
int bandb_refresh_row_data(MipBnbContext *ctx, int *infeasible_row) {
  if (infeasible_row) *infeasible_row = 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  if (ip.int_col_count <= 0) return 0;
  std::vector<double> rhs_work;
  try {
    rhs_work.resize(static_cast<size_t>(lp.row_count) + 1);
  } catch (const std::bad_alloc &) {
    return ZKERR_INTERNAL_ERROR;
  }
  if (bblpdata_reset_rows(&lp, ctx->model, rhs_work.data(), 0, ctx->node.col_lower.data(),
                          ctx->node.col_upper.data(), ip.int_map.data(), ip.int_lower.data(),
                          ip.int_upper.data()) != 1)
    return ZKERR_INTERNAL_ERROR;
  BbRowClassInput in;
  in.model = ctx->model;
  in.feas_tol = ctx->settings.feas_tol;
  in.int_map = ip.int_map.data();
  in.int_lower = ip.int_lower.data();
  in.int_upper = ip.int_upper.data();
  in.lower = ctx->node.col_lower.data();
  in.upper = ctx->node.col_upper.data();
  if (static_cast<int>(ctx->work.bin_work.size()) >= lp.col_count)
    in.col_row_link = ctx->work.bin_work.data();
  BbRowClassResult out;
  if (bblpdata_classify_rows(&lp, lp.row_class.data(), in, &out) != 0) return ZKERR_INTERNAL_ERROR;
  if (infeasible_row) *infeasible_row = out.infeasible_row;
  return 0;
}

int bandb_load_row_matrix(MipBnbContext *ctx) {
  return bblpdata_ensure_rowwise(&ctx->lpdata) ? 0 : ZKERR_OUT_OF_MEMORY;
}

void bandb_update_row_slack_bounds(MipBnbContext *ctx, const double *lower, const double *upper,
                                   int with_cuts) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int *int_map = ip.int_map.empty() ? nullptr : ip.int_map.data();
  for (int i = 0; i < lp.row_count; ++i) {
    const int sign = lp.row_sense[i];
    if (sign != kSenseLess && sign != kSenseGreater) continue;
    if (lp.row_flags[i] & kRowStale)
      bblpdata_recompute_row_model(ctx->model, &lp, lower, upper, ctx->node.row_rhs.data(), int_map,
                                   ip.int_lower.data(), ip.int_upper.data(), i);
    // 1e30 means no finite cap. It stays unless every term of the row has a finite contribution on
    // the side that gives the largest slack: the least activity for <=, the greatest for >=.
    double c = 1e30;
    if (sign == kSenseGreater && lp.term_count[i] == lp.max_finite[i]) c = -lp.max_residual[i];
    if (sign == kSenseLess && lp.term_count[i] == lp.min_finite[i]) c = lp.min_residual[i];
    // int_map holds the rows after the columns, at col_count + i. A map too short for that, or a
    // negative entry, makes the row count as not integral.
    const int row_int = int_map && lp.col_count + i < static_cast<int>(ip.int_map.size())
                            ? int_map[lp.col_count + i]
                            : -1;
    // Adding inttol first keeps a cap just under a whole number from losing a unit: with inttol
    // 1e-6, 2.9999999 gives 3, while 2.7 gives 2.
    if (c < 1e8 && row_int >= 0) c = std::trunc(c + ctx->settings.inttol);
    // Comes after the rounding so that it overrides whatever the bounds gave, even 1e30.
    if (lp.row_flags[i] & kRowTight) c = 0;
    if (c < ctx->structure.row_slack_cap[i] && c < 1e8) ctx->structure.row_slack_cap[i] = c;
  }
  if (with_cuts && ctx->cuts.cut_ops.update_slack_bounds)
    ctx->cuts.cut_ops.update_slack_bounds(ctx->cuts.cut_ops.pool, lower, upper);
}
