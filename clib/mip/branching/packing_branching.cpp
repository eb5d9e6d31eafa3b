// The set-packing split (see packing_branching.h).
#include "mip/branching/packing_branching.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/branching/branching_family.h"
#include "mip/branching/fixing_chain.h"
#include "mip/context/bnb_context.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kMinOtherFree = 5;  // a row needs this many free binaries besides the column

bool free_binary(const MipBnbContext *ctx, int c) {
  const int p = bnb_int_index(ctx, c);
  return p >= 0 && ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
}

// +1 for a set-packing row, -1 for one over the complements, 0 for any other row (and for a row
// whose coefficients a node changed: its class no longer describes it).
int orientation(const MipBnbContext *ctx, int i) {
  if (i >= ctx->lpdata.row_count || (mip_row_flags(ctx, i) & kRowCoefChanged)) return 0;
  const int cls = mip_row_class(ctx, i);
  return cls == kRowSetPacking ? 1 : cls == kRowSetPackingReversed ? -1 : 0;
}

// What a row offers the split: its other free binaries, the candidates among them and the range
// of the candidates' shares of the row (the relaxation value of their literals).
struct RowScan {
  int row = -1, orient = 0, free = 0, cands = 0;
  double d_min = 0, d_max = 0;
};

RowScan scan_row(const MipBnbContext *ctx, int i, int orient, int column, const int *mark,
                 const double *x) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  RowScan r;
  r.row = i;
  r.orient = orient;
  for (int t = rows->start[i]; t < rows->start[i + 1]; ++t) {
    const int c = lmatrix_plain_index(rows->index[t]);
    if (c == column || !free_binary(ctx, c)) continue;
    ++r.free;
    if (!mark[c]) continue;
    const double d = orient * rows->value[t] >= 0 ? x[c] : 1 - x[c];
    if (r.cands++ == 0) {
      r.d_min = r.d_max = d;
    } else {
      r.d_min = std::min(r.d_min, d);
      r.d_max = std::max(r.d_max, d);
    }
  }
  return r;
}

// Whether row r is a better split than the best so far: more candidates, or as many with the
// candidates' shares closer together, or far more free binaries.
bool better_row(const RowScan &r, const RowScan &best) {
  if (best.row < 0 || r.cands > best.cands) return true;
  if (r.cands < best.cands) return false;
  return (r.d_max < best.d_max && r.d_min > best.d_min) || best.free < r.free - 10;
}

int size_scratch(MipBnbContext *ctx, int row_length) {
  PackSplitScratch &s = ctx->branch.pack_split;
  try {
    if (s.mark.size() < static_cast<size_t>(ctx->lpdata.col_count))
      s.mark.assign(static_cast<size_t>(ctx->lpdata.col_count), 0);
    if (s.side.size() < static_cast<size_t>(row_length)) s.side.resize(row_length);
    s.entries.reserve(row_length);
    s.first.reserve(row_length + 1);
    s.second.reserve(row_length + 1);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  return 0;
}

RowScan best_row(MipBnbContext *ctx, int column, const int *mark, const double *x) {
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  RowScan best;
  for (int t = cols->start[column]; t < cols->start[column + 1]; ++t) {
    const int i = lmatrix_plain_index(cols->index[t]);
    const int orient = orientation(ctx, i);
    if (orient == 0) continue;
    const RowScan r = scan_row(ctx, i, orient, column, mark, x);
    if (r.cands > 1 && better_row(r, best)) best = r;
  }
  return best;
}

// The halves of the row's free binaries: the candidates from the most fractional on alternate
// so that the halves stay even (or all go to the first half when the row has other free
// binaries too), the other free binaries fill the smaller half. Returns the marker's half.
int divide_row(MipBnbContext *ctx, const RowScan &r, int column, const double *x) {
  PackSplitScratch &s = ctx->branch.pack_split;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int start = rows->start[r.row], len = rows->start[r.row + 1] - start;
  s.entries.clear();
  for (int p = 0; p < len; ++p) {
    s.side[p] = 0;
    const int c = lmatrix_plain_index(rows->index[start + p]);
    if (c != column && free_binary(ctx, c) && s.mark[c])
      s.entries.emplace_back(static_cast<float>(std::min(x[c], 1 - x[c])), p);
  }
  std::stable_sort(s.entries.begin(), s.entries.end(),
                   [](const auto &a, const auto &b) { return a.first > b.first; });
  const bool others = r.cands < r.free;
  int ones = 1, minus = 1;
  for (size_t q = 0; q < s.entries.size(); ++q) {
    int side = 0;
    if (q == 0)
      side = 1;
    else if (q == 1)
      side = others ? 1 : -1;
    else if (ones < minus || others)
      side = 1, ++ones;
    else
      side = -1, ++minus;
    s.side[s.entries[q].second] = side;
  }
  for (int p = 0; p < len; ++p) {
    const int c = lmatrix_plain_index(rows->index[start + p]);
    if (c == column || !free_binary(ctx, c) || s.mark[c]) continue;
    if (ones < minus && !others) {
      s.side[p] = 1;
      ++ones;
    } else {
      s.side[p] = -1;
      ++minus;
    }
  }
  if (!node_row_may_become_equality(ctx, r.row)) return 0;
  return ones < minus && !others ? 1 : -1;
}

}  // namespace

