// Block-wise offers and block cutoffs (see independent_blocks.h).
#include "mip/blocks/independent_blocks.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/context/best_bound.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"
#include "mip/nodes/tree_path.h"
#include "mipdata/bb_records.h"
#include "mipdata/bbipdata.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

constexpr int kIntLowerInfinite = -2147483646, kIntUpperInfinite = 2147483645;
constexpr int kSkipBlockCheck = 100;  // added to a location: the point is not offered again

double sign(const MipBnbContext *ctx) {
  return ctx->lpdata.obj_sign;
}

// The distance of x_j from the nearest integer as the block test counts it: 0.5 outside the
// column's integer bounds. A value beyond the int range is measured as any other: counted
// integral, a block's relaxation point there would be taken for a solution of the block.
double integer_distance(const MipBnbContext *ctx, int p, double v) {
  const double tol = ctx->settings.inttol;
  const int lo = ctx->ipdata.int_lower[p], up = ctx->ipdata.int_upper[p];
  if ((lo > kIntLowerInfinite && v < lo - tol) || (up < kIntUpperInfinite && v > up + tol))
    return 0.5;
  return bbipdata_integer_distance(v);
}

bool violates_integrality(const MipBnbContext *ctx, int j, int p, double v) {
  const double tol = ctx->settings.inttol;
  const double o = integer_distance(ctx, p, v);
  if (o > tol && o > ctx->settings.rel_int_tol * (std::fabs(v) + 1)) return true;
  if (o > 100 * tol) return true;
  const double strict = std::max(1e-16, std::min(tol * tol, 1e-10));
  const auto &flags = ctx->lpdata.col_flags;
  return j < static_cast<int>(flags.size()) && (flags[j] & kColStrictIntTol) && o > strict;
}

// The objective part of block b at x and whether every integer column of it is integral.
struct BlockPart {
  double value = 0;
  bool integral = true;
};

BlockPart part_of(const MipBnbContext *ctx, int b, const double *x) {
  const BnbBlockState &bl = ctx->blocks;
  const double *cost = ctx->model->obj_coef;
  BlockPart part;
  part.value = block_part_value(bl, b, cost, x);
  const int begin = b == 0 ? 0 : bl.block_column_end[b - 1];
  for (int q = begin; q < bl.block_column_end[b]; ++q) {
    const int j = bl.block_columns[q];
    const int p = bnb_int_index(ctx, j);
    if (p >= 0 && violates_integrality(ctx, j, p, x[j])) part.integral = false;
  }
  return part;
}

// The cutoff a block's new part of value v leaves (minimising sense).
double part_cutoff(const MipBnbContext *ctx, double v) {
  const double s = sign(ctx), m = std::fabs(v) + 1, tol = ctx->settings.relopttol;
  if (ctx->blocks.cur_block < 0) return s * v + m * std::max(tol, 1e-6);
  return std::min(s * v - ctx->bounds.obj_step, s * v - m * std::min(tol, 1e-10));
}

void store_part(MipBnbContext *ctx, int b, const double *x, double v) {
  BnbBlockState &bl = ctx->blocks;
  bl.block_status[b] = kBlockHasPart;
  bl.block_inc_obj[b] = v;
  bl.block_cutoff[b] = part_cutoff(ctx, v);
  const int begin = b == 0 ? 0 : bl.block_column_end[b - 1];
  for (int q = begin; q < bl.block_column_end[b]; ++q) {
    const int j = bl.block_columns[q];
    bl.block_solution[j] = x[j];
  }
}

bool every_block_has_part(const BnbBlockState &bl) {
  return std::all_of(bl.block_status.begin(), bl.block_status.end(),
                     [](int st) { return st == kBlockHasPart || st == kBlockClosed; });
}

// Whether a composed point of objective z may become the incumbent.
bool beats_incumbent(const MipBnbContext *ctx, double z) {
  const double s = sign(ctx);
  const bool better = ctx->outcome.mip_status == 0 || s * ctx->incumbent.incumbent_user_obj > s * z;
  return better && (ctx->incumbent.usecutoffobj == 0 ||
                    std::min(ctx->incumbent.incumbent_obj, s * ctx->incumbent.cutoffobj) >= s * z);
}

int searched_nodes(const MipBnbContext *ctx) {
  int nodes = ctx->stats.branch_count;
  for (int c : ctx->blocks.block_node_count) nodes += c;
  return nodes;
}

// Whether the block data holds every block's columns, state, part and cutoff, and the composed
// point: a block count without them (a search that only marks columns by block) offers nothing.
bool has_block_lists(const MipBnbContext *ctx) {
  const BnbBlockState &bl = ctx->blocks;
  const size_t count = static_cast<size_t>(bl.block_count);
  return bl.block_column_end.size() >= count && bl.block_status.size() >= count &&
         bl.block_inc_obj.size() >= count && bl.block_cutoff.size() >= count &&
         bl.block_solution.size() >= static_cast<size_t>(ctx->lpdata.col_count);
}

}  // namespace

