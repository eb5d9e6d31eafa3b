// The pieces the cuts on variable-bound links share.
#include "mip/cuts/link_cut_terms.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/disagg_cuts.h"

namespace {

// Column z of literal code `code` (k + 1 column k, n + k + 1 its complement); -1 for any other.
int literal_column(int code, int n, bool *complemented) {
  if (code < 1 || code > 2 * n) return -1;
  *complemented = code > n;
  return *complemented ? code - 1 - n : code - 1;
}

}  // namespace

int link_upper_binary(const MipBnbContext *ctx, const SeparationWorkspace &ws, int j,
                      bool *complemented) {
  if (ws.col_marks && (ws.col_marks[j] & kColMarkScaledBound)) return -1;
  return literal_column(ws.vub_link[j], ctx->lpdata.col_count, complemented);
}

int link_lower_binary(const MipBnbContext *ctx, const SeparationWorkspace &ws, int j,
                      bool *complemented) {
  if (!ws.vlb_coef || (ws.col_marks && (ws.col_marks[j] & kColMarkScaledLowerBound))) return -1;
  return literal_column(ws.vlb_link[j], ctx->lpdata.col_count, complemented);
}

bool link_cut_used(const MipBnbContext *ctx, int j) {
  const auto &flags = ctx->lpdata.col_flags;
  return static_cast<size_t>(j) < flags.size() && (flags[j] & kColDisaggUsed);
}

void link_cut_mark(MipBnbContext *ctx, int j) {
  auto &flags = ctx->lpdata.col_flags;
  if (static_cast<size_t>(j) < flags.size()) flags[j] |= kColDisaggUsed;
}

LinkCut link_cut(int j, int y, bool complemented, double r) {
  LinkCut cut{{j, y}, {1, complemented ? r : -r}, complemented ? r : 0};
  if (cut.cols[0] > cut.cols[1]) {
    std::swap(cut.cols[0], cut.cols[1]);
    std::swap(cut.coefs[0], cut.coefs[1]);
  }
  return cut;
}

void merge_repeated_columns(std::vector<int> *cols, std::vector<double> *coefs,
                            MergeScratch *scratch) {
  std::vector<int> &col = *cols;
  std::vector<double> &coef = *coefs;
  const size_t n = col.size();
  // Columns in rising order repeat none, and many cuts are written in their row's order.
  size_t rising = 1;
  while (rising < n && col[rising - 1] < col[rising]) ++rising;
  if (rising >= n) return;
  // The entries ordered by column, each column's in their own order (a search along the kept
  // entries costs the square of the length, and cuts from rows run to hundreds of entries): the
  // first of each column takes the coefficients of the later ones, added in the entries' order.
  // A key holds the column's bits above the position: the keys are distinct, a column's keys
  // are neighbours in their plain sort and follow the entries' order there.
  std::vector<uint64_t> &key = scratch->keys;
  key.resize(n);
  for (size_t i = 0; i < n; ++i) key[i] = (uint64_t{static_cast<uint32_t>(col[i])} << 32) | i;
  std::sort(key.begin(), key.end());
  constexpr uint64_t kPosition = 0xffffffffu;
  std::vector<char> &repeated = scratch->repeated;
  repeated.assign(n, 0);
  for (size_t r = 1, first = 0; r < n; ++r) {
    if ((key[r] >> 32) != (key[first] >> 32)) {
      first = r;
      continue;
    }
    coef[key[first] & kPosition] += coef[key[r] & kPosition];
    repeated[key[r] & kPosition] = 1;
  }
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    if (repeated[i]) continue;
    col[kept] = col[i];
    coef[kept++] = coef[i];
  }
  col.resize(kept);
  coef.resize(kept);
}

void merge_repeated_columns(std::vector<int> *cols, std::vector<double> *coefs) {
  MergeScratch scratch;
  merge_repeated_columns(cols, coefs, &scratch);
}
