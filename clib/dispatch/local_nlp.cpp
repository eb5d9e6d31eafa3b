// The local nonlinear solver's driver: attempts of the library from prepared start points, the
// best point of the attempts kept, the final feasibility check and the counters. One attempt
// describes the model in a control vector, registers the callbacks (local_nlp_callbacks.h)
// and runs the library's solve.
#include "dispatch/local_nlp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/local_nlp_callbacks.h"
#include "dispatch/local_nlp_quadratic.h"
#include "dispatch/local_nlp_reduced_lagrangian.h"
#include "dispatch/nlp_start_point.h"
#include "ext/nlpsolver/nlpsolver.h"
#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "nlp/eval_routines.h"
#include "nlp/lagrangian_hessian.h"
#include "nlp/nlp_eval.h"
#include "nlp/nlp_params.h"
#include "nlp/point_linearize.h"
#include "presolve/lp_reduced_eval.h"
#include "zunka.h"

namespace {

// The start procedure's status when it did not run or left the start point ready.
constexpr int kStartReady = 100;
// A given start point this nearly feasible is handed to the library without the start-point
// procedure on the first attempt.
constexpr double kNearFeasible = 0.1;
// The attempt that starts from the origin.
constexpr int kOriginAttempt = 3;
// The iterations of one solve when the model sets no limit (ZK_IPARAM_NLP_ITRLMT negative, or
// the largest int that also spells "none"): a run that wanders or crawls where the divergence
// tests do not see it still ends, with the iteration-limit status. The library converges in far
// fewer on the models it can solve; its own default limit is the same.
constexpr double kIterationCap = 3000;
// Answers of the library's solve that mean it ran out of memory.
constexpr int kLibraryOutOfMemory = 113;
constexpr int kLibraryNoResources = 105;

// Raises the model's solving mark for the driver and puts back the one it found (a driver that
// runs inside another's solve leaves the outer one marked) on every way out.
class SolvingFlag {
 public:
  explicit SolvingFlag(SolverModel *model) : model_(model), outer_(model->nlp_active) {
    model_->nlp_active = 1;
  }
  ~SolvingFlag() { model_->nlp_active = outer_; }
  SolvingFlag(const SolvingFlag &) = delete;
  SolvingFlag &operator=(const SolvingFlag &) = delete;

 private:
  SolverModel *model_;
  int32_t outer_;
};

// The point kept over the attempts: its values, violation (-1 none yet), objective and status.
struct KeptPoint {
  std::vector<double> x;
  double violation = -1.0;
  double objective = 0.0;
  int status = kSolStatusFeasible;
};

// What one attempt reports back to the driver.
struct AttemptOutcome {
  bool crash_skipped = false;
};

bool has_status(int status, std::initializer_list<int> among) {
  return std::find(among.begin(), among.end(), status) != among.end();
}

}  // namespace

int local_nlp_iteration_limit(const SolverModel *model) {
  const double given = model->nlp_params->nlp_itrlmt;
  const double limit = given < 0 || given >= INT_MAX ? kIterationCap : given;
  const double base = model->lp_solution->nlp_base_iters;
  return static_cast<int>(std::clamp(std::floor(limit) - base, 0.0, static_cast<double>(INT_MAX)));
}

int local_nlp_superbasics_limit(const SolverModel *model) {
  const int limit = model->nlp_params->nlp_maxsup;
  const int d = (model->num_cols - model->num_rows) / 10;
  if (limit < 0) return std::max(500, d);
  return d <= 0 ? std::max(1, limit) : std::max(1, std::min(limit, d));
}

