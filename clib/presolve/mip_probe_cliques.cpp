// The permanent fixings of a binary probe side through set packing rows.
#include "presolve/mip_probe_cliques.h"

#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "presolve/mip_probe_steps.h"
#include "presolve/mip_reduction_support.h"
#include "presolve/mip_removal.h"

namespace {

// Call-site tags of the removals.
constexpr int kTagListed = 303;
constexpr int kTagPartner = 301;
constexpr int kTagForcingPartner = 302;

// Marks of k's rows: a row holding k's false literal, and the same for a class-6 row in which k
// has a unit coefficient (only entries above 1.5 in magnitude count there).
constexpr int kMarkedRow = 1;
constexpr int kMarkedUnitRow = 2;

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool clique_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed || c == kRowOddBinaryForcing;
}

double orientation(const BbLpData &lp, int r) {
  if (row_class(lp, r) == kRowSetPackingReversed) return -1;
  return lp.row_sense[r] < 0 ? -1 : 1;
}

bool zero_one_snapshot(const ProbeSideRows &side, int j) {
  return side.lower_work[j] == 0 && side.upper_work[j] == 1;
}

// Fixes column m for good at its current (fixed) value and removes it. False when the record
// could not be pushed.
bool fix_for_good(MipPresolveContext *ctx, PresolveCounters *counters, const ProbeSideRows &side,
                  int m, int tag) {
  side.lower_work[m] = side.upper_work[m] = ctx->lower[m];
  return mippresl_remove_fixed_column(ctx, ctx->stack, m, counters, 0, tag) != 0;
}

// Fixes column e for good at its current value v, then, in each row where e's literal is true,
// the other columns the side fixed with false literals, recursively. False when a removal
// failed.
bool fix_with_partners(MipPresolveContext *ctx, PresolveCounters *counters,
                       const ProbeSideRows &side, int e, int tag) {
  BbLpData *lp = ctx->lp;
  const double v = ctx->lower[e];
  // e's rows and their classes are read before its removal takes its entries out and
  // reclassifies the rows.
  struct Row {
    int r;
    double c;
    int cls;
  };
  std::vector<Row> rows;
  const SparseMatrix *cw = lp->col_matrix;
  for (int q = cw->start[e]; q < cw->start[e + 1]; ++q) {
    const int r = lmatrix_plain_index(cw->index[q]);
    if (cw->value[q] != 0 && !mippresl_row_deleted(lp, r) && clique_class(row_class(*lp, r)))
      rows.push_back({r, cw->value[q], row_class(*lp, r)});
  }
  if (!fix_for_good(ctx, counters, side, e, tag)) return false;
  for (const auto &[r, c, cls] : rows) {
    const double o = cls == kRowSetPackingReversed ? -1
                     : cls == kRowSetPacking       ? 1
                                                   : (lp->row_sense[r] == kSenseGreater ? -1 : 1);
    const bool literal_true = (c * o > 0) == (v == 1);
    if (!literal_true) continue;
    if (!mippresl_row_deleted(lp, r))
      lp->row_class[r] = cls == kRowOddBinaryForcing ? kRowBinaryKnapsack : kRowUnitBinary;
    if (cls == kRowOddBinaryForcing && std::fabs(c) <= 1.5) continue;
    const SparseMatrix *rw = lp->row_matrix;
    std::vector<int> partners;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
      const int m = lmatrix_plain_index(rw->index[p]);
      const double a = rw->value[p];
      if (a == 0 || m == side.k || ctx->col_status[m] < 0 || !zero_one_snapshot(side, m)) continue;
      const bool made_false = a * o > 0 ? ctx->upper[m] == 0 : ctx->lower[m] == 1;
      if (made_false) partners.push_back(m);
    }
    const int partner_tag = cls == kRowOddBinaryForcing ? kTagForcingPartner : kTagPartner;
    for (int m : partners)
      if (ctx->col_status[m] >= 0 && !fix_with_partners(ctx, counters, side, m, partner_tag))
        return false;
  }
  return true;
}

// Whether column e's entry a in marked row r is a literal the side made false.
bool false_literal(const BbLpData &lp, int r, int mark, double a, double v) {
  if (mark == kMarkedUnitRow && std::fabs(a) <= 1.5) return false;
  const double o = orientation(lp, r);
  return a * o > 0 ? v == 0 : v == 1;
}

}  // namespace

int mipprobe_clique_consequences(MipPresolveContext *ctx, PresolveCounters *counters,
                                 const ProbeSideRows &side, const int *cols, int col_count,
                                 int *row_marks) {
  BbLpData *lp = ctx->lp;
  const int k = side.k;
  const SparseMatrix *cw = lp->col_matrix;
  std::vector<int> marked;
  for (int q = cw->start[k]; q < cw->start[k + 1]; ++q) {
    const int r = lmatrix_plain_index(cw->index[q]);
    const double a = cw->value[q];
    if (a == 0 || mippresl_row_deleted(lp, r) || !clique_class(row_class(*lp, r))) continue;
    const double ao = a * orientation(*lp, r);
    if (side.side == kProbeUpSide ? ao >= 0 : ao <= 0) continue;
    row_marks[r] = row_class(*lp, r) == kRowOddBinaryForcing && std::fabs(a) == 1 ? kMarkedUnitRow
                                                                                  : kMarkedRow;
    marked.push_back(r);
  }
  int result = 0;
  bool ok = true;
  for (int t = 0; t < col_count && ok; ++t) {
    const int e = cols[t] < 0 ? ~cols[t] : cols[t];
    if (e == k || ctx->col_status[e] < 0 || !zero_one_snapshot(side, e) ||
        ctx->lower[e] != ctx->upper[e] || mippresl_integer_index(ctx, e) < 0)
      continue;
    const double v = ctx->lower[e];
    for (int q = cw->start[e]; q < cw->start[e + 1]; ++q) {
      const int r = lmatrix_plain_index(cw->index[q]);
      const double a = cw->value[q];
      if (a == 0 || row_marks[r] == 0 || mippresl_row_deleted(lp, r) ||
          !clique_class(row_class(*lp, r)) || !false_literal(*lp, r, row_marks[r], a, v))
        continue;
      ok = fix_with_partners(ctx, counters, side, e, kTagListed);
      result = 1;
      break;
    }
  }
  for (int r : marked) row_marks[r] = 0;
  return ok ? result : 3;
}
