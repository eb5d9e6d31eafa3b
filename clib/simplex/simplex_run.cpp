// Primal and dual simplex runs: the model's parameters read once at the start, progress through
// the dispatcher, and the outcome turned into the continuous solution's statuses and error codes.
#include "simplex/simplex_run.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/blas_threads.h"
#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "model/callback_dispatch.h"
#include "model/log_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_scale.h"
#include "simplex/simplex_settings.h"
#include "simplex/simplex_sync.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

// Sums of infeasibilities at or below this count as feasible when a run stops early.
constexpr double kFeasibleSum = 1e-9;

// What the iteration hook needs.
struct RunContext {
  SolverModel *model;
  SimplexWork *work;
  const SimplexSettings *settings;
  // Handed unchanged to callback_dispatch on each iteration; it can differ from the method's own
  // location when the simplex finishes another solver's work.
  int location;
  // Kept here because the engine reports only that it was stopped; statuses_of reads this to tell
  // a time limit from an interrupt.
  int stop;  // the dispatcher's non-zero answer that stopped the run
};

// Turns the engine's minimised objective into the model's: with sense -1 and constant 5, an engine
// value of -12 becomes 17. engine_settings maps the cut-off the opposite way, so the two must
// change together.
double model_objective(const SimplexWork *w, const SolverModel *model, double engine_objective) {
  return w->sense * engine_objective + model->obj_const;
}

// Called by the engine during the run. It refreshes the work record before dispatching, so that a
// callback reading the record sees this iteration; a return of 1 asks the engine to stop.
int on_iteration(void *data, const LpiProgress *progress) {
  auto *ctx = static_cast<RunContext *>(data);
  SimplexWork *w = ctx->work;
  if (progress->phase_one)
    w->phase1_iters += 1;
  else
    w->phase2_iters += 1;
  // The engine reports a single objective, so the primal and dual values are the same during a
  // run.
  w->cur_pobj = w->cur_dobj = model_objective(w, ctx->model, progress->objective);
  w->cur_pinf = progress->primal_infeasibility;
  w->cur_dinf = progress->dual_infeasibility;
  int answer = callback_dispatch(ctx->model, w->start, ctx->settings->time_limit, ctx->location, 0);
  if (answer == 0) return 0;
  ctx->stop = answer;
  return 1;
}

// `data` is the model given to lpi_set_log_hook. The line break goes in front of the text, as in
// the library's other log lines.
void forward_engine_line(void *data, const char *line) {
  std::string text = "\n";
  text += line;
  model_forward_log_line(data, text.c_str());
}

// Seconds left of the solve's time limit (negative: none).
double remaining_seconds(const SimplexWork *w, double time_limit) {
  if (time_limit < 0) return -1.0;
  PackedTimeStamp now = tstamp_now();
  double left = time_limit - tstamp_seconds(tstamp_diff(&now, &w->start));
  // A spent limit must not come out negative, which would read as no limit: with a limit of 10 and
  // 10.5 seconds gone, the engine gets 1e-9 instead of -0.5.
  return left > 0 ? left : 1e-9;
}

// Translates the run's settings into the engine's terms, where -1 stands for no limit and the
// objective is minimised without its constant.
LpiSettings engine_settings(const SimplexWork *w, const SolverModel *model,
                            const SimplexSettings &settings) {
  LpiSettings s{};
  const bool no_limit = settings.iter_limit >= kNoLimit;
  s.iteration_limit = no_limit ? -1.0 : std::floor(settings.iter_limit);
  s.time_limit = remaining_seconds(w, settings.time_limit);
  s.use_cutoff = settings.use_cutoff;
  // The inverse of model_objective: with sense -1 and constant 5, a cut-off of 17 becomes -12,
  // which can be compared directly with the engine's objective.
  s.cutoff = w->sense * (settings.cutoff - model->obj_const);
  s.primal_tolerance = settings.feastol;
  s.dual_tolerance = settings.opttol;
  s.scaling = settings.scaling;
  s.primal_pricing = settings.primal_pricing;
  s.dual_pricing = settings.dual_pricing;
  s.refactor_frequency = settings.refactor_frequency;
  s.log_level = settings.print_level >= 2 && model->log_cb ? 1 : 0;
  s.search_relaxation = settings.search_relaxation;
  return s;
}

// The null test has to come first, since the tests after it read the record.
bool needs_new_work(const SolverModel *model, const SimplexSettings &settings) {
  const SimplexWork *w = model->simplex_work;
  return !w || w->no_reuse || w->num_cols != model->num_cols || w->num_rows != model->num_rows ||
         settings.restart;
}

