// The explicit-dual route of the optimizer (optimize.h): the model's dual is built as a working
// model, solved, and its solution taken back.
//
// Complementary basis. The dual's basis has one basic variable per dual row, that is per model
// column j, among the row multipliers y_i, the bound multipliers w_j, v_j and the dual rows'
// slacks. The columns of w_j, v_j and the slack of dual row j are all the unit vector e_j, so at
// most one of them is basic. The model's basis takes: the slack of row i basic exactly when y_i
// is nonbasic; column j at its lower (upper) bound when w_j (v_j) is basic, resting at a bound
// when the dual row's slack is basic, and basic otherwise. That makes one basic variable per
// model row, and the basis is nonsingular because the dual's was (both come down to the same
// square block of A).
#include <vector>

#include "barlink/barrier_params.h"
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/dual_model.h"
#include "dispatch/optimize.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "simplex/simplex_params.h"
#include "simplex/simplex_run.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

// Basis codes of the continuous solution.
constexpr int32_t kAtLower = -1;
constexpr int32_t kAtUpper = -2;
constexpr int32_t kFreeAtZero = -3;

constexpr int kMethodPrimal = 1;
// The continuous solution's method word of the barrier (method 3, plus 1).
constexpr int32_t kBarrierMethodWord = 4;

// Raises the model's dual_route_active mark for the route's duration and puts back the one it
// found.
class DualRouteMark {
 public:
  explicit DualRouteMark(SolverModel *model) : model_(model), outer_(model->dual_route_active) {
    model_->dual_route_active = 1;
  }
  ~DualRouteMark() { model_->dual_route_active = outer_; }
  DualRouteMark(const DualRouteMark &) = delete;
  DualRouteMark &operator=(const DualRouteMark &) = delete;

 private:
  SolverModel *model_;
  int32_t outer_;
};

// A working model of the environment, deleted with the scope.
class WorkingModel {
 public:
  explicit WorkingModel(SolverModel *owner) {
    int error = 0;
    model_ = model_create(owner->env, &error);
  }
  // The export, whose boundary keeps any failure of the deletion from leaving a destructor.
  ~WorkingModel() { model_delete(&model_); }
  WorkingModel(const WorkingModel &) = delete;
  WorkingModel &operator=(const WorkingModel &) = delete;
  SolverModel *get() const { return model_; }

 private:
  SolverModel *model_ = nullptr;
};

// The dual solves under the model's settings and reports to the model's routines. It is marked
// as a working copy (no closing report lines of its own), is solved as it stands, and has no
// cut-off: the cut-off value belongs to the model's objective.
void share_settings(SolverModel *model, SolverModel *dual) {
  *dual->lp_params = *model->lp_params;
  *dual->simplex_params = *model->simplex_params;
  *dual->barrier_params = *model->barrier_params;
  LpParamBlock *lp = dual->lp_params;
  lp->prob_to_solve = 1;
  lp->solver_usecutoffval = 0;
  model_copy_solve_marks(*model, dual);
  dual->mip_active = dual->nlp_active = 0;
  dual->dual_route_active = 1;
  *dual->time_limit = *model->time_limit;
  dual->progress_cb = model->progress_cb;
  dual->progress_cb_data = model->progress_cb_data;
  dual->log_cb = model->log_cb;
  dual->user_log_cb = model->user_log_cb;
  dual->log_cb_data = model->log_cb_data;
  dual->parent_model = model;
  // The dual solves in the model's place: the user's routines get the model's handle.
  dual->hands_parent_handle = 1;
}

// Where column j rests when it is nonbasic without a bound multiplier in the dual's basis.
int32_t resting_code(const DualLayout &layout, int32_t j) {
  if (layout.lower_col[j] >= 0) return kAtLower;
  if (layout.upper_col[j] >= 0) return kAtUpper;
  return kFreeAtZero;
}

bool is_basic(const LpSolution *dsol, int32_t dual_col) {
  return dual_col >= 0 && dsol->col_basis[dual_col] >= 0;
}

// The complementary basis in the model's continuous solution; false (nothing usable) when it
// does not have one basic variable per row.
bool take_basis(SolverModel *model, const DualLayout &layout, const LpSolution *dsol) {
  LpSolution *sol = model->lp_solution;
  int32_t basics = 0;
  for (int32_t i = 0; i < layout.num_rows; ++i) {
    const bool binding = dsol->col_basis[i] >= 0;
    const char type = model->con_types ? model->con_types[i] : 'N';
    sol->row_basis[i] = binding ? (type == 'N' ? kFreeAtZero : kAtLower) : basics;
    basics += binding ? 0 : 1;
  }
  for (int32_t j = 0; j < layout.num_cols; ++j) {
    int32_t code;
    if (is_basic(dsol, layout.lower_col[j]))
      code = kAtLower;
    else if (is_basic(dsol, layout.upper_col[j]))
      code = kAtUpper;
    else if (dsol->row_basis[j] >= 0)
      code = resting_code(layout, j);
    else
      code = basics++;
    sol->col_basis[j] = code;
  }
  return basics == layout.num_rows;
}

