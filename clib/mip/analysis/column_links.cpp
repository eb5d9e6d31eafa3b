// The links between 0-1 columns and the columns they switch (see column_links.h).
#include "mip/analysis/column_links.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "mip/analysis/structure_passes.h"
#include "mip/context/bnb_context.h"
#include "zunka.h"

namespace {

// Keeps rounding noise in a weight from lifting the level: 3.000004 less 1e-5 still rounds up to
// 3, not 4.
constexpr double kWeightSlack = 1e-5;

}  // namespace

int bandb_keep_bin_links(MipBnbContext *ctx, const VbPairList &pairs) {
  BnbColumnLinks &l = ctx->links;
  l.bin_links.clear();
  l.bin_link_of.clear();
  const int n = ctx->lpdata.col_count;
  try {
    for (int k = 0; k < pairs.count; ++k) {
      const VbPair &p = pairs.items[k];
      // Written as a negated test so that a NaN ratio is dropped too.
      if (p.lower_row < 0 || p.upper_row < 0 || !(p.ratio > 0)) continue;
      if (l.bin_link_of.empty()) l.bin_link_of.assign(n, 0);
      l.bin_links.push_back({p.switch_col, p.switched_col, p.ratio});
      const int code = static_cast<int>(l.bin_links.size());
      // A code is the record's index + 1, leaving 0 for none; a column met in an earlier pair
      // keeps that first record.
      for (const int j : {p.switch_col, p.switched_col})
        if (l.bin_link_of[j] == 0) l.bin_link_of[j] = code;
    }
  } catch (const std::bad_alloc &) {
    // Both are emptied together, since a code left without its record would index past the end of
    // bin_links.
    l.bin_links.clear();
    l.bin_link_of.clear();
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

const BinLink *bandb_bin_link(const MipBnbContext *ctx, int j) {
  const std::vector<int> &of = ctx->links.bin_link_of;
  if (j < 0 || j >= static_cast<int>(of.size()) || of[j] == 0) return nullptr;
  return &ctx->links.bin_links[of[j] - 1];
}

int bandb_link_level(const MipBnbContext *ctx, int p, int j) {
  const BinLink *link = bandb_bin_link(ctx, j);
  // Only the first record of j counts: if j is the binary there, the result is 0 even when a later
  // pair switches j.
  if (!link || link->column != j || ctx->ipdata.int_lower[p] != 0) return 0;
  const double level = std::ceil(link->weight - kWeightSlack);
  if (level <= 1) return 0;
  // Compared as a double before the cast, because converting a value beyond the int range is
  // undefined.
  return level >= kIntUpperInfinite ? kIntUpperInfinite : static_cast<int>(level);
}

int bandb_sc_link_a(const MipBnbContext *ctx, int j) {
  const std::vector<int> &links = ctx->branch.col_partner;
  const int n = ctx->lpdata.col_count;
  return j >= 0 && j < n && j < static_cast<int>(links.size()) ? std::abs(links[j]) : 0;
}

int bandb_sc_link_b(const MipBnbContext *ctx, int j) {
  const std::vector<int> &links = ctx->branch.col_partner;
  const int n = ctx->lpdata.col_count;
  // The secondary half exists only at exactly 2n entries: with n = 100, column 3 reads entry 103.
  return j >= 0 && j < n && links.size() == 2 * static_cast<size_t>(n) ? std::abs(links[n + j])
                                                                      : 0;
}
