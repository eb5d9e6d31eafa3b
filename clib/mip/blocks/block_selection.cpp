// Block selection in independent-block mode (see block_selection.h).
#include "mip/blocks/block_selection.h"

#include <new>
#include <vector>

#include "core/error_path.h"
#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/nodes/tree_path.h"
#include "mipdata/bblpdata_activity.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr int kIntLowerInfinite = -2147483646, kIntUpperInfinite = 2147483645;
constexpr int kIntLowerSentinel = -2147483647 - 1, kIntUpperSentinel = 2147483647;
constexpr int kSwitchAfterBranches = 400;

bool heap_open(const MipBnbContext *ctx, int b) {
  return !heap_is_empty(&ctx->tree.block_heaps[b]);
}

bool has_solution(const MipBnbContext *ctx, int b) {
  const int st = ctx->blocks.block_status[b];
  return st == kBlockHasPart || st == kBlockClosed;
}

// The block entered after d: the lowest-numbered other block with open nodes and no solution
// when it lies below d; else the next block after d with open nodes, or the lowest other one.
int next_block(const MipBnbContext *ctx, int d) {
  const int count = ctx->blocks.block_count;
  for (int b = 0; b < d; ++b)
    if (heap_open(ctx, b) && !has_solution(ctx, b)) return b;
  for (int b = d + 1; b < count; ++b)
    if (heap_open(ctx, b)) return b;
  for (int b = 0; b < d; ++b)
    if (heap_open(ctx, b)) return b;
  return -1;
}

// The bound of column j as the search holds it: an integer column's integer bound where finite.
double current_lower(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  if (p >= 0 && ctx->ipdata.int_lower[p] > kIntLowerInfinite) return ctx->ipdata.int_lower[p];
  return ctx->node.col_lower[j];
}

double current_upper(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  if (p >= 0 && ctx->ipdata.int_upper[p] < kIntUpperInfinite) return ctx->ipdata.int_upper[p];
  return ctx->node.col_upper[j];
}

int as_int_lower(double v) {
  return v <= kIntLowerInfinite ? kIntLowerSentinel : static_cast<int>(v);
}

int as_int_upper(double v) {
  return v >= kIntUpperInfinite ? kIntUpperSentinel : static_cast<int>(v);
}

// The bound changes of one switch, collected for the two batched model calls.
struct Changes {
  std::vector<int> lower_cols, upper_cols;
  std::vector<double> lower_values, upper_values;
};

void move_lower(MipBnbContext *ctx, int j, double target, Changes *c) {
  if (ctx->node.col_lower[j] == target) return;
  const int p = bnb_int_index(ctx, j);
  if (p >= 0) {
    const int v = as_int_lower(target);
    bblpdata_int_lower_changed(&ctx->lpdata, j, ctx->ipdata.int_lower[p], v);
    ctx->ipdata.int_lower[p] = v;
  } else {
    bblpdata_lower_bound_changed(&ctx->lpdata, j, ctx->node.col_lower[j], target);
  }
  ctx->node.col_lower[j] = target;
  c->lower_cols.push_back(j);
  c->lower_values.push_back(target);
}

void move_upper(MipBnbContext *ctx, int j, double target, Changes *c) {
  if (ctx->node.col_upper[j] == target) return;
  const int p = bnb_int_index(ctx, j);
  if (p >= 0) {
    const int v = as_int_upper(target);
    bblpdata_int_upper_changed(&ctx->lpdata, j, ctx->ipdata.int_upper[p], v);
    ctx->ipdata.int_upper[p] = v;
  } else {
    bblpdata_upper_bound_changed(&ctx->lpdata, j, ctx->node.col_upper[j], target);
  }
  ctx->node.col_upper[j] = target;
  c->upper_cols.push_back(j);
  c->upper_values.push_back(target);
}

// Leaves block d for block g: d's bounds saved and reset to the search's start, g's restored,
// every other block at the start bounds.
int switch_bounds(MipBnbContext *ctx, const BlockBounds &bb, int d, int g) {
  const BnbBlockState &bl = ctx->blocks;
  Changes c;
  for (int b = 0; b < bl.block_count; ++b) {
    const int begin = b == 0 ? 0 : bl.block_column_end[b - 1];
    for (int q = begin; q < bl.block_column_end[b]; ++q) {
      const int j = bl.block_columns[q];
      if (b == d) {
        bb.saved_lower[j] = current_lower(ctx, j);
        bb.saved_upper[j] = current_upper(ctx, j);
      }
      const bool entered = b == g;
      move_lower(ctx, j, entered ? bb.saved_lower[j] : bb.start_lower[j], &c);
      move_upper(ctx, j, entered ? bb.saved_upper[j] : bb.start_upper[j], &c);
    }
  }
  const int rc = bandb_modify_lower_bounds(ctx, static_cast<int>(c.lower_cols.size()),
                                           c.lower_cols.data(), c.lower_values.data());
  if (rc != 0) return rc;
  return bandb_modify_upper_bounds(ctx, static_cast<int>(c.upper_cols.size()), c.upper_cols.data(),
                                   c.upper_values.data());
}

