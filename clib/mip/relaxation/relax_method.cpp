// Relaxation method choice and its parameters.
#include "mip/relaxation/relax_method.h"

#include <algorithm>
#include <cstdint>

#include "mip/context/bnb_context.h"
#include "model/model_free.h"
#include "model/solver_model.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

bool is_root_phase(int phase) {
  return phase == 0 || phase == 1 || phase == 5;
}

// The shapes once given to the barrier at an automatic root: many columns per row, a linking
// structure the few-row solver splits, or many rows per column. Measured on the public MIPLIB
// files, our barrier solved none of these roots faster than a cold dual simplex (nw04 1.5 s
// against 0.5 s, air04 and air05 a tenth slower), and every re-solve of the root it took started
// without a basis, so these shapes take the dual.
bool barrier_shape(const MipBnbContext *ctx) {
  const int64_t n = ctx->lpdata.col_count, m = ctx->lpdata.row_count, nnz = ctx->relax.nnz_count;
  const int64_t g = n / (m + 1);
  return (g > 10 && m <= 1000) || (ctx->relax.link_bin_split && ctx->relax.link_bin_count > 0) ||
         g > 100 || (10 * n < m && n <= 2000) || (3 * n < m && 40 * n >= nnz && m > 10000) ||
         (3 * m < n && 40 * m < nnz && ctx->relax.switchfac_sim_ipm_iter < 0) ||
         (m < 500 && n < 2 * int64_t{ctx->ipdata.bin_count} && g > 7);
}

// The shape for which the dual simplex prices with pricing 2.
bool dual_pricing_shape(const MipBnbContext *ctx) {
  const int64_t n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  const int64_t g = n / (m + 1);
  return (g > 10 && (m <= 1000 || g > 100)) || (10 * n < m && n <= 2000) ||
         (m < 500 && n < 2 * int64_t{ctx->ipdata.bin_count} && g > 7);
}

}  // namespace

void bandb_choose_relaxation_method(MipBnbContext *ctx, int barrier_ok, RelaxMethodChoice *choice) {
  const BbLpData &lp = ctx->lpdata;
  const int64_t n = lp.col_count, m = lp.row_count;
  const bool nonlinear = lp.has_nonlinear != 0;
  int candidate = 2;
  if (!is_root_phase(ctx->relax.solve_phase)) {
    const int o = ctx->relax.reopt;
    // The automatic choice keeps the primal simplex for costs of a wide span after scaling,
    // where the dual's pricing on tiny reduced costs is least sure; the dual asked for by name
    // is the dual, whatever the costs.
    if (o == 2 || (o != 1 && ctx->model->wide_objective == 0)) choice->use_dual = 1;
    if (barrier_ok && o == 3) choice->use_barrier = 1;
    if (nonlinear && o == 4) {
      choice->nlp_route = 1;
      candidate = 4;
    }
  } else {
    const int o = ctx->relax.topopt;
    const bool prefer_dual = ctx->relax.topopt_dual_pref == 2;
    bool wanted = false;
    if (o == 0) {
      if ((4 * n < m && ctx->relax.obj_norm < ctx->settings.zero_tol) || 10 * n < m)
        candidate = 1;
      else if (prefer_dual)
        choice->use_dual = 1;
      if (barrier_shape(ctx)) choice->use_dual = 1;
    } else if (o == 2) {
      choice->use_dual = 1;
    } else if (o != 1) {
      if (prefer_dual) choice->use_dual = 1;
      wanted = o == 3;
    }
    if (nonlinear && o == 4) {
      choice->nlp_route = 1;
      candidate = 4;
    }
    if (wanted && barrier_ok && !(ctx->relax.solve_phase == 1 && ctx->relax.reopt != 3))
      choice->use_barrier = 1;
  }
  if ((barrier_ok && lp.quad_terms > 0) || lp.cone_count > 0) choice->use_barrier = 1;
  choice->barrier_copy = choice->use_barrier;
  if (!nonlinear) {
    choice->solver_class = 1;
  } else if ((barrier_ok && lp.quad_terms > 0 && lp.convex) || lp.cone_count > 0) {
    choice->solver_class = candidate;
  } else {
    choice->solver_class = 4;
    choice->nlp_route = 1;
  }
  simplex_restart_clock(ctx->model);
}

int bandb_set_relaxation_params(MipBnbContext *ctx, int use_dual, int use_barrier,
                                int dual_pricing_ok, int *method, int *not_root, int scale_off) {
  *method = 1;
  *not_root = 0;
  SolveRequest &request = ctx->relax.request;
  request.concurrent_mode = 0;
  request.restart = 0;
  request.lp_presolve = 0;
  const int k = ctx->relax.relax_flagged, s = ctx->relax.relax_solves;
  if (2 * k > std::max(20, s) || 3 * k > std::max(500, s)) ctx->relax.scale_state = 2;
  if (ctx->relax.scale_state == 2 || scale_off ||
      (ctx->relax.scale_state != 0 && ctx->relax.scale_state != 1)) {
    request.lp_scale = 0;
    model_free_solver_memory(ctx->model);
  } else {
    request.lp_scale = ctx->relax.scale_state == 0 ? 1 : 2;
  }
  if (ctx->relax.solve_phase == 0 || ctx->relax.solve_phase == 5)
    request.restart = 1;
  else
    *not_root = 1;
  if (use_dual) *method = 2;
  if (*method == 1) {
    request.primal_pricing = -1;
  } else {
    request.dual_pricing = dual_pricing_ok && dual_pricing_shape(ctx) ? 2 : -1;
  }
  if (use_barrier) *method = 3;
  return 0;
}