// Leaves the record and its engine ready to run. A kept record goes on from its own basis; only
// the counters and the clock start afresh.
int prepare_work(SolverModel *model, const SimplexSettings &settings) {
  if (needs_new_work(model, settings)) {
    int rc = simplex_build_work(model, settings);
    if (rc != 0) return rc;
    // A restart ignores every earlier basis.
    if (settings.restart) model->simplex_work->basis_invalid = 1;
  }
  // Read only now, because the build above may have put a new record in the model.
  SimplexWork *w = model->simplex_work;
  // The clock is that of the whole solve, so time spent before this run counts against the limit.
  w->start = model->lp_solution->start;
  w->phase1_iters = w->phase2_iters = 0;
  w->cur_pinf = w->cur_dinf = 0;
  // Must come last: it loads or updates the engine, and it consumes basis_invalid, which makes a
  // restart begin from the slack basis.
  return simplex_sync_engine(w, model);
}

// The four status words go into the LpSolution; `error` is what the solve returns.
struct Statuses {
  int32_t model, primal, dual, basis;
  int error;
};

// Statuses of a run that stopped before its end: what the basis it stopped at is worth.
Statuses stopped_statuses(const LpiRunResult &r, int error) {
  // A sum of 5e-10 counts as feasible, one of 1e-8 as unknown.
  int32_t primal =
      r.sum_primal_infeasibility <= kFeasibleSum ? kSolStatusFeasible : kSolStatusUnknown;
  int32_t dual = r.sum_dual_infeasibility <= kFeasibleSum ? kSolStatusFeasible : kSolStatusUnknown;
  // The model's status repeats the primal one, so a dual feasible but primal infeasible stop
  // leaves the model unknown.
  return {primal, primal, dual, kSolStatusDataChanged, error};
}

Statuses statuses_of(const LpiRunResult &r, const RunContext &ctx, bool dual_method) {
  switch (r.outcome) {
    case LpiOutcome::kOptimal:
      return {kSolStatusBasicOptimal, kSolStatusBasicOptimal, kSolStatusBasicOptimal,
              kSolStatusBasicOptimal, 0};
    case LpiOutcome::kPrimalInfeasible:
      // The dual simplex proves infeasibility with a dual ray from a dual feasible basis.
      return {kSolStatusInfeasible, kSolStatusInfeasible,
              dual_method ? kSolStatusUnbounded : kSolStatusUnknown, kSolStatusDataChanged, 0};
    case LpiOutcome::kUnbounded:
      return {kSolStatusUnbounded, kSolStatusUnbounded, kSolStatusInfeasible, kSolStatusDataChanged,
              0};
    // Reaching the cut-off is a normal end, so the error code is 0.
    case LpiOutcome::kCutoff:
      return {kSolStatusCutoff, kSolStatusUnknown, kSolStatusFeasible, kSolStatusDataChanged, 0};
    case LpiOutcome::kIterationLimit:
      return stopped_statuses(r, ZKERR_ITERATION_LIMIT);
    case LpiOutcome::kTimeLimit:
      return stopped_statuses(r, ZKERR_TIME_LIMIT);
    case LpiOutcome::kStopped:
      // The dispatcher may itself have seen the time limit pass; any other non-zero answer counts
      // as a user interrupt.
      return stopped_statuses(
          r, ctx.stop == kDispatchTimeLimit ? ZKERR_TIME_LIMIT : ZKERR_USER_INTERRUPT);
    case LpiOutcome::kNumericalTrouble:
      return {kSolStatusNumericalError, kSolStatusUnknown, kSolStatusUnknown, kSolStatusDataChanged,
              ZKERR_NUMERIC_INSTABILITY};
    case LpiOutcome::kUnknown:
      break;
  }
  return {kSolStatusUnknown, kSolStatusUnknown, kSolStatusUnknown, kSolStatusDataChanged,
          ZKERR_NUMERIC_INSTABILITY};
}

// Keeps the multipliers that prove a run's claim of infeasibility, when the engine finds them.
void keep_infeasibility_proof(SimplexWork *w, bool infeasible) {
  // Cleared on every run, so that multipliers from an earlier run never stand beside a new
  // outcome. An empty vector means there is no proof.
  w->farkas.clear();
  if (!infeasible) return;
  w->farkas.resize(w->num_rows);
  if (lpi_get_infeasibility_proof(w->lpi, w->farkas.data()) != 0) w->farkas.clear();
}

void fill_solution(SolverModel *model, const LpiRunResult &r, const Statuses &st,
                   SimplexMethod method) {
  const SimplexWork *w = model->simplex_work;
  LpSolution *sol = model->lp_solution;
  // Comes before the assignments below, so that this run's statuses, objectives and counts are the
  // ones that remain.
  putsolution(model);
  sol->model_status = st.model;
  sol->primal_status = st.primal;
  sol->dual_status = st.dual;
  sol->basis_status = st.basis;
  sol->error_row = kErrorRowUnknown;
  sol->pobj = sol->dobj = model_objective(w, model, r.objective);
  sol->sim_iters = r.iterations;
  sol->bar_iters = sol->nlp_iters = 0;
  // Gives 2 for the primal and 3 for the dual simplex.
  sol->method = (method == SimplexMethod::kPrimal ? 1 : 2) + 1;
  sol->refactor_total = r.refactorizations;
  sol->refactor_stb = r.stability_refactorizations;
  sol->refactor_ok = r.refactorizations - r.stability_refactorizations;
}

}  // namespace

