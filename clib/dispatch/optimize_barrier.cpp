// The barrier route of ZKoptimize (method 3): the binding of the interior-point solver, under
// the request's print and presolve levels.
#include <algorithm>
#include <vector>

#include "barlink/barrier_optimize.h"
#include "core/param_blocks.h"
#include "dispatch/basis_install.h"
#include "dispatch/optimize.h"
#include "model/callback_dispatch.h"
#include "model/log_callbacks.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_run.h"
#include "zunka.h"

int optimize_barrier_refusal(const SolverModel *model) {
  const bool nonlinear =
      model->nlp_nz != 0 || model->nlp_obj_nz != 0 || model_has_nonlinear_code(model);
  return nonlinear && model->nlp_params->nlp_solve_as_lp == 0 ? ZKERR_NOT_SUPPORTED : 0;
}

namespace {

// The crossover's guess holds a status for each row the barrier solved, the model's own. A basis
// of the model also covers the cut pool's rows while a search keeps cuts that this solve did not
// take in (basis_row_count); they took no part in it, so their slacks are basic.
int crossover_cleanup(SolverModel *model, const int *col_status, const int *row_status,
                      const double *col_value, const double *row_activity) {
  const int32_t rows = basis_row_count(model);
  std::vector<int> every_row;
  if (rows > model->num_rows) {
    every_row.assign(rows, ZK_BASTYPE_BAS);
    std::copy(row_status, row_status + model->num_rows, every_row.begin());
    row_status = every_row.data();
  }
  // A guess the loader refuses leaves no basis: the simplex then starts from the slacks.
  load_install_basis(model, col_status, row_status);
  return simplex_solve_from_point(model, col_value, row_activity, kLocBarrierOther);
}

void copy_point_to_barrier_half(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  const int n = model->num_cols, m = model->num_rows;
  std::copy(sol->x, sol->x + n, sol->ipm_x);
  std::copy(sol->dj, sol->dj + n, sol->ipm_dj);
  std::copy(sol->slacks, sol->slacks + m, sol->ipm_slacks);
  std::copy(sol->y, sol->y + m, sol->ipm_y);
}

}  // namespace

int optimize_crossover_from_point(SolverModel *model) {
  if (model_alloc_lpsolution_extra(model) != 0) return ZKERR_OUT_OF_MEMORY;
  // A reduced model's solve has no log of its own: the line belongs to the caller's model.
  SolverModel *logged = model->parent_model ? model->parent_model : model;
  model_forward_log_line(logged, "\nCrossover from the interior point to an optimal basis.");
  copy_point_to_barrier_half(model);
  return barlink_crossover(model, crossover_cleanup);
}

int optimize_barrier(SolverModel *model, const SolveRequest &request) {
  const int refusal = optimize_barrier_refusal(model);
  if (refusal != 0) return refusal;
  return barlink_optimize(model, request.lp_print_level, request.lp_presolve, crossover_cleanup);
}
