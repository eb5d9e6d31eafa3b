// The block structure of the search (see block_structure.h).
#include "mip/blocks/block_structure.h"

#include <algorithm>
#include <new>

#include "core/error_path.h"
#include "mip/context/bnb_context.h"
#include "mip/nodes/tree_bounds.h"
#include "mipdata/bblpdata_activity.h"

namespace {

// Keeps the record of independent blocks in the search context, in two steps. The build numbers
// the blocks and gives them neutral bounds; the settling, which needs that record and the root
// point, later fixes the unlabelled columns and raises the block bounds. Both rely on one
// labelling: a column of block b carries b + 1, and -1 marks a column of no block.
constexpr double kInfinity = 1e30;

// The objective part of the columns of block b at x (the model's sense).
double block_part(const MipBnbContext *ctx, int b, const double *x) {
  const BnbBlockState &bl = ctx->blocks;
  const BbLpData &lp = ctx->lpdata;
  double v = 0;
  for (size_t k = 0; k < lp.obj_index.size(); ++k) {
    const int j = lp.obj_index[k];
    if (bl.col_block[j] == b + 1) v += lp.obj_value[k] * x[j];
  }
  return v;
}

}  // namespace

int knapsolve_build_block_structure(MipBnbContext *ctx,
                                    const std::vector<std::vector<int>> &open_blocks) {
  const int k = static_cast<int>(open_blocks.size());
  if (k < 2) return 0;
  const int n = ctx->lpdata.col_count;
  const double s = ctx->lpdata.obj_sign;
  // Filled aside and moved in at the end, so running out of memory leaves the context's record
  // untouched.
  BnbBlockState fresh;
  try {
    fresh.col_block.assign(n, -1);
    fresh.block_solution.assign(n, 0.0);
    for (int j = 0; j < n; ++j)
      if (ctx->node.col_lower[j] == ctx->node.col_upper[j])
        fresh.block_solution[j] = ctx->node.col_lower[j];
    for (int b = 0; b < k; ++b) {
      for (const int j : open_blocks[b]) {
        fresh.col_block[j] = b + 1;
        fresh.block_columns.push_back(j);
      }
      // Stores end offsets: lists {4, 7} and {2} give columns 4, 7, 2 and ends 2, 3.
      fresh.block_column_end.push_back(static_cast<int>(fresh.block_columns.size()));
    }
    // Signed because this value is in the model's sense: -1e30 when maximizing.
    fresh.block_inc_obj.assign(k, s * kInfinity);
    fresh.block_best_bound.assign(k, -kInfinity);
    fresh.block_cutoff.assign(k, kInfinity);
    fresh.block_status.assign(k, kBlockNoPart);
    fresh.block_node_count.assign(k, 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  fresh.block_count = k;
  fresh.cur_block = -1;
  ctx->blocks = std::move(fresh);
  return 0;
}

int bandb_settle_columns_outside_blocks(MipBnbContext *ctx, const double *x) {
  BnbBlockState &bl = ctx->blocks;
  if (bl.block_count == 0) return 0;
  BbLpData &lp = ctx->lpdata;
  std::vector<int> cols;
  std::vector<double> values;
  for (int j = 0; j < lp.col_count; ++j) {
    if (bl.col_block[j] != -1) continue;
    double &lo = ctx->node.col_lower[j], &up = ctx->node.col_upper[j];
    if (lo == up) {
      bl.block_solution[j] = lo;
      continue;
    }
    const double v = std::clamp(x[j], lo, up);
    // The activity updates take the old bounds, so they must precede the assignment through lo and
    // up, which refer to the search's own arrays.
    bblpdata_lower_bound_changed(&lp, j, lo, v);
    bblpdata_upper_bound_changed(&lp, j, up, v);
    lo = up = v;
    bl.block_solution[j] = v;
    cols.push_back(j);
    values.push_back(v);
  }
  bl.block_obj_const = 0;
  for (size_t k = 0; k < lp.obj_index.size(); ++k) {
    const int j = lp.obj_index[k];
    if (bl.col_block[j] == -1) bl.block_obj_const += lp.obj_value[k] * bl.block_solution[j];
  }
  // Bounds are in the minimizing sense: when maximizing, a part of 12 gives -12. The maximum never
  // weakens a bound already held.
  for (int b = 0; b < bl.block_count; ++b)
    bl.block_best_bound[b] = std::max(bl.block_best_bound[b], lp.obj_sign * block_part(ctx, b, x));
  const int count = static_cast<int>(cols.size());
  ZK_CALL(bandb_modify_lower_bounds(ctx, count, cols.data(), values.data()));
  return bandb_modify_upper_bounds(ctx, count, cols.data(), values.data());
}
