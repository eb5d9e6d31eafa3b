// The presolved LP route: the presolve reduces the model, the reduced model is solved, the
// postsolve maps its solution back, and the original model is solved again from there when the
// mapped solution is not good enough (or when ZK_IPARAM_SOLVER_IUSOL asks for a solution of
// the original model). A model the presolve settled is postsolved from its records alone; one
// it proved infeasible or unbounded is reported so without a solve.
#include <cstdio>
#include <new>

#include "core/param_blocks.h"
#include "dispatch/dual_implied_box.h"
#include "dispatch/optimize.h"
#include "dispatch/optimize_routes.h"
#include "model/lp_solution_check.h"
#include "model/model_free.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/lp_postsolve.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_stack.h"
#include "zunka.h"

namespace {

// A model that holds a basis (from its last solve or loaded) restarts from it: the warm start
// is worth more than the reductions.
bool holds_basis(const SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  return sol && sol->col_basis && sol->basis_status != kSolStatusNone;
}

int lp_presolve(SolverModel *model, SolverModel **reduced, PresolveStack **stack,
                LpPresolveOutcome *outcome) {
  *reduced = nullptr;
  *stack = nullptr;
  *outcome = LpPresolveOutcome::kNothingRemoved;
  if (holds_basis(model)) return 0;
  *stack = new (std::nothrow) PresolveStack{};
  if (!*stack) return ZKERR_OUT_OF_MEMORY;
  const LpParamBlock *p = model->lp_params;
  int status = kPresolveNoModel;
  // Basis mode 2: no basis is carried in, the mapped basis comes out of the records.
  const double time_limit = model->time_limit ? *model->time_limit : -1.0;
  const int rc = genpre_presolve(model, reduced, *stack, p->lp_prelevel, p->solver_pre_elim_fill,
                                 p->lp_printlevel, time_limit, &status, 2, 0, 1);
  if (rc != 0) return rc;
  switch (status) {
    case kPresolveReduced:
      *outcome = LpPresolveOutcome::kReduced;
      break;
    case kPresolveSolved:
      *outcome = LpPresolveOutcome::kSettled;
      break;
    case kPresolveInfeasible:
      *outcome = LpPresolveOutcome::kInfeasible;
      break;
    case kPresolveUnbounded:
      *outcome = LpPresolveOutcome::kUnbounded;
      break;
    default:
      break;
  }
  return 0;
}

int lp_postsolve(SolverModel *model, SolverModel *reduced, PresolveStack *stack, int solve_error,
                 int *basis_mapped) {
  *basis_mapped = stack->basis_mapped;
  return genpre_postsolve(reduced, model, stack, solve_error);
}

void lp_release(SolverModel **reduced, PresolveStack **stack) {
  // The export: the release runs in a destructor, which its boundary keeps any failure from
  // leaving.
  if (*reduced) model_delete(reduced);
  if (*stack) {
    mippresl_free_stack(*stack);
    delete *stack;
  }
  *reduced = nullptr;
  *stack = nullptr;
}

constexpr LpPresolver kLpPresolver = {lp_presolve, lp_postsolve, lp_release};
const LpPresolver *g_presolver = &kLpPresolver;

void log_text(SolverModel *model, const char *text) {
  if (model->log_cb && model->lp_params->lp_printlevel > 0)
    model->log_cb(model, text, model->log_cb_data);
}

void log_excess(SolverModel *model, const char *kind, double value) {
  char line[96];
  std::snprintf(line, sizeof line, "\nPostsolve leads to %s infeasibility (%.8e)", kind, value);
  log_text(model, line);
}

// The reduced model solves as a working model of the route: no presolve of its own and no
// closing lines; the dual simplex runs in the box the reduced rows imply.
int solve_reduced(SolverModel *model, SolverModel *reduced, const SolveRequest &request) {
  reduced->parent_model = model;
  reduced->log_cb = nullptr;
  SolveRequest unpresolved = request;
  unpresolved.lp_presolve = 0;
  if (optimize_choose_route(reduced, unpresolved) == OptimizeRoute::kDualSimplex)
    return dual_solve_in_implied_box(reduced, unpresolved);
  return dispatch_solve(reduced, unpresolved, nullptr);
}

SolveRequest by_method(const SolveRequest &request, int method) {
  SolveRequest r = request;
  r.method = method;
  return r;
}

bool is_usable_status(int32_t status) {
  return status == kSolStatusOptimal || status == kSolStatusBasicOptimal ||
         status == kSolStatusFeasible;
}

// Whether the mapped solution breaks the model's rows or optimality beyond the feasibility
// tolerance; each excess is logged. Returns 0 or 2001 in *rc.
bool mapped_solution_exceeds(SolverModel *model, const SolverModel *reduced, int basis_mapped,
                             int *rc) {
  const LpSolution *sol = model->lp_solution;
  const bool reduced_has_basis =
      !reduced || (reduced->lp_solution && reduced->lp_solution->col_basis &&
                   reduced->lp_solution->basis_status == kSolStatusBasicOptimal);
  if (!is_usable_status(sol->primal_status) || !reduced_has_basis || !basis_mapped) return false;
  LpCheck check{};
  const double tolerance = model->lp_params->solver_feastol;
  *rc = lp_check_solution(model, sol, tolerance, &check);
  if (*rc != 0) return false;
  const bool primal = check.primal_violation > tolerance;
  const bool dual = check.dual_violation > tolerance;
  if (primal) log_excess(model, "primal", check.primal_violation);
  if (dual) log_excess(model, "dual", check.dual_violation);
  return primal || dual;
}

bool is_stop(int rc) {
  return rc == ZKERR_ITERATION_LIMIT || rc == ZKERR_TIME_LIMIT || rc == ZKERR_USER_INTERRUPT;
}

// The method that restarts the original model from a mapped basis: a basis the barrier's
// crossover reached on the reduced model is restarted by the primal simplex, as the crossover
// ends, not by a second barrier solve that would ignore it. That holds also for a solve that
// wants no basis (ZK_IPARAM_SOLVER_IPMSOL 1) whose interior point the clean-up crossed over: its
// answer is the basic optimum. A model the presolve settled alone (no reduced model) gets its
// interior point from the barrier.
SolveRequest restart_request(const SolveRequest &request, bool reduced_solved) {
  return request.method == kMethodBarrier && reduced_solved ? by_method(request, kMethodPrimal)
                                                            : request;
}

// The mapped optimal basis is restarted on the original model, quietly: the restart takes no
// iteration when the basis is optimal, and leaves the original with the factorized basis that
// the next solve after a change warm-starts from. The method word stays the reduced solve's.
int settle_on_original(SolverModel *model, bool reduced_solved, const SolveRequest &request) {
  LpSolution *sol = model->lp_solution;
  if (sol->basis_status != kSolStatusBasicOptimal) return 0;
  const double sim = sol->sim_iters, bar = sol->bar_iters;
  const int32_t refactors = sol->refactor_total, method_word = sol->method;
  const int32_t rows = sol->presolved_rows, cols = sol->presolved_cols, nz = sol->presolved_nz;
  sol->basis_status = kSolStatusDataChanged;
  const int rc = optimize_by_method(model, restart_request(request, reduced_solved));
  sol->method = method_word;
  sol->sim_iters += sim;
  sol->bar_iters += bar;
  sol->refactor_total += refactors;
  sol->presolved_rows = rows;
  sol->presolved_cols = cols;
  sol->presolved_nz = nz;
  return rc;
}

// Solves the original model again, from the mapped basis when there is one, counting the
// first solve's iterations and refactorizations into the totals.
int reoptimize(SolverModel *model, bool reduced_solved, const SolveRequest &request,
               int basis_mapped) {
  log_text(model, "\nPerforming postsolve reoptimization ...");
  LpSolution *sol = model->lp_solution;
  const double sim = sol->sim_iters, bar = sol->bar_iters;
  const int32_t refactors = sol->refactor_total;
  sol->basis_status = basis_mapped ? kSolStatusDataChanged : kSolStatusNone;
  const int32_t method_word = sol->method;
  int rc =
      optimize_by_method(model, basis_mapped ? restart_request(request, reduced_solved) : request);
  if (basis_mapped) sol->method = method_word;
  sol->sim_iters += sim;
  sol->bar_iters += bar;
  sol->refactor_total += refactors;
  return rc;
}

}  // namespace

