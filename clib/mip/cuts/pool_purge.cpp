// The purge of aged cuts.
#include "mip/cuts/pool_purge.h"

#include <algorithm>
#include <cstdint>

#include "mip/context/bnb_context.h"
#include "mip/relaxation/relax_solve.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr int kPurgeMinLength = 10;
constexpr double kPurgeSlack = 0.1;

// What the counters of the add-cut routine hold for the listed cuts.
struct Counted {
  int cuts = 0;
  int64_t nnz = 0;
};

// Has to run before the deletion, while the positions in list still name the cuts to be summed.
Counted counted_in(SolverModel *model, int n, const int *list) {
  Counted c;
  for (int k = 0; k < n; ++k) {
    uint8_t flags = 0;
    int length = 0;
    cutpool_copy_cut(model, list[k], nullptr, &flags, nullptr, nullptr, &length, nullptr, nullptr,
                     nullptr);
    // Uncounted cuts never entered the totals, so they must not be subtracted from them.
    if (!(flags & kCutFlagCounted)) continue;
    ++c.cuts;
    c.nnz += length;
  }
  return c;
}

}  // namespace

int divbandb_purge_aged_cuts(MipBnbContext *ctx, int *list, int *count, int *lp_status) {
  if (ctx->cuts.cut_node_depth != 0 || ctx->model->cuts_appended) return 0;
  const int room = std::max(ctx->lpdata.col_count, ctx->lpdata.row_count);
  int found = 0;
  if (!cutpool_find_slack_counted_cuts(ctx->model, list, &found, room, kPurgeMinLength,
                                       ctx->relax.snapshot.x.data(), kPurgeSlack) ||
      found == 0)
    return 0;
  // The sums are taken now but subtracted only once the deletion has succeeded; a failure leaves
  // the totals as they were.
  const Counted gone = counted_in(ctx->model, found, list);
  if (cutpool_delete_cuts(ctx->model, found, list) != 0) return 0;
  ctx->cuts.counted_cuts -= gone.cuts;
  ctx->cuts.counted_cut_nnz -= gone.nnz;
  int below = 0;
  // The relaxation is solved on the reduced pool. *count grows whatever the status, so the caller
  // reads *lp_status for the outcome.
  bandb_solve_relaxation(ctx, lp_status, ctx->settings.timlim, -1, kRelaxCallTree, nullptr, 0,
                         &below, 0, 0, 1);
  *count += found;
  return found;
}
