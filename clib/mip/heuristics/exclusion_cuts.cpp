// Exclusion cuts of the reduced-cost fix-and-solve heuristic (see exclusion_cuts.h).
#include "mip/heuristics/exclusion_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/mip_params.h"
#include "mip/context/mip_view.h"
#include "mip/context/search_outcome.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/heuristics/fixing_budget.h"
#include "mip/heuristics/heuristic_budget.h"
#include "mip/heuristics/submip_restricted.h"
#include "mip/heuristics/submip_support.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/relaxation/relax_solve.h"
#include "model/cut_pool.h"
#include "zunka.h"

namespace {

// Adds an exclusion cut, or the bound change it shrinks to, and solves the root relaxation again
// so that node fixing can work from the new reduced costs. Control passes from
// bnbheu_add_exclusion_cut to resolve_with_cut, which alternates relaxation, recording of reduced
// costs and node fixing through the shared context. Strengthening comes afterwards, because it
// needs the pool index the first step returned: it lends the cut as an equation to a sub-MIP and
// raises the right-hand side when that region is exhausted. The two helpers for budget and effort
// work on parameters, not on the cut.
constexpr int kResolvePasses = 4;
constexpr double kNoTimeLimitLeft = 36000;
// A cut of fewer entries is not worth a sub-MIP: raising it excludes little.
constexpr int kLeastStrengthenedLength = 10;
constexpr int kStrengthenSteps = 2;

bool solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal;
}

// Keeps the relaxation's reduced costs for the root's node fixing, as the driver does after the
// root relaxation: the cut holds for every solution better than the incumbent, and so do the
// fixings its duals prove.
int keep_root_reduced_costs(MipBnbContext *ctx) {
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  // Reduced costs are kept only from a point that is primal feasible to 1e-6 or tighter. Otherwise
  // the earlier root values stay, and bandb_reduced_cost_data below still runs.
  if (snap.pinf < std::min(1e-6, ctx->settings.feas_tol) && !snap.dj.empty() &&
      ctx->relax.root_reduced_costs.size() >= snap.dj.size()) {
    std::copy(snap.dj.begin(), snap.dj.end(), ctx->relax.root_reduced_costs.begin());
    // Objective and reduced costs must come from the same relaxation, so they are replaced
    // together.
    ctx->relax.root_objective_for_fixing = snap.obj * ctx->lpdata.obj_sign;
    ctx->relax.root_reduced_costs_valid = 1;
  }
  return bandb_reduced_cost_data(ctx, 1);
}

// Node fixing on the root's reduced costs: the columns fixed, -1 when nothing better remains.
int node_fixing(MipBnbContext *ctx, int *error) {
  return propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 0, error);
}

