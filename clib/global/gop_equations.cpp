// Equation solving in the global branch and bound (see gop_equations.h).
#include "global/gop_equations.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/solve_request.h"
#include "global/gop_box.h"
#include "global/gop_measures.h"
#include "global/gop_relax_copy.h"
#include "global/gop_solutions.h"
#include "global/gop_subsolve.h"
#include "model/model_free.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {
constexpr int kIntervalMode = 3;
constexpr int kObjectiveProgram = 0;
constexpr int kSubsolveSeconds = 120;

// Only with one of these status codes does the presolve go on to check the copy's point; any other
// counts as no point found.
bool carries_point(int status) {
  return status == 1 || status == 2 || status == 5 || status == 7 || status == 8;
}

// The sub-solve's time limit: 120 s, or less when the GOP limit leaves less; 2017 when none is
// left.
int subsolve_time_limit(const GopEqnsolvCall &call, int *limit, double *elapsed) {
  const PackedTimeStamp now = tstamp_now();
  *elapsed = tstamp_seconds(tstamp_diff(&now, &call.start));
  *limit = kSubsolveSeconds;
  // A negative limit means that there is none, so the full 120 s stay.
  if (call.time_limit < 0) return 0;
  // Elapsed time is rounded down, so a started second is not charged. With a limit of 100 s and
  // 30.7 s elapsed, 70 s are left; at 99.9 s there is still 1 s, and from 100 s on the call
  // returns the time limit code.
  const double e = std::floor(*elapsed);
  if (e >= call.time_limit) return ZKERR_TIME_LIMIT;
  *limit = static_cast<int>(std::min<double>(call.time_limit - e, kSubsolveSeconds));
  return 0;
}

// The local solve of the copy; *rc its code, out's status and counters from its record.
int solve_copy(SolverModel *model, SolverModel *r, const GopEqnsolvCall &call, int *status, int *rc,
               GopEqnsolvResult *out) {
  int limit = 0;
  double elapsed = 0;
  // When no time is left, this returns before any solve starts, and the presolve ends with that
  // code.
  ZK_CALL(subsolve_time_limit(call, &limit, &elapsed));
  if (call.om_mip) {
    ZK_CALL(model_set_int_param(r, ZK_IPARAM_MIP_TIMLIM, limit));
    if (call.debug)
      std::fprintf(call.debug, "%d call zksolvemip, time = %f, time_limit = %d\n", 1, elapsed,
                   limit);
    *rc = gopsub_zksolvemip(r, *call.edits, status, model);
    // The counters are added to values the presolve has zeroed. A solve that leaves no record
    // keeps optstat at 0, which carries_point rejects.
    if (const MipSolution *mip = r->mip_solution) {
      out->sim_iters += mip->sim_iters;
      out->bar_iters += mip->bar_iters;
      out->nlp_iters += mip->nlp_iters;
      out->optstat = mip->status;
    }
  } else {
    ZK_CALL(model_set_int_param(r, ZK_IPARAM_SOLVER_TIMLMT, limit));
    if (call.debug)
      std::fprintf(call.debug, "%d call zkoptimize, time = %f, time_limit = %d\n", 2, elapsed,
                   limit);
    *rc = gopsub_zkoptimize(r, solve_request_of(r, 0), nullptr, model);
    if (const LpSolution *lp = r->lp_solution) {
      out->sim_iters += lp->sim_iters;
      out->bar_iters += lp->bar_iters;
      out->nlp_iters += lp->nlp_iters;
      out->optstat = lp->model_status;
    }
  }
  // Two codes leave this function: *rc tells how the local solve went and does not stop the
  // caller, while the return value, from the callback and time check, does.
  return gopbbman_callback_check(model, call.start, call.time_limit);
}

// The found point into the input model: its answer records, its global record and out.
int take_point(SolverModel *model, SolverModel *r, const GopEqnsolvCall &call,
               GopEqnsolvResult *out) {
  // The copy-back comes first because everything below reads the model's own records, not the
  // copy's.
  ZK_CALL(gopbbman_copy_back_solution(r, model, call.om_mip, -1));
  if (!model->gop_solution) ZK_CALL(model_alloc_gopsolution(model));
  const int n = model->num_cols;
  const double *x = nullptr;
  if (call.om_mip) {
    ZK_CALL(gopbbman_gopsol_from_mip(model->mip_solution, model->gop_solution, n));
    // The objective is multiplied by call.sense for the caller: with sense -1 an objective of 12
    // is reported as -12. The model's records keep the value unchanged.
    out->objval = call.sense * model->mip_solution->obj;
    x = model->mip_solution->x;
  } else {
    ZK_CALL(gopbbman_gopsol_from_lp(model->lp_solution, model->gop_solution, n));
    out->objval = call.sense * model->lp_solution->pobj;
    x = model->lp_solution->x;
  }
  // found is set only after a vector has been stored, so found = 1 guarantees that out->x holds
  // num_cols values.
  if (!x) return ZKERR_INTERNAL_ERROR;
  out->x.assign(x, x + n);
  out->found = 1;
  return 0;
}
}  // namespace