namespace {

// The definitions of one attempt; the sum of the library's answers.
int define_problem(int *cv, const LocalNlpContext &ctx) {
  SolverModel *model = ctx.model;
  const int n = model->num_cols;
  const int rows = model->num_rows + 1;
  int num_nz = 0, num_nlnz = 0;
  local_nlp_count_entries(ctx, &num_nz, &num_nlnz);
  const int zero = 0, one = 1;
  const int dir = model->obj_sense == 1 ? -1 : 1;
  const int itlim = local_nlp_iteration_limit(model);
  const int errlim = rows * model->nlp_params->nlp_eval_errors_per_row;
  const double reslim = 2147483647.0;
  const int maxsup = local_nlp_superbasics_limit(model);
  int sum = COIDEF_NUMVAR(cv, &n) + COIDEF_NUMCON(cv, &rows);
  sum += COIDEF_NUMNZ(cv, &num_nz) + COIDEF_NUMNLNZ(cv, &num_nlnz);
  sum += COIDEF_BASE(cv, &zero) + COIDEF_OPTDIR(cv, &dir) + COIDEF_OBJCON(cv, &zero);
  sum += COIDEF_ITLIM(cv, &itlim) + COIDEF_ERRLIM(cv, &errlim);
  sum += COIDEF_STDOUT(cv, &zero) + COIDEF_INISTAT(cv, &zero) + COIDEF_FVFORALL(cv, &zero);
  sum += COIDEF_FVINCLIN(cv, &one) + COIDEF_EMPTYROW(cv, &one) + COIDEF_EMPTYCOL(cv, &one);
  sum += COIDEF_DISCONT(cv, &one) + COIDEF_DEBUG2D(cv, &zero) + COIDEF_RESLIM(cv, &reslim);
  sum += COIDEF_DEBUGFV(cv, &zero) + COIDEF_MAXSUP(cv, &maxsup);
  if (ctx.quadratic) {
    const int num_2d = ctx.quadratic->hessian_size();
    sum += COIDEF_NUM2D(cv, &num_2d);
  }
  return sum;
}

// The registrations of one attempt; the first nonzero answer.
int register_callbacks(int *cv, LocalNlpContext *ctx) {
  const SolverModel *model = ctx->model;
  int rc = COIDEF_USRMEM(cv, ctx);
  if (rc == 0) rc = COIDEF_MESSAGE(cv, local_nlp_message);
  if (rc == 0) rc = COIDEF_ERRMSG(cv, local_nlp_errmsg);
  if (rc == 0) rc = COIDEF_STATUS(cv, local_nlp_status);
  if (rc == 0) rc = COIDEF_SOLUTION(cv, local_nlp_solution);
  if (rc == 0) rc = COIDEF_READMATRIX(cv, local_nlp_readmatrix);
  if (rc == 0) rc = COIDEF_FDEVAL(cv, local_nlp_fdeval);
  // The blocks and the instruction lists (a reduced model's through its original) give the
  // Lagrangian Hessian whole; directions serve any other Hessian routine.
  const bool whole = ctx->quadratic || ctx->reduced || executenlp_serves_lagrangian(model);
  if (rc == 0 && whole) rc = COIDEF_2DLAGR(cv, local_nlp_2dlagr);
  if (rc == 0 && !whole && model->hessdc_cb) rc = COIDEF_2DDIR(cv, local_nlp_2ddir);
  if (rc == 0) rc = COIDEF_OPTION(cv, local_nlp_option);
  if (rc == 0) rc = COIDEF_PROGRESS(cv, local_nlp_progress);
  return rc;
}

// While it lives, the presolved model's routines believe the new-point flags they are given: for
// the library's layer, which flags new points exactly, and for the rounds below over every row
// at one point, which flag the first call only. Without it each row's call compared the point
// over every column, a round costing rows times columns.
class VouchedPointFlags {
 public:
  explicit VouchedPointFlags(SolverModel *model)
      : model_(model), before_(genpre_vouch_point_flags(model, true)) {}
  ~VouchedPointFlags() { genpre_vouch_point_flags(model_, before_); }
  VouchedPointFlags(const VouchedPointFlags &) = delete;
  VouchedPointFlags &operator=(const VouchedPointFlags &) = delete;