int simplex_solve(SolverModel *model, SimplexMethod method) {
  const bool dual = method == SimplexMethod::kDual;
  return simplex_solve_at(model, method, dual ? kLocDualSimplex : kLocPrimalSimplex);
}

namespace {

// simplex_solve_at, from the point `col_value`, `row_activity` when given (then by the primal
// simplex).
int solve_run(SolverModel *model, SimplexMethod method, const double *col_value,
              const double *row_activity, int location) {
  // The engine's LAPACK calls would otherwise start a BLAS thread per core.
  BlasThreadScope blas;
  const SimplexSettings run_settings = simplex_read_settings(model);
  int rc = prepare_work(model, run_settings);
  if (rc != 0) return rc;
  SimplexWork *w = model->simplex_work;
  const bool dual = method == SimplexMethod::kDual;
  RunContext ctx{model, w, &run_settings, location, 0};
  // Built after prepare_work, so that the time spent building and loading is already taken off the
  // remaining seconds.
  LpiSettings settings = engine_settings(w, model, run_settings);
  // Set on every run, since the engine is kept with the record and could still hold the hook of an
  // earlier, more verbose run.
  lpi_set_log_hook(w->lpi, settings.log_level > 0 ? forward_engine_line : nullptr, model);
  LpiRunResult result{};
  rc = col_value ? lpi_solve_from_point(w->lpi, col_value, row_activity, &settings, on_iteration,
                                        &ctx, &result)
                 : lpi_solve(w->lpi, dual ? LpiMethod::kDual : LpiMethod::kPrimal, &settings,
                             on_iteration, &ctx, &result);
  // An engine failure leaves before the LpSolution is filled.
  if (rc != 0) return rc;
  w->ran = true;
  w->held_run = result.held;
  // The primal simplex learns of the cut-off only at its end.
  if (result.outcome == LpiOutcome::kOptimal && settings.use_cutoff &&
      result.objective > settings.cutoff)
    result.outcome = LpiOutcome::kCutoff;
  // Must precede simplex_read_ray, which relies on the statuses and basis positions stored here.
  simplex_read_back(w);
  simplex_read_ray(w, model, result.outcome == LpiOutcome::kUnbounded);
  keep_infeasibility_proof(w, result.outcome == LpiOutcome::kPrimalInfeasible);
  w->counter += 1;
  // Only the first run on a record is measured, and only after it, when the engine can have scale
  // factors to give.
  if (w->counter == 1) simplex_scale_lp(model, run_settings.print_level);
  w->refactor_total = result.refactorizations;
  w->refactor_stb = result.stability_refactorizations;
  w->refactor_ok = result.refactorizations - result.stability_refactorizations;
  w->cur_pobj = w->cur_dobj = model_objective(w, model, result.objective);
  w->cur_pinf = result.sum_primal_infeasibility;
  w->cur_dinf = result.sum_dual_infeasibility;
  Statuses st = statuses_of(result, ctx, dual);
  fill_solution(model, result, st, method);
  return st.error;
}

}  // namespace

int simplex_solve_at(SolverModel *model, SimplexMethod method, int location) {
  return solve_run(model, method, nullptr, nullptr, location);
}

int simplex_solve_from_point(SolverModel *model, const double *col_value,
                             const double *row_activity, int location) {
  // Passing kPrimal also fixes the method word at 2 and leaves the dual status unknown when the
  // run proves infeasibility.
  return solve_run(model, SimplexMethod::kPrimal, col_value, row_activity, location);
}

// Works only on values the engine still holds, and returns false without touching the LpSolution
// whenever a check fails or the step brings no gain.
bool simplex_refine_primal(SolverModel *model) {
  SimplexWork *w = model->simplex_work;
  LpSolution *sol = model->lp_solution;
  if (!w || !sol || !sol->x || !w->lpi || !lpi_has_problem(w->lpi) ||
      w->num_cols != model->num_cols)
    return false;
  // The record may hold an earlier run's values (the barrier or a presolved solve made this
  // solution): only its own solution is refined.
  std::vector<double> x(static_cast<size_t>(w->num_cols));
  lpi_get_primal(w->lpi, x.data(), nullptr);
  // The comparison is exact on purpose: values merely close to the engine's may come from another
  // solver.
  if (!std::equal(x.begin(), x.end(), sol->x)) return false;
  bool refined = false;
  if (lpi_refine_primal(w->lpi, &refined) != 0 || !refined) return false;
  putsolution(model);
  return true;
}
