// Loading a continuous solution computed elsewhere, so that the solution queries, the writers
// and the information items report it as if a solver of the library had produced it: the model
// status, the primal and dual values, and the solve information.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/handle_check.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr int kFirstErrorCode = 2001;
constexpr int kLastErrorCode = 2383;

bool is_one_of(int value, std::initializer_list<int> accepted) {
  return std::find(accepted.begin(), accepted.end(), value) != accepted.end();
}

bool accepted_model_status(int s) {
  return is_one_of(s, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 14});
}
bool accepted_primal_status(int s) {
  return is_one_of(s, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13});
}
bool accepted_dual_status(int s) {
  return is_one_of(s, {1, 2, 3, 4, 5, 6, 10, 11, 12, 13});
}

// The continuous solution, made when the model has none and refitted when it was made for
// fewer rows or columns than the model now has.
int ensure_solution(SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  if (!sol) return model_alloc_lpsolution(model);
  if (sol->cols_held < model->num_cols || sol->rows_held < model->num_rows)
    return model_resize_lpsolution(model);
  return 0;
}

// Sum of the row violations the slacks show (b - a x): a 'G' row is violated by a positive
// slack, an 'L' row by a negative one, an 'E' row by either; `tol` is the feasibility
// tolerance.
double primal_infeasibility(const SolverModel *model, const double *slacks, double tol) {
  double sum = 0.0;
  for (int32_t i = 0; i < model->num_rows; ++i) {
    const double s = slacks[i];
    switch (model->con_types ? model->con_types[i] : 'N') {
      case 'G':
        if (s > tol) sum += s;
        break;
      case 'L':
        if (s < -tol) sum -= s;
        break;
      case 'E':
        if (std::fabs(s) > tol) sum += std::fabs(s);
        break;
      default:
        break;
    }
  }
  return sum;
}

void store_primal_values(SolverModel *model, const double *objective, const double *x,
                         const double *slacks, const double *infeasibility) {
  LpSolution *sol = model->lp_solution;
  std::copy(x, x + model->num_cols, sol->x);
  if (slacks)
    std::copy(slacks, slacks + model->num_rows, sol->slacks);
  else
    nlpeval_row_slacks(model, x, sol->slacks, nullptr, 0, 0);
  if (objective)
    sol->pobj = *objective;
  else
    nlpeval_calc_objective(model, x, &sol->pobj);
  sol->pinfeas = infeasibility
                     ? *infeasibility
                     : primal_infeasibility(model, sol->slacks, model->nlp_params->nlp_feastol);
}

}  // namespace

extern "C" ZK_API int ZKloadModelStatus(SolverModel *model, int *status, int *error) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !status || !error) return ZKERR_NULL_POINTER;
    if (*error != 0 && (*error < kFirstErrorCode || *error > kLastErrorCode))
      return ZKERR_ERROR_IN_INPUT;
    model->last_solve_error = *error;
    if (!accepted_model_status(*status)) return ZKERR_ERROR_IN_INPUT;
    ZK_CALL(ensure_solution(model));
    model->lp_solution->model_status = *status;
    return 0;
  });
}

extern "C" ZK_API int ZKloadPrimalSolution(SolverModel *model, int *status, double *objective,
                                           double *x, double *slacks, double *infeasibility) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !x || !status) return ZKERR_NULL_POINTER;
    // A check before the old record goes, so that a refused status loses nothing.
    if (!accepted_primal_status(*status)) return ZKERR_ERROR_IN_INPUT;
    model_free_lpsolution(&model->lp_solution);
    ZK_CALL(model_alloc_lpsolution(model));
    model->lp_solution->primal_status = *status;
    if (*status == kSolStatusNone) return 0;
    store_primal_values(model, objective, x, slacks, infeasibility);
    return 0;
  });
}

extern "C" ZK_API int ZKloadDualSolution(SolverModel *model, int *status, double *dual_objective,
                                         double *y, double *reduced_costs,
                                         double *dual_infeasibility) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !y || !status) return ZKERR_NULL_POINTER;
    ZK_CALL(ensure_solution(model));
    if (model->query_state != 0) return ZKERR_INTERNAL_ERROR;
    if (!accepted_dual_status(*status)) return ZKERR_ERROR_IN_INPUT;
    LpSolution *sol = model->lp_solution;
    sol->dual_status = *status;
    if (*status == kSolStatusNone) return 0;
    std::copy(y, y + model->num_rows, sol->y);
    if (reduced_costs) std::copy(reduced_costs, reduced_costs + model->num_cols, sol->dj);
    if (dual_infeasibility) sol->dinfeas = *dual_infeasibility;
    if (dual_objective) sol->dobj = *dual_objective;
    return 0;
  });
}

extern "C" ZK_API int ZKloadSolutionInfo(SolverModel *model, int *method, void * /*unused*/,
                                         int *sim_iters, int *bar_iters, int *nlp_iters,
                                         int *primal_status, int *dual_status, int *basis_status,
                                         double *primal_objective, double *dual_objective,
                                         double *primal_infeasibility, double *dual_infeasibility) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    ZK_CALL(ensure_solution(model));
    if (model->query_state != 0) return ZKERR_INTERNAL_ERROR;
    LpSolution *sol = model->lp_solution;
    if (method) sol->method = *method;
    if (sim_iters) sol->sim_iters = *sim_iters;
    if (bar_iters) sol->bar_iters = *bar_iters;
    if (nlp_iters) sol->nlp_iters = *nlp_iters;
    if (primal_status) sol->primal_status = *primal_status;
    if (dual_status) sol->dual_status = *dual_status;
    if (basis_status) sol->basis_status = *basis_status;
    if (primal_objective) sol->pobj = *primal_objective;
    if (dual_objective) sol->dobj = *dual_objective;
    if (primal_infeasibility) sol->pinfeas = *primal_infeasibility;
    if (dual_infeasibility) sol->dinfeas = *dual_infeasibility;
    return 0;
  });
}