 private:
  SolverModel *model_;
  bool before_;
};

// The row slacks at x, each row evaluated at x by the model's routine.
void row_slacks_at(SolverModel *model, const double *x, double *slacks, int *failures) {
  const VouchedPointFlags vouched(model);
  nlpeval_row_slacks(model, x, slacks, failures, 0, 0);
}

// Describes the model to the library and runs its solve.
int run_library(LocalNlpContext *ctx) {
  int *cv = static_cast<int *>(std::calloc(static_cast<size_t>(COIDEF_SIZE()), sizeof(int)));
  if (!cv) return ZKERR_OUT_OF_MEMORY;
  int rc = COIDEF_INI(cv) + define_problem(cv, *ctx) != 0 ? ZKERR_INTERNAL_ERROR : 0;
  if (rc == 0 && register_callbacks(cv, ctx) != 0) rc = ZKERR_INTERNAL_ERROR;
  if (rc == 0) {
    const int answer = [&] {
      const VouchedPointFlags vouched(ctx->model);
      return COI_SOLVE(cv);
    }();
    if (answer == kLibraryOutOfMemory || answer == kLibraryNoResources)
      rc = ZKERR_OUT_OF_MEMORY;
    else if (answer == COI_ERR_NO_SOLVER)  // the library has said which part is missing
      rc = ZKERR_NOT_SUPPORTED;
    else if (answer != 0)
      rc = ZKERR_INTERNAL_ERROR;
  }
  std::free(cv);
  return rc;
}

// Puts every primal value inside its bounds.
void clamp_to_bounds(SolverModel *model) {
  double *x = model->lp_solution->x;
  for (int j = 0; j < model->num_cols; ++j)
    x[j] = x[j] < model->lower[j] ? model->lower[j] : std::min(x[j], model->upper[j]);
}

// How many derivatives of the model's nonlinear entries exceed 1e-4 at x (the model's coefficients
// then hold its linearization there); false when the model cannot be evaluated there.
bool count_large_derivatives(SolverModel *model, const double *x, int *count) {
  const size_t n = static_cast<size_t>(model->num_cols);
  std::vector<double> deriv(n + static_cast<size_t>(model->num_rows));
  std::vector<int> index(n);
  int errors = 0;
  *count = 0;
  const VouchedPointFlags vouched(model);
  return ctrylle_linearize(model, x, nullptr, &errors, deriv.data(), index.data(), nullptr,
                           count) == 0 &&
         errors == 0;
}

// Puts the start values back on the nonlinear columns when at the procedure's point fewer than
// three quarters of the nonlinear entries, and fewer than three quarters of those at the start
// point, have derivatives above 1e-4: a point where most derivatives vanish is a poor start.
void keep_start_on_flat_point(SolverModel *model, const double *start, int count_at_start) {
  LpSolution *sol = model->lp_solution;
  if (!start) return;
  int count = 0;
  count_large_derivatives(model, sol->x, &count);
  const int objective_cols = model->nlp_obj_cols ? model->nlp_obj_nz : 0;
  const int entries = model->nlp_nz + objective_cols;
  if (4 * count >= 3 * entries || 4 * count >= 3 * count_at_start) return;
  std::vector<char> nonlinear(static_cast<size_t>(model->num_cols), 0);
  for (int j = 0; j < model->num_cols; ++j)
    nonlinear[j] = model->nlp_col_len && model->nlp_col_len[j] > 0;
  for (int t = 0; t < objective_cols; ++t) nonlinear[model->nlp_obj_cols[t]] = 1;
  for (int j = 0; j < model->num_cols; ++j)
    if (nonlinear[j]) sol->x[j] = start[j];
}

// Runs the start-point procedure from the attempt's start point with the iterations of the
// earlier attempts counted as its own.
int run_start_point(SolverModel *model, const double *start, int *status, int *done, int *bad_row,
                    int attempt) {
  LpSolution *sol = model->lp_solution;
  sol->nlp_iters = sol->nlp_base_iters;
  sol->nlp_base_iters = 0;
  const int rc = ctrylle_start_point(model, start, status, done, bad_row, attempt);
  sol->nlp_base_iters = sol->nlp_iters;
  sol->nlp_iters = 0;
  return rc;
}

// One attempt from `start` (NULL none): the start point prepared (by the start-point procedure
// unless the given start point is already nearly feasible on the first attempt), then the
// library's solve, unless the procedure settled the solve itself.
int run_attempt(LocalNlpContext *ctx, const double *start, int *status, int *done, int *bad_row,
                bool restored, KeptPoint *first, AttemptOutcome *outcome) {
  SolverModel *model = ctx->model;
  outcome->crash_skipped = false;
  if (!model->lp_solution) ZK_CALL(model_alloc_lpsolution(model));
  LpSolution *sol = model->lp_solution;
  *status = kStartReady;
  const int prev = *done;
  *done = 0;
  const int n = model->num_cols;
  if (start) std::copy(start, start + n, sol->x);
  // The linearization at the start point, to compare with the procedure's point below; a run
  // in which the procedure cannot start needs none.
  const bool procedure_allowed =
      !ctx->quadratic && !restored && model->nlp_params->nlp_use_zunka_crash;
  int count_at_start = 0;
  const bool start_measured = start && prev == 0 && procedure_allowed &&
                              count_large_derivatives(model, sol->x, &count_at_start);
  clamp_to_bounds(model);
  // The prepared start point is the first candidate for the point kept over the attempts.
  if (prev == 0) first->x.assign(sol->x, sol->x + n);
  int failures = 0;
  row_slacks_at(model, sol->x, sol->slacks, &failures);
  const double violation = nlpeval_max_violation(model, sol->slacks, nullptr);
  if (prev == 0 && failures == 0) {
    int obj_failures = 0;
    const double f = nlpeval_objective(model, sol->x, &obj_failures);
    if (obj_failures == 0) {
      first->violation = violation;
      first->objective = f;
    }
  }
  sol->pinfeas = violation;
  sol->dinfeas = 1.0;
  sol->pobj = sol->dobj = 0.0;
  const bool near_feasible = start && prev <= 0 && violation <= kNearFeasible;
  if (!near_feasible && procedure_allowed) {
    if (!start && prev == 0) {
      sol->pinfeas = 1.0;
      sol->dinfeas = 1.0;
      sol->pobj = sol->dobj = 0.0;
    }
    const int rc = run_start_point(model, start, status, done, bad_row, prev);
    // Only a start point left for the library: a settled solve keeps its solution.
    if (start_measured && *done == 0) keep_start_on_flat_point(model, start, count_at_start);
    if (rc != 0 && *done != 1) return rc;
    if (*done == 1 && *status == kStartPointUnbounded) {
      sol->primal_status = sol->model_status = kSolStatusUnbounded;
      sol->dual_status = kSolStatusInfeasible;
      return 0;
    }
    if (*done == 1 && *status == kStartPointInfeasible) {
      sol->primal_status = sol->dual_status = sol->model_status = kSolStatusInfeasible;
      return 0;
    }
    if (*done == 1) {
      int failures = 0;
      const double f = nlpeval_objective(model, sol->x, &failures);
      sol->nlp_iters = 1;
      sol->pobj = sol->dobj = f;
      sol->pinfeas = 0.0;
      sol->dinfeas = 0.0;
      if (*status == kStartPointReady) sol->model_status = kSolStatusOptimal;
      if (*status == kStartPointInterrupted) return ZKERR_USER_INTERRUPT;
      if (*status == kStartPointOutOfMemory) return ZKERR_OUT_OF_MEMORY;
      if (*status == kStartPointTimeLimit) return ZKERR_TIME_LIMIT;
      return rc;
    }
    if (rc != 0) return rc;
  }
  outcome->crash_skipped = *status == kStartReady;
  sol->model_status = kSolStatusUnknown;
  sol->primal_status = kSolStatusDataChanged;
  sol->dual_status = kSolStatusNone;
  int rc = run_library(ctx);
  if (sol->nlp_iters < 0) {
    model->last_solve_error = ZKERR_TIME_LIMIT;
    sol->model_status = kSolStatusDataChanged;
    sol->nlp_iters = -sol->nlp_iters - 1;
    return ZKERR_TIME_LIMIT;
  }
  return rc;
}

// Whether the attempts end after one that left `result`.
bool attempts_end(const SolverModel *model, int result, int done, const AttemptOutcome &outcome,
                  int local_count) {
  const int status = model->lp_solution->model_status;
  if (result != 0 || model->last_solve_error != 0) return true;
  if (has_status(status, {1, 10, 4})) return true;
  if (outcome.crash_skipped && has_status(status, {8, 9})) return true;
  if (done == 1 && has_status(status, {3, 5, 6, 8, 9, 11, 12, 14})) return true;
  if (status == 5 && local_count > 0) return true;
  return !has_status(status, {3, 5, 6, 8, 9, 11, 12, 14});
}

// Keeps the point of a finished attempt when it beats the kept one: a smaller violation, or
// the same violation with a better objective.
void keep_point(const SolverModel *model, KeptPoint *kept, int status_kept) {
  const LpSolution *sol = model->lp_solution;
  const double sense = model->obj_sense;
  const bool better =
      kept->violation < 0 || sol->pinfeas < kept->violation ||
      (sol->pinfeas == kept->violation && sense * sol->pobj < sense * kept->objective);
  if (!better) return;
  kept->x.assign(sol->x, sol->x + model->num_cols);
  kept->violation = sol->pinfeas;
  kept->objective = sol->pobj;
  kept->status = status_kept;
}

// Puts the kept point back as the solution, with its slacks and statuses.
void restore_kept(SolverModel *model, const KeptPoint &kept) {
  LpSolution *sol = model->lp_solution;
  const double tol = model->nlp_params->nlp_feastol;
  std::copy(kept.x.begin(), kept.x.end(), sol->x);
  row_slacks_at(model, sol->x, sol->slacks, nullptr);
  sol->pinfeas = kept.violation;
  sol->pobj = kept.objective;
  if (kept.violation <= tol) {
    sol->model_status = sol->primal_status = kept.status;
  } else {
    const int status = sol->model_status == kSolStatusNumericalError ? kSolStatusNumericalError
                                                                     : kSolStatusUnknown;
    sol->model_status = sol->primal_status = sol->dual_status = status;
  }
  sol->basis_status = kSolStatusDataChanged;
  for (int j = 0; j < model->num_cols; ++j) {
    const double x = sol->x[j];
    sol->col_basis[j] = std::fabs(x - model->lower[j]) < tol   ? -1
                        : std::fabs(x - model->upper[j]) < tol ? -2
                                                               : -4;
  }
  for (int i = 0; i < model->num_rows; ++i) {
    const char type = model->con_types[i];
    const bool sided = type == 'E' || type == 'L' || type == 'G';
    sol->row_basis[i] = sided && std::fabs(sol->slacks[i]) <= tol ? -1 : -4;
  }
}

}  // namespace

