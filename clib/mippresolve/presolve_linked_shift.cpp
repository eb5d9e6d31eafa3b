// The lower-bound shift of linked columns (mippresolve/presolve_linked_shift.h).
#include "mippresolve/presolve_linked_shift.h"

#include <algorithm>
#include <cmath>

#include "mipdata/column_classes.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"

namespace {

constexpr double kShiftLimit = 10000;

}  // namespace

int mippre_shift_linked_lower_bounds(MipPresolveContext *ctx, PresolveStack *stack) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  double largest = 0;
  int shifted = 0;
  for (int j = 0; j < lp->col_count; ++j) {
    if (ctx->col_status[j] < 0) continue;
    double l = ctx->lower[j];
    // A large positive bound needs no test here: an upper bound at or above it fails the later
    // check against the same limit.
    if (l == 0 || l < -kShiftLimit) continue;
    const int flags = lp->col_flags[j];
    if (!(flags & kColOffsetSwitched) || (flags & kColNonlinear)) continue;
    // Only columns that passed the tests above raise `largest`, but one refused just below has
    // already raised it for those after it.
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
      if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p]))
        largest = std::max(largest, std::fabs(cw->value[p]));
    // With `largest` 200, a bound of 50 gives 10000 and is refused, while 49 gives 9800 and
    // passes.
    if (std::fabs(l) * largest >= kShiftLimit || ctx->upper[j] >= kShiftLimit) continue;
    const int k = mippresl_integer_index(ctx, j);
    // An integer column shifts by its entry in `int_lower`, though the tests above used
    // `ctx->lower`.
    if (k >= 0) l = ctx->ip->int_lower[k];
    if (mippresl_transform_column(ctx, stack, j, l, 1) != 0) return 3;
    ++shifted;
  }
  return shifted > 0 ? 1 : 0;
}
