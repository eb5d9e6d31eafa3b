// Columns moved to a bound whose rows their free-moving columns can repair at no greater cost.
#include "mippresolve/mip_repair_dual_fixing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// The repair cost of a row that cannot be repaired.
constexpr double kNoRepair = -std::numeric_limits<double>::infinity();

double zero_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->zero_tol : MipPresolveTolerances{}.zero_tol;
}

bool inequality(const BbLpData *lp, int i) {
  return lp->row_sense[i] == kSenseLess || lp->row_sense[i] == kSenseGreater;
}

// Per repairable row, the dearest cost of restoring a unit of its activity through its
// free-moving columns, or kNoRepair when one of them is integer (it cannot move by any amount)
// or it has none.
std::vector<double> repair_costs(const MipPresolveContext *ctx, const MipRepairClasses &classes) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  std::vector<double> cost(lp->row_count, kNoRepair);
  for (int i = 0; i < lp->row_count; ++i) {
    if (!classes.repairable[i] || mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) ||
        !inequality(lp, i))
      continue;
    double dearest = kNoRepair;
    bool usable = true;
    for (int p = rw->start[i]; p < rw->start[i + 1] && usable; ++p) {
      const int k = rw->index[p];
      if (rw->value[p] == 0.0 || ctx->col_status[k] < 0 || !classes.free_moving[k]) continue;
      usable = mippresl_integer_index(ctx, k) < 0 && !mippresl_column_nonlinear(lp, k);
      const double c = -lp->row_sense[i] * lp->obj_sense * ctx->costs[k] / rw->value[p];
      dearest = std::max(dearest, c);
    }
    cost[i] = usable ? dearest : kNoRepair;
  }
  return cost;
}

// The cost of restoring column x's repairable rows per unit of its move, or a negative value when
// a row it would have to restore cannot be.
double repair_cost_of(const MipPresolveContext *ctx, const MipRepairClasses &classes,
                      const std::vector<double> &row_cost, int x) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  double z = 0;
  for (int p = cw->start[x]; p < cw->start[x + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, i) || !classes.repairable[i]) continue;
    if (row_cost[i] == kNoRepair) return -1;
    z += std::max(0.0, std::fabs(cw->value[p]) * row_cost[i]);
  }
  return z;
}

// Fixes column x at its upper (up) or lower bound and removes it; false when the stack cannot
// grow.
bool fix_at_bound(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int x,
                  bool up) {
  const int k = mippresl_integer_index(ctx, x);
  if (k < 0) {
    if (up)
      mippresl_set_lower(ctx, x, ctx->upper[x]);
    else
      mippresl_set_upper(ctx, x, ctx->lower[x]);
    return mippresl_remove_column_at_value(ctx, stack, x, counters) != 0;
  }
  if (up)
    mippresl_set_int_lower(ctx, x, k, ctx->ip->int_upper[k]);
  else
    mippresl_set_int_upper(ctx, x, k, ctx->ip->int_lower[k]);
  return mippresl_remove_fixed_column(ctx, stack, x, counters, 0, kRepairFixingTag) != 0;
}

}  // namespace

int mipdup_fix_by_repairs(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipRepairClasses &classes) {
  const BbLpData *lp = ctx->lp;
  const std::vector<double> row_cost = repair_costs(ctx, classes);
  const double tol = zero_tol(settings);
  int outcome = kPassNoChange;
  for (int x = 0; x < lp->col_count; ++x) {
    const int d = classes.free_direction[x];
    if (d == 0 || ctx->col_status[x] < 0 || mippresl_column_nonlinear(lp, x) ||
        ctx->lower[x] == ctx->upper[x])
      continue;
    const BbColumnBounds b = mippresl_column_bounds(ctx, x);
    if (d > 0 ? !b.up_finite : !b.lo_finite) continue;
    // The objective's gain per unit of the move.
    const double gain = -d * lp->obj_sense * ctx->costs[x];
    if (gain < -tol) continue;
    const double z = repair_cost_of(ctx, classes, row_cost, x);
    if (z < 0 || z > gain + tol) continue;
    if (!fix_at_bound(ctx, stack, counters, x, d > 0)) return kPassNoMemory;
    outcome = kPassChanged;
  }
  return outcome;
}
