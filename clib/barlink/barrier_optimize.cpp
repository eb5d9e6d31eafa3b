// The barrier route: the model's rows and columns handed to our interior-point solver as plain
// arrays with the model's barrier parameters, its point stored in both halves of the
// continuous solution, progress reported at the barrier location after every iteration and
// between the long steps inside one, and, when a basic solution is wanted, crossover to an
// optimal basis.
#include "barlink/barrier_optimize.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "barlink/barrier_arrays.h"
#include "barlink/barrier_crossover.h"
#include "barlink/barrier_params.h"
#include "barlink/cone_rows.h"
#include "core/blas_threads.h"
#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "ext/barrier/ipm.h"
#include "model/callback_dispatch.h"
#include "model/handle_check.h"
#include "model/log_callbacks.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// The LpSolution's barrier word once a barrier solve has ended.
constexpr int32_t kBarrierDone = 3;
// The method word of a barrier solve.
constexpr int32_t kBarrierMethodWord = 4;

// The checks between the long steps of an iteration consult the dispatcher (and so the user's
// callback) only once this long has passed since it was last asked: a small model's iterations
// keep one report each, and a large model's long steps get reports at bounded intervals.
constexpr double kStepReportSeconds = 0.05;

// What the progress receiver needs, and the dispatcher's answer that stopped the run.
struct RunState {
  SolverModel *model;
  int print_level;
  int stop;
  PackedTimeStamp last_dispatch;
};

// Appends " " and `value` in scientific form with `digits` after the point (no locale).
void append_number(std::string &line, double value, int digits) {
  char text[40];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits).ptr;
  line += ' ';
  line.append(text, end);
}

// One log line per iteration: iteration, primal and dual objective, primal and dual
// infeasibility and the complementarity measure.
void log_iteration(SolverModel *model, const barrier::IpmProgress &p) {
  std::string line = "\n" + std::to_string(p.iteration);
  append_number(line, model->obj_sense * p.primal_obj + model->obj_const, 10);
  append_number(line, model->obj_sense * p.dual_obj + model->obj_const, 10);
  append_number(line, p.primal_infeas, 2);
  append_number(line, p.dual_infeas, 2);
  append_number(line, p.mu, 2);
  model_forward_log_line(model, line.c_str());
}

// The nonlinear solvers' block is declared above this layer; the setting is read by id when a
// run starts.
bool solves_as_lp(const SolverModel *model) {
  return model_param_stored(model, ZK_IPARAM_NLP_SOLVE_AS_LP) != 0;
}

double time_limit_of(const SolverModel *model) {
  return model->time_limit ? *model->time_limit : -1.0;
}

// Asks the dispatcher whether the run must stop (time limit, callback, console break); it runs
// the user's callback when it is due.
bool dispatch_stop(RunState &run) {
  SolverModel *model = run.model;
  run.stop =
      callback_dispatch(model, model->lp_solution->start, time_limit_of(model), kLocBarrier, 0);
  run.last_dispatch = tstamp_now();
  return run.stop != 0;
}

// The check before a long step, which `step_seconds` tells how long it is expected to take: the
// time limit always, so that no step starts that would end past it (a step cannot be broken
// off), the dispatcher when it is due.
bool step_stop(RunState &run, const std::function<double()> &step_seconds) {
  const double time_limit = time_limit_of(run.model);
  const PackedTimeStamp now = tstamp_now();
  if (time_limit >= 0 &&
      tstamp_seconds(tstamp_diff(&now, &run.model->lp_solution->start)) + step_seconds() >=
          time_limit) {
    run.stop = kDispatchTimeLimit;
    return true;
  }
  if (tstamp_seconds(tstamp_diff(&now, &run.last_dispatch)) < kStepReportSeconds) return false;
  return dispatch_stop(run);
}

bool report_progress(RunState &run, const barrier::IpmProgress &p) {
  SolverModel *model = run.model;
  LpSolution *sol = model->lp_solution;
  sol->bar_iters = p.iteration;
  sol->ipm_pobj = model->obj_sense * p.primal_obj + model->obj_const;
  sol->ipm_dobj = model->obj_sense * p.dual_obj + model->obj_const;
  sol->ipm_pinfeas = p.primal_infeas;
  sol->ipm_dinfeas = p.dual_infeas;
  if (run.print_level >= 1) log_iteration(model, p);
  return dispatch_stop(run);
}

