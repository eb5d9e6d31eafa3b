// Context release and row slack caps.
#include "mip/context_release.h"

#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "mip/bnb_context.h"
#include "mip/bnb_setup.h"
#include "mip/cut_positions.h"
#include "mip/tree_bounds.h"
#include "presolve/bbipdata.h"
#include "presolve/bblpdata.h"
#include "presolve/bblpdata_activity.h"

namespace {

// Gives the working model the column bounds the BbLpData captured. 0 or 2015.
int restore_bounds(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count;
  // With no model, or fewer captured bounds than columns, there is nothing to put back; that
  // counts as success, so a context whose bounds were never captured can still be released.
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
  // A failed lower-bound change skips the upper bounds, and either failure is reported as 2015.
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

// The bounds go back first, because restore_bounds reads them from lpdata, which is freed further
// down. An error does not stop the release: everything is still freed and the first non-zero code
// is returned.
int bandb_free_context(MipBnbContext *ctx) {
  int rc = restore_bounds(ctx);
  // A solve that ended before its restore (a failed set-up, a stop right after it) still hands
  // the caller the matrix it gave.
  const int zeros_rc = bandb_put_back_explicit_zeros(ctx);
  if (rc == 0) rc = zeros_rc;
  bblpdata_free(&ctx->lpdata);
  bbipdata_free(&ctx->ipdata);
  bnbgraph_free(&ctx->conflict_graph);
  // The component releases have to run before the context is overwritten with an empty one, which
  // drops their data and release pointers.
  release_component_data(ctx->propagation.data, ctx->propagation.release);
  release_component_data(ctx->heuristics.data, ctx->heuristics.release);
  release_component_data(ctx->cuts.separation.data, ctx->cuts.separation.release);
  bandb_unwatch_cut_positions(ctx);
  *ctx = MipBnbContext{};
  return rc;
}

// Lowers row_slack_cap for inequality rows from their activity under the given bounds. A cap is
// replaced only by a smaller one, so what one call tightens a later call with wider bounds does
// not loosen.
void bandb_update_row_slack_bounds(MipBnbContext *ctx, const double *lower, const double *upper,
                                   int with_cuts) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int *int_map = ip.int_map.empty() ? nullptr : ip.int_map.data();
  for (int i = 0; i < lp.row_count; ++i) {
    const int sign = lp.row_sense[i];
    if (sign != kSenseLess && sign != kSenseGreater) continue;
    // Only stale rows are recomputed from the bounds passed in; the others rely on the residuals
    // already stored.
    if (lp.row_flags[i] & kRowStale)
      bblpdata_recompute_row_model(ctx->model, &lp, lower, upper, ctx->node.row_rhs.data(), int_map,
                                   ip.int_lower.data(), ip.int_upper.data(), i);
    double c = 1e30;
    // A residual gives a cap only when every term of the row has a finite bound on that side;
    // otherwise c stays 1e30 and the cap is kept. For a "greater" row the sign is turned: a
    // max_residual of -4 gives 4.
    if (sign == kSenseGreater && lp.term_count[i] == lp.max_finite[i]) c = -lp.max_residual[i];
    if (sign == kSenseLess && lp.term_count[i] == lp.min_finite[i]) c = lp.min_residual[i];
    // Entries of int_map past the columns belong to the rows; a missing or short map gives -1, and
    // the cap is then not rounded.
    const int row_int = int_map && lp.col_count + i < static_cast<int>(ip.int_map.size())
                            ? int_map[lp.col_count + i]
                            : -1;
    // Adding the tolerance first keeps a value just below an integer from losing a whole unit:
    // with 1e-6, 2.9999999 becomes 3 while 2.7 becomes 2.
    if (c < 1e8 && row_int >= 0) c = std::trunc(c + ctx->settings.inttol);
    // Comes after the residual cases so that a tight row gets 0 even where its activity is
    // infinite.
    if (lp.row_flags[i] & kRowTight) c = 0;
    if (c < ctx->structure.row_slack_cap[i] && c < 1e8) ctx->structure.row_slack_cap[i] = c;
  }
  if (with_cuts && ctx->cuts.cut_ops.update_slack_bounds)
    ctx->cuts.cut_ops.update_slack_bounds(ctx->cuts.cut_ops.pool, lower, upper);
}