int gopbbman_objective_interval(SolverModel *model, double *lo, double *hi) {
  *lo = -1e30;
  *hi = 1e30;
  // The bounds are already at their widest here, so a caller that gets this error still has a
  // valid, if useless, interval.
  if (!model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  const NlpVarTable &vars = model->nlp_code->vars;
  double value = 0;
  // Program 0 is run in interval mode over the variables' lower and upper bounds, which yields a
  // range for the objective and not just its value at the start point.
  return executenlp_run(model, kIntervalMode, kObjectiveProgram, 0, 0, 0, 0, vars.start, vars.lower,
                        vars.upper, &value, nullptr, lo, hi);
}

int gopbbman_objective_is_zero(double lo, double hi, double flttol, double boxtol) {
  // NaN has to be caught first, since std::max could drop it from the comparison below and let a
  // meaningless interval pass.
  if (std::isnan(lo) || std::isnan(hi)) return 0;
  const double spread = std::fabs(gopbbman_reldiff(2, hi, lo, flttol));
  // Both tests are needed. The interval [5, 5] is constant but not zero, and fails the second test
  // with a boxtol of 1e-6; the first rejects intervals whose ends differ too much.
  return spread <= flttol && std::max(std::fabs(lo), std::fabs(hi)) <= boxtol;
}

int gopbbman_objective_is_constant_zero(SolverModel *model, double flttol, double boxtol) {
  double lo = 0, hi = 0;
  // An interval that cannot be computed counts as not zero, so an evaluation error never makes the
  // model look like a pure equation system.
  if (gopbbman_objective_interval(model, &lo, &hi) != 0) return 0;
  return gopbbman_objective_is_zero(lo, hi, flttol, boxtol);
}

int gopbbman_eqnsolv_presolve(SolverModel *model, const GopEqnsolvCall &call, SolverModel **rmodel,
                              int *status, GopEqnsolvResult *out) {
  *out = GopEqnsolvResult{};
  out->inf_row = -1;
  // The copy goes into the caller's pointer and is not deleted here on any path.
  ZK_CALL(convexr_build_relax_model(rmodel, model, 0));
  SolverModel *r = *rmodel;
  if (model->log_cb) model->log_cb(model, "\nSolving an EqnSolv problem\n", model->log_cb_data);
  if (call.debug) std::fprintf(call.debug, "Solving an EqnSolv problem.\n");
  int sub_status = 0, rc = 0;
  ZK_CALL(solve_copy(model, r, call, &sub_status, &rc, out));
  int feasible = 0;
  // The point is the copy's: a copy without a record of its own has none to offer.
  if (rc == 0 && carries_point(out->optstat)) {
    // An integer record takes precedence over a continuous one when the copy has both.
    const int source = r->mip_solution ? kFromMip : kFromLp;
    if (source == kFromMip || r->lp_solution)
      feasible = gopbbman_check_feasibility(r, source, &out->inf_row, &out->infeas);
  }
  if (call.debug)
    std::fprintf(call.debug,
                 "Line %d: End of eqnsolv presolving - flg_nonc_sol=%d inf_row=%d infeas=%e\n",
                 __LINE__, feasible, out->inf_row, out->infeas);
  // Finding no feasible point is not an error: optstat goes back to 0, the copy's solver memory is
  // released, and 0 is returned even if the local solve failed. The caller must look at
  // out->found, and *status is left untouched.
  if (!feasible) {
    if (call.debug)
      std::fprintf(call.debug, "Local pre-solving for eqnsolv: optstat=%d errorcode=%d\n",
                   out->optstat, rc);
    out->optstat = 0;
    model_free_solver_memory(r);
    return 0;
  }
  if (status) *status = out->optstat;
  ZK_CALL(take_point(model, r, call, out));
  if (call.debug) std::fprintf(call.debug, "555-1 Find globally feasible in pre-eqnsolv\n");
  if (model->log_cb)
    model->log_cb(model, "\nFind feasible solution in EqnSolv\n", model->log_cb_data);
  return 0;
}
