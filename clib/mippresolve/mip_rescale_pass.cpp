// The first call's rescaling (mippresolve/mip_rescale_pass.h).
#include "mippresolve/mip_rescale_pass.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr double kLargeLower = 1000;  // continuous lower bounds above this are looked at
constexpr double kLargeProduct = 1e6;
// Rows with a right-hand side of this magnitude or more are never scaled.
constexpr double kScaledRhsLimit = 100;
constexpr double kScaleTarget = 100;  // the largest coefficient (or the rhs) is raised to this
constexpr double kSmallRhs = 0.1;
constexpr double kTinyCoefficient = 1e-8;
constexpr double kNegligibleRowMax = 1e-12;
constexpr double kZeroEntry = 1e-14;

bool row_counts(const BbLpData *lp, int i) {
  return !mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i) &&
         lp->row_sense[i] != kSenseFree && lp->row_class[i] != kRowSkipped;
}

bool column_fixed(const MipPresolveContext *ctx, int k) {
  return ctx->lower[k] == ctx->upper[k];
}

// The largest |a| l over column j's entries in rows that count, up to its first nonlinear row.
double largest_product(const MipPresolveContext *ctx, int j, double l) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  double m = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, i)) continue;
    if (mippresl_row_excluded(lp, i)) break;
    if (lp->row_sense[i] == kSenseFree || lp->row_class[i] == kRowSkipped) continue;
    m = std::max(m, std::fabs(cw->value[p]) * l);
  }
  return m;
}

// Shifts or scales the continuous columns with large lower bounds. The count of columns
// transformed, or -1 when the stack could not grow.
int transform_large_lowers(MipPresolveContext *ctx, PresolveStack *stack) {
  int transformed = 0;
  for (int j = 0; j < ctx->lp->col_count; ++j) {
    const double l = ctx->lower[j];
    if (ctx->col_status[j] < 1 || mippresl_integer_index(ctx, j) >= 0 || l <= kLargeLower ||
        mippresl_column_nonlinear(ctx->lp, j))
      continue;
    const double m = largest_product(ctx, j, l);
    int r = 0;
    if (l >= m && m <= kLargeProduct)
      r = mippresl_transform_column(ctx, stack, j, l, 1);
    else if (l >= kLargeProduct || m >= kLargeProduct)
      r = mippresl_transform_column(ctx, stack, j, 0, std::fabs(l));
    else
      continue;
    if (r != 0) return -1;
    ++transformed;
  }
  return transformed;
}

// Takes entry p of the row-wise copy out of row i: the rest of the row is read again from fresh
// sums.
void drop_entry(MipPresolveContext *ctx, PresolveCounters *counters, int i, int p) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix;
  rw->value[p] = 0.0;
  --ctx->col_status[rw->index[p]];
  if (counters) --counters->nnz;
  bblpdata_mark_stale(lp, i);
}

// The smallest power of two at least max(target, 2).
double power_of_two_factor(double target) {
  double factor = 2;
  while (factor < target) factor *= 2;
  return factor;
}

// Scales row i when its measured coefficients (those of unfixed columns above 1e-14) are all
// tiny. Returns whether it did.
bool scale_row(MipPresolveContext *ctx, int i) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix;
  const double b = ctx->rhs[i];
  double largest = 0, smallest = 1e300;
  int measured = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    const double a = std::fabs(rw->value[p]);
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0 || column_fixed(ctx, k) || a < kZeroEntry)
      continue;
    largest = std::max(largest, a);
    smallest = std::min(smallest, a);
    ++measured;
  }
  if (measured == 0 || smallest >= kTinyCoefficient || largest >= kScaleTarget ||
      largest <= kNegligibleRowMax)
    return false;
  const double target = std::fabs(b) < kSmallRhs
                            ? kScaleTarget / largest
                            : std::max(kScaleTarget / std::fabs(b), kScaleTarget / largest);
  const double factor = power_of_two_factor(target);
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) rw->value[p] *= factor;
  ctx->rhs[i] *= factor;
  bblpdata_mark_stale(lp, i);
  return true;
}

// Drops the entries of row i too small to matter: a coefficient within the zero tolerance whose
// term moves by at most the feasibility tolerance over its column's range, its share at the
// lower bound moved into the right-hand side. (A tiny coefficient of a column with a wide or
// infinite range can still decide the row, so it stays.)
int drop_small_entries(MipPresolveContext *ctx, PresolveCounters *counters,
                       const MipPresolveTolerances &tol, int i) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix;
  int dropped = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[k] < 0 || column_fixed(ctx, k)) continue;
    if (std::fabs(a) > tol.zero_tol) continue;
    const double l = ctx->lower[k], u = ctx->upper[k];
    if (l <= -kActivityInfinity || u >= kActivityInfinity) continue;
    if (std::fabs(a) * (u - l) > tol.feas_tol) continue;
    ctx->rhs[i] -= a * l;
    drop_entry(ctx, counters, i, p);
    ++dropped;
  }
  return dropped;
}

}  // namespace

int mippre_rescale_pass(MipPresolveContext *ctx, PresolveStack *stack,
                        const MipPresolveTolerances *settings, PresolveCounters *counters) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  BbLpData *lp = ctx->lp;
  const int transformed = transform_large_lowers(ctx, stack);
  if (transformed < 0) return 3;
  int changed = transformed, dropped = 0;
  for (int i = 0; i < lp->row_count; ++i) {
    if (!row_counts(lp, i) || std::fabs(ctx->rhs[i]) >= kScaledRhsLimit) continue;
    changed += scale_row(ctx, i) ? 1 : 0;
  }
  for (int i = 0; i < lp->row_count; ++i)
    if (row_counts(lp, i)) dropped += drop_small_entries(ctx, counters, tol, i);
  changed += dropped;
  if (changed == 0) return 0;
  if (!mippresl_compact_rows(lp, ctx->col_status, 1)) return 3;
  for (int i = 0; i < lp->row_count; ++i)
    if (lp->row_flags[i] & kRowStale) mippresl_refresh_row(ctx, i);
  return dropped > 0 ? 2 : 1;
}
