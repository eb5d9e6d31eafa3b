// Keeping the search's positions of pool cuts in step with the pool's deletions.
#include "mip/cuts/cut_positions.h"

#include <algorithm>
#include <cstdlib>

#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

// A slot holds k + 1 for cut k, negated where its owner marks the cut; 0 none.
int renumber_slot(int slot, const int32_t *moved_to, int32_t old_count) {
  if (slot == 0) return 0;
  const int k = std::abs(slot) - 1;
  if (k >= old_count || moved_to[k] < 0) return 0;
  const int moved = moved_to[k] + 1;
  return slot < 0 ? -moved : moved;
}

void renumber_local_cuts(std::vector<BnbLocalCut> *local, const int32_t *moved_to,
                         int32_t old_count) {
  auto gone = [&](const BnbLocalCut &c) {
    return c.cut >= 0 && c.cut < old_count && moved_to[c.cut] < 0;
  };
  local->erase(std::remove_if(local->begin(), local->end(), gone), local->end());
  for (BnbLocalCut &c : *local)
    if (c.cut >= 0 && c.cut < old_count) c.cut = moved_to[c.cut];
}

// The integral-slack entry of cut k sits at n + m + k of the integer index map (>= 0 integral).
void renumber_slack_entries(MipBnbContext *ctx, const int32_t *moved_to, int32_t old_count) {
  std::vector<int> &map = ctx->ipdata.int_map;
  const int base = ctx->lpdata.col_count + ctx->lpdata.row_count;
  const int held = std::max(0, std::min(old_count, static_cast<int>(map.size()) - base));
  for (int k = 0; k < held; ++k) {
    const int to = moved_to[k];
    if (to >= 0) map[base + to] = map[base + k] >= 0 ? to : -1;
  }
  int kept = 0;
  for (int k = 0; k < old_count; ++k) kept += moved_to[k] >= 0;
  for (int k = kept; k < held; ++k) map[base + k] = -1;
}

// The node entries that keep local cuts in their subtrees (node_changes.h). Entries on the free
// list are rewritten too: their codes are stale and replaced when the entry is handed out again.
void renumber_local_cut_entries(MipBnbContext *ctx, const int32_t *moved_to, int32_t old_count) {
  for (BnbBinNode &entry : ctx->tree.pool.bins) {
    const int k = node_local_cut_of(ctx, entry.code);
    if (k < 0 || k >= old_count) continue;
    entry.code = moved_to[k] < 0 ? kLocalCutGone : node_local_cut_code(ctx, moved_to[k]);
  }
}

// The node changes that name a cut row (a row held active for a subtree, a BRANCH row's side).
// A node whose row went keeps nothing of it: its subtree then holds the points the row had cut
// away, which loses none.
void renumber_row_changes(MipBnbContext *ctx, const int32_t *moved_to, int32_t old_count) {
  const int m = ctx->lpdata.row_count;
  for (BnbNode &node : ctx->tree.pool.nodes) {
    BnbChangeRecord &c = node.change;
    const bool cut_row = c.kind == kChangeRowType || c.kind == kChangeCutLe ||
                         c.kind == kChangeCutGe || c.kind == kChangeCutEq;
    if (!cut_row || c.index < m || c.index - m >= old_count) continue;
    const int to = moved_to[c.index - m];
    if (to >= 0)
      c.index = m + to;
    else
      c.kind = kChangeNone;
  }
}

}  // namespace

void bandb_watch_cut_positions(MipBnbContext *ctx) {
  cutpool_set_renumber_hook(ctx->model, bandb_renumber_cut_positions, ctx);
}

void bandb_unwatch_cut_positions(MipBnbContext *ctx) {
  if (ctx->model && ctx->model->cut_pool && ctx->model->cut_pool->renumber_owner == ctx)
    cutpool_set_renumber_hook(ctx->model, nullptr, nullptr);
}

void bandb_renumber_cut_positions(void *owner, const int32_t *moved_to, int32_t old_count) {
  auto *ctx = static_cast<MipBnbContext *>(owner);
  for (int &slot : ctx->cuts.remembered_cuts) slot = renumber_slot(slot, moved_to, old_count);
  renumber_local_cuts(&ctx->cuts.local_cuts, moved_to, old_count);
  renumber_local_cut_entries(ctx, moved_to, old_count);
  renumber_row_changes(ctx, moved_to, old_count);
  renumber_slack_entries(ctx, moved_to, old_count);
}
