// The merge of two opposite continuous columns of an equation (see the header).
#include "mippresolve/mip_continuous_merge.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_merged_columns.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

// A candidate column of the equation, read from its one finite bound.
struct Side {
  int col = -1;
  double a = 0;
  int orient = 1;  // +1: y = x - lower, -1: y = upper - x
  double ref = 0;  // the finite bound y is read from
};

Side side_of(const MipPresolveContext *ctx, int j, double a) {
  const double l = ctx->lower[j], u = ctx->upper[j];
  const int orient = l <= -kStoredInfinity && u < kStoredInfinity ? -1 : 1;
  return {j, a, orient, orient > 0 ? l : u};
}

// One-sided with a whole finite bound.
bool one_sided_whole(const MipPresolveContext *ctx, const Side &s) {
  const double l = ctx->lower[s.col], u = ctx->upper[s.col];
  if (s.orient > 0) return u >= kStoredInfinity && l > kIntLowerInfinite && l == std::round(l);
  return u < kIntUpperInfinite && u == std::round(u);
}

// The first and the last continuous column of r0 (nonlinear ones passed over); false when there
// are fewer than two.
bool candidates(const MipPresolveContext *ctx, int r0, Side *h, Side *k) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int found = 0;
  for (int p = rw->start[r0]; p < rw->start[r0 + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0 || mippresl_integer_index(ctx, j) >= 0 ||
        mippresl_column_nonlinear(ctx->lp, j))
      continue;
    *(found == 0 ? h : k) = side_of(ctx, j, rw->value[p]);
    ++found;
  }
  return found >= 2;
}

bool row_holds_column(const BbLpData *lp, int r, int k) {
  const SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (rw->index[p] == k && rw->value[p] != 0.0) return true;
  return false;
}

// Every other row of s's column restricts y only from the side away from its bound, holds for
// every value of its other columns while y is 0, and holds no entry of the partner k.
bool rows_compatible(MipPresolveContext *ctx, const Side &s, int r0, int k, double eps) {
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  const int j = s.col;
  const double l = ctx->lower[j], u = ctx->upper[j];
  for (int q = cw->start[j]; q < cw->start[j + 1]; ++q) {
    const int r = cw->index[q];
    const double f = cw->value[q];
    if (r == r0 || f == 0.0 || mippresl_row_deleted(lp, r)) continue;
    const int sense = lp->row_sense[r];
    if (mippresl_row_excluded(lp, r) || (sense != kSenseLess && sense != kSenseGreater) ||
        s.orient * f * sense < 0)
      return false;
    mippresl_refresh_row(ctx, r);
    const bool less = sense == kSenseLess;
    int c = less ? lp->max_finite[r] : lp->min_finite[r];
    double rest = less ? lp->max_residual[r] : lp->min_residual[r];
    // Column j's share of the side read leaves the sums.
    const bool upper_side = less ? f > 0 : f < 0;
    if (upper_side && u < kActivityInfinity) {
      --c;
      rest += f * u;
    } else if (!upper_side && l > -kActivityInfinity) {
      --c;
      rest += f * l;
    }
    if (c != lp->term_count[r] - 2) return false;
    if (sense * (rest - f * s.ref) < -eps) return false;
    if (row_holds_column(lp, r, k)) return false;
  }
  return true;
}

bool pair_matches(MipPresolveContext *ctx, const Side &h, const Side &k, int r0,
                  const MipPresolveTolerances &tol) {
  if (std::fabs(h.a * h.orient + k.a * k.orient) >= tol.zero_tol) return false;
  if (std::fabs(h.orient * ctx->costs[h.col] + k.orient * ctx->costs[k.col]) >= tol.zero_tol)
    return false;
  if (!one_sided_whole(ctx, h) || !one_sided_whole(ctx, k)) return false;
  const double eps = std::min(1e-8, tol.feas_tol);
  return rows_compatible(ctx, h, r0, k.col, eps) && rows_compatible(ctx, k, r0, h.col, eps);
}