// The tree's cuts (those from the search's start on) act only in the block of their first
// column; a cut without columns and the root's cuts stay as they are. A local cut holds only in
// the subtree of the node that made it, whose entry activates it while the search is there: it
// is left to that entry, as the block's root lies outside that subtree.
void switch_cuts(MipBnbContext *ctx, int g) {
  SolverModel *model = ctx->model;
  if (!model->cut_pool) return;
  int count = 0;
  cutpool_get_status(model, &count, nullptr);
  for (int k = ctx->cuts.root_pool_count; k < count; ++k) {
    int8_t status = 0;
    int length = 0;
    int *columns = nullptr;
    cutpool_get_cut(model, k, &status, nullptr, nullptr, &length, &columns, nullptr, nullptr);
    uint8_t flags = 0;
    cutpool_get_flags(model, 1, &k, &flags);
    if (length <= 0 || (flags & kCutFlagLocal)) continue;
    const bool other = ctx->blocks.col_block[columns[0]] != g + 1;
    if (other && status != 0) cutpool_deactivate_cuts(model, 1, &k);
    if (!other && status == 0) cutpool_activate_cuts(model, 1, &k);
  }
}

// The move of the search to block t: the model back at the active block's root, the new
// block's root current.
int enter_block(MipBnbContext *ctx, const BlockBounds &bb, int t) {
  BnbBlockState &bl = ctx->blocks;
  BnbTreeState &tree = ctx->tree;
  const int d = bl.cur_block;
  if (const int rc = node_switch_path(tree.cur_node, bl.block_root[d], ctx, nullptr)) return rc;
  *bb.switch_branches = ctx->stats.branch_count;
  bl.cur_block = t;
  tree.cur_node = tree.last_node = bl.block_root[t];
  tree.pool.ref_bound = bl.block_best_bound[t];
  if (const int rc = switch_bounds(ctx, bb, d, t)) return rc;
  switch_cuts(ctx, t);
  return 0;
}

}  // namespace

int bandb_block_preselect(MipBnbContext *ctx, const BlockBounds &bounds, int *active) {
  BnbBlockState &bl = ctx->blocks;
  const int d = bl.cur_block;
  *active = 1;
  ZK_CALL(node_flush_int_bounds(ctx));
  if (ctx->tree.dive_count[0] > 0 || ctx->tree.dive_count[1] > 0) return 0;
  const bool open = heap_open(ctx, d);
  *active = open ? 1 : 0;
  if (!has_solution(ctx, d)) return 0;
  int last_open = -1, last_unsolved = -1;
  for (int b = 0; b < bl.block_count; ++b) {
    if (b == d || !heap_open(ctx, b)) continue;
    last_open = b;
    if (!has_solution(ctx, b)) last_unsolved = b;
  }
  if (last_open < 0) return 0;
  const bool due = !open || last_unsolved >= 0 ||
                   *bounds.switch_branches + kSwitchAfterBranches < ctx->stats.branch_count;
  if (!due) return 0;
  *active = 1;
  return enter_block(ctx, bounds, next_block(ctx, d));
}

int bandb_block_bounds_start(MipBnbContext *ctx, BlockBoundArrays *arrays) {
  const int n = ctx->lpdata.col_count;
  try {
    arrays->start_lower.resize(n);
    arrays->start_upper.resize(n);
    for (int j = 0; j < n; ++j) {
      arrays->start_lower[j] = current_lower(ctx, j);
      arrays->start_upper[j] = current_upper(ctx, j);
    }
    arrays->saved_lower = arrays->start_lower;
    arrays->saved_upper = arrays->start_upper;
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  arrays->switch_branches = ctx->stats.branch_count;
  return 0;
}

int bandb_search_root(const MipBnbContext *ctx) {
  const BnbBlockState &bl = ctx->blocks;
  if (bl.block_count > 0 && bl.cur_block >= 0 &&
      bl.cur_block < static_cast<int>(bl.block_root.size()))
    return bl.block_root[bl.cur_block];
  return ctx->tree.root_node;
}
