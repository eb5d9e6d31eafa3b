// Context release and row slack caps.
#include "mip/tree/context_release.h"

#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/cuts/cut_positions.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/tree/bnb_setup.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"

namespace {

// Gives the working model the column bounds the BbLpData captured. 0 or 2015.
int restore_bounds(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count;
  if (!ctx->model || n <= 0 || static_cast<int>(lp.lower.size()) < n ||
      static_cast<int>(lp.upper.size()) < n)
    return 0;
  std::vector<int> cols;
  try {
    cols.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc &) {
    return 2015;
  }
  std::iota(cols.begin(), cols.end(), 0);
  if (bandb_modify_lower_bounds(ctx, n, cols.data(), lp.lower.data()) ||
      bandb_modify_upper_bounds(ctx, n, cols.data(), lp.upper.data()))
    return 2015;
  return 0;
}

// A component's working data goes back through the component's own release.
void release_component_data(void *data, void (*release)(void *)) {
  if (data && release) release(data);
}

}  // namespace

int bandb_free_context(MipBnbContext *ctx) {
  int rc = restore_bounds(ctx);
  // A solve that ended before its restore (a failed set-up, a stop right after it) still hands
  // the caller the matrix it gave.
  const int zeros_rc = bandb_put_back_explicit_zeros(ctx);
  if (rc == 0) rc = zeros_rc;
  bblpdata_free(&ctx->lpdata);
  bbipdata_free(&ctx->ipdata);
  bnbgraph_free(&ctx->conflict_graph);
  release_component_data(ctx->propagation.data, ctx->propagation.release);
  release_component_data(ctx->heuristics.data, ctx->heuristics.release);
  release_component_data(ctx->cuts.separation.data, ctx->cuts.separation.release);
  bandb_unwatch_cut_positions(ctx);
  *ctx = MipBnbContext{};
  return rc;
}
