// The pump's point measures and fixing pass (see pump_measures.h).
#include "mip/heuristics/pump_measures.h"

#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/pump_model_swaps.h"
#include "mip/heuristics/pump_visit_store.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/heuristics/row_repair_toolkit.h"
#include "mip/propagation/node_fixing.h"

// Measures points and counts rows from the column and row data in lpdata and ipdata without
// changing either, so those helpers can be called at any stage of a round. The fixing pass is the
// one step here that acts on the search: it runs node fixing under a swapped-in objective, then
// brings the optional visit store in line with the new bounds.
double bnbheu_integer_distance(const MipBnbContext *ctx, const double *point, const double *rounded,
                               int all) {
  const BbIpData &ip = ctx->ipdata;
  double d = 0.0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    // Widened to long long so that lo + 1 cannot overflow. With `all` 0, bounds 0 and 5 are
    // skipped, while bounds 0 and 1 with point 0.3 and rounded 1 add 0.7.
    const long long lo = ip.int_lower[p], up = ip.int_upper[p];
    if (lo == up || (!all && up != lo + 1)) continue;
    d += std::fabs(point[ip.int_col_list[p]] - rounded[p]);
  }
  return d;
}

double bnbheu_objective_of_point(const MipBnbContext *ctx, const double *costs,
                                 const double *point) {
  double z = ctx->lpdata.obj_constant;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) z += costs[j] * point[j];
  return z;
}

bool bnbheu_col_movable(const BbLpData &lp, int j) {
  const int cls = bnbround_col_class(lp, j);
  return cls == kColLockedUp || cls == kColLockedDown;
}

PumpRowGroups bnbheu_pump_row_groups(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  PumpRowGroups g;
  for (int r = 0; r < lp.row_count; ++r) {
    const auto cls = static_cast<unsigned char>(lp.row_class[r]);
    if (cls == kRowSetPacking || cls == kRowSetPackingReversed)
      ++(lp.row_sense[r] == kSenseEqual ? g.packing_equal : g.packing);
    else if (cls == kRowSetCovering || cls == kRowSetCoveringReversed)
      ++g.covering;
    else if (cls == kRowUnitBinary)
      ++g.unit;
  }
  return g;
}

int bnbheu_pump_fixing_pass(MipBnbContext *ctx, PumpVisitStore *store, const double *costs,
                            int *error) {
  int r = 0;
  {
    // The inner block ends the swap before the store is rebased, so the rebase already sees the
    // pump's own objective in the model again.
    const PumpObjectiveSwap own_objective(ctx->model, costs, ctx->lpdata.obj_constant);
    r = bandb_node_fixing(ctx, 1, error);
  }
  if (r > 0 && store) bnbheu_cycle_store_rebase(ctx, store);
  return r;
}
