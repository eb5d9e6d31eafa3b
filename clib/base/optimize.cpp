// ZKoptimize: the optimization dispatch for continuous models. It picks the route (the bound
// rule for models without rows or columns, the barrier for method 3 on a linear model, else
// the primal or dual simplex), measures the result on the model's own data, makes the closing
// progress reports and keeps the model's last-solve error. No exception leaves it.
//
// Routes not built yet answer as follows: a quadratic, conic or nonlinear model gives 2029
// unless ZK_IPARAM_NLP_SOLVE_AS_LP asks for its linear part; the nonlinear method (4) solves a
// linear model by the dual simplex, and the method word reports the dual simplex.
#include "base/optimize.h"

#include <new>

#include "base/callback_dispatch.h"
#include "base/lp_solution_check.h"
#include "base/model_stats.h"
#include "base/param_blocks.h"
#include "base/solution_records.h"
#include "base/solver_model.h"
#include "base/timestamp.h"
#include "simplex/simplex_run.h"
#include "zunka.h"

namespace {

// Methods of ZKoptimize.
constexpr int kMethodFree = 0;
constexpr int kMethodPrimal = 1;
constexpr int kMethodBarrier = 3;
constexpr int kMethodNonlinear = 4;

// A claimed optimum whose recomputed violations, relative to the data they concern, pass this
// is not reported as optimal.
constexpr double kTrustedViolation = 1e-6;

// A solve the user started: the closing reports are forced for it.
bool is_user_solve(const SolverModel *model) {
  return !model_is_working_copy(model) && model->parent_model == nullptr;
}

// Makes the continuous solution fit the model. An existing record is resized rather than made
// afresh, because the basis it holds (basic optimal, or loaded) is the next solve's start.
int prepare_solution(SolverModel *model) {
  int rc = model->lp_solution ? model_resize_lpsolution(model) : model_alloc_lpsolution(model);
  if (rc != 0) return rc;
  LpSolution *sol = model->lp_solution;
  sol->model_status = kSolStatusUnknown;
  sol->start = tstamp_now();
  sol->method = -1;  // a solve has started and produced nothing yet
  sol->pinfeas = sol->dinfeas = 0;
  sol->sim_iters = sol->bar_iters = sol->nlp_iters = 0;
  return 0;
}

void log_line(SolverModel *model, const char *text) {
  if (model->log_cb) model->log_cb(model, text, model->log_cb_data);
}

bool is_early_stop(int rc) {
  return rc == ZKERR_ITERATION_LIMIT || rc == ZKERR_TIME_LIMIT || rc == ZKERR_USER_INTERRUPT;
}

// measure_once's answer when a claimed optimum fails the check and may be cleaned up.
constexpr int kNeedsCleanup = -1;

// Measures the solution on the model: objective and infeasibilities recomputed; after an early
// stop the statuses of the point reached; a claimed optimum that fails the check is refused
// (status 11, 2019), or, when `may_retry`, answered with kNeedsCleanup.
int measure_once(SolverModel *model, int rc, bool may_retry) {
  LpSolution *sol = model->lp_solution;
  LpCheck check{};
  int check_rc = lp_check_solution(model, sol, model->lp_params->solver_feastol, &check);
  if (check_rc != 0) return check_rc;
  sol->pobj = check.objective;
  sol->pinfeas = check.primal_violation;
  sol->dinfeas = check.dual_violation;
  const bool primal_ok = check.relative_primal_violation <= kTrustedViolation;
  const bool dual_ok = check.relative_dual_violation <= kTrustedViolation;
  if (is_early_stop(rc)) {
    // What the point reached is worth, measured rather than taken from the solver.
    sol->model_status = sol->primal_status = primal_ok ? kSolStatusFeasible : kSolStatusUnknown;
    sol->dual_status = dual_ok ? kSolStatusFeasible : kSolStatusUnknown;
    return rc;
  }
  if (sol->model_status != kSolStatusBasicOptimal) return rc;
  sol->dobj = sol->pobj;
  if (primal_ok && dual_ok) return rc;
  if (may_retry) return kNeedsCleanup;
  log_line(model, "\nThe solution found fails the optimality check on the original model.");
  sol->model_status = kSolStatusNumericalError;
  // The row to name is the one whose side the solution breaks most, when a row fails at all.
  sol->error_row = primal_ok || check.worst_row < 0 ? kErrorRowUnknown : check.worst_row;
  sol->primal_status = sol->dual_status = kSolStatusUnknown;
  sol->basis_status = kSolStatusDataChanged;
  return ZKERR_NUMERIC_INSTABILITY;
}

// The primal simplex without scaling, from the basis reached: the usual cure when the scaled
// problem was solved but the model itself is left slightly infeasible.
int cleanup_run(SolverModel *model) {
  LpParamBlock *lp = model->lp_params;
  const int32_t scaling = lp->lp_scale;
  const double iterations = model->lp_solution->sim_iters;
  lp->lp_scale = 0;
  int rc = simplex_solve(model, SimplexMethod::kPrimal);
  lp->lp_scale = scaling;
  model->lp_solution->sim_iters += iterations;
  return rc;
}

// Measures the solution; a claimed optimum of the simplex that fails gets one cleanup run.
int measure_solution(SolverModel *model, int rc) {
  const bool by_simplex = model->num_rows > 0 && model->num_cols > 0;
  rc = measure_once(model, rc, by_simplex);
  if (rc != kNeedsCleanup) return rc;
  rc = cleanup_run(model);
  if (rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR) return rc;
  return measure_once(model, rc, false);
}

// ZK_IPARAM_PROB_TO_SOLVE: 0 lets the optimizer choose (it solves the model as it stands), 1
// the model itself, 2 its explicit dual.
constexpr int32_t kSolveTheDual = 2;

bool takes_dual_route(const SolverModel *model) {
  return model->lp_params->prob_to_solve == kSolveTheDual && model_is_linear(model);
}

int run_route(SolverModel *model, int method, int *location) {
  if (model->num_rows == 0 || model->num_cols == 0) {
    *location = kLocPrimalSimplex;
    return optimize_bound_rule(model);
  }
  const bool barrier = method == kMethodBarrier && model_is_linear(model);
  const bool primal = method == kMethodPrimal;
  *location = barrier ? kLocBarrier : primal ? kLocPrimalSimplex : kLocDualSimplex;
  // The dual is solved by the method asked for, the barrier among them.
  if (takes_dual_route(model)) return optimize_via_dual(model, method);
  if (barrier) return optimize_barrier(model);
  return simplex_solve(model, primal ? SimplexMethod::kPrimal : SimplexMethod::kDual);
}

// The closing progress reports, the elapsed time and the last-solve error.
void close_solve(SolverModel *model, int location, int rc) {
  LpSolution *sol = model->lp_solution;
  if (sol) {
    const int force = is_user_solve(model) ? 1 : 0;
    sol->final_report = 1;
    callback_dispatch(model, sol->start, -1.0, location, force);
    if (!model->global_work) callback_dispatch(model, sol->start, -1.0, kLocSolveEnd, force);
    sol->final_report = 0;
    PackedTimeStamp now = tstamp_now();
    sol->elapsed = tstamp_diff(&now, &sol->start);
  }
  const LpParamBlock *lp = model->lp_params;
  if ((lp->lp_printlevel > 0 || model->nlp_params->nlp_printlevel > 0) && model->log_cb &&
      !model_is_working_copy(model)) {
    model->log_cb(model, "\n", model->log_cb_data);
    model_report_solver_stats(model);
  }
  model->last_solve_error = rc == ZKERR_OUT_OF_MEMORY || is_early_stop(rc) ? rc : 0;
}

int optimize_model(SolverModel *model, int method) {
  if (method < kMethodFree || method > kMethodNonlinear) return ZKERR_UNKNOWN_SOLVER;
  if (model->status == kModelStatusNoData) return ZKERR_MODEL_NOT_LOADED;
  if (!model_is_linear(model) && model->nlp_params->nlp_solve_as_lp == 0)
    return ZKERR_NOT_SUPPORTED;
  BreakScope breaks(model);
  int rc = prepare_solution(model);
  int location = kLocDualSimplex;
  if (rc == 0) rc = run_route(model, method, &location);
  if (rc != ZKERR_OUT_OF_MEMORY && rc != ZKERR_INTERNAL_ERROR) rc = measure_solution(model, rc);
  close_solve(model, location, rc);
  return rc;
}

}  // namespace

bool model_is_linear(const SolverModel *model) {
  return model->qc_nz == 0 && model->num_cones == 0 && model->nlp_nz == 0 &&
         model->nlp_obj_nz == 0 && !model->instr_loaded;
}

extern "C" ZK_API int ZKoptimize(SolverModel *model, int method, int *status) {
  if (!model) return ZKERR_NULL_POINTER;
  int rc;
  try {
    rc = optimize_model(model, method);
  } catch (const std::bad_alloc &) {
    rc = ZKERR_OUT_OF_MEMORY;
    model->last_solve_error = rc;
  } catch (...) {
    rc = ZKERR_INTERNAL_ERROR;
  }
  if (status) *status = model->lp_solution ? model->lp_solution->model_status : kSolStatusUnknown;
  return rc;
}
