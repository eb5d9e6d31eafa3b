// The compaction of the integer positions (see int_compaction.h).
#include "mip/propagation/int_compaction.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mipdata/column_classes.h"

namespace {

constexpr int kOutOfMemory = 2001;

// Whether position p (column j) is fixed for the whole solve and may leave the list.
bool is_removable(const MipBnbContext *ctx, int p) {
  const BbIpData &ip = ctx->ipdata;
  const int j = ip.int_col_list[p];
  const double fixed_at = ctx->node.col_lower[j];
  const bool pending = p < static_cast<int>(ctx->node.pend_flags.size()) && ctx->node.pend_flags[p];
  return (bnb_int_flags(ctx, p) & kIntFixedByRedcost) && !pending &&
         ctx->node.col_upper[j] == fixed_at && ip.int_lower[p] == ip.int_upper[p] &&
         double(ip.int_lower[p]) == fixed_at;
}

// The new order of the positions: order[q] is the old position that moves to q, the kept ones
// first, then the removed ones, each in their old order. Returns how many are kept.
int plan_order(const MipBnbContext *ctx, std::vector<int> *order) {
  const int count = ctx->ipdata.int_col_count;
  order->clear();
  int removed = 0;
  for (int p = 0; p < count; ++p) {
    if (count - removed >= 2 && is_removable(ctx, p))
      ++removed;
    else
      order->push_back(p);
  }
  const int kept = static_cast<int>(order->size());
  for (int p = 0, q = 0; p < count && kept < count; ++p) {
    if (q < kept && (*order)[q] == p)
      ++q;
    else
      order->push_back(p);
  }
  return kept;
}

// Moves the `stride` entries of every position of `a` to their new place; an array that keeps
// none (shorter than the positions) is left alone. `scratch` has its room already.
template <typename T>
void permute(std::vector<T> *a, const std::vector<int> &order, int stride,
             std::vector<T> *scratch) {
  const size_t size = order.size() * static_cast<size_t>(stride);
  if (a->size() < size) return;
  scratch->clear();
  for (int p : order)
    for (int s = 0; s < stride; ++s) scratch->push_back((*a)[static_cast<size_t>(p) * stride + s]);
  std::copy(scratch->begin(), scratch->end(), a->begin());
}

// The scratch of one compaction, with its room reserved before anything moves.
struct CompactionScratch {
  std::vector<int> order, ints;
  std::vector<float> floats;
  std::vector<uint8_t> bytes;

  int reserve(int count) {
    try {
      order.reserve(count);
      ints.reserve(2 * static_cast<size_t>(count));
      floats.reserve(2 * static_cast<size_t>(count));
      bytes.reserve(count);
    } catch (const std::bad_alloc &) {
      return kOutOfMemory;
    }
    return 0;
  }
};

void permute_position_arrays(MipBnbContext *ctx, CompactionScratch *s) {
  BbIpData &ip = ctx->ipdata;
  for (std::vector<int> *a : {&ip.int_col_list, &ip.int_lower, &ip.int_upper, &ip.int_min_level,
                              &ip.int_stats[0], &ip.int_stats[1]})
    permute(a, s->order, 1, &s->ints);
  for (std::vector<int> &a : ip.int_pair_stats) permute(&a, s->order, 2, &s->ints);
  for (std::vector<float> *a : {&ip.int_obj_cost, &ip.int_obj_cost_copy})
    permute(a, s->order, 1, &s->floats);
  for (std::vector<float> *a : {&ctx->branch.pscost_up_last, &ctx->branch.pscost_down_last})
    permute(a, s->order, 2, &s->floats);
  for (std::vector<uint8_t> *a : {&ip.int_stat_flags, &ctx->node.pend_flags})
    permute(a, s->order, 1, &s->bytes);
}

// A removed column is a fixed column for the column classes too: the class of the fixed ones,
// which no rounding pass moves.
void mark_removed_excluded(MipBnbContext *ctx, int kept, int count) {
  std::vector<short> &classes = ctx->lpdata.col_class;
  for (int q = kept; q < count; ++q) {
    const int j = ctx->ipdata.int_col_list[q];
    if (j < static_cast<int>(classes.size())) classes[j] = kColExcluded;
  }
}

}  // namespace

int bandb_removable_int_count(const MipBnbContext *ctx) {
  const int count = ctx->ipdata.int_col_count;
  int removed = 0;
  for (int p = 0; p < count; ++p) removed += count - removed >= 2 && is_removable(ctx, p);
  return removed;
}

int bandb_compact_int_columns(MipBnbContext *ctx, int *removed) {
  if (removed) *removed = 0;
  BbIpData &ip = ctx->ipdata;
  const int count = ip.int_col_count;
  if (bandb_removable_int_count(ctx) == 0) return 0;
  CompactionScratch scratch;
  if (const int rc = scratch.reserve(count)) return rc;
  const int kept = plan_order(ctx, &scratch.order);
  int binaries = 0;
  for (int q = 0; q < kept; ++q) binaries += scratch.order[q] < ip.bin_count;
  permute_position_arrays(ctx, &scratch);
  for (int q = 0; q < count; ++q) ip.int_map[ip.int_col_list[q]] = q < kept ? q : -1;
  mark_removed_excluded(ctx, kept, count);
  ip.int_col_count = kept;
  ip.bin_count = binaries;
  ctx->tree.pool.bin_count = binaries;
  ctx->node.fixed_count = std::max(0, ctx->node.fixed_count - (count - kept));
  ctx->structure.removed_int_count += count - kept;
  if (removed) *removed = count - kept;
  return 0;
}