int bandb_offer_block_solution(MipBnbContext *ctx, const double *x, int origin, int install,
                               int *error, double dispatch_limit, int log) {
  if (error) *error = 0;
  BnbBlockState &bl = ctx->blocks;
  if (ctx->ipdata.int_map.empty() || bl.block_count <= 0 || !has_block_lists(ctx))
    return kBlockOfferNothing;
  const double s = sign(ctx);
  int result = kBlockOfferNothing;
  bool stored = false;
  for (int b = 0; b < bl.block_count; ++b) {
    if (bl.block_status[b] == kBlockClosed) continue;
    const BlockPart part = part_of(ctx, b, x);
    if (bl.block_status[b] == kBlockHasPart) {
      if (b == bl.cur_block && bl.block_cutoff[b] <= s * part.value) result = kBlockOfferNotBetter;
      if (!part.integral || s * bl.block_inc_obj[b] <= s * part.value) continue;
    } else {
      if (!part.integral) continue;
      ++bl.block_first_part_count;
    }
    store_part(ctx, b, x, part.value);
    stored = true;
  }
  // The composed point is offered even when no part changed: the columns in no block may have
  // been settled since the parts were stored (bandb_settle_columns_outside_blocks), and the parts
  // with them then make a point the last offer did not see.
  if (!every_block_has_part(bl)) return result;
  int failures = 0;
  bl.block_objective = nlpeval_objective(ctx->model, bl.block_solution.data(), &failures);
  if (!install || failures) return result;
  if (beats_incumbent(ctx, bl.block_objective)) {
    int rc = 0;
    const int location = origin >= 0 ? origin + kSkipBlockCheck : origin - kSkipBlockCheck;
    ctx->services->offer_point(ctx,
                               {.x = bl.block_solution.data(),
                                .objective = bl.block_objective,
                                .log_progress = log,
                                .time_limit = dispatch_limit,
                                .location = location},
                               &rc);
    if (error) *error = rc;
  }
  if (!stored) return result;
  bl.complete_offer_lp_count = ctx->stats.lp_count;
  bl.complete_offer_node_count = searched_nodes(ctx);
  return kBlockOfferComplete;
}

bool bandb_block_part_integral(const MipBnbContext *ctx, int b, const double *x) {
  return part_of(ctx, b, x).integral;
}

void bandb_refresh_block_cutoffs(MipBnbContext *ctx) {
  BnbBlockState &bl = ctx->blocks;
  if (!has_block_lists(ctx)) return;
  const double s = sign(ctx), tol = std::min(ctx->settings.relopttol, 1e-10);
  for (int b = 0; b < bl.block_count; ++b) {
    if (bl.block_status[b] == kBlockNoPart) continue;
    const double v = bl.block_inc_obj[b];
    bl.block_cutoff[b] = std::min(s * v - ctx->bounds.obj_step, s * v - tol * (std::fabs(v) + 1));
  }
}

double bandb_block_objective_offset(const MipBnbContext *ctx) {
  const BnbBlockState &bl = ctx->blocks;
  if (bl.block_count == 0) return 0;
  double offset = (ctx->lpdata.obj_constant + bl.block_obj_const) * sign(ctx);
  for (int b = 0; b < static_cast<int>(bl.block_best_bound.size()); ++b)
    if (b != bl.cur_block) offset += bl.block_best_bound[b];
  return offset;
}

int bandb_prune_open_nodes_block(MipBnbContext *ctx, int block) {
  const BnbBlockState &bl = ctx->blocks;
  const NodeHeap &heap = ctx->tree.block_heaps[block];
  const double cutoff = bl.block_cutoff[block];
  const double offset = bandb_block_objective_offset(ctx);
  const double user_cutoff =
      ctx->incumbent.usecutoffobj != 0 ? sign(ctx) * ctx->incumbent.cutoffobj : 1e30;
  const auto doomed_bound = [&](int node) {
    const double bound = ctx->tree.pool.nodes[node].bound;
    return bound >= cutoff || bound + offset > user_cutoff;
  };
  std::vector<int> doomed;
  try {
    for (int p = 0; p < heap.count; ++p)
      if (doomed_bound(heap.items[p])) doomed.push_back(heap.items[p]);
    for (int p = 0; p < heap.ovf_count; ++p)
      if (doomed_bound(heap.ovf[p].node)) doomed.push_back(heap.ovf[p].node);
    if (block == bl.cur_block)
      for (int list = 0; list < 2; ++list)
        for (int k = 0; k < ctx->tree.dive_count[list]; ++k)
          if (doomed_bound(ctx->tree.dive_list[list][k]))
            doomed.push_back(ctx->tree.dive_list[list][k]);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  for (const int node : doomed) {
    if (node == bl.block_root[block]) continue;
    if (const int rc = node_prune_path(node, ctx)) return rc;
  }
  bandb_refresh_best_bound(ctx);
  return 0;
}

bool bandb_block_proof_holds(const MipBnbContext *ctx) {
  const BnbBlockState &bl = ctx->blocks;
  if (!has_block_lists(ctx) || !every_block_has_part(bl)) return true;
  const double s = sign(ctx), z = bl.block_objective, v = ctx->incumbent.incumbent_user_obj;
  if (ctx->outcome.mip_status == 3 && s * z >= s * v - ctx->settings.relopttol * (std::fabs(v) + 1))
    return true;
  return !beats_incumbent(ctx, z);
}
