// The merged-columns record, the key orders and the bound redundancy test of the duplicate-column
// reductions.
#include "mippresolve/mip_merged_columns.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"

namespace {

// A bound whose term reaches this magnitude has lost the digits of the other terms.
constexpr double kCancellationLimit = 1e16;

// One side of a row's activity sums: its finite count and its residual.
struct Side {
  int finite;
  double residual;
};

// Takes the term a x (x within b) out of one side: `bound` is the bound that side holds.
void take_out(Side *side, double a, double bound, bool finite) {
  if (!finite) return;
  --side->finite;
  side->residual += a * bound;
}

}  // namespace

int mipdup_compare_key(const ColumnKey &a, const ColumnKey &b) {
  if (a.key > b.key + kColumnKeyTol) return 1;
  if (a.key < b.key - kColumnKeyTol) return -1;
  return 0;
}

int mipdup_compare_key_index(const ColumnKey &a, const ColumnKey &b) {
  const int by_key = mipdup_compare_key(a, b);
  if (by_key != 0) return by_key;
  return (a.column > b.column) - (a.column < b.column);
}

void mipdup_sort_keys(ColumnKey *keys, int count) {
  // Plain key order is a strict weak order that the tolerant comparison agrees with; the column
  // breaks ties so that the order does not depend on the sort.
  std::sort(keys, keys + count, [](const ColumnKey &a, const ColumnKey &b) {
    return a.key < b.key || (a.key == b.key && a.column < b.column);
  });
}

int mipdup_record_merged_columns(int g, int t, int third, int complement, double f,
                                 const double *lower, const double *upper, PresolveStack *stack) {
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, 4, 5, &ints, &doubles)) return 0;
  ints[0] = g;
  ints[1] = t;
  ints[2] = complement ? -1 - third : third;
  ints[3] = kMipRecMerged;
  doubles[0] = lower[g];
  doubles[1] = upper[g];
  doubles[2] = lower[t];
  doubles[3] = upper[t];
  doubles[4] = f;
  if (stack->col_marks) {
    stack->col_marks[g] |= kColRecorded;
    stack->col_marks[t] |= kColRecorded;
  }
  return 1;
}

MipBoundRedundancy mipdup_bound_redundancy(MipPresolveContext *ctx, int j) {
  BbLpData *lp = ctx->lp;
  // The row sums hold the bounds b; an integer column's double bound beyond the int range binds
  // too (x in [-1e10 - 2, -1e10 - 1] had its bounds taken for free ones, and a partner fixed at
  // its favoured bound left it no value).
  const BbColumnBounds b = mippresl_column_bounds(ctx, j), held = mippresl_held_bounds(ctx, j);
  MipBoundRedundancy out;
  out.implied_lower = held.lo;
  out.implied_upper = held.up;
  bool lower_implied = false, upper_implied = false;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    const double a = cw->value[p];
    if (a == 0.0 || mippresl_row_deleted(lp, r) || mippresl_row_excluded(lp, r)) continue;
    mippresl_refresh_row(ctx, r);
    const int others = lp->term_count[r] - 1;
    Side low{lp->min_finite[r], lp->min_residual[r]}, high{lp->max_finite[r], lp->max_residual[r]};
    take_out(&low, a, a >= 0 ? b.lo : b.up, a >= 0 ? b.lo_finite : b.up_finite);
    take_out(&high, a, a >= 0 ? b.up : b.lo, a >= 0 ? b.up_finite : b.lo_finite);
    // a x_j <= min residual of the rest and a x_j >= max residual of the rest.
    const Side &for_upper = a >= 0 ? low : high;
    const Side &for_lower = a >= 0 ? high : low;
    if (for_upper.finite == others) {
      const double v = for_upper.residual / a;
      if (v <= out.implied_upper && (!b.lo_finite || std::fabs(a * b.lo) < kCancellationLimit)) {
        out.implied_upper = v;
        upper_implied = true;
      }
    }
    if (for_lower.finite == others) {
      const double v = for_lower.residual / a;
      if (v >= out.implied_lower && (!b.up_finite || std::fabs(a * b.up) < kCancellationLimit)) {
        out.implied_lower = v;
        lower_implied = true;
      }
    }
  }
  out.lower_needed = held.lo_finite && !lower_implied;
  out.upper_needed = held.up_finite && !upper_implied;
  return out;
}
