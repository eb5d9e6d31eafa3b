// Packing and cover rows read as literals, and the column-wise row writes of the merging passes.
#include "mippresolve/mip_gub_rows.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

// How far the literal form's right-hand side may stand from 1.
constexpr double kOneTol = 1e-9;

// Demands exact bounds 0 and 1, so a column whose bounds a propagation has tightened fails here,
// and literals_of_class then rejects its whole row.
bool free_unit_binary(const MipPresolveContext *ctx, int j) {
  return mippresl_unit_binary(ctx, j) && ctx->lower[j] == 0.0 && ctx->upper[j] == 1.0;
}

// Position of row i's live entry in column j of the column-wise copy, or -1.
int column_position(const BbLpData *lp, int j, int i) {
  // A zero entry that still carries index i does not count as held. mipgub_write_row relies on
  // this: a slot it zeroed earlier is seen as free and is not counted as an active row.
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->index[p] == i && cw->value[p] != 0.0) return p;
  return -1;
}

// Position of a live entry of column j that belongs to one of the rows marked in `donor`.
int donor_position(const BbLpData *lp, int j, const std::vector<char> &donor) {
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->value[p] != 0.0 && donor[cw->index[p]]) return p;
  return -1;
}

// Position of a free slot of column j (a zero or an entry of a deleted row), or -1.
int free_position(const BbLpData *lp, int j) {
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, cw->index[p])) return p;
  return -1;
}

}  // namespace

bool mipgub_is_packing_class(int row_class) {
  return row_class == kRowSetPacking || row_class == kRowSetPackingReversed;
}

bool mipgub_is_cover_class(int row_class) {
  return row_class == kRowSetCovering || row_class == kRowSetCoveringReversed;
}

// Multiplying a row by its orientation turns it into the plain form: x1 + x2 >= 1 of class 15
// becomes -x1 - x2 <= -1, which is (1 - x1) + (1 - x2) <= 1.
int mipgub_literal_orientation(const BbLpData *lp, int i) {
  const int cls = lp->row_class[i];
  return cls == kRowSetPackingReversed || cls == kRowSetCoveringReversed ? -1 : 1;
}

namespace {

// The literals of a packing (cover false) or cover row of row i's own class.
bool literals_of_class(const MipPresolveContext *ctx, int i, bool cover,
                       std::vector<GubLiteral> *out) {
  const BbLpData *lp = ctx->lp;
  const int cls = lp->row_class[i];
  if (cover ? !mipgub_is_cover_class(cls) : !mipgub_is_packing_class(cls)) return false;
  const int orient = mipgub_literal_orientation(lp, i);
  const int sense = lp->row_sense[i];
  const int wanted = cover ? -1 : 1;  // the row reads sum <= 1 (packing) or >= 1 (cover)
  // A sense of 1 is <= and -1 is >=, so the product is the sense after the orientation is applied.
  // An equation passes for packing in either orientation, but never for cover.
  if (sense * orient != wanted && !(sense == kSenseEqual && !cover)) return false;
  const SparseMatrix *rw = lp->row_matrix;
  int negatives = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[j] < 0) continue;
    // One unfit entry rejects the row with `out` partly filled; mipgub_row_literals clears it
    // before it tries again or returns.
    if (std::fabs(a) != 1.0 || !free_unit_binary(ctx, j)) return false;
    const int sign = orient * a > 0 ? 1 : -1;
    // Each complement 1 - x moves a constant 1 to the right-hand side, so the negatives are
    // counted for the final test.
    negatives += sign < 0;
    out->push_back({j, sign});
  }
  // The right-hand side in literal form must be 1. For x1 - x2 <= 0 the literals are x1 and 1 -
  // x2, and 0 + 1 = 1 fits; for a reversed x1 + x2 + x3 >= 2 it is -2 + 3 = 1.
  return std::fabs(orient * ctx->rhs[i] + negatives - 1.0) <= kOneTol;
}

}  // namespace