// The model's values from the dual's: x_j is the dual of dual row j, y_i the value of dual
// column i; slacks and reduced costs follow from the model's data.
void take_values(SolverModel *model, const LpSolution *dsol) {
  LpSolution *sol = model->lp_solution;
  const int32_t m = model->num_rows, n = model->num_cols;
  for (int32_t i = 0; i < m; ++i) {
    sol->y[i] = dsol->x[i];
    sol->slacks[i] = model->rhs ? model->rhs[i] : 0.0;
  }
  for (int32_t j = 0; j < n; ++j) {
    sol->x[j] = dsol->y[j];
    double d = model->obj_coef ? model->obj_coef[j] : 0.0;
    for (int32_t k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k) {
      sol->slacks[model->a_rows[k]] -= model->a_values[k] * sol->x[j];
      d -= model->a_values[k] * sol->y[model->a_rows[k]];
    }
    sol->dj[j] = d;
  }
}

// An interior point of the dual (the barrier's, without a basic solution) is the model's
// interior point as well. Returns 0 or 2001.
int take_interior_point(SolverModel *model, const LpSolution *dsol, int32_t rows, int32_t cols) {
  if (dsol->method != kBarrierMethodWord) return 0;
  ZK_CALL(model_alloc_lpsolution_extra(model));
  LpSolution *sol = model->lp_solution;
  for (int32_t j = 0; j < cols; ++j) {
    sol->ipm_x[j] = sol->x[j];
    sol->ipm_dj[j] = sol->dj[j];
  }
  for (int32_t i = 0; i < rows; ++i) {
    sol->ipm_y[i] = sol->y[i];
    sol->ipm_slacks[i] = sol->slacks[i];
  }
  sol->ipm_status = sol->model_status;
  sol->ipm_pobj = dsol->ipm_dobj;
  sol->ipm_dobj = dsol->ipm_pobj;
  return 0;
}

// The model's statuses from a dual that did not end optimal: an unbounded dual proves the model
// infeasible, an infeasible dual leaves it infeasible or unbounded; other outcomes (early stops,
// numerical trouble) carry over.
void take_statuses(LpSolution *sol, const LpSolution *dsol) {
  switch (dsol->model_status) {
    case kSolStatusUnbounded:
      sol->model_status = sol->primal_status = kSolStatusInfeasible;
      sol->dual_status = kSolStatusUnbounded;
      break;
    case kSolStatusInfeasible:
      sol->model_status = sol->primal_status = kSolStatusInfeasibleOrUnbounded;
      sol->dual_status = kSolStatusInfeasible;
      break;
    default:
      sol->model_status = sol->primal_status = sol->dual_status = dsol->model_status;
      break;
  }
  sol->error_row = kErrorRowUnknown;
}

// An optimal dual: the model is solved from the complementary basis by the primal simplex.
int confirm_from_basis(SolverModel *model, const DualLayout &layout, const LpSolution *dsol) {
  LpSolution *sol = model->lp_solution;
  sol->basis_status = take_basis(model, layout, dsol) ? kSolStatusDataChanged : kSolStatusNone;
  int rc = simplex_solve(model, SimplexMethod::kPrimal);
  sol->sim_iters += dsol->sim_iters;
  sol->bar_iters = dsol->bar_iters;
  sol->method = dsol->method;
  return rc;
}

int take_solution(SolverModel *model, const DualLayout &layout, const LpSolution *dsol, int rc) {
  if (dsol->model_status == kSolStatusBasicOptimal && rc == 0)
    return confirm_from_basis(model, layout, dsol);
  LpSolution *sol = model->lp_solution;
  take_values(model, dsol);
  take_statuses(sol, dsol);
  // An interior point of the dual (the barrier without a basic solution) holds no basis.
  const bool has_basis =
      dsol->basis_status == kSolStatusBasicOptimal || dsol->basis_status == kSolStatusDataChanged;
  sol->basis_status =
      has_basis && take_basis(model, layout, dsol) ? kSolStatusDataChanged : kSolStatusNone;
  sol->pobj = dsol->dobj;
  sol->dobj = dsol->pobj;
  sol->sim_iters = dsol->sim_iters;
  sol->bar_iters = dsol->bar_iters;
  sol->method = dsol->method;
  const int stored = take_interior_point(model, dsol, layout.num_rows, layout.num_cols);
  return stored != 0 ? stored : rc;
}

// Solves the dual by `method` under the settings share_settings gave it. The engine's dual
// simplex can take an explicit dual, with its many free columns, for infeasible when it is not
// (netlib's blend is one); so that claim is settled by the primal simplex from the basis
// reached, and the method word stays the one asked for.
int solve_dual(SolverModel *dual, int method) {
  SolveOutcome outcome;
  int rc = dispatch_solve(dual, solve_request_of(dual, method), &outcome);
  if (rc != 0 || outcome.status != kSolStatusInfeasible || method == kMethodPrimal) return rc;
  LpSolution *dsol = dual->lp_solution;
  const double iterations = dsol->sim_iters;
  const int32_t method_word = dsol->method;
  rc = dispatch_solve(dual, solve_request_of(dual, kMethodPrimal), &outcome);
  dsol->sim_iters += iterations;
  dsol->method = method_word;
  return rc;
}

}  // namespace

int optimize_via_dual(SolverModel *model, const SolveRequest &request) {
  DualRouteMark mark(model);
  // The route replaces the model's basis: an earlier one must not outlive it.
  model_release_simplex_work(model);
  WorkingModel dual(model);
  if (!dual.get()) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(model_build_dual(model, dual.get()));
  share_settings(model, dual.get());
  int rc = solve_dual(dual.get(), request.method);
  const LpSolution *dsol = dual.get()->lp_solution;
  if (rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR || !dsol) return rc;
  return take_solution(model, dual_layout(model), dsol, rc);
}