int node_pick_pack_row(MipBnbContext *ctx, int column, int cnt, const int *cand_cols,
                       const double *x, PackRowPick *pick) {
  *pick = PackRowPick{};
  const BnbBranchState &br = ctx->branch;
  const SparseMatrix *cols = ctx->lpdata.col_matrix, *rows = ctx->lpdata.row_matrix;
  // The set-packing marks of the root analysis say at once which columns no set-packing row
  // holds (none when the model has no such row).
  const bool unmarked = br.col_pack_row.empty() || br.col_pack_row[column] == 0;
  if (!free_binary(ctx, column) || unmarked || !cols || !rows || !rows->value ||
      column >= cols->num_vectors)
    return 0;
  int longest = 0;
  for (int t = cols->start[column]; t < cols->start[column + 1]; ++t) {
    const int i = lmatrix_plain_index(cols->index[t]);
    if (i < rows->num_vectors) longest = std::max(longest, rows->start[i + 1] - rows->start[i]);
  }
  if (size_scratch(ctx, longest)) return kOutOfMemory;
  std::vector<int> &mark = ctx->branch.pack_split.mark;
  for (int q = 0; q < cnt; ++q) mark[cand_cols[q]] = q + 1;
  const RowScan best = best_row(ctx, column, mark.data(), x);
  if (best.row >= 0 && best.free >= kMinOtherFree) {
    pick->row = best.row;
    pick->side = divide_row(ctx, best, column, x);
    for (int t = rows->start[best.row]; t < rows->start[best.row + 1]; ++t)
      if (lmatrix_plain_index(rows->index[t]) == column)
        pick->coef_side = best.orient * rows->value[t] > 0 ? 1 : 0;
  }
  for (int q = 0; q < cnt; ++q) mark[cand_cols[q]] = 0;
  return 0;
}

int node_create_pack_split(MipBnbContext *ctx, int node, int count, int column,
                           const PackRowPick &pick) {
  PackSplitScratch &s = ctx->branch.pack_split;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int start = rows->start[pick.row], len = rows->start[pick.row + 1] - start;
  const int orient = orientation(ctx, pick.row);
  s.first.clear();
  s.second.clear();
  for (int p = 0; p < len; ++p) {
    const int c = lmatrix_plain_index(rows->index[start + p]);
    if (c == column || !free_binary(ctx, c) || s.side[p] == 0) continue;
    // Fixing entries: c holds the column at 0, ~c at 1; either way its literal is 0.
    const int entry = orient * rows->value[start + p] > 0 ? c : ~c;
    (s.side[p] > 0 ? s.first : s.second).push_back(entry);
  }
  const int marker = ctx->lpdata.col_count + pick.row;
  if (pick.side > 0) s.first.push_back(marker);
  if (pick.side < 0) s.second.push_back(marker);
  return node_create_row_split(ctx, node, count, static_cast<int>(s.second.size()),
                               static_cast<int>(s.first.size()), s.second.data(), s.first.data(),
                               -1e30 * ctx->lpdata.obj_sign, pick.row);
}

int packsplit_pick_run(const MipView &view, BranchingCall &call) {
  const int rc = node_pick_pack_row(view.records, call.column, call.cand_count, call.candidates,
                                    call.x, call.pack_pick);
  if (rc == 0 && call.pack_pick->row >= 0) call.found = 1;
  return rc;
}