void optimize_carry_reduced_counts(SolverModel *model, const SolverModel *reduced) {
  LpSolution *sol = model->lp_solution;
  const LpSolution *rsol = reduced->lp_solution;
  if (!sol || !rsol) return;
  sol->sim_iters = rsol->sim_iters;
  sol->bar_iters = rsol->bar_iters;
  sol->nlp_iters = rsol->nlp_iters;
  sol->refactor_total = rsol->refactor_total;
  sol->method = rsol->method;
  sol->presolved_rows = reduced->num_rows;
  sol->presolved_cols = reduced->num_cols;
  sol->presolved_nz = reduced->nz_storage;
}

const LpPresolver &optimize_lp_presolver() {
  return *g_presolver;
}

void optimize_set_lp_presolver(const LpPresolver *presolver) {
  g_presolver = presolver ? presolver : &kLpPresolver;
}

int optimize_lp_presolved(SolverModel *model, const SolveRequest &request) {
  // Released on every way out, also when a host callback throws through the solve.
  struct Held {
    const LpPresolver &presolver;
    SolverModel *reduced = nullptr;
    PresolveStack *stack = nullptr;
    ~Held() {
      if (reduced || stack) presolver.release(&reduced, &stack);
    }
  } held{optimize_lp_presolver()};
  LpPresolveOutcome outcome = LpPresolveOutcome::kNothingRemoved;
  int rc = held.presolver.presolve(model, &held.reduced, &held.stack, &outcome);
  if (rc != 0) return rc;
  // A model the presolve proved infeasible or unbounded is solved as it stands, so that the
  // status comes with the solver's certificate (the ray or the infeasible rows).
  if (outcome != LpPresolveOutcome::kReduced && outcome != LpPresolveOutcome::kSettled) {
    held.presolver.release(&held.reduced, &held.stack);
    return optimize_by_method(model, request);
  }
  SolverModel *reduced = held.reduced;
  if (reduced) {
    rc = solve_reduced(model, reduced, request);
    // The postsolve reads the reduced model's solution alone and the original restarts in an
    // engine of its own: the reduced model's engine, at its largest after the solve, goes now
    // rather than stand beside the postsolve's arrays (a transport LP of 100,000 rows: 5 MB).
    model_free_solver_memory(reduced);
    if (rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR) return rc;
  }
  int basis_mapped = 0;
  const int post = held.presolver.postsolve(model, reduced, held.stack, rc, &basis_mapped);
  if (reduced) optimize_carry_reduced_counts(model, reduced);
  int check_rc = 0;
  // A failed postsolve leaves nothing trustworthy: the original model is solved instead.
  const bool again = post != 0 ||
                     mapped_solution_exceeds(model, reduced, basis_mapped, &check_rc) ||
                     request.ius_solution != 0;
  const bool reduced_solved = reduced != nullptr;
  held.presolver.release(&held.reduced, &held.stack);
  if (post == ZKERR_OUT_OF_MEMORY || check_rc != 0) return post != 0 ? post : check_rc;
  // A limit or a stop ends the whole solve with the point reached.
  if (is_stop(rc)) return rc;
  if (again) return reoptimize(model, reduced_solved, request, post == 0 && basis_mapped);
  return basis_mapped ? settle_on_original(model, reduced_solved, request) : rc;
}
