// Tree set-up: pool, buffers, basis store, heaps and roots.
#include "mip/tree_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/bnb_context.h"
#include "mip/node_order.h"
#include "mip/tree_bounds.h"

namespace {

// Builds what the node loop needs before the first node is solved, and supplies the distance
// functions handed to the heaps. The order of the steps matters: the node pool comes first because
// every root is allocated from it, the best bound is raised before the pool copies it, and the
// comparator is chosen before the heaps that take it. The first root goes to the dive list and
// stays out of the heaps, while the roots of the other blocks wait in their own heaps. A failed
// step returns at once.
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
  if (ctx->cut_count <= 0) return 0;
  const int64_t cols = ctx->lpdata.col_count, ints = ctx->ipdata.int_col_count;
  const int64_t rows = ctx->lpdata.row_count + ctx->cut_count;
  const int64_t removed = ctx->removed_int_count, wide = std::max(cols, rows);
  if (grow_to(ctx->int_work, 2 * (rows + ints + removed + cols) + ints + wide + 8 + 1)) return 2001;
  return grow_to(ctx->int_work2, removed + 2 * ints + 3 * wide + cols + 10 + 1);
}

// Slots of the packed basis store and the row reserve for cuts added during the search.
int create_basis_store(MipBnbContext *ctx) {
  const int64_t cols = ctx->lpdata.col_count, rows = ctx->lpdata.row_count;
  const SparseMatrix *rw = ctx->lpdata.row_matrix;
  const int64_t nnz = rw && rw->nz_capacity > 0 ? rw->nz_capacity : ctx->lpdata.nonzero_count;
  // For 400 columns, 800 rows and 4000 nonzeros, per_slot is (100 + 100 + 4) / 4 = 51 and the
  // capacity 50000 / 51 = 980. The added 4 keeps the divisor at 1 or more even for an empty model.
  const int64_t per_slot = (rows / 8 + cols / 4 + 4) / 4;
  const int64_t capacity =
      std::min<int64_t>(std::max<int64_t>(100, (25 * (cols + rows) + 5 * nnz) / per_slot), 1 << 24);
  const int64_t c = ctx->cut_count;
  // The base reserve is at least 400 rows. With 5000 extra cut rows it grows by 500; with 1000 or
  // fewer it only has to cover c + t. It is then multiplied by 100 where the cut capacity leaves
  // room, so 400 becomes 40000 for a capacity above 40000.
  int64_t o = std::max({(rows + c) / 1000, c, int64_t{16}, int64_t{400}});
  const int64_t t = ctx->extra_cut_rows / 10;
  if (ctx->extra_cut_rows > 1000)
    o += std::min<int64_t>(t, 1000);
  else
    o = std::max(o, c + t);
  const int64_t reserve = 100 * o < ctx->cut_capacity && o < 100000 ? 100 * o : o;
  const int rc =
      node_basis_store_init(&ctx->basis_store, static_cast<int>(capacity), static_cast<int>(cols),
                            static_cast<int>(rows + c), static_cast<int>(reserve));
  if (rc) return rc;
  if (ctx->basis_store.bit_mode == 1)
    ctx->basis_row_capacity = static_cast<int>(rows + c + reserve);
  return 0;
}

int new_root(MipBnbContext *ctx, int *root) {
  const int rc = node_pool_alloc(&ctx->pool, root);
  if (rc) return rc;
  node_init(&ctx->pool, *root, -1, 0);
  ctx->pool.nodes[*root].bound = -1e30;
  ctx->pool.nodes[*root].change = BnbChangeRecord{0, 0, 0, 0, kChangeNone};
  return 0;
}

void start_dive(MipBnbContext *ctx, int root) {
  ctx->pool.nodes[root].flags |= kNodeInDive;
  ctx->dive_list[0][0] = root;
  ctx->dive_count[0] = 1;
  ctx->dive_count[1] = 0;
}

