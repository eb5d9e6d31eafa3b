// Tree set-up: pool, buffers, basis store, heaps and roots.
#include "mip/tree/tree_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/enumeration_search.h"
#include "mip/nodes/node_order.h"
#include "mip/nodes/tree_bounds.h"
#include "model/cut_pool.h"

namespace {

// Only ever grows: a vector that is long enough is left alone, and a longer one keeps its old
// entries and gets zeros behind them. Growth may move the storage, so take data() pointers after
// the call.
template <class T>
int grow_to(std::vector<T> &v, int64_t n) {
  if (static_cast<int64_t>(v.size()) >= n) return 0;
  try {
    v.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  return 0;
}

// With cuts in the pool the buffers must hold the cut rows too.
int size_work_buffers(MipBnbContext *ctx) {
  if (ctx->cuts.cut_count <= 0) return 0;
  const int64_t cols = ctx->lpdata.col_count, ints = ctx->ipdata.int_col_count;
  const int64_t rows = ctx->lpdata.row_count + ctx->cuts.cut_count;
  const int64_t removed = ctx->structure.removed_int_count, wide = std::max(cols, rows);
  // With 10 columns, 4 integer columns, 1 removed and 6 rows plus 2 cuts, this asks for 2 * 23 + 4
  // + 10 + 9 = 69 entries, and the second buffer for 60.
  if (grow_to(ctx->tree.int_work, 2 * (rows + ints + removed + cols) + ints + wide + 8 + 1))
    return 2001;
  return grow_to(ctx->tree.int_work2, removed + 2 * ints + 3 * wide + cols + 10 + 1);
}

// Slots of the packed basis store and the row reserve for cuts added during the search.
int create_basis_store(MipBnbContext *ctx) {
  const int64_t cols = ctx->lpdata.col_count, rows = ctx->lpdata.row_count;
  const SparseMatrix *rw = ctx->lpdata.row_matrix;
  const int64_t nnz = rw && rw->nz_capacity > 0 ? rw->nz_capacity : ctx->lpdata.nonzero_count;
  // The 4 inside the bracket keeps the divisor at 1 or more, even for a model without rows and
  // columns.
  const int64_t per_slot = (rows / 8 + cols / 4 + 4) / 4;
  // 800 rows, 400 columns and 4000 nonzeros give per_slot 51 and 50000 / 51 = 980 slots. The
  // result is held between 100 and 2^24, which also keeps the cast to int in range.
  const int64_t capacity =
      std::min<int64_t>(std::max<int64_t>(100, (25 * (cols + rows) + 5 * nnz) / per_slot), 1 << 24);
  const int64_t c = ctx->cuts.cut_count;
  int64_t o = std::max({(rows + c) / 1000, c, int64_t{16}, int64_t{400}});
  // With 50 cuts and 5000 rows the reserve starts at 400. 2000 extra cut rows add 200 and make it
  // 600; 800 extra rows only offer 50 + 80 = 130, so 400 stands.
  const int64_t t = ctx->cuts.extra_cut_rows / 10;
  if (ctx->cuts.extra_cut_rows > 1000)
    o += std::min<int64_t>(t, 1000);
  else
    o = std::max(o, c + t);
  // A reserve of 600 becomes 60000 if the cut capacity is larger than that, and otherwise stays
  // 600. The limit on o keeps the enlarged value below ten million.
  const int64_t reserve = 100 * o < ctx->cuts.cut_capacity && o < 100000 ? 100 * o : o;
  const int rc = node_basis_store_init(&ctx->tree.basis_store, static_cast<int>(capacity),
                                       static_cast<int>(cols), static_cast<int>(rows + c),
                                       static_cast<int>(reserve));
  if (rc) return rc;
  // In any other mode basis_row_capacity keeps its former value.
  if (ctx->tree.basis_store.bit_mode == 1)
    ctx->tree.basis_row_capacity = static_cast<int>(rows + c + reserve);
  return 0;
}

// Bound and change record are written after node_init, so these values are the ones that stand: a
// bound below any ordinary objective, and no branching change, since no branch leads to a root.
int new_root(MipBnbContext *ctx, int *root) {
  const int rc = node_pool_alloc(&ctx->tree.pool, root);
  if (rc) return rc;
  node_init(&ctx->tree.pool, *root, -1, 0);
  ctx->tree.pool.nodes[*root].bound = -1e30;
  ctx->tree.pool.nodes[*root].change = BnbChangeRecord{0, 0, 0, 0, kChangeNone};
  return 0;
}

// Puts the root on the first dive list and empties the second. The root is not in a heap at this
// point, so callers must count it in open_count themselves.
void start_dive(MipBnbContext *ctx, int root) {
  ctx->tree.pool.nodes[root].flags |= kNodeInDive;
  ctx->tree.dive_list[0][0] = root;
  ctx->tree.dive_count[0] = 1;
  ctx->tree.dive_count[1] = 0;
}

// How many integer units the incumbent lies outside the current integer box, each column's
// excess measured from the incumbent value clamped into the column's global bounds.
int distance(MipBnbContext *ctx, bool block_only) {
  // Without an incumbent every distance is 0.
  if (ctx->outcome.mip_status != 3 || ctx->incumbent.incumbent_x.empty()) return 0;
  const BbIpData &ip = ctx->ipdata;
  const bool bounded = !ctx->node.col_lower.empty() && !ctx->node.col_upper.empty();
  const double t = ctx->settings.inttol;
  double total = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    // col_block counts blocks from 1 while cur_block counts from 0, hence the + 1. With an empty
    // col_block no column matches and the distance is 0.
    if (block_only &&
        (ctx->blocks.col_block.empty() || ctx->blocks.col_block[j] != ctx->blocks.cur_block + 1))
      continue;
    const double x = ctx->incumbent.incumbent_x[j];
    const double from_below = bounded ? std::max(x, ctx->node.col_lower[j]) : x;
    const double from_above = bounded ? std::min(x, ctx->node.col_upper[j]) : x;
    // Adding the tolerance before truncation keeps a slightly inexact incumbent from losing a
    // unit: with lower bound 3, value 1.0000004 and tolerance 1e-6, the excess counts as 2, where
    // plain truncation would give 1.
    if (ip.int_lower[p] - from_below > t)
      total += std::trunc(ip.int_lower[p] + t - from_below);
    else if (from_above - ip.int_upper[p] > t)
      total += std::trunc(from_above + t - ip.int_upper[p]);
  }
  // The sum runs in double and is capped at the largest int, as converting a larger value would be
  // undefined.
  return static_cast<int>(std::min(total, 2147483647.0));
}

// Whether the enumeration could set every other column at a leaf, read on the 4-byte buffer.
int scan_continuous_columns(MipBnbContext *ctx) {
  // Cleared first, so that the early returns leave the answer at "no".
  ctx->tree.continuous_determined = 0;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix || lp.row_sense.size() < static_cast<size_t>(lp.row_count)) return 0;
  const int64_t cols = ctx->lpdata.col_count, rows = ctx->lpdata.row_count;
  // One buffer serves as two work areas, the second starting at offset cols. It must be grown
  // before the pointers are taken.
  if (grow_to(ctx->tree.int_work, cols + rows)) return 2001;
  int count = 0;
  ctx->tree.continuous_determined = knapsolve_collect_continuous_columns(
      ctx, &count, ctx->tree.int_work.data(), ctx->tree.int_work.data() + cols);
  return 0;
}

}  // namespace