bool mipgub_row_literals(const MipPresolveContext *ctx, int i, bool cover,
                         std::vector<GubLiteral> *out) {
  const BbLpData *lp = ctx->lp;
  // Cleared before any test, so each false return leaves `out` empty.
  out->clear();
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i)) return false;
  if (literals_of_class(ctx, i, cover, out)) return true;
  // a + b <= 1 says (1 - a) + (1 - b) >= 1: a two-literal packing inequality is a cover row of
  // the complements (the classification names it a packing row).
  out->clear();
  // The size must be 2: at most one of n literals true means at least n - 1 complements true, and
  // that is "at least one" just for n = 2. With three literals it would be two.
  if (!cover || mipgub_row_is_equation(lp, i) || !literals_of_class(ctx, i, false, out) ||
      out->size() != 2) {
    out->clear();
    return false;
  }
  for (GubLiteral &l : *out) l.sign = -l.sign;
  return true;
}

bool mipgub_sorted_packing_literals(const MipPresolveContext *ctx, int i,
                                    std::vector<GubLiteral> *out) {
  if (!mipgub_row_literals(ctx, i, false, out)) return false;
  // The binary search of mipgub_literal_sign, and with it the subset and skip tests, needs this
  // order.
  std::sort(out->begin(), out->end(),
            [](const GubLiteral &a, const GubLiteral &b) { return a.col < b.col; });
  return true;
}

int mipgub_literal_sign(const std::vector<GubLiteral> &sorted, int c) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), c,
                                   [](const GubLiteral &l, int col) { return l.col < col; });
  return it != sorted.end() && it->col == c ? it->sign : 0;
}

// Only b has to be sorted, since a is merely walked. A column present in both with opposite signs
// fails the test, and an empty a is inside every b.
bool mipgub_literals_inside(const std::vector<GubLiteral> &a, const std::vector<GubLiteral> &b) {
  for (const GubLiteral &l : a)
    if (!mipgub_holds_literal(b, l)) return false;
  return true;
}

int mipgub_fix_literal(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                       GubLiteral l, int value, int propagate, int tag) {
  const int x = l.sign > 0 ? value : 1 - value;
  // Tested before the removed check, so a column already removed at the other value is reported as
  // infeasible instead of unchanged. For l = 1 - x and value 0, x must be 1; an upper bound of 0
  // excludes that.
  if (x < ctx->lower[l.col] || x > ctx->upper[l.col]) return kPassInfeasible;
  if (ctx->col_status[l.col] < 0) return kPassNoChange;
  return mipgub_fix_binary(ctx, stack, counters, l.col, x, propagate, tag) ? kPassChanged
                                                                           : kPassNoMemory;
}

int mipgub_fix_literals_except(MipPresolveContext *ctx, PresolveStack *stack,
                               PresolveCounters *counters, const std::vector<GubLiteral> &lits,
                               const std::vector<GubLiteral> &skip, int propagate, int tag) {
  int outcome = kPassNoChange;
  for (const GubLiteral &l : lits) {
    // Matches by column alone, so a column that `skip` holds with the opposite sign is left open
    // too.
    if (mipgub_literal_sign(skip, l.col) != 0) continue;
    const int r = mipgub_fix_literal(ctx, stack, counters, l, 0, propagate, tag);
    // Stops at the first failure; the literals fixed before it stay fixed.
    if (r < 0 || r == kPassNoMemory) return r;
    if (r == kPassChanged) outcome = kPassChanged;
  }
  return outcome;
}

bool mipgub_add_literals(MipPresolveContext *ctx, PresolveCounters *counters, int i,
                         const std::vector<GubLiteral> &lits) {
  std::vector<int> codes;
  // A complement is coded as ~col, which is negative even for column 0: column 0 gives -1 and
  // column 5 gives -6.
  for (const GubLiteral &l : lits) codes.push_back(l.sign > 0 ? l.col : ~l.col);
  return !codes.empty() &&
         mipgub_extend_clique_row(ctx, i, nullptr, codes.data(), static_cast<int>(codes.size()),
                                  counters, nullptr) == 1;
}

std::vector<GubLiteral> mipgub_conflicting_literals(const MipPresolveContext *ctx, GubLiteral l) {
  const ConflictGraph *g = ctx->graph;
  std::vector<GubLiteral> out;
  // Columns at or beyond the graph's n have no node, and their index would be mistaken for the
  // complement of a lower column.
  if (!g || l.col >= g->n) return out;
  const int node = mipgub_literal_node(g, l);
  int count = 0;
  // The first call only sizes the buffer and the second fills it. Nodes from n up are complements:
  // with n = 10, node 13 is 1 - x_3.
  std::vector<int> nodes(bnbgraph_neighbors(g, node, &count, nullptr));
  bnbgraph_neighbors(g, node, &count, nodes.data());
  for (int k = 0; k < count; ++k)
    out.push_back(nodes[k] < g->n ? GubLiteral{nodes[k], 1} : GubLiteral{nodes[k] - g->n, -1});
  return out;
}

