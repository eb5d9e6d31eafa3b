// Linking-column detection (see linking_columns.h).
#include "mip/heuristics/linking_columns.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/blocks/row_blocks.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/heuristic_family.h"
#include "mipdata/bblpdata_activity.h"

namespace {

// Weighs every binary by its entries and switch rows, takes those above the average as candidates,
// and asks the block finder whether the model falls apart with them fixed at 0 and their switched
// rows left out. When it does, the blocks are counted and judged, and the columns, their number
// and the verdict are stored together in the caller's list and the relaxation state. The tests
// before that return the count already stored.
constexpr int kHeavyWeight = 50;

int row_class(const BbLpData &lp, int i) {
  return lp.row_class.empty() ? 0 : static_cast<unsigned char>(lp.row_class[i]);
}

bool switch_row(const BbLpData &lp, int i) {
  const int c = row_class(lp, i);
  return c == kRowBinarySwitch || c == kRowBinarySwitchTight;
}

int row_length(const BbLpData &lp, int i) {
  return lp.row_matrix->start[i + 1] - lp.row_matrix->start[i];
}

// What one block holds.
struct BlockCount {
  int columns = 0, continuous = 0, binaries = 0, rows = 0;
  int general() const { return columns - continuous - binaries; }
  // One passing test is enough: 12 binaries, 1 general integer and 300 continuous columns pass the
  // second, 40 binaries under a single row the last. Six general integers in several rows pass
  // none.
  bool easy() const {
    return continuous >= columns || (general() <= 1 && binaries <= 15 && continuous <= 1000) ||
           (columns - continuous <= 5 && continuous <= 1000) || (rows <= 1 && general() == 0);
  }
};

// 1 when every block is easy, or every one easy or small with few small ones.
int split_is_easy(MipBnbContext *ctx, const int *labels, int blocks) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count;
  std::vector<BlockCount> count(blocks);
  for (int j = 0; j < n; ++j) {
    const int b = labels[j];
    // Labels start at 1; zero or less means the column is in no block.
    if (b <= 0) continue;
    BlockCount &c = count[b - 1];
    c.columns += 1;
    if (bnb_int_index(ctx, j) < 0)
      c.continuous += 1;
    else if (ctx->node.col_lower[j] == 0 && ctx->node.col_upper[j] == 1)
      c.binaries += 1;
  }
  // The block finder's output is laid out as one label per column, one per row, then each block's
  // row count.
  for (int b = 0; b < blocks; ++b) count[b].rows = labels[n + lp.row_count + b];
  const int nint = ctx->ipdata.int_col_count;
  int small = 0;
  bool all_easy = true;
  for (const BlockCount &c : count) {
    if (c.easy()) continue;
    all_easy = false;
    const int discrete = c.columns - c.continuous;
    // With 1000 integer columns a block of 80 discrete ones is small (800 < 1000); with 600 it is
    // not, and a single such block settles the answer as 0.
    if (!(10 * discrete < nint || discrete < 50)) return 0;
    ++small;
  }
  // 120 blocks allow fewer than 120 / 50 + 1 = 3 small ones. Below 50 blocks none is allowed, and
  // the cap keeps the number under 10.
  return all_easy || small < std::min(blocks / 50 + 1, 10) ? 1 : 0;
}

}  // namespace

int knapsolve_detect_linking_columns(MipBnbContext *ctx, std::vector<int> *columns) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  if (lp.has_nonlinear || lp.nonlinear_rows > 0 || !lp.row_matrix) return ctx->relax.link_bin_count;
  const int n = lp.col_count, m = lp.row_count, nint = ip.int_col_count;
  try {
    std::vector<long long> weight(nint, 0);
    long long binaries = 0, total = 0, heaviest = 0;
    for (int p = 0; p < nint; ++p) {
      if (ip.int_lower[p] != 0 || ip.int_upper[p] != 1) continue;
      const int j = ip.int_col_list[p];
      const BbColumnEntries e = bblpdata_column_entries(&lp, j);
      weight[p] = e.count;
      for (int k = 0; k < e.count; ++k) {
        const int i = lmatrix_plain_index(e.rows[k]);
        // A binary with 10 entries, two of them in switch rows of length 40, weighs 10 + 39 + 39 =
        // 88.
        if (switch_row(lp, i)) weight[p] += row_length(lp, i) - 1;
      }
      ++binaries;
      total += weight[p];
      heaviest = std::max(heaviest, weight[p]);
    }
    if (binaries == 0 || heaviest <= kHeavyWeight) return ctx->relax.link_bin_count;
    const double mean = static_cast<double>(total) / static_cast<double>(binaries);
    // With a mean of 24 the heaviest must exceed 50. Fewer than 20 binaries skip the comparison,
    // as so few could all be linking.
    if (!(heaviest > 2 * (mean + 1) || binaries < 20)) return ctx->relax.link_bin_count;
    // Integer division: a total of 250 over 100 binaries gives 3, and a candidate must weigh more
    // than that.
    const long long threshold = total / binaries + 1;
    std::vector<int> candidates, excluded(m, 0);
    for (int p = 0; p < nint; ++p) {
      if (ip.int_lower[p] != 0 || ip.int_upper[p] != 1 || weight[p] <= threshold) continue;
      const int j = ip.int_col_list[p];
      candidates.push_back(j);
      const BbColumnEntries e = bblpdata_column_entries(&lp, j);
      for (int k = 0; k < e.count; ++k) {
        const int i = lmatrix_plain_index(e.rows[k]);
        if (switch_row(lp, i) ||
            (row_class(lp, i) == kRowOddBinaryForcing && std::fabs(e.values[k]) > 1.5))
          excluded[i] = 1;
      }
    }
    const int k = static_cast<int>(candidates.size());
    if (k >= std::max(2000, nint / 100)) return ctx->relax.link_bin_count;
    // The candidates are closed in a copy, so the node's own bounds need no restoring.
    std::vector<double> upper = ctx->node.col_upper;
    for (int j : candidates) upper[j] = 0;
    std::vector<int> labels(2 * static_cast<size_t>(n) + m),
        scratch(2 * static_cast<size_t>(m) + 1);
    const int blocks =
        knapsolve_find_blocks(ctx, labels.data(), scratch.data(), static_cast<int>(scratch.size()),
                              ctx->node.col_lower.data(), upper.data(), excluded.data());
    if (blocks <= 1) return ctx->relax.link_bin_count;
    *columns = candidates;
    ctx->relax.link_bin_count = k;
    ctx->relax.link_bin_split = split_is_easy(ctx, labels.data(), blocks);
    return k;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

int knapsolve_linking_columns_run(const MipView &view, HeuristicCall &call) {
  MipBnbContext *ctx = view.records;
  // The stored list is itself the output. It is overwritten only after a split is found, so an
  // earlier list stays in step with the earlier count.
  call.result = knapsolve_detect_linking_columns(ctx, &ctx->relax.link_columns);
  return 0;
}
