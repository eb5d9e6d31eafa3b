// ZKoptimize: the optimization dispatch for continuous models. It takes the route that the
// model's class, the method and the parameters call for (optimize_routes.h), refuses before
// touching the stored solution when that route's solver is not built, lends the cut pool's rows
// to the model for the solve, measures a linear route's result on the model's own data and
// retries it with another method or scaling on numerical trouble, checks a verdict of
// infeasibility or unboundedness by its certificate (settling one that fails), makes the closing
// progress reports and keeps the model's last-solve error. No exception leaves it.
#include "dispatch/optimize.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "core/blas_threads.h"
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "dispatch/optimize_routes.h"
#include "dispatch/verdict_check.h"
#include "model/callback_dispatch.h"
#include "model/cut_pool.h"
#include "model/handle_check.h"
#include "model/lp_solution_check.h"
#include "model/model_stats.h"
#include "model/nlp_code.h"
#include "model/number_check.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_run.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

// A claimed optimum whose recomputed violations, relative to the data they concern, or whose
// objective gap (relative to the objective) exceed this is not reported as optimal.
constexpr double kTrustedViolation = 1e-6;
// The same for the gap of multipliers within the optimality tolerance, which the rows often cut
// short (lp_solution_check.h).
constexpr double kTrustedToleratedGap = 1e-4;

// A solve the user started: the closing reports are forced for it.
bool is_user_solve(const SolverModel *model) {
  return !model_is_working_copy(model) && model->parent_model == nullptr;
}

// No run of this optimization has been made on the model's simplex record yet.
void forget_runs(SolverModel *model) {
  if (SimplexWork *w = model->simplex_work) w->ran = w->held_run = false;
}

// Makes the continuous solution fit the model. An existing record is resized rather than made
// afresh, because the basis it holds (basic optimal, or loaded) is the next solve's start.
int prepare_solution(SolverModel *model) {
  ZK_CALL(model->lp_solution ? model_resize_lpsolution(model) : model_alloc_lpsolution(model));
  LpSolution *sol = model->lp_solution;
  sol->model_status = kSolStatusUnknown;
  sol->start = tstamp_now();
  sol->method = -1;  // a solve has started and produced nothing yet
  sol->pinfeas = sol->dinfeas = 0;
  sol->sim_iters = sol->bar_iters = sol->nlp_iters = 0;
  forget_runs(model);
  return 0;
}

void log_line(SolverModel *model, const char *text) {
  if (model->log_cb) model->log_cb(model, text, model->log_cb_data);
}

bool is_early_stop(int rc) {
  return rc == ZKERR_ITERATION_LIMIT || rc == ZKERR_TIME_LIMIT || rc == ZKERR_USER_INTERRUPT;
}

// The measure of the solution when the run just made returned the optimum the engine held and
// that optimum was measured before, with the same data the engine does not hold: the solution
// and everything else the measure reads are as they were then.
bool held_measure(const SolverModel *model, LpCheck *check) {
  const SimplexWork *w = model->simplex_work;
  if (!w || !w->ran || !w->held_run || !w->held_measure.valid) return false;
  const SimplexWork::HeldMeasure &h = w->held_measure;
  if (h.obj_const != model->obj_const || h.feastol != model->lp_params->solver_feastol ||
      h.opttol != model->lp_params->solver_opttol || h.obj_sense != model->obj_sense)
    return false;
  *check = h.check;
  return true;
}

// Keeps the measure of the solution of the run just made while the engine holds it as its
// optimum (a measure of anything else is not kept).
void keep_measure(SolverModel *model, const LpCheck &check) {
  SimplexWork *w = model->simplex_work;
  if (!w) return;
  SimplexWork::HeldMeasure &h = w->held_measure;
  h.valid = w->ran && w->lpi && lpi_holds_optimum(w->lpi);
  if (!h.valid) return;
  h.obj_const = model->obj_const;
  h.feastol = model->lp_params->solver_feastol;
  h.opttol = model->lp_params->solver_opttol;
  h.obj_sense = model->obj_sense;
  h.check = check;
}

// measure_once's answer when a claimed optimum fails the check and may be cleaned up.
constexpr int kNeedsCleanup = -1;

