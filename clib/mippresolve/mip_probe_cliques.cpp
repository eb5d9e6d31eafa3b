// The permanent fixings of a binary probe side through set packing rows.
#include "mippresolve/mip_probe_cliques.h"

#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_probe_clique_strengthening.h"
#include "mippresolve/mip_probe_steps.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"

namespace {

// Call-site tags of the removals.
constexpr int kTagListed = 303;
constexpr int kTagPartner = 301;
constexpr int kTagForcingPartner = 302;

// Marks of k's rows: a row holding k's false literal, and the same for a class-6 row in which k
// has a unit coefficient (only entries above 1.5 in magnitude count there).
constexpr int kMarkedRow = 1;
constexpr int kMarkedUnitRow = 2;
// Set packing rows of this many terms do not lead to a strengthening.
constexpr int kLongRow = 100;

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

// Column j's coefficient in row r, 0 when absent.
double entry_value(const SparseMatrix *rw, int r, int j) {
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (lmatrix_plain_index(rw->index[p]) == j) return rw->value[p];
  return 0;
}

// Whether column e's entry a in marked row r is a literal the side made false.
bool false_literal(const BbLpData &lp, int r, int mark, double a, double v) {
  if (mark == kMarkedUnitRow && std::fabs(a) <= 1.5) return false;
  const double o = orientation(lp, r);
  return a * o > 0 ? v == 0 : v == 1;
}

// The free columns of the marked rows strengthen their other rows by implication, each column
// once. Returns the largest result of the strengthening (0, 1 or 2).
int strengthen_marked_rows(MipPresolveContext *ctx, MipProbeState *state,
                           const MipPresolveTolerances &tol, PresolveCounters *counters,
                           const ProbeSideRows &side, ProbeCliqueCall *call,
                           const std::vector<int> &marked) {
  BbLpData *lp = ctx->lp;
  const int k = side.k;
  const int &k_flags = state->info[k].flags;
  const bool pending_only = side.tightening_mode == 0;
  const ProbeImplicationShift shift{
      ctx, state, tol, counters, side, call->request_flags, &call->entries_moved};
  std::vector<int> listed;
  int result = 0;
  for (int r : marked) {
    if (call->row_marks[r] == 0 || mippresl_row_deleted(lp, r) ||
        !clique_class(row_class(*lp, r)) || lp->term_count[r] >= kLongRow)
      continue;
    const double h = entry_value(lp->row_matrix, r, k);
    if (h == 0) continue;
    const double u = orientation(*lp, r);
    const bool unit_k = row_class(*lp, r) == kRowOddBinaryForcing && std::fabs(h) == 1;
    // The row's entries are read first: a shift elsewhere may move its storage.
    std::vector<std::pair<int, double>> entries;
    const SparseMatrix *rw = lp->row_matrix;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
      entries.emplace_back(lmatrix_plain_index(rw->index[p]), rw->value[p]);
    for (const auto &[w, b] : entries) {
      if (b == 0 || w == k || call->col_marks[w] != 0 || ctx->col_status[w] < 0 ||
          ctx->lower[w] == ctx->upper[w] || !zero_one_snapshot(side, w) ||
          (unit_k && std::fabs(b) <= 1.5))
        continue;
      if (static_cast<int>(listed.size()) >= call->list_capacity) {
        for (int c : listed) call->col_marks[c] = 0;
        return result;
      }
      listed.push_back(w);
      call->col_marks[w] = 1;
      const int o = mipprobe_strengthen_by_implication(shift, w, r, b * u < 0);
      if (o == 0) continue;
      state->info[w].flags &= ~kProbeQuiet;
      result = 2;
    }
    call->row_marks[r] = 0;
    if (pending_only && (k_flags & kProbeTightenLater)) break;
  }
  for (int c : listed) call->col_marks[c] = 0;
  return result;
}

}  // namespace

int mipprobe_clique_consequences(MipPresolveContext *ctx, MipProbeState *state,
                                 const MipPresolveTolerances &tol, PresolveCounters *counters,
                                 const ProbeSideRows &side, ProbeCliqueCall *call) {
  BbLpData *lp = ctx->lp;
  const int k = side.k;
  const SparseMatrix *cw = lp->col_matrix;
  int *row_marks = call->row_marks;
  call->fixed = call->entries_moved = 0;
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
  bool ok = true;
  for (int t = 0; t < call->col_count && ok; ++t) {
    const int e = call->cols[t] < 0 ? ~call->cols[t] : call->cols[t];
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
      call->fixed = 1;
      break;
    }
  }
  int result = call->fixed;
  const bool pending = side.tightening_mode == 0 && (state->info[k].flags & kProbeTightenLater);
  if (ok && !pending && ctx->col_status[k] >= 0)
    result =
        std::max(result, strengthen_marked_rows(ctx, state, tol, counters, side, call, marked));
  for (int r : marked) row_marks[r] = 0;
  return ok ? result : 3;
}
