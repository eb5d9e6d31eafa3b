// The aggregation of a binary's variable upper bounds (mippresolve/mip_vub_aggregation.h).
#include "mippresolve/mip_vub_aggregation.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"

namespace {

constexpr double kSpread = 50;      // bounds this far apart are filtered
constexpr double kSumLimit = 1e8;   // no filter for lists of larger sums
constexpr double kWorkLimit = 1e5;  // |L| S at or above: no aggregation
constexpr size_t kLongList = 19;    // longer lists may lose their small entries
constexpr size_t kLongerList = 20;  // longer lists aggregate whatever the spread
constexpr size_t kUnitEntries = 2;  // more entries of bound about 1 are kept alone

struct Spread {
  double sum = 0, largest = 0, smallest = 0;
};

Spread spread_of(const std::vector<MipVubEntry> &list) {
  Spread s;
  s.smallest = list.front().upper;
  for (const MipVubEntry &e : list) {
    s.sum += e.upper;
    s.largest = std::max(s.largest, e.upper);
    s.smallest = std::min(s.smallest, e.upper);
  }
  return s;
}

// Keeps the entries `keep` accepts, marking the columns of the others.
template <typename Keep>
void filter(std::vector<MipVubEntry> *list, std::vector<uint8_t> *col_marks, Keep keep) {
  std::vector<MipVubEntry> kept;
  for (const MipVubEntry &e : *list) {
    if (keep(e))
      kept.push_back(e);
    else
      (*col_marks)[e.col] = 1;
  }
  *list = kept;
}

void filter_by_spread(std::vector<MipVubEntry> *list, std::vector<uint8_t> *col_marks) {
  const Spread s = spread_of(*list);
  if (!(s.largest > kSpread * s.smallest) || !(s.sum < kSumLimit)) return;
  size_t small = 0, units = 0;
  for (const MipVubEntry &e : *list) {
    small += kSpread * e.upper < s.largest;
    units += std::fabs(e.upper - 1) <= 0.5;
  }
  if (2 * small < list->size() - 1 && list->size() > kLongList) {
    filter(list, col_marks, [&](const MipVubEntry &e) { return kSpread * e.upper >= s.largest; });
  } else if (units > kUnitEntries) {
    filter(list, col_marks, [](const MipVubEntry &e) { return std::fabs(e.upper - 1) <= 0.5; });
  }
}

// Deletes row r and points x's slot of it to r0 with coefficient 1.
void move_into(MipPresolveContext *ctx, PresolveCounters *counters, const MipVubEntry &e, int r0) {
  mippresl_delete_row(e.row, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
  SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[e.col]; p < cw->start[e.col + 1]; ++p) {
    if (lmatrix_plain_index(cw->index[p]) != e.row) continue;
    cw->index[p] = r0;
    cw->value[p] = 1;
    ++ctx->col_status[e.col];
    ++counters->nnz;
    return;
  }
}

}  // namespace

void mippre_set_row_entry(BbLpData *lp, int i, int j, double v) {
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  // A free slot (value 0.0) holds index 0 and is no entry of row or column 0.
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->index[p] == j && rw->value[p] != 0.0) rw->value[p] = v;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (lmatrix_plain_index(cw->index[p]) == i && cw->value[p] != 0.0) cw->value[p] = v;
}

int mippre_aggregate_variable_upper_bounds(MipPresolveContext *ctx, PresolveCounters *counters,
                                           int P, std::vector<MipVubEntry> *list,
                                           std::vector<uint8_t> *row_done,
                                           std::vector<uint8_t> *col_marks) {
  if (list->size() < 2) return 0;
  filter_by_spread(list, col_marks);
  if (list->size() < 2 || static_cast<int>(list->size()) == ctx->col_status[P]) return 0;
  const Spread s = spread_of(*list);
  if (!(s.largest <= kSpread * s.smallest || list->size() > kLongerList)) return 0;
  if (!(static_cast<double>(list->size()) * s.sum < kWorkLimit)) return 0;
  const MipVubEntry &first = list->front();
  const int r0 = first.row;
  for (size_t k = 1; k < list->size(); ++k) move_into(ctx, counters, (*list)[k], r0);
  BbLpData *lp = ctx->lp;
  mippre_set_row_entry(lp, r0, P, -s.sum);
  mippre_set_row_entry(lp, r0, first.col, 1);
  lp->row_sense[r0] = kSenseLess;
  ctx->rhs[r0] = 0;
  lp->row_class[r0] = kRowMixed;
  lp->term_count[r0] = static_cast<int>(list->size()) + 2;
  bblpdata_mark_stale(lp, r0);
  (*row_done)[r0] = 1;
  return 1;
}