// Writes column s as y starting at 0. 0, or 3 when the record could not be pushed.
int shift_to_zero(MipPresolveContext *ctx, PresolveStack *stack, const Side &s) {
  if (s.orient > 0 && s.ref == 0) return 0;
  return mippresl_transform_column(ctx, stack, s.col, s.ref, s.orient);
}

// Whether equation r0 makes y_kept - y_removed whole: its other columns are integer with
// coefficients whole multiples of the pair's |a|, and so is its right-hand side.
bool difference_whole(const MipPresolveContext *ctx, int r0, int h, int k, double a,
                      double zero_tol) {
  auto whole = [&](double v) {
    return std::fabs(v - std::round(v)) <= zero_tol * (1 + std::fabs(v));
  };
  if (!whole(ctx->rhs[r0] / a)) return false;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[r0]; p < rw->start[r0 + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0 || j == h || j == k) continue;
    if (mippresl_integer_index(ctx, j) < 0 || !whole(rw->value[p] / a)) return false;
  }
  return true;
}

// Sorts the entries of row r by column (a moved entry took the removed column's place).
void sort_row(BbLpData *lp, int r) {
  SparseMatrix *rw = lp->row_matrix;
  std::vector<std::pair<int, double>> entries;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    entries.emplace_back(rw->index[p], rw->value[p]);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto &x, const auto &y) { return x.first < y.first; });
  for (size_t e = 0; e < entries.size(); ++e) {
    rw->index[rw->start[r] + static_cast<int>(e)] = entries[e].first;
    rw->value[rw->start[r] + static_cast<int>(e)] = entries[e].second;
  }
}

// Replaces the pair by the kept column standing for y_kept - y_removed. 1, or 3 when a record
// could not be pushed or the copies could not be rebuilt.
int merge(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int kept,
          int removed, int r0) {
  BbLpData *lp = ctx->lp;
  std::vector<std::pair<int, double>> moved;
  const SparseMatrix *cw = lp->col_matrix;
  for (int q = cw->start[removed]; q < cw->start[removed + 1]; ++q)
    if (cw->index[q] != r0 && cw->value[q] != 0.0 && !mippresl_row_deleted(lp, cw->index[q]))
      moved.emplace_back(cw->index[q], cw->value[q]);
  if (!mipdup_record_merged_columns(removed, kept, kept, 0, -1.0, ctx->lower, ctx->upper, stack))
    return kPassNoMemory;
  mippresl_set_upper(ctx, removed, 0.0);
  if (!mippresl_remove_column_at_value(ctx, stack, removed, counters)) return kPassNoMemory;
  mippresl_set_lower(ctx, kept, -kStoredInfinity);
  SparseMatrix *rw = lp->row_matrix;
  for (const auto &[r, c] : moved) {
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
      if (rw->index[p] != removed || rw->value[p] == 0.0) continue;
      rw->index[p] = kept;
      rw->value[p] = -c;
      break;
    }
    sort_row(lp, r);
    bblpdata_mark_stale(lp, r);
    ++ctx->col_status[kept];
    ++counters->nnz;
  }
  if (!mippresl_compact_rows(lp, ctx->col_status, 1)) return kPassNoMemory;
  for (const auto &entry : moved) mippresl_refresh_row(ctx, entry.first);
  return 1;
}

}  // namespace

int mippre_merge_continuous_pair(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int r0) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  Side h, k;
  if (!candidates(ctx, r0, &h, &k) || !pair_matches(ctx, h, k, r0, tol)) return kPassNoChange;
  if (shift_to_zero(ctx, stack, h) != 0 || shift_to_zero(ctx, stack, k) != 0) return kPassNoMemory;
  const double ah = h.orient * h.a;
  const bool keep_h = ah > 0;
  const int kept = keep_h ? h.col : k.col, removed = keep_h ? k.col : h.col;
  const bool whole = difference_whole(ctx, r0, h.col, k.col, std::fabs(ah), tol.zero_tol);
  const int r = merge(ctx, stack, counters, kept, removed, r0);
  if (r != 1) return r;
  if (whole && ctx->implied_int) ctx->implied_int[kept] = 1;
  return 1;
}
