// The aggregation of bound rows (mippresolve/mip_bound_row_aggregation.h).
#include "mippresolve/mip_bound_row_aggregation.h"

#include <cmath>

#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_vub_aggregation.h"

namespace {

bool usable_row(const BbLpData *lp, int i) {
  return !mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i) &&
         lp->row_sense[i] != kSenseFree;
}

// A continuous column, or an integer one of range at least 2: a column a bound row bounds.
bool wide_column(const MipPresolveContext *ctx, int j) {
  if (mippresl_integer_index(ctx, j) < 0) return true;
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  return !b.up_finite || b.up - b.lo >= 2;
}

// Row i as sum c_k x_k <= d s (c, d > 0, right-hand side 0, every column at least 0): *special
// is s and the x_k that are wide columns get `marks`. False for any other row.
bool bound_row(const MipPresolveContext *ctx, const MipPresolveTolerances &tol, int i, int *special,
               std::vector<uint8_t> *marks) {
  const BbLpData *lp = ctx->lp;
  if (std::fabs(ctx->rhs[i]) > tol.zero_tol) return false;
  const SparseMatrix *rw = lp->row_matrix;
  int positive = 0, negative = 0, last_positive = -1, last_negative = -1;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    if (!b.lo_finite || b.lo < 0) return false;
    if (rw->value[p] > 0) {
      ++positive;
      last_positive = k;
    } else {
      ++negative;
      last_negative = k;
    }
  }
  const int sense = lp->row_sense[i];
  int o = 0;
  if (negative == 1 && positive > 0 && sense != kSenseGreater) o = 1;
  if (positive == 1 && negative > 0 && sense != kSenseLess) o = -1;
  if (o == 0) return false;
  const int s = o > 0 ? last_negative : last_positive;
  if (ctx->col_status[s] < 2 || !wide_column(ctx, s)) return false;
  *special = s;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] != 0.0 && ctx->col_status[k] >= 0 && k != s && wide_column(ctx, k))
      (*marks)[k] = 1;
  }
  return true;
}

// Row r read as sum a_j z_j + a_B B <= 0 (orientation *o): B a binary of negative oriented
// coefficient, not marked, every other a_j positive with z_j in [0, ub], and B = 1 leaving the
// row slack at any point. False for any other row.
bool switched_row(const MipPresolveContext *ctx, const MipPresolveTolerances &tol, int r,
                  const std::vector<uint8_t> &marks, int *binary, int *o) {
  const BbLpData *lp = ctx->lp;
  const int sense = lp->row_sense[r];
  if ((sense != kSenseLess && sense != kSenseGreater) || std::fabs(ctx->rhs[r]) > tol.zero_tol)
    return false;
  const SparseMatrix *rw = lp->row_matrix;
  int B = -1;
  double aB = 0, reach = 0;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int k = rw->index[p];
    const double a = sense * rw->value[p];
    if (a == 0.0 || ctx->col_status[k] < 0) continue;
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    if (a < 0) {
      if (B >= 0 || marks[k] || !mippresl_unit_binary(ctx, k)) return false;
      B = k;
      aB = a;
      continue;
    }
    if (b.lo != 0.0 || !b.up_finite) return false;
    reach += a * b.up;
  }
  if (B < 0 || reach > -aB + tol.feas_tol) return false;
  *binary = B;
  *o = sense;
  return true;
}

// Takes the marked columns out of switched row r and adds their largest contribution to B's
// coefficient. True when a column left the row.
bool take_out_marked(MipPresolveContext *ctx, PresolveCounters *counters,
                     const MipPresolveTolerances &tol, int r, const std::vector<uint8_t> &marks,
                     int B, int o) {
  BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  double moved = 0, aB = 0;
  int removed = 0;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int k = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[k] < 0) continue;
    if (k == B) aB = a;
    if (!marks[k]) continue;
    moved += o * a * mippresl_column_bounds(ctx, k).up;
    mippre_set_row_entry(lp, r, k, 0.0);
    --ctx->col_status[k];
    --counters->nnz;
    ++removed;
  }
  if (removed == 0) return false;
  const double coef = aB + o * moved;
  if (std::fabs(coef) < tol.zero_tol) {
    mippre_set_row_entry(lp, r, B, 0.0);
    --ctx->col_status[B];
    --counters->nnz;
  } else {
    mippre_set_row_entry(lp, r, B, coef);
  }
  bblpdata_mark_stale(lp, r);
  return true;
}

void clear_marks(const MipPresolveContext *ctx, int i, std::vector<uint8_t> *marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) (*marks)[rw->index[p]] = 0;
}

}  // namespace

int mippre_aggregate_bound_rows(MipPresolveContext *ctx, PresolveCounters *counters,
                                const MipPresolveTolerances &tol, std::vector<uint8_t> *marks) {
  BbLpData *lp = ctx->lp;
  marks->resize(static_cast<size_t>(lp->col_count), 0);
  const SparseMatrix *cw = lp->col_matrix;
  bool changed = false;
  for (int i = 0; i < lp->row_count; ++i) {
    int s = -1;
    if (!usable_row(lp, i) || !bound_row(ctx, tol, i, &s, marks)) continue;
    for (int p = cw->start[s]; p < cw->start[s + 1]; ++p) {
      const int r = lmatrix_plain_index(cw->index[p]);
      int B = -1, o = 0;
      if (r == i || cw->value[p] == 0.0 || !usable_row(lp, r) ||
          !switched_row(ctx, tol, r, *marks, &B, &o))
        continue;
      changed = take_out_marked(ctx, counters, tol, r, *marks, B, o) || changed;
    }
    clear_marks(ctx, i, marks);
  }
  return changed ? 1 : 0;
}