// The node and pool arguments are unused: the distance is that of the integer box ctx holds at the
// time of the call.
int bandb_incumbent_box_distance(MipBnbContext *ctx, int, const BnbNodePool &) {
  return distance(ctx, false);
}

int bandb_incumbent_block_box_distance(MipBnbContext *ctx, int, const BnbNodePool &) {
  return distance(ctx, true);
}

// Returns 0 or 2001; any failure of a helper is reported as 2001, whatever its own code. When the
// root bound is to be published, the relaxation snapshot must already hold the root objective.
int bandb_tree_setup(MipBnbContext *ctx, int publish_root_bound) {
  const int capacity =
      ctx->settings.is_submip ? ctx->tree.node_capacity / 2 : ctx->tree.node_capacity;
  if (node_pool_init(&ctx->tree.pool, capacity, ctx->settings.print_level, ctx->settings.branchdir,
                     ctx->ipdata.bin_count, ctx->model))
    return 2001;
  // The pool gets bare pointers into these vectors, so they must not be resized while it is in
  // use.
  ctx->tree.pool.col_class = ctx->lpdata.col_class.empty() ? nullptr : ctx->lpdata.col_class.data();
  ctx->tree.pool.int_index = ctx->ipdata.int_map.empty() ? nullptr : ctx->ipdata.int_map.data();
  if (size_work_buffers(ctx)) return 2001;
  // Has to come before ref_bound is copied from best_bound just below, or the pool would start
  // from the older bound.
  if (publish_root_bound)
    bandb_update_best_bound(ctx, ctx->relax.snapshot.obj * ctx->lpdata.obj_sign);
  ctx->tree.pool.ref_bound = ctx->bounds.best_bound;
  ctx->tree.pool.ctx = ctx;
  if (!ctx->lpdata.has_nonlinear && create_basis_store(ctx)) return 2001;
  const NodeCmp cmp = node_cmp_for_rule(ctx->settings.nodeselrule);
  ctx->tree.node_cmp = cmp;
  if (ctx->blocks.block_count == 0) {
    int root = -1;
    if (new_root(ctx, &root)) return 2001;
    ctx->tree.root_node = root;
    if (heap_init(&ctx->tree.open_heap, cmp, bandb_incumbent_box_distance,
                  ctx->settings.local_branch_limit))
      return 2001;
    // The single root goes to the dive and not into the heap, which starts empty; open_count still
    // counts it.
    start_dive(ctx, root);
    ctx->tree.open_count = 1;
  } else {
    try {
      ctx->tree.block_heaps.resize(static_cast<size_t>(ctx->blocks.block_count));
      ctx->blocks.block_root.assign(static_cast<size_t>(ctx->blocks.block_count), -1);
    } catch (const std::bad_alloc &) {
      return 2001;
    }
    for (int b = 0; b < ctx->blocks.block_count; ++b) {
      int root = -1;
      if (new_root(ctx, &root)) return 2001;
      ctx->blocks.block_root[b] = root;
      if (heap_init(&ctx->tree.block_heaps[b], cmp, bandb_incumbent_block_box_distance,
                    ctx->settings.local_branch_limit))
        return 2001;
      // Block 0 is left out because its root starts in the dive. With 3 blocks, two roots wait in
      // their heaps and one is in the dive, which makes the open_count of 3.
      if (b > 0 && heap_insert(&ctx->tree.block_heaps[b], root, &ctx->tree.pool)) return 2001;
    }
    start_dive(ctx, ctx->blocks.block_root[0]);
    ctx->tree.open_count = ctx->blocks.block_count;
    if (!ctx->blocks.block_best_bound.empty())
      ctx->tree.pool.ref_bound = ctx->blocks.block_best_bound[0];
  }
  // -1 marks that no node has been visited yet.
  ctx->tree.cur_node = ctx->tree.last_node = -1;
  cutpool_reset_ages(ctx->model);
  return scan_continuous_columns(ctx);
}