// How many integer units the incumbent lies outside the current integer box, each column's
// excess measured from the incumbent value clamped into the column's global bounds.
int distance(MipBnbContext *ctx, bool block_only) {
  if (ctx->mip_status != 3 || ctx->incumbent_x.empty()) return 0;
  const BbIpData &ip = ctx->ipdata;
  const bool bounded = !ctx->col_lower.empty() && !ctx->col_upper.empty();
  const double t = ctx->inttol;
  double total = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    // col_block numbers the blocks from 1, cur_block from 0. Without the map no column matches and
    // the block distance is 0.
    if (block_only && (ctx->col_block.empty() || ctx->col_block[j] != ctx->cur_block + 1)) continue;
    const double x = ctx->incumbent_x[j];
    // With a global lower bound of 4, an incumbent value of 2 and a current box starting at 5, the
    // excess is 1 and not 3. The tolerance added before truncation lets 2.9999999 count as 3.
    const double from_below = bounded ? std::max(x, ctx->col_lower[j]) : x;
    const double from_above = bounded ? std::min(x, ctx->col_upper[j]) : x;
    if (ip.int_lower[p] - from_below > t)
      total += std::trunc(ip.int_lower[p] + t - from_below);
    else if (from_above - ip.int_upper[p] > t)
      total += std::trunc(from_above + t - ip.int_upper[p]);
  }
  // The cap comes before the cast, since converting a double beyond the int range is undefined.
  return static_cast<int>(std::min(total, 2147483647.0));
}

}  // namespace

// Both unnamed arguments are ignored: the count comes from the bounds now in ctx->ipdata, so these
// must already be the node's own when it enters the heap.
int bandb_incumbent_box_distance(MipBnbContext *ctx, int, const BnbNodePool &) {
  return distance(ctx, false);
}

int bandb_incumbent_block_box_distance(MipBnbContext *ctx, int, const BnbNodePool &) {
  return distance(ctx, true);
}

int bandb_tree_setup(MipBnbContext *ctx, int publish_root_bound) {
  const int capacity = ctx->is_submip ? ctx->node_capacity / 2 : ctx->node_capacity;
  if (node_pool_init(&ctx->pool, capacity, ctx->print_level, ctx->branchdir, ctx->ipdata.bin_count,
                     ctx->model))
    return 2001;
  // The pool borrows these pointers, so a later reallocation of either vector would leave it with
  // a dangling one.
  ctx->pool.col_class = ctx->lpdata.col_class.empty() ? nullptr : ctx->lpdata.col_class.data();
  ctx->pool.int_index = ctx->ipdata.int_map.empty() ? nullptr : ctx->ipdata.int_map.data();
  if (size_work_buffers(ctx)) return 2001;
  if (publish_root_bound) bandb_update_best_bound(ctx, ctx->snapshot.obj * ctx->lpdata.obj_sign);
  ctx->pool.ref_bound = ctx->best_bound;
  ctx->pool.ctx = ctx;
  if (!ctx->lpdata.has_nonlinear && create_basis_store(ctx)) return 2001;
  const NodeCmp cmp = node_cmp_for_rule(ctx->nodeselrule);
  ctx->node_cmp = cmp;
  if (ctx->block_count == 0) {
    int root = -1;
    if (new_root(ctx, &root)) return 2001;
    ctx->root_node = root;
    if (heap_init(&ctx->open_heap, cmp, bandb_incumbent_box_distance, ctx->local_branch_limit))
      return 2001;
    start_dive(ctx, root);
    ctx->open_count = 1;
  } else {
    try {
      ctx->block_heaps.resize(static_cast<size_t>(ctx->block_count));
      ctx->block_root.assign(static_cast<size_t>(ctx->block_count), -1);
    } catch (const std::bad_alloc &) {
      return 2001;
    }
    for (int b = 0; b < ctx->block_count; ++b) {
      int root = -1;
      if (new_root(ctx, &root)) return 2001;
      ctx->block_root[b] = root;
      if (heap_init(&ctx->block_heaps[b], cmp, bandb_incumbent_block_box_distance,
                    ctx->local_branch_limit))
        return 2001;
      if (b > 0 && heap_insert(&ctx->block_heaps[b], root, &ctx->pool)) return 2001;
    }
    start_dive(ctx, ctx->block_root[0]);
    ctx->open_count = ctx->block_count;
    // The first dive works on block 0, so that block's bound becomes the pool's reference in place
    // of the whole model's.
    if (!ctx->block_best_bound.empty()) ctx->pool.ref_bound = ctx->block_best_bound[0];
  }
  ctx->cur_node = ctx->last_node = -1;
  return 0;
}