// Measures the solution on the model: objective and infeasibilities recomputed; after an early
// stop the statuses of the point reached; a claimed optimum that fails the check (an interior one
// on its primal side only) is refused (status 11, 2019), or, when `may_retry`, answered with
// kNeedsCleanup.
int measure_once(SolverModel *model, int rc, bool may_retry) {
  LpSolution *sol = model->lp_solution;
  LpCheck check{};
  if (!held_measure(model, &check)) {
    CheckColumns columns;
    const bool compact = simplex_check_columns(model, &columns);
    const int check_rc = lp_check_solution(model, sol, model->lp_params->solver_feastol, &check,
                                           compact ? &columns : nullptr);
    if (check_rc != 0) return check_rc;
    keep_measure(model, check);
  }
  sol->pobj = check.objective;
  sol->pinfeas = check.primal_violation;
  sol->dinfeas = check.dual_violation;
  const bool primal_ok = check.relative_primal_violation <= kTrustedViolation;
  const bool dual_ok = check.relative_dual_violation <= kTrustedViolation &&
                       check.relative_gap <= kTrustedViolation &&
                       check.relative_tolerated_gap <= kTrustedToleratedGap;
  if (is_early_stop(rc)) {
    // What the point reached is worth, measured rather than taken from the solver.
    sol->model_status = sol->primal_status = primal_ok ? kSolStatusFeasible : kSolStatusUnknown;
    sol->dual_status = dual_ok ? kSolStatusFeasible : kSolStatusUnknown;
    return rc;
  }
  if (sol->model_status == kSolStatusOptimal) {
    // An interior optimum is measured on its rows and bounds alone: its reduced costs are those
    // of a point off the vertices. Its method's own measure is relative to the largest
    // right-hand side, under which a small row can be left violated by far more than its size.
    if (primal_ok) return rc;
  } else {
    if (sol->model_status != kSolStatusBasicOptimal) return rc;
    sol->dobj = sol->pobj;
    if (primal_ok && dual_ok) return rc;
  }
  if (may_retry) return kNeedsCleanup;
  log_line(model, "\nThe solution found fails the optimality check on the original model.");
  sol->model_status = kSolStatusNumericalError;
  // The row to name is the one whose side the solution breaks most, when a row fails at all.
  sol->error_row = primal_ok || check.worst_row < 0 ? kErrorRowUnknown : check.worst_row;
  sol->primal_status = sol->dual_status = kSolStatusUnknown;
  sol->basis_status = kSolStatusDataChanged;
  return ZKERR_NUMERIC_INSTABILITY;
}

// A point the barrier left without a basis (no crossover ran, or it stalled short of one).
bool holds_interior_point(const LpSolution *sol) {
  return sol->bar_iters > 0 && sol->basis_status == kSolStatusNone;
}

// The primal simplex without scaling, from the basis reached: the usual cure when the scaled
// problem was solved but the model itself is left slightly infeasible. A measured interior
// point (`interior`) has no basis to start from: it is crossed over under the request's own
// scaling, as after a barrier run. The iterations of the run it cleans up still count.
int cleanup_run(SolverModel *model, const SolveRequest &request, bool interior) {
  const double iterations = model->lp_solution->sim_iters;
  const double barrier_iterations = model->lp_solution->bar_iters;
  SolveRequest cleanup = request;
  if (!interior) cleanup.lp_scale = 0;
  int rc = 0;
  {
    const SolveRequestScope scope(model, cleanup);
    rc = interior ? optimize_crossover_from_point(model)
                  : simplex_solve(model, SimplexMethod::kPrimal);
  }
  model->lp_solution->sim_iters += iterations;
  model->lp_solution->bar_iters = barrier_iterations;
  return rc;
}

// measure_once, with one step of iterative refinement of a simplex solution that fails before
// the failure counts.
int measure_refined(SolverModel *model, int rc, bool may_retry) {
  const int measured = measure_once(model, rc, true);
  if (measured != kNeedsCleanup) return measured;
  if (simplex_refine_primal(model)) {
    const int again = measure_once(model, rc, true);
    if (again != kNeedsCleanup) return again;
  }
  return may_retry ? kNeedsCleanup : measure_once(model, rc, false);
}