// The re-solve after a cut: node fixing, then up to four relaxations while node fixing on their
// reduced costs keeps fixing columns. Returns false when the relaxation failed or was
// infeasible.
bool resolve_with_cut(MipBnbContext *ctx, int node_fixing_on, int *error, int *done, int *fix_count,
                      int improved) {
  if (node_fixing_on) {
    const int k = node_fixing(ctx, error);
    if (*error) return false;
    // A negative count is a proof, not a failure: *done is set, the relaxation is skipped and the
    // result is true.
    if (k < 0) {
      *done = 1;
      return true;
    }
    *fix_count += k;
  }
  // After fixings of 3, 2 and 0 columns the loop has solved three relaxations and added 5 to
  // *fix_count. Without node fixing it stops after the first one.
  for (int pass = 0; pass < kResolvePasses; ++pass) {
    int status = 0, below = 0;
    bandb_solve_relaxation(ctx, &status, ctx->settings.timlim, -1, kRelaxCallRoot,
                           ctx->work.work_i.data(), 0, &below, 0, 0, 1);
    if (!solved(status)) {
      // Limits, interrupts and lack of memory are passed up as errors. Other unsolved statuses
      // leave *error at 0, so only this re-solve is given up.
      if (status == ZKERR_TIME_LIMIT || status == ZKERR_USER_INTERRUPT ||
          status == ZKERR_ITERATION_LIMIT || status == ZKERR_OUT_OF_MEMORY)
        *error = status;
      else if ((status == kRelaxInfeasible || status == kRelaxCutOff) && improved)
        *done = 1;
      return false;
    }
    if (ctx->services->settle_relaxation(ctx, status, error) != kOutcomeUsable || *error)
      return false;
    // Recording has to come before the node fixing below, which reads these reduced costs.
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
  // The re-solve can overwrite the snapshot's objective, so the value on entry is kept for the
  // error and done exits.
  const double kept_objective = ctx->relax.snapshot.obj;
  *cut_index = -1;
  int code = kExclusionNothing;
  if (!resolve_only) {
    if (*cut_count >= cut_room || nnz < 1 || cut_room == 0 || *error) return kExclusionNothing;
    // This calls the overload from fixing_budget.h, told apart by its parameter list, and is no
    // recursion.
    const int applied =
        bnbheu_add_exclusion_cut(ctx, cut_room, rhs, nnz, indices, coefficients, cut_count, 0);
    // A bound change stores no row, so *cut_index stays -1, but the re-solve below still runs.
    if (applied == 2) {
      code = kExclusionBound;
    } else if (applied != 1) {
      return kExclusionNothing;
    } else {
      int pool = 0;
      // The new cut is the last in the pool: with 8 cuts stored its index is 7.
      cutpool_get_status(ctx->model, &pool, nullptr);
      *cut_index = pool - 1;
      code = kExclusionCut;
      // The work arrays must have room for the extra row before the relaxation is solved. If
      // growing fails, the result still says kExclusionCut, since the cut is already in the pool.
      if ((*error = bandb_grow_work_arrays(ctx)) != 0) {
        ctx->relax.snapshot.obj = kept_objective;
        return code;
      }
    }
  }
  // A failed re-solve changes the result only. The cut stays in the pool, and *cut_index still
  // tells the caller which one it is.
  if (!*error && !*done && resolve &&
      !resolve_with_cut(ctx, node_fixing_on, error, done, fix_count, improved))
    code = kExclusionNothing;
  if (*error || *done) ctx->relax.snapshot.obj = kept_objective;
  return code;
}

void bnbheu_lower_submip_effort(MipParamBlock *p) {
  // The block is changed in place, so callers that need their own parameters later pass a copy.
  p->mip_strongbranchlevel = std::min(p->mip_strongbranchlevel, 3);
  p->mip_strongbranchdonum = 0;
  p->mip_aggcutlim_top = 3;
}

int bnbheu_search_under_lent_rows(MipBnbContext *ctx, const SubMipLentRows &rows, double time_limit,
                                  double time_left, int *error) {
  MipParamBlock submip = ctx->params;
  bnbheu_lower_submip_effort(&submip);
  submip.mip_heulevel = 1;
  std::vector<double> saved_point(ctx->lpdata.col_count);
  const double c0 = ctx->incumbent.incumbent_obj;
  int exhausted = 0, optimal = 0, stopped_early = 0, no_solution = 0, found = 0, presolved = 0;
  bnbheu_solve_restricted_submip(ctx, saved_point.data(), time_limit, time_left, time_left, 0,
                                 error, &exhausted, &optimal, &stopped_early, &no_solution, &found,
                                 &presolved, nullptr, nullptr, nullptr, 1, nullptr, &rows, &submip);
  ++ctx->stats.rc_search_submips;
  if (*error) return 0;
  // A point the incumbent check refused leaves its region unsettled.
  const double c1 = ctx->incumbent.incumbent_obj;
  // The new point must improve by a relative margin. With an old incumbent of 999 the margin is
  // 0.01, so 998.98 counts and 998.995 does not.
  if (exhausted == 1 && found && !(c1 < c0 - (std::fabs(c0) + 1) * 1e-5)) return 0;
  return exhausted ? 1 : 0;
}

void bnbheu_step_budget(MipBnbContext *ctx, int heu_level, int num_fixed, int candidate_count,
                        double *budget, double *time_left) {
  MipParamBlock submip = ctx->params;
  submip.mip_heulevel = heu_level;
  double left2 = 0, min_time = 0;
  bnbheu_submip_time_budget(ctx, &submip, budget, time_left, &left2, &min_time, num_fixed,
                            candidate_count);
  if (!ctx->settings.has_time_limit) *time_left = kNoTimeLimitLeft;
}

double bnbheu_exclusion_step_time(double budget, double time_left) {
  // A budget of 10 with 100 s left gives min(40, 25) = 25 s; a budget of 30 with 400 s left gives
  // min(60, 100) = 60 s.
  return std::min(budget <= 20 ? 4 * budget : 2 * budget, time_left / 4);
}

int bnbheu_strengthen_exclusion_cut(MipBnbContext *ctx, int cut_index, double time_limit,
                                    int heu_level, int *steps) {
  *steps = 0;
  SolverModel *model = ctx->model;
  if (ctx->lpdata.has_nonlinear || cut_index < 0) return 0;
  int8_t status = 0;
  char sense = 0;
  int length = 0;
  cutpool_get_cut(model, cut_index, &status, &sense, nullptr, &length, nullptr, nullptr, nullptr);
  if (status != 1 || length < kLeastStrengthenedLength) return 0;
  int error = 0;
  for (int step = 0; step < kStrengthenSteps; ++step) {
    double budget = 0, left = 0;
    // The cut's length stands for the number of fixed columns, as the cut has one entry for each
    // of them.
    bnbheu_step_budget(ctx, heu_level, length, 0, &budget, &left);
    if (left <= 0) break;
    const double most = bnbheu_exclusion_step_time(budget, left);
    SubMipLentRows equation;
    // The equation is built afresh in each step, so the second one tests the raised side. From a
    // right-hand side of 1, step 0 searches distance 1 and raises to 2, then step 1 searches
    // distance 2 and raises to 3.
    if (!equation.add_pool_cut(model, cut_index, 'E')) break;
    // An error also ends the loop here, before the right-hand side is touched, and is returned
    // below.
    if (!bnbheu_search_under_lent_rows(ctx, equation, step == 0 ? std::min(time_limit, most) : most,
                                       left, &error))
      break;
    // No better point keeps the distances at the right-hand side: they exceed it.
    double rhs = 0;
    cutpool_get_rhs(model, 1, &cut_index, &rhs);
    // A cut not stored as 'G' tightens downwards, for example from -3 to -4.
    const double raised = sense == 'G' ? rhs + 1 : rhs - 1;
    cutpool_set_rhs(model, 1, &cut_index, &raised);
    ++*steps;
    ++ctx->stats.rc_cut_strengthenings;
  }
  return error;
}