// The model's barrier parameters as the solver's options; a conic model takes the conic
// tolerances.
barrier::IpmOptions read_options(const SolverModel *model, RunState &run) {
  const BarrierParamBlock *params = model->barrier_params;
  const bool conic = model->num_cones > 0 && !solves_as_lp(model);
  barrier::IpmOptions options;
  options.tol_pfeas = conic ? params->ipm_co_tol_pfeas : params->ipm_tol_pfeas;
  options.tol_dfeas = conic ? params->ipm_co_tol_dfeas : params->ipm_tol_dfeas;
  options.tol_infeas = conic ? params->ipm_co_tol_infeas : params->ipm_tol_infeas;
  options.max_iterations = std::max(0, params->ipm_max_iterations);
  options.threads = std::max(1, params->ipm_num_threads);
  options.progress = [&run](const barrier::IpmProgress &p) { return report_progress(run, p); };
  // Between the long steps of an iteration as well: on a large model one factorization can take
  // seconds, and the callback is due every ZK_DPARAM_CALLBACKFREQ seconds, not per iteration.
  options.interrupted = [&run](const std::function<double()> &step_seconds) {
    return step_stop(run, step_seconds);
  };
  return options;
}

CrossoverTolerances read_crossover_tolerances(const SolverModel *model) {
  const BarrierParamBlock *params = model->barrier_params;
  return {params->ipm_basis_tol_x, params->ipm_basis_tol_s, params->ipm_basis_rel_tol_s};
}

// Stores the interior point in both halves of the solution record, in the model's sense.
void store_point(SolverModel *model, const barrier::IpmResult &r) {
  LpSolution *sol = model->lp_solution;
  const int n = model->num_cols, m = model->num_rows;
  const double sense = model->obj_sense;
  for (int j = 0; j < n; ++j) {
    sol->x[j] = sol->ipm_x[j] = r.x[j];
    sol->dj[j] = sol->ipm_dj[j] = sense * r.reduced_cost[j];
    sol->col_basis[j] = -1;
  }
  for (int i = 0; i < m; ++i) {
    const double rhs = model->rhs ? model->rhs[i] : 0.0;
    sol->slacks[i] = sol->ipm_slacks[i] = rhs - r.row_activity[i];
    sol->y[i] = sol->ipm_y[i] = sense * r.row_dual[i];
    sol->row_basis[i] = -1;
  }
  sol->pobj = sol->ipm_pobj = sense * r.primal_obj + model->obj_const;
  sol->dobj = sol->ipm_dobj = sense * r.dual_obj + model->obj_const;
  sol->pinfeas = sol->ipm_pinfeas = r.primal_infeas;
  sol->dinfeas = sol->ipm_dinfeas = r.dual_infeas;
  // The statuses just written are not a basis: a basis an earlier simplex run left is gone, and
  // only a crossover gives the point one.
  sol->basis_status = kSolStatusNone;
}

// A claim of infeasibility comes without a point, and nothing of an earlier solve may stay in
// the record as this one's: the primal values are 0 (no point; the slacks those of x = 0), the
// row values the multipliers of the certificate (0 when none came), in the model's sense as
// duals are, the column values their terms -(A'y)_j, and no basis. The objective values and
// violations are those of the last iterate, as the progress reports gave them.
void store_claim(SolverModel *model, const barrier::IpmResult &r) {
  LpSolution *sol = model->lp_solution;
  const int n = model->num_cols, m = model->num_rows;
  const bool multipliers = r.row_dual.size() == static_cast<size_t>(m);
  for (int i = 0; i < m; ++i) {
    sol->slacks[i] = sol->ipm_slacks[i] = model->rhs ? model->rhs[i] : 0.0;
    sol->y[i] = sol->ipm_y[i] = multipliers ? model->obj_sense * r.row_dual[i] : 0.0;
    sol->row_basis[i] = -1;
  }
  for (int j = 0; j < n; ++j) {
    const int begin = model->col_begin[j];
    const int end = begin + (model->col_len ? model->col_len[j] : model->col_begin[j + 1] - begin);
    double term = 0.0;
    for (int k = begin; k < end; ++k) term -= model->a_values[k] * sol->y[model->a_rows[k]];
    sol->x[j] = sol->ipm_x[j] = 0.0;
    sol->dj[j] = sol->ipm_dj[j] = term;
    sol->col_basis[j] = -1;
  }
  sol->pobj = sol->ipm_pobj;
  sol->dobj = sol->ipm_dobj;
  sol->pinfeas = sol->ipm_pinfeas;
  sol->dinfeas = sol->ipm_dinfeas;
  sol->basis_status = kSolStatusNone;
}

// The error code of a run the solver or the dispatcher stopped.
int stop_code(const RunState &run) {
  return run.stop == kDispatchTimeLimit ? ZKERR_TIME_LIMIT : ZKERR_USER_INTERRUPT;
}