// Measures the solution; a claimed optimum of the simplex that fails is refined, and if it still
// fails gets one cleanup run.
int measure_solution(SolverModel *model, const SolveRequest &request, int rc) {
  const bool by_simplex = model->num_rows > 0 && model->num_cols > 0;
  // A barrier that stalled short of its tolerances without crossover left a point worth
  // finishing from rather than a failure.
  const bool stalled =
      rc == ZKERR_STEP_TOO_SMALL && by_simplex && holds_interior_point(model->lp_solution);
  rc = stalled ? kNeedsCleanup : measure_refined(model, rc, by_simplex);
  if (rc != kNeedsCleanup) return rc;
  rc = cleanup_run(model, request, holds_interior_point(model->lp_solution));
  if (rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR) return rc;
  return measure_refined(model, rc, false);
}

// ---- The numerical fall-back loop -----------------------------------------------------------

std::atomic<int> g_injected_trouble{0};

// A run of the route, measured on the model's linear data when the route is a linear one.
int run_and_measure(SolverModel *model, OptimizeRoute route, const SolveRequest &request) {
  if (g_injected_trouble.load() > 0 && g_injected_trouble.fetch_sub(1) > 0) {
    model->lp_solution->model_status = kSolStatusNumericalError;
    return ZKERR_NUMERIC_INSTABILITY;
  }
  int rc = 0;
  forget_runs(model);
  {
    const SolveRequestScope scope(model, request);
    rc = optimize_run_route(model, route, request);
  }
  if (rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR) return rc;
  // Quadratic terms and cones are not in the linear data the measure reads.
  const bool solved_as_lp = model_is_linear(model) || request.solve_as_lp != 0;
  return optimize_route_is_linear(route) && solved_as_lp ? measure_solution(model, request, rc)
                                                         : rc;
}

bool is_numerical_trouble(const SolverModel *model, int rc) {
  return rc == ZKERR_NUMERIC_INSTABILITY ||
         model->lp_solution->model_status == kSolStatusNumericalError;
}

// The other simplex method for a retry: the primal after the dual (or the barrier), the dual
// after the primal.
int other_method(int method) {
  return method == kMethodPrimal ? kMethodDual : kMethodPrimal;
}

// A retry starts cold: the basis and factorization that ran into trouble are dropped.
void forget_start(SolverModel *model) {
  model_release_simplex_work(model);
  model->lp_solution->basis_status = kSolStatusNone;
}

// One retry of the fall-back: the method, the scaling and the feasibility tolerance it runs with.
struct Retry {
  int method;
  int32_t scaling;
  double feas_tol;
};

bool checks_verdict(const SolverModel *model, const SolveRequest &request, OptimizeRoute route);
int checked_verdict(SolverModel *model, const SolveRequest &request);

// A run of the route whose claim of infeasibility or unboundedness, when it makes one, must pass
// its check (checked_verdict); a claim refused is numerical trouble.
int run_checked(SolverModel *model, OptimizeRoute route, const SolveRequest &request) {
  const int rc = run_and_measure(model, route, request);
  if (rc != 0 || !checks_verdict(model, request, route)) return rc;
  return checked_verdict(model, request);
}

// Runs the route; on numerical trouble (2019 or status 11) of a linear or concurrent route, or a
// claim of infeasibility or unboundedness that fails its check, the other simplex
// method, then the method asked for with the scaling switched, then the primal simplex with the
// request's scaling under the smallest feasibility tolerance the parameters allow
// (ZK_DPARAM_LP_MIN_FEASTOL), each from a cold start. The last cures a model whose entries span
// many orders: a column whose entries are huge may rest a tolerance's width past its bound, or have
// a range narrower than the tolerance, and a row that could still move then looks held. The
// switch of the scaling cures rows whose activities lie near 1e10 without scaling: their
// rounding (1e-6) is wider than the feasibility tolerance, the engine finds no point within it and
// claims the model infeasible, which its check refuses. The iterations of every attempt count;
// *route becomes the route of the last attempt.
int solve_with_fallback(SolverModel *model, OptimizeRoute *route, const SolveRequest &request) {
  int rc = run_checked(model, *route, request);
  const bool linear = optimize_route_is_linear(*route) || *route == OptimizeRoute::kConcurrent;
  if (!linear || *route == OptimizeRoute::kBoundRule) return rc;
  const int method = request.method;
  const int32_t scaling = request.lp_scale;
  const double tight = std::min(request.feas_tol, model->simplex_params->lp_min_feastol);
  const Retry retries[] = {{other_method(method), scaling, request.feas_tol},
                           {method, scaling != 0 ? 0 : 1, request.feas_tol},
                           {kMethodPrimal, scaling, tight}};
  for (const Retry &retry : retries) {
    if (!is_numerical_trouble(model, rc)) break;
    LpSolution *sol = model->lp_solution;
    const double sim = sol->sim_iters, bar = sol->bar_iters;
    forget_start(model);
    SolveRequest again = request;
    again.method = retry.method;
    again.lp_scale = retry.scaling;
    again.feas_tol = retry.feas_tol;
    *route = optimize_choose_route(model, again);
    rc = run_checked(model, *route, again);
    sol->sim_iters += sim;
    sol->bar_iters += bar;
  }
  return rc;
}

