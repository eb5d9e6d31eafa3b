// Exclusion cuts of the reduced-cost fix-and-solve heuristic (see exclusion_cuts.h).
#include "mip/exclusion_cuts.h"

#include <algorithm>
#include <cmath>

#include "mip/bnb_context.h"
#include "mip/bnb_services.h"
#include "mip/fixing_budget.h"
#include "mip/reduced_cost_data.h"
#include "mip/relax_solve.h"
#include "mip/root_bookkeeping.h"
#include "model/cut_pool.h"
#include "zunka.h"

namespace {

constexpr int kResolvePasses = 4;

bool solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal;
}

// Keeps the relaxation's reduced costs for the root's node fixing, as the driver does after the
// root relaxation: the cut holds for every solution better than the incumbent, and so do the
// fixings its duals prove.
int keep_root_reduced_costs(MipBnbContext *ctx) {
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (snap.pinf < std::min(1e-6, ctx->settings.feas_tol) && !snap.dj.empty() &&
      ctx->relax.root_reduced_costs.size() >= snap.dj.size()) {
    std::copy(snap.dj.begin(), snap.dj.end(), ctx->relax.root_reduced_costs.begin());
    ctx->relax.root_objective_for_fixing = snap.obj * ctx->lpdata.obj_sign;
    ctx->relax.root_reduced_costs_valid = 1;
  }
  return bandb_reduced_cost_data(ctx, 1);
}

// Node fixing on the root's reduced costs: the columns fixed, -1 when nothing better remains.
int node_fixing(MipBnbContext *ctx, int *error) {
  if (!ctx->propagation.node_fixing) return 0;
  return ctx->propagation.node_fixing(ctx, 0, error);
}

// The re-solve after a cut: node fixing, then up to four relaxations while node fixing on their
// reduced costs keeps fixing columns. Returns false when the relaxation failed or was
// infeasible.
bool resolve_with_cut(MipBnbContext *ctx, int node_fixing_on, int *error, int *done, int *fix_count,
                      int improved) {
  if (node_fixing_on) {
    const int k = node_fixing(ctx, error);
    if (*error) return false;
    if (k < 0) {
      *done = 1;
      return true;
    }
    *fix_count += k;
  }
  for (int pass = 0; pass < kResolvePasses; ++pass) {
    int status = 0, below = 0;
    bandb_solve_relaxation(ctx, &status, ctx->settings.timlim, -1, kRelaxCallRoot,
                           ctx->work.work_i.data(), 0, &below, 0, 0, 1);
    if (!solved(status)) {
      if (status == ZKERR_TIME_LIMIT || status == ZKERR_USER_INTERRUPT ||
          status == ZKERR_ITERATION_LIMIT || status == ZKERR_OUT_OF_MEMORY)
        *error = status;
      else if ((status == kRelaxInfeasible || status == kRelaxCutOff) && improved)
        *done = 1;
      return false;
    }
    if (bandb_relaxation_outcome(ctx, status, 0, error) != kOutcomeUsable || *error) return false;
    if ((*error = keep_root_reduced_costs(ctx)) != 0) return false;
    if (!node_fixing_on) return true;
    const int k = node_fixing(ctx, error);
    if (*error) return false;
    if (k < 0) {
      *done = 1;
      return true;
    }
    if (k == 0) return true;
    *fix_count += k;
  }
  return true;
}

}  // namespace

int bnbheu_add_exclusion_cut(MipBnbContext *ctx, int cut_room, int *cut_count, int nnz,
                             const int *indices, const double *coefficients, double rhs, int *error,
                             int *done, int resolve, int node_fixing_on, int *fix_count,
                             int *cut_index, int improved, int resolve_only) {
  const double kept_objective = ctx->relax.snapshot.obj;
  *cut_index = -1;
  int code = kExclusionNothing;
  if (!resolve_only) {
    if (*cut_count >= cut_room || nnz < 1 || cut_room == 0 || *error) return kExclusionNothing;
    const int applied =
        bnbheu_add_exclusion_cut(ctx, cut_room, rhs, nnz, indices, coefficients, cut_count);
    if (applied == 2) {
      code = kExclusionBound;
    } else if (applied != 1) {
      return kExclusionNothing;
    } else {
      int pool = 0;
      cutpool_get_status(ctx->model, &pool, nullptr);
      *cut_index = pool - 1;
      code = kExclusionCut;
      if ((*error = bandb_grow_work_arrays(ctx)) != 0) {
        ctx->relax.snapshot.obj = kept_objective;
        return code;
      }
    }
  }
  if (!*error && !*done && resolve &&
      !resolve_with_cut(ctx, node_fixing_on, error, done, fix_count, improved))
    code = kExclusionNothing;
  if (*error || *done) ctx->relax.snapshot.obj = kept_objective;
  return code;
}