std::vector<int> mipgub_rows_of_column(const MipPresolveContext *ctx, int c, int not_a, int not_b) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  std::vector<int> out;
  // The result is a snapshot, so a caller can edit or delete rows while it walks the list. Passing
  // -1 excludes nothing.
  for (int p = cw->start[c]; p < cw->start[c + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, i) && i != not_a && i != not_b)
      out.push_back(i);
  }
  return out;
}

bool mipgub_write_row(MipPresolveContext *ctx, PresolveCounters *counters, int row,
                      const std::vector<std::pair<int, double>> &entries,
                      const std::vector<int> &donors, int sense, double rhs, int row_class) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *cw = lp->col_matrix;
  std::vector<char> donor(static_cast<size_t>(lp->row_count), 0);
  for (int h : donors) donor[h] = 1;
  std::vector<int> slot(entries.size());
  std::vector<char> held(entries.size(), 0);
  // Every slot is found before anything is written, which is what lets a failure leave the model
  // untouched. The columns of `entries` must be distinct, or two entries would get the same slot.
  for (size_t e = 0; e < entries.size(); ++e) {
    const int j = entries[e].first;
    slot[e] = column_position(lp, j, row);
    held[e] = slot[e] >= 0;
    if (slot[e] < 0) slot[e] = donor_position(lp, j, donor);
    // With donors given, a free slot is not used as a fallback: a column that holds neither the
    // row nor a donor makes the write fail.
    if (slot[e] < 0 && donors.empty()) slot[e] = free_position(lp, j);
    if (slot[e] < 0) return false;
  }
  std::vector<char> listed(static_cast<size_t>(lp->col_count), 0);
  for (size_t e = 0; e < entries.size(); ++e) {
    const int j = entries[e].first;
    listed[j] = 1;
    if (!held[e]) {
      cw->index[slot[e]] = row;
      // The count runs one too high until the donor is deleted: a column in 3 rows shows 4 here
      // and 3 again afterwards.
      ++ctx->col_status[j];
      if (counters) ++counters->nnz;
    }
    cw->value[slot[e]] = entries[e].second;
  }
  const SparseMatrix *rw = lp->row_matrix;
  // The row-wise copy still has the row's old entries, so it serves as the list of what may have
  // to go.
  for (int p = rw->start[row]; p < rw->start[row + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0 || listed[j]) continue;
    const int q = column_position(lp, j, row);
    // The row-wise copy can list an entry that the column-wise copy has already dropped; skipping
    // it keeps the counts from falling twice.
    if (q < 0) continue;
    cw->value[q] = 0.0;
    --ctx->col_status[j];
    if (counters) --counters->nnz;
  }
  lp->row_sense[row] = sense;
  lp->row_class[row] = static_cast<char>(row_class);
  ctx->rhs[row] = rhs;
  bblpdata_mark_stale(lp, row);
  return true;
}

bool mipgub_reserve_free_slots(MipPresolveContext *ctx, const std::vector<int> &cols) {
  BbLpData *lp = ctx->lp;
  // Only one slot per column is secured, enough for a single mipgub_write_row without donors.
  for (int j : cols)
    if (free_position(lp, j) < 0 && !mippresl_ensure_column_space(lp, ctx->col_status, j, 1))
      return false;
  // A compaction for a later column takes the zeros given to the earlier ones.
  for (int j : cols)
    if (free_position(lp, j) < 0) return false;
  return true;
}

int mipgub_rebuild_copies(MipPresolveContext *ctx, const std::vector<int> &rewritten) {
  BbLpData *lp = ctx->lp;
  // The column-wise copy goes first because it alone holds the pass's writes; rebuilding it from
  // the old row-wise copy would lose them.
  if (!mippresl_compact_columns(lp, ctx->col_status, 1)) return 0;
  if (!presolve_rebuild_colwise(lp)) return 0;
  for (int i : rewritten) {
    // A row rewritten earlier in the pass may have been deleted since.
    if (mippresl_row_deleted(lp, i)) continue;
    bblpdata_mark_stale(lp, i);
    mippresl_refresh_row(ctx, i);
  }
  return 1;
}