// ---- Verdicts ------------------------------------------------------------------------------

// Whether the route's verdict is one of the linear data that the verdict check reads: the bound
// rule's is exact, and quadratic terms and cones are not in the linear data.
bool checks_verdict(const SolverModel *model, const SolveRequest &request, OptimizeRoute route) {
  const bool solved_as_lp = model_is_linear(model) || request.solve_as_lp != 0;
  const bool linear_route = optimize_route_is_linear(route) || route == OptimizeRoute::kConcurrent;
  return solved_as_lp && linear_route && route != OptimizeRoute::kBoundRule &&
         verdict_is_claimed(model);
}

int refuse_verdict(SolverModel *model) {
  log_line(model, "\nThe verdict found fails its check on the original model.");
  LpSolution *sol = model->lp_solution;
  sol->model_status = kSolStatusNumericalError;
  sol->error_row = kErrorRowUnknown;
  sol->primal_status = sol->dual_status = kSolStatusUnknown;
  sol->basis_status = kSolStatusDataChanged;
  return ZKERR_NUMERIC_INSTABILITY;
}

// A model the verdict LPs found feasible and bounded: the primal simplex from their feasible
// point, measured; a verdict it claims again must hold.
int solve_from_feasible_point(SolverModel *model, const std::vector<double> &point,
                              const std::vector<double> &activity) {
  const double iterations = model->lp_solution->sim_iters;
  int rc = simplex_solve_from_point(model, point.data(), activity.data(), kLocPrimalSimplex);
  model->lp_solution->sim_iters += iterations;
  if (rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR) return rc;
  rc = measure_once(model, rc, false);
  if (rc != 0 || !verdict_is_claimed(model)) return rc;
  bool holds = false;
  ZK_CALL(verdict_check(model, &holds));
  return holds ? 0 : refuse_verdict(model);
}

// The verdict of the phase-one and recession LPs, for a claim that the simplex could not back
// with a certificate twice.
int settle_by_verdict_lps(SolverModel *model) {
  SettledVerdict verdict = SettledVerdict::kUndecided;
  std::vector<double> point, activity;
  ZK_CALL(verdict_settle(model, &verdict, &point, &activity));
  switch (verdict) {
    case SettledVerdict::kInfeasible:
    case SettledVerdict::kUnbounded:
      return 0;
    case SettledVerdict::kBounded:
      return solve_from_feasible_point(model, point, activity);
    case SettledVerdict::kUndecided:
      break;
  }
  return refuse_verdict(model);
}

// A claim of infeasibility or unboundedness is reported only with a certificate that passes its
// check on the model's own data (verdict_check.h). One that fails is settled first by the
// primal simplex without scaling from a cold start (scaling is what misleads the engine's
// verdict most often), whose optimum is measured like any other and whose verdict must pass the
// same check, then by the verdict LPs.
int checked_verdict(SolverModel *model, const SolveRequest &request) {
  bool holds = false;
  ZK_CALL(verdict_check(model, &holds));
  if (holds) return 0;
  forget_start(model);
  int rc = cleanup_run(model, request, false);
  if (rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR) return rc;
  rc = measure_once(model, rc, false);
  if (rc != 0 || !verdict_is_claimed(model)) return rc;
  ZK_CALL(verdict_check(model, &holds));
  return holds ? 0 : settle_by_verdict_lps(model);
}

// ---- Cut rows around the solve -------------------------------------------------------------

