// Node work (see node_work.h).
#include "mip/node_work.h"

#include <cmath>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/bnb_context.h"
#include "mip/rounding_driver.h"
#include "presolve/bbipdata.h"

namespace {

// The rounding heuristic on the node's relaxation point. Returns 0 or the incumbent update's
// error; a point it finds is offered without a node, so the node outcome prunes against it.
int round_node_relaxation(MipBnbContext *ctx, int frac_count) {
  if (frac_count == 0 || !bnbround_wanted(ctx)) return 0;
  int found = 0;
  return ctx->heuristics.round_relaxation(ctx, frac_count, kRoundingEffortNodes, &found);
}

}  // namespace

int bandb_node_work(MipBnbContext *ctx, NodeWorkResult *out) {
  *out = NodeWorkResult{};
  if (const int rc = bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 0, nullptr)) return rc;
  BbIpData &ip = ctx->ipdata;
  try {
    if (static_cast<int>(ip.int_fractional_list.size()) < ip.int_col_count)
      ip.int_fractional_list.resize(static_cast<size_t>(ip.int_col_count));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  const double *x = ctx->relax.snapshot.x.data();
  int weak = 0, integral = 0, fixed_fractional = 0;
  out->frac_count = bbipdata_collect_branch_candidates(
      &ip, nullptr, x, ip.int_fractional_list.data(), &weak, &integral, &fixed_fractional,
      ctx->settings.inttol, ctx->settings.rel_int_tol);
  out->nslight = weak;
  out->nextra = integral;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const long long range = static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p];
    if (range == 1) ++out->range_one_count;
  }
  for (int q = 0; q < out->frac_count; ++q) {
    const int j = ip.int_fractional_list[q];
    const int p = bnb_int_index(ctx, j);
    const long long range = static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p];
    if (range > 1 && cols && cols->start[j + 1] - cols->start[j] > 1) ++out->fractional_general;
  }
  return round_node_relaxation(ctx, out->frac_count);
}
