// The presolved LP route: the presolve reduces the model, the reduced model is solved, the
// postsolve maps its solution back, and the original model is solved again from there when the
// mapped solution is not good enough (or when ZK_IPARAM_SOLVER_IUSOL asks for a solution of
// the original model). The LP presolve itself is not built yet: its stand-in removes nothing,
// so the route then solves the model as it stands.
#include <cstdio>

#include "core/param_blocks.h"
#include "dispatch/optimize_routes.h"
#include "model/lp_solution_check.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/presolve_stack.h"
#include "zunka.h"

namespace {

// Stand-in of the LP presolve: nothing is removed, no reduced model, no stack.
int passthrough_presolve(SolverModel *, SolverModel **reduced, PresolveStack **stack) {
  *reduced = nullptr;
  *stack = nullptr;
  return 0;
}
int passthrough_postsolve(SolverModel *, SolverModel *, PresolveStack *, int *basis_mapped) {
  *basis_mapped = 0;
  return 0;
}
void passthrough_release(SolverModel **reduced, PresolveStack **stack) {
  *reduced = nullptr;
  *stack = nullptr;
}

constexpr LpPresolver kPassthroughPresolver = {passthrough_presolve, passthrough_postsolve,
                                               passthrough_release};
const LpPresolver *g_presolver = &kPassthroughPresolver;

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
// closing lines.
int solve_reduced(SolverModel *model, SolverModel *reduced, int method) {
  reduced->lp_params->lp_prelevel = 0;
  reduced->parent_model = model;
  reduced->log_cb = nullptr;
  return ZKoptimize(reduced, method, nullptr);
}

// The counts of the reduced solve and its method are the model's.
void carry_counts(SolverModel *model, const SolverModel *reduced) {
  LpSolution *sol = model->lp_solution;
  const LpSolution *rsol = reduced->lp_solution;
  if (!rsol) return;
  sol->sim_iters = rsol->sim_iters;
  sol->bar_iters = rsol->bar_iters;
  sol->refactor_total = rsol->refactor_total;
  sol->method = rsol->method;
  sol->presolved_rows = reduced->num_rows;
  sol->presolved_cols = reduced->num_cols;
  sol->presolved_nz = reduced->nz_storage;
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
  const bool reduced_has_basis = reduced->lp_solution && reduced->lp_solution->col_basis &&
                                 reduced->lp_solution->basis_status == kSolStatusBasicOptimal;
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

// Solves the original model again, from the mapped basis when there is one, counting the
// first solve's iterations and refactorizations into the totals.
int reoptimize(SolverModel *model, int method, int basis_mapped) {
  log_text(model, "\nPerforming postsolve reoptimization ...");
  LpSolution *sol = model->lp_solution;
  const double sim = sol->sim_iters, bar = sol->bar_iters;
  const int32_t refactors = sol->refactor_total;
  sol->basis_status = basis_mapped ? kSolStatusDataChanged : kSolStatusNone;
  int rc = optimize_by_method(model, method);
  sol->sim_iters += sim;
  sol->bar_iters += bar;
  sol->refactor_total += refactors;
  return rc;
}

}  // namespace

const LpPresolver &optimize_lp_presolver() {
  return *g_presolver;
}

void optimize_set_lp_presolver(const LpPresolver *presolver) {
  g_presolver = presolver ? presolver : &kPassthroughPresolver;
}

int optimize_lp_presolved(SolverModel *model, int method) {
  const LpPresolver &presolver = optimize_lp_presolver();
  SolverModel *reduced = nullptr;
  PresolveStack *stack = nullptr;
  int rc = presolver.presolve(model, &reduced, &stack);
  if (rc != 0 || !reduced) {
    presolver.release(&reduced, &stack);
    return rc != 0 ? rc : optimize_by_method(model, method);
  }
  rc = solve_reduced(model, reduced, method);
  if (rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR) {
    presolver.release(&reduced, &stack);
    return rc;
  }
  int basis_mapped = 0;
  const int post = presolver.postsolve(model, reduced, stack, &basis_mapped);
  carry_counts(model, reduced);
  int check_rc = 0;
  // A failed postsolve leaves nothing trustworthy: the original model is solved instead.
  const bool again = post != 0 ||
                     mapped_solution_exceeds(model, reduced, basis_mapped, &check_rc) ||
                     model->lp_params->solver_iusol != 0;
  presolver.release(&reduced, &stack);
  if (post == ZKERR_OUT_OF_MEMORY || check_rc != 0) return post != 0 ? post : check_rc;
  return again ? reoptimize(model, method, post == 0 && basis_mapped) : rc;
}