void local_nlp_check_feasibility(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  const double tol = model->nlp_params->nlp_feastol;
  const double reported = sol->pinfeas;
  row_slacks_at(model, sol->x, sol->slacks, nullptr);
  const double p = nlpeval_max_violation(model, sol->slacks, nullptr);
  bool unknown = false, feasible_only = false;
  switch (model->nlp_params->nlp_feaschk) {
    case 0:
      return;
    case 1:
      unknown = p > std::max(1e-8, 10 * tol);
      feasible_only = !unknown && reported > std::max(1e-8, tol);
      break;
    case 2:
      unknown = p > tol;
      break;
    default:
      unknown = true;
      break;
  }
  if (unknown)
    sol->model_status = sol->primal_status = kSolStatusUnknown;
  else if (feasible_only)
    sol->model_status = sol->primal_status = kSolStatusFeasible;
}

namespace {

// The closing of the driver: counters, the closing log line and progress report, the objective
// (as the library evaluated it last when the solution is the library's latest point).
int close_driver(SolverModel *model, EvaluationRecord *record, int result) {
  LpSolution *sol = model->lp_solution;
  sol->nlp_iters = sol->nlp_base_iters;
  sol->nlp_base_iters = 0;
  sol->sim_iters += sol->nlp_pending_sim_iters;
  sol->bar_iters += sol->nlp_pending_bar_iters;
  sol->nlp_pending_sim_iters = sol->nlp_pending_bar_iters = 0;
  sol->stat_status = sol->model_status;
  if (sol->pinfeas <= model->nlp_params->nlp_feastol && sol->model_status == kSolStatusInfeasible)
    sol->pinfeas = nlpeval_max_violation(model, sol->slacks, nullptr);
  if (model->nlp_params->nlp_printlevel > 0 && model->log_cb)
    model->log_cb(model, "\n", model->log_cb_data);
  if (callback_dispatch(model, sol->start, -1.0, kLocLocalNlp, 1) < 0) {
    result = ZKERR_USER_INTERRUPT;
    model->last_solve_error = result;
  }
  if (has_status(sol->model_status, {1, 2, 5, 8})) {
    int failures = 0;
    sol->pobj = nlpeval_objective_by(model, EvaluationRecord::routine_for(model), record, sol->x,
                                     &failures);
    sol->dobj = sol->pobj;
  }
  return result;
}

}  // namespace

