// The bound rule: the whole solve of a model that has no rows or no columns. Without rows the
// columns are independent, each resting at the bound its cost prefers; without columns every
// row's activity is zero and only its feasibility is left to decide.
#include <cmath>

#include "core/param_blocks.h"
#include "dispatch/optimize.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"

namespace {

enum class Verdict { kOptimal, kInfeasible, kUnbounded };

Verdict worse_of(Verdict a, Verdict b) {
  if (a == Verdict::kInfeasible || b == Verdict::kInfeasible) return Verdict::kInfeasible;
  if (a == Verdict::kUnbounded || b == Verdict::kUnbounded) return Verdict::kUnbounded;
  return Verdict::kOptimal;
}

// Places column j at the bound its (minimised) cost prefers and records its status.
Verdict place_column(const SolverModel *model, LpSolution *sol, int32_t j) {
  const double lower = model->lower ? model->lower[j] : 0.0;
  const double upper = model->upper ? model->upper[j] : kSolverInfinity;
  const double cost = model->obj_coef ? model->obj_coef[j] : 0.0;
  const double d = model->obj_sense * cost;
  const bool has_lower = lower > -kSolverInfinity, has_upper = upper < kSolverInfinity;
  Verdict verdict = lower > upper ? Verdict::kInfeasible : Verdict::kOptimal;
  bool to_upper;
  if (d > 0) {
    to_upper = !has_lower;
    if (!has_lower) verdict = worse_of(verdict, Verdict::kUnbounded);
  } else if (d < 0) {
    to_upper = has_upper;
    if (!has_upper) verdict = worse_of(verdict, Verdict::kUnbounded);
  } else {
    to_upper = !has_lower && has_upper;
  }
  if (to_upper && has_upper) {
    sol->x[j] = upper;
    sol->col_basis[j] = -2;
  } else if (has_lower) {
    sol->x[j] = lower;
    sol->col_basis[j] = -1;
  } else {
    sol->x[j] = 0.0;
    sol->col_basis[j] = -3;
  }
  sol->dj[j] = cost;
  return verdict;
}

// Row i at zero activity: its slack is basic and holds the right-hand side.
Verdict place_row(const SolverModel *model, LpSolution *sol, int32_t i) {
  const double b = model->rhs ? model->rhs[i] : 0.0;
  const double tol = model->lp_params->solver_feastol * (1.0 + std::fabs(b));
  const char type = model->con_types ? model->con_types[i] : 'N';
  sol->slacks[i] = b;
  sol->y[i] = 0.0;
  sol->row_basis[i] = i;
  const bool feasible = type == 'L'   ? b >= -tol
                        : type == 'G' ? b <= tol
                        : type == 'E' ? std::fabs(b) <= tol
                                      : true;
  return feasible ? Verdict::kOptimal : Verdict::kInfeasible;
}

void set_statuses(LpSolution *sol, Verdict verdict) {
  switch (verdict) {
    case Verdict::kOptimal:
      sol->model_status = sol->primal_status = sol->dual_status = kSolStatusBasicOptimal;
      sol->basis_status = kSolStatusBasicOptimal;
      break;
    case Verdict::kInfeasible:
      sol->model_status = sol->primal_status = kSolStatusInfeasible;
      sol->dual_status = kSolStatusUnknown;
      sol->basis_status = kSolStatusDataChanged;
      break;
    case Verdict::kUnbounded:
      sol->model_status = sol->primal_status = kSolStatusUnbounded;
      sol->dual_status = kSolStatusInfeasible;
      sol->basis_status = kSolStatusDataChanged;
      break;
  }
}

}  // namespace

int optimize_bound_rule(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  Verdict verdict = Verdict::kOptimal;
  double objective = model->obj_const;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    verdict = worse_of(verdict, place_column(model, sol, j));
    objective += (model->obj_coef ? model->obj_coef[j] : 0.0) * sol->x[j];
  }
  for (int32_t i = 0; i < model->num_rows; ++i)
    verdict = worse_of(verdict, place_row(model, sol, i));
  set_statuses(sol, verdict);
  sol->pobj = sol->dobj = objective;
  sol->sim_iters = sol->bar_iters = sol->nlp_iters = 0;
  sol->refactor_ok = sol->refactor_stb = sol->refactor_total = 0;
  sol->error_row = kErrorRowUnknown;
  sol->method = 1 + 1;  // reported as the primal simplex, whose closing location it uses
  return 0;
}
