// The saved relaxation's dual value (see saved_relaxation.h).
#include "mip/propagation/saved_relaxation.h"

#include <new>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/propagation/reduced_cost_data.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

// Whether an active cut of the relaxation holds only in part of the tree.
bool has_active_local_row(const SolverModel *model) {
  const CutPool *pool = model->cut_pool;
  if (!pool) return false;
  for (int k = 0; k < pool->count; ++k)
    if (pool->status[k] != 0 && (pool->flags[k] & (kCutFlagLocal | kCutFlagExcluded))) return true;
  return false;
}

// z - sum_j d_j x*_j of the working model's last solve (model sense), d the saved reduced
// costs read from the same solve. False when the solution cannot be read.
bool dual_value_of_last_solve(MipBnbContext *ctx, const std::vector<double> &dj, double *value) {
  const int n = ctx->lpdata.col_count;
  std::vector<double> x;
  try {
    x.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc &) {
    return false;
  }
  double z = 0;
  if (query_objective(ctx->model, &z) || query_primal_solution(ctx->model, x.data())) return false;
  for (int j = 0; j < n; ++j) z -= dj[j] * x[j];
  *value = z;
  return true;
}

}  // namespace

void bandb_note_saved_relaxation(MipBnbContext *ctx) {
  BnbBranchState &br = ctx->branch;
  br.saved_redcost_global = 0;
  if (!ctx->settings.root_tightening || !br.saved_redcost_valid || ctx->lpdata.has_nonlinear ||
      ctx->structure.nonlinear || ctx->blocks.block_count > 0 ||
      static_cast<int>(br.saved_redcost.size()) < ctx->lpdata.col_count ||
      has_active_local_row(ctx->model))
    return;
  br.saved_redcost_global =
      dual_value_of_last_solve(ctx, br.saved_redcost, &br.saved_redcost_dual_value) ? 1 : 0;
}

bool bandb_saved_relaxation_bound(const MipBnbContext *ctx, double *bound) {
  const BnbBranchState &br = ctx->branch;
  if (!br.saved_redcost_global || !br.saved_redcost_valid ||
      static_cast<int>(br.saved_redcost.size()) < ctx->lpdata.col_count)
    return false;
  return bandb_box_lagrangian_value(ctx, br.saved_redcost.data(), br.saved_redcost_dual_value,
                                    ctx->node.col_lower.data(), ctx->node.col_upper.data(), bound);
}
