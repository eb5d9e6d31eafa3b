// Node bases (see node_bases.h).
#include "mip/nodes/node_bases.h"

#include <new>

#include "dispatch/basis_install.h"
#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "model/cut_pool.h"
#include "model/log_callbacks.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

constexpr int kUpper = -2;
constexpr int kLower = -1;
constexpr int kFree = -3;
constexpr double kInfinity = 1e30;
constexpr int kDepthForGrowth = 49;
// Cuts shorter than this stay active however long their rows stay basic: they cost the
// relaxation little.
constexpr int kLeastRetiredCutLength = 3;
// Cuts this long (the tableau's, made at the root whatever the pool weighed) slow every node's
// relaxation: they leave it as soon as a node's basis holds them basic, whatever their age, and
// come back when a node's point violates them.
constexpr int kDenseCutLength = 50;

// The rows of a node's basis: the model's and every cut the pool holds now (the pool grows
// below the root), as the basis loader reads them.
int status_rows(const MipBnbContext *ctx) {
  return basis_row_count(ctx->model);
}

bool size_work(MipBnbContext *ctx) {
  try {
    ctx->tree.basis_cols.resize(static_cast<size_t>(ctx->lpdata.col_count) + 1);
    ctx->tree.basis_rows.resize(static_cast<size_t>(status_rows(ctx)) + 1);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The row statuses cover the model's rows and every cut of the pool.
bool covers_pool(const MipBnbContext *ctx, int rows) {
  int cuts = 0;
  cutpool_get_status(ctx->model, &cuts, nullptr);
  return cuts > 0 && rows >= ctx->model->num_rows + cuts;
}

// How many slots the store may add for a node of `depth`: 1 normally (it doubles when full),
// none under memory pressure, or enough for the depths still to come when the node is shallow.
int growth_request(const MipBnbContext *ctx, int depth) {
  if (ctx->settings.keep_in_mem) return 1;
  const BasisPackStore &store = ctx->tree.basis_store;
  const long long nodes = ctx->tree.pool.capacity;
  bool pressure;
  if (store.bit_mode == 1) {
    const long long words = (store.slot_bytes + 3) / 4;
    pressure = 8 * nodes < static_cast<long long>(store.slot_capacity) * words;
  } else if (store.list_variant == 2) {
    pressure = false;
  } else {
    const long long rows = status_rows(ctx) > 0 ? status_rows(ctx) : 1;
    pressure = nodes < static_cast<long long>(store.pool_capacity) * 10 / rows;
  }
  if (!pressure) return 1;
  return depth <= kDepthForGrowth ? 51 - depth : 0;
}

}  // namespace

int bandb_save_node_basis(MipBnbContext *ctx, int node) {
  BnbNode *n = node >= 0 ? &ctx->tree.pool.nodes[node] : nullptr;
  if (ctx->structure.nonlinear) {
    if (n) n->basis_slot = -1;
    return -1;
  }
  if (!size_work(ctx) || query_basis_with_cut_rows(ctx->model, ctx->tree.basis_cols.data(),
                                                   ctx->tree.basis_rows.data())) {
    if (n) n->basis_slot = -1;
    return -1;
  }
  BasisPackStore &store = ctx->tree.basis_store;
  const int rows = status_rows(ctx), cols = ctx->lpdata.col_count;
  int kind = 0;
  const int size = node_basis_pack_size(&store, ctx->tree.basis_cols.data(), rows, cols, &kind);
  const int depth = n ? n->depth : 0;
  int slot = node_basis_store_alloc_slot(&store, size, growth_request(ctx, depth));
  if (slot >= 0 && node_basis_pack(&store, slot, ctx->tree.basis_cols.data(),
                                   ctx->tree.basis_rows.data(), rows, cols, size, kind) != 0) {
    node_basis_store_free_slot(&store, slot);
    slot = -1;
  }
  if (n) n->basis_slot = slot;
  return slot;
}

int bandb_load_node_basis(MipBnbContext *ctx, int node, int flush, int *changed) {
  if (changed) *changed = 0;
  if (flush) node_flush_int_bounds(ctx);
  const BnbNode &n = ctx->tree.pool.nodes[node];
  SolverModel *model = ctx->model;
  if (n.basis_slot < 0) {
    if (ctx->settings.print_level > 3 && !ctx->structure.nonlinear && model->log_cb &&
        n.parent >= 0)
      model_forward_log_line(model, "\n no basic on this node \n");
    return 0;
  }
  if (!size_work(ctx)) return 0;
  const int rows = status_rows(ctx), cols = ctx->lpdata.col_count;
  int packed = 0;
  if (!node_basis_unpack(&ctx->tree.basis_store, n.basis_slot, ctx->tree.basis_cols.data(),
                         ctx->tree.basis_rows.data(), rows, cols, &packed, model)) {
    ctx->relax.relax_valid = 0;
    return 0;
  }
  // A bound that became infinite since the basis was stored cannot hold a nonbasic column.
  for (int j = 0; j < cols; ++j) {
    int &st = ctx->tree.basis_cols[j];
    if (st == kUpper && ctx->node.col_upper[j] >= kInfinity)
      st = ctx->node.col_lower[j] <= -kInfinity ? kFree : kLower;
    else if (st == kLower && ctx->node.col_lower[j] <= -kInfinity)
      st = ctx->node.col_upper[j] >= kInfinity ? kFree : kUpper;
  }
  if (load_install_basis(model, ctx->tree.basis_cols.data(), ctx->tree.basis_rows.data()) != 0)
    return 0;
  ctx->relax.relax_valid = 2;
  return rows;
}

int bandb_match_cuts_to_basis(MipBnbContext *ctx, int rows) {
  if (!covers_pool(ctx, rows)) return 0;
  const int *status = ctx->tree.basis_rows.data();
  const int age_limit = ctx->settings.makecut_inactive_count;
  int activated = 0;
  if (age_limit > 0)
    activated =
        cutpool_update_active_cuts(ctx->model, status, age_limit, 0, kLeastRetiredCutLength);
  if (activated == 0)
    activated =
        cutpool_update_active_cuts(ctx->model, status, age_limit, 1, kLeastRetiredCutLength);
  if (age_limit > 0) cutpool_update_active_cuts(ctx->model, status, 0, 0, kDenseCutLength);
  return activated > 0 ? 1 : 0;
}

void bandb_age_pool_cuts(MipBnbContext *ctx) {
  if (ctx->structure.nonlinear || !covers_pool(ctx, status_rows(ctx)) || !size_work(ctx)) return;
  if (query_basis_with_cut_rows(ctx->model, ctx->tree.basis_cols.data(),
                                ctx->tree.basis_rows.data()) != 0)
    return;
  cutpool_age_active_cuts(ctx->model, ctx->tree.basis_rows.data());
}