int status_code(SolverModel *model, barrier::IpmStatus status, const RunState &run) {
  LpSolution *sol = model->lp_solution;
  auto set = [sol](int32_t s) { sol->model_status = sol->ipm_status = s; };
  switch (status) {
    case barrier::IpmStatus::kOptimal:
      set(kSolStatusOptimal);
      sol->primal_status = sol->dual_status = kSolStatusOptimal;
      return 0;
    case barrier::IpmStatus::kPrimalInfeasible:
      set(kSolStatusInfeasible);
      sol->primal_status = kSolStatusInfeasible;
      return 0;
    case barrier::IpmStatus::kDualInfeasible:
      set(kSolStatusInfeasibleOrUnbounded);
      return 0;
    case barrier::IpmStatus::kIterationLimit:
      set(kSolStatusUnknown);
      return ZKERR_ITERATION_LIMIT;
    case barrier::IpmStatus::kStopped:
      set(kSolStatusUnknown);
      return stop_code(run);
    case barrier::IpmStatus::kStalled:
      set(kSolStatusUnknown);
      return ZKERR_STEP_TOO_SMALL;
    case barrier::IpmStatus::kNotConvex:
      set(kSolStatusUnknown);
      return ZKERR_NOT_CONVEX;
    case barrier::IpmStatus::kLibraryMissing:
      set(kSolStatusUnknown);
      return ZKERR_NOT_SUPPORTED;
    default:
      set(kSolStatusNumericalError);
      return ZKERR_NUMERIC_INSTABILITY;
  }
}

int run_barrier(SolverModel *model, int print_level, CrossoverCleanup cleanup) {
  LpSolution *sol = model->lp_solution;
  const barrier::LpArrays arrays = barlink_lp_arrays(model);
  RunState run{model, print_level, 0, tstamp_now()};
  // A model solved as its linear part hands over its matrix and costs only.
  const bool as_lp = solves_as_lp(model);
  const barrier::IpmResult r = barrier::solve(
      arrays.view(), as_lp ? barrier::QuadraticData{} : barlink_quadratic_data(model),
      as_lp ? barrier::ConeData{} : barlink_cone_data(model), read_options(model, run));
  sol->bar_iters = r.iterations;
  sol->method = kBarrierMethodWord;
  // A solve that could not run because a library is missing says which, whatever the print
  // level: without it the error code alone would not tell the user what to install.
  if (!r.message.empty()) model_forward_log_line(model, ("\n" + r.message).c_str());
  const bool has_point = r.x.size() == static_cast<size_t>(model->num_cols);
  if (has_point) store_point(model, r);
  if (r.status == barrier::IpmStatus::kPrimalInfeasible && !has_point) store_claim(model, r);
  int rc = status_code(model, r.status, run);
  // A barrier that stalled short of its tolerances still hands its point to the crossover: the
  // simplex started from it ends at an optimal basis all the same, only with more pivots.
  const bool stalled = r.status == barrier::IpmStatus::kStalled && has_point;
  if (r.status != barrier::IpmStatus::kOptimal && !stalled) return rc;
  // A basis means something for a linear program only.
  const bool linear = as_lp || (model->qc_nz == 0 && model->num_cones == 0);
  if (model->lp_params->solver_ipmsol != 0 || !linear || !cleanup) return rc;
  return barlink_crossover(model, cleanup);
}

}  // namespace

int barlink_crossover(SolverModel *model, CrossoverCleanup cleanup) {
  const int rc = barrier_crossover(model, read_crossover_tolerances(model), cleanup);
  model->lp_solution->method = kBarrierMethodWord;
  return rc;
}

int barlink_optimize(SolverModel *model, int print_level, int /*presolve_level*/,
                     CrossoverCleanup cleanup) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!model->lp_solution && model_alloc_lpsolution(model) != 0) return ZKERR_OUT_OF_MEMORY;
  if (model_alloc_lpsolution_extra(model) != 0) return ZKERR_OUT_OF_MEMORY;
  LpSolution *sol = model->lp_solution;
  sol->barrier_state = kBarrierRunning;
  // The Cholesky factorizations' BLAS gets the barrier's thread count (one by default). The
  // factorization library is loaded first, so that the OpenMP run time it brings is held too;
  // when it cannot be loaded, the solve reports why.
  barrier::load_factor_library(nullptr);
  BlasThreadScope blas(model->barrier_params->ipm_num_threads);
  if (model->qc_nz > 0) barlink_detect_cone_rows(model);
  const int rc = run_barrier(model, print_level, cleanup);
  sol->barrier_state = kBarrierDone;
  return rc;
}