// Lends the cut pool's cuts to the model as rows for the solve when its cut_rows_flag asks for
// it; while the solve runs the model's pool reference is cleared, so that nothing changes the
// pool under it. The destructor restores the reference and detaches the rows the attach added.
class CutRowsScope {
 public:
  explicit CutRowsScope(SolverModel *model) : model_(model) {}
  ~CutRowsScope() {
    if (!cleared_) return;
    model_->cut_pool = pool_;
    if (attached_) cutpool_detach_rows(model_);
  }
  CutRowsScope(const CutRowsScope &) = delete;
  CutRowsScope &operator=(const CutRowsScope &) = delete;

  int attach() {
    if (model_->cut_rows_flag == 0 || model_->cuts_appended) return 0;
    ZK_CALL(cutpool_attach_rows(model_));
    attached_ = model_->cuts_appended != 0;
    pool_ = model_->cut_pool;
    model_->cut_pool = nullptr;
    cleared_ = true;
    return 0;
  }

 private:
  SolverModel *model_;
  CutPool *pool_ = nullptr;
  bool cleared_ = false;
  bool attached_ = false;
};

// ---- Closing ---------------------------------------------------------------------------------

// The closing progress reports, the elapsed time and the last-solve error. While the multistart
// solver works on the model neither the end-of-solve report nor the closing lines are made.
void close_solve(SolverModel *model, OptimizeRoute route, const SolveRequest &request, int rc) {
  const int method = request.method;
  LpSolution *sol = model->lp_solution;
  const bool multistart = model->global_work != 0;
  if (sol) {
    const int force = is_user_solve(model) ? 1 : 0;
    const int location = optimize_route_location(route, method, sol->method);
    sol->route = static_cast<int32_t>(route);
    sol->final_report = 1;
    callback_dispatch(model, sol->start, -1.0, location, force);
    if (!multistart) callback_dispatch(model, sol->start, -1.0, kLocSolveEnd, force);
    sol->final_report = 0;
    PackedTimeStamp now = tstamp_now();
    sol->elapsed = tstamp_diff(&now, &sol->start);
  }
  if ((request.lp_print_level > 0 || request.nlp_print_level > 0) && model->log_cb &&
      !model_is_working_copy(model)) {
    model->log_cb(model, "\n", model->log_cb_data);
    model_report_solver_stats(model);
  }
  model->last_solve_error = rc == ZKERR_OUT_OF_MEMORY || is_early_stop(rc) ? rc : 0;
}

int optimize_model(SolverModel *model, const SolveRequest &request) {
  if (request.method < kMethodFree || request.method > kMethodNonlinear)
    return ZKERR_UNKNOWN_SOLVER;
  if (model->status == kModelStatusNoData) return ZKERR_MODEL_NOT_LOADED;
  OptimizeRoute route = optimize_choose_route(model, request);
  ZK_CALL(optimize_route_refusal(model, route, request));
  ZK_CALL(model_check_numbers(model));
  // Every route's linear algebra (the nonlinear solvers' included) runs on one BLAS thread
  // unless the route asks for more; the caller's setting is back when the solve ends.
  BlasThreadScope blas;
  BreakScope breaks(model);
  CutRowsScope cut_rows(model);
  ZK_CALL(cut_rows.attach());
  int rc = prepare_solution(model);
  if (rc == 0) rc = solve_with_fallback(model, &route, request);
  close_solve(model, route, request, rc);
  return rc;
}

}  // namespace

void optimize_inject_numerical_trouble(int count) {
  g_injected_trouble.store(count);
}

bool model_is_linear(const SolverModel *model) {
  return model->qc_nz == 0 && model->num_cones == 0 && model->nlp_nz == 0 &&
         model->nlp_obj_nz == 0 && !model_has_nonlinear_code(model);
}

int dispatch_solve(SolverModel *model, const SolveRequest &request, SolveOutcome *outcome) {
  int rc;
  try {
    const SolveRequestScope scope(model, request);
    rc = optimize_model(model, request);
  } catch (...) {
    // Caught here rather than at the boundary, so that the status is still reported.
    rc = zk_exception_code();
    if (rc == ZKERR_OUT_OF_MEMORY) model->last_solve_error = rc;
  }
  if (outcome)
    outcome->status = model->lp_solution ? model->lp_solution->model_status : kSolStatusUnknown;
  return rc;
}

extern "C" ZK_API int ZKoptimize(SolverModel *model, int method, int *status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    SolveOutcome outcome;
    const int rc = dispatch_solve(model, solve_request_of(model, method), &outcome);
    if (status) *status = outcome.status;
    return rc;
  });
}
