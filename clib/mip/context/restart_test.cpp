// Whether the root's reduced model is worth solving again as a sub-MIP.
#include "mip/context/restart_test.h"

#include "mip/context/bnb_context.h"
#include "mip/context/gap_test.h"
#include "mip/context/submip_request.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

int bandb_submip_depth(const MipBnbContext *ctx) {
  const MipSolution *mip = ctx->model ? ctx->model->mip_solution : nullptr;
  return mip ? mip->submip_depth : 0;
}

bool bandb_nested_too_deep(const MipBnbContext *ctx) {
  return bandb_submip_depth(ctx) > kSubMipNestingLimit;
}

double bandb_restart_gap(MipBnbContext *ctx) {
  double gap = 0, seconds_left = -1;
  bandb_gap_test(ctx, &gap, &seconds_left);
  return gap;
}

bool bandb_restart_pays(MipBnbContext *ctx) {
  const double gap = bandb_restart_gap(ctx);
  if ((gap < 0.001 && ctx->settings.is_submip) || gap < 1e-5) return false;
  const long a = ctx->ipdata.int_col_count, d = bandb_fixed_integer_count(ctx);
  const long m = ctx->lpdata.row_count, n = ctx->lpdata.col_count;
  int cuts = 0;
  cutpool_get_status(ctx->model, &cuts, nullptr);
  if (ctx->settings.sparse_int_mode) {
    // Here only a model with more than half of its integers fixed goes on, whatever its size or
    // cuts.
    if (a >= 2 * d) return false;
  } else if (a >= 2 * d) {
    // With a = 2000 and d = 450, a is below 5 * d = 2250, so the model passes as large. With a =
    // 300 and d = 80 it needs the small-model rule: 300 is below 320, and rows, columns and
    // sub-MIP state must fit as well.
    const bool large = a > 1000 && (a < 5 * d || (a < 6 * d && ctx->outcome.restart_relax_flag));
    if (!large && (a >= 4 * d || m >= 100 || n > 4999 || ctx->settings.is_submip)) return false;
    // Applies only when at most half of the integers are fixed: with 500 rows, 49 cuts pass and 50
    // refuse.
    if (10L * cuts >= m) return false;
  }
  return a - d > 5;
}

int bandb_fixed_integer_count(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  int fixed = 0;
  for (int p = 0; p < ip.int_col_count; ++p) fixed += ip.int_lower[p] == ip.int_upper[p];
  return fixed;
}

int bandb_restart_wanted(MipBnbContext *ctx) {
  if (ctx->outcome.restart_disabled || ctx->outcome.resolve_request || bandb_nested_too_deep(ctx))
    return 0;
  if (ctx->settings.heu_level < 2 || !bandb_restart_pays(ctx)) return 0;
  if (ctx->settings.is_submip && ctx->settings.submip_mode <= 1) return 0;
  // Raised only after all tests have passed; a refusal leaves the flag as it was.
  ctx->outcome.restart_probe = 1;
  return 1;
}
