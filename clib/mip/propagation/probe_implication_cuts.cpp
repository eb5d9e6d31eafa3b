// Implied-bound cuts from probing trials (see probe_implication_cuts.h).
#include "mip/propagation/probe_implication_cuts.h"

#include <algorithm>

#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"
#include "model/solver_model.h"

namespace {

// The cut of one record over its binary y and column x: coefficient 1 for x, cy for y, the
// sense (-1 >=, +1 <=) and the right-hand side. False when the record gives no wanted cut.
struct ImplicationCut {
  double cy = 0, rhs = 0;
  int sense = 0;
};

bool wanted_cut(const MipBnbContext *ctx, const ProbeImplication &r, const double *x,
                ImplicationCut *cut) {
  const double e = std::max(ctx->settings.feas_tol, 1e-6);
  const double y = r.side == 1 ? x[r.binary] : 1 - x[r.binary];
  const double xs = x[r.column], v = r.value;
  if (r.kind == kProbeRaisesLower) {
    const double l = ctx->model->lower[r.column];
    if (!(v > l + e) || !(l - xs + (v - l) * y > kProbeCutViolation)) return false;
    // y at `side` raises x to v; at the other value x keeps l.
    *cut = r.side == 1 ? ImplicationCut{-(v - l), l, -1} : ImplicationCut{v - l, v, -1};
    return true;
  }
  const double u = ctx->model->upper[r.column];
  if (!(v < u - e) || !(xs - u - (v - u) * y > kProbeCutViolation)) return false;
  *cut = r.side == 1 ? ImplicationCut{-(v - u), u, 1} : ImplicationCut{v - u, v, 1};
  return true;
}

bool free_binary(const MipBnbContext *ctx, int y) {
  const int p = bnb_int_index(ctx, y);
  return p >= 0 && ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
}

}  // namespace

int bandb_add_disagg_cuts(MipBnbContext *ctx, int count, const ProbeImplication *records,
                          const double *x) {
  int added = 0;
  for (int k = 0; k < count; ++k) {
    const ProbeImplication &r = records[k];
    if (r.binary == r.column || !free_binary(ctx, r.binary)) continue;
    if (ctx->model->lower[r.column] == ctx->model->upper[r.column]) continue;
    ImplicationCut cut;
    if (!wanted_cut(ctx, r, x, &cut)) continue;
    const bool x_first = r.column < r.binary;
    const int cols[2] = {x_first ? r.column : r.binary, x_first ? r.binary : r.column};
    const double coefs[2] = {x_first ? 1 : cut.cy, x_first ? cut.cy : 1};
    int cut_count = 0;
    const MipCutOffer offer{.sense = cut.sense,
                            .rhs = cut.rhs,
                            .nnz = 2,
                            .cols = cols,
                            .coefs = coefs,
                            .tag = "DISAGG",
                            .max_cuts = 1,
                            .drop_tol = ctx->settings.zero_tol,
                            .cut_count = &cut_count};
    if (ctx->services->add_cut(ctx, offer) != 1) break;
    ++added;
  }
  return added;
}