int local_nlp_solve(SolverModel *model, int, int, int *status, int *done, int *bad_row) {
  SolvingFlag solving(model);
  *done = 0;
  model->last_solve_error = 0;
  if (!model->lp_solution) ZK_CALL(model_alloc_lpsolution(model));
  LpSolution *sol = model->lp_solution;
  sol->pinfeas = 0;
  sol->error_row = -1;
  if (model->nlp_params->nlp_solver != 9) sol->nlp_iters = sol->sim_iters = sol->bar_iters = 0;
  sol->nlp_base_iters = 0;
  QuadraticRows quadratic;
  if (model->qc_nz > 0 && quadratic.build(model) != 0) {
    model->last_solve_error = ZKERR_OUT_OF_MEMORY;
    sol->model_status = kSolStatusDataChanged;
    return ZKERR_OUT_OF_MEMORY;
  }
  LocalNlpContext ctx{model, model->qc_nz > 0 ? &quadratic : nullptr};
  ReducedLagrangian reduced;
  if (!ctx.quadratic && ReducedLagrangian::applies(model)) ctx.reduced = &reduced;
  const int n = model->num_cols;
  // The attempts' start point: the model's, then where the last attempt ended (the origin on
  // the fourth). It is the solve's own: the model's start point stays as the caller gave it.
  const double *given = model_start_values(model);
  std::vector<double> start = given ? std::vector<double>(given, given + n) : std::vector<double>();
  KeptPoint kept;
  int local_count = 0, result = 0, k = 0;
  bool restored = false;
  const int attempts = std::max(1, static_cast<int>(model->nlp_params->nlp_attempts));
  for (k = 0; k < attempts; ++k) {
    // The attempts share the solve's iterations: once they are spent, no attempt follows.
    if (k > 0 && local_nlp_iteration_limit(model) == 0) break;
    *done = k;
    const double tol = model->nlp_params->nlp_feastol;
    const bool restore = k > 0 && kept.violation >= 0 && !restored &&
                         has_status(sol->model_status, {11, 12, 14}) && kept.violation < tol;
    if (restore) {
      std::copy(kept.x.begin(), kept.x.end(), sol->x);
      sol->pinfeas = kept.violation;
      sol->pobj = kept.objective;
      sol->model_status = sol->primal_status = kept.status;
    }
    restored = restore;
    if (k > 0 && !start.empty()) {
      if (k == kOriginAttempt)
        std::fill(start.begin(), start.end(), 0.0);
      else
        std::copy(sol->x, sol->x + n, start.begin());
    }
    AttemptOutcome outcome;
    result = run_attempt(&ctx, start.empty() ? nullptr : start.data(), status, done, bad_row,
                         restored, &kept, &outcome);
    sol->nlp_base_iters += sol->nlp_iters;
    sol->nlp_iters = 0;
    if (attempts_end(model, result, *done, outcome, local_count)) break;
    const int s = sol->model_status;
    if (has_status(s, {3, 6, 9, 12, 14}) && sol->primal_status == kSolStatusUnknown &&
        (kept.violation < 0 || kept.violation > sol->pinfeas))
      keep_point(model, &kept, kSolStatusFeasible);
    if (s == 5 || s == 8) {
      keep_point(model, &kept, sol->primal_status);
      ++local_count;
    }
  }
  const double tol = model->nlp_params->nlp_feastol;
  const int s = sol->model_status;
  if (k > 0 && kept.violation >= 0 && !kept.x.empty() &&
      (s == kSolStatusNumericalError || (has_status(s, {12, 14}) && kept.violation < tol))) {
    restore_kept(model, kept);
  } else if (*status == kStartReady && has_status(s, {1, 5, 8})) {
    local_nlp_check_feasibility(model);
  }
  if (*done == 1 && *status == 6 && *bad_row > 0) {
    sol->model_status = kSolStatusNumericalError;
    sol->error_row = *bad_row - 1;
  }
  if (result == 0)
    result = model->last_solve_error;
  else if (model->last_solve_error == 0)
    model->last_solve_error = result;
  return close_driver(model, &ctx.record, result);
}
