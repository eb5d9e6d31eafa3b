// The barrier route of ZKoptimize (method 3) for linear models: the model's rows and columns
// handed to our interior-point solver as plain arrays, its point stored in both the barrier and
// the regular halves of the continuous solution, progress reported at the barrier location
// after every iteration. When a basic solution is wanted (ZK_IPARAM_SOLVER_IPMSOL 0) the
// simplex then finishes from the model as it stands and its basis is the answer.
#include <algorithm>
#include <vector>

#include "base/callback_dispatch.h"
#include "base/optimize.h"
#include "base/param_blocks.h"
#include "base/solution_records.h"
#include "base/solver_env.h"
#include "base/solver_model.h"
#include "ext/barrier/ipm.h"
#include "simplex/simplex_run.h"
#include "zunka.h"

namespace {

// The model's linear data in the solver's form, with the objective minimised.
struct BarrierArrays {
  std::vector<int> start, index;
  std::vector<double> value, cost, col_lower, col_upper, row_lower, row_upper;

  explicit BarrierArrays(const SolverModel *model) {
    const int n = model->num_cols, m = model->num_rows;
    const double bound_inf = model->lp_params->lp_bndinf;
    auto finite = [bound_inf](double v) {
      return v <= -bound_inf ? -kSolverInfinity : v >= bound_inf ? kSolverInfinity : v;
    };
    start.push_back(0);
    for (int j = 0; j < n; ++j) {
      const int begin = model->col_begin[j];
      const int len = model->col_len ? model->col_len[j] : model->col_begin[j + 1] - begin;
      for (int p = begin; p < begin + len; ++p) {
        index.push_back(model->a_rows[p]);
        value.push_back(model->a_values[p]);
      }
      start.push_back(static_cast<int>(index.size()));
      cost.push_back(model->obj_sense * (model->obj_coef ? model->obj_coef[j] : 0.0));
      col_lower.push_back(finite(model->lower ? model->lower[j] : 0.0));
      col_upper.push_back(finite(model->upper ? model->upper[j] : kSolverInfinity));
    }
    for (int i = 0; i < m; ++i) {
      const char type = model->con_types ? model->con_types[i] : 'N';
      const double rhs = model->rhs ? model->rhs[i] : 0.0;
      row_lower.push_back(type == 'G' || type == 'E' ? rhs : -kSolverInfinity);
      row_upper.push_back(type == 'L' || type == 'E' ? rhs : kSolverInfinity);
    }
  }

  barrier::LpData data() const {
    barrier::LpData d;
    d.num_rows = static_cast<int>(row_lower.size());
    d.num_cols = static_cast<int>(cost.size());
    d.col_start = start.data();
    d.row_index = index.data();
    d.value = value.data();
    d.cost = cost.data();
    d.col_lower = col_lower.data();
    d.col_upper = col_upper.data();
    d.row_lower = row_lower.data();
    d.row_upper = row_upper.data();
    d.infinity = kSolverInfinity;
    return d;
  }
};

barrier::IpmOptions read_options(SolverModel *model, int *stop) {
  const LpParamBlock *lp = model->lp_params;
  barrier::IpmOptions options;
  options.tol_pfeas = lp->ipm_tol_pfeas;
  options.tol_dfeas = lp->ipm_tol_dfeas;
  options.tol_infeas = lp->ipm_tol_infeas;
  options.max_iterations = lp->ipm_max_iterations;
  options.progress = [model, stop](const barrier::IpmProgress &p) {
    LpSolution *sol = model->lp_solution;
    sol->bar_iters = p.iteration;
    sol->ipm_pobj = model->obj_sense * p.primal_obj + model->obj_const;
    sol->ipm_dobj = model->obj_sense * p.dual_obj + model->obj_const;
    sol->ipm_pinfeas = p.primal_infeas;
    sol->ipm_dinfeas = p.dual_infeas;
    *stop = callback_dispatch(model, sol->start, -1.0, kLocBarrier, 0);
    return *stop < 0;
  };
  return options;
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
}

int status_code(SolverModel *model, barrier::IpmStatus status) {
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
      return ZKERR_USER_INTERRUPT;
    default:
      set(kSolStatusNumericalError);
      return ZKERR_NUMERIC_INSTABILITY;
  }
}

}  // namespace

int optimize_barrier(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  const BarrierArrays arrays(model);
  int stop = 0;
  const barrier::IpmResult r = barrier::solve_lp(arrays.data(), read_options(model, &stop));
  sol->bar_iters = r.iterations;
  sol->method = 4;
  if (r.x.size() == static_cast<size_t>(model->num_cols)) store_point(model, r);
  int rc = status_code(model, r.status);
  if (rc != 0 || r.status != barrier::IpmStatus::kOptimal) return rc;
  if (model->lp_params->solver_ipmsol != 0) return 0;
  // A basic solution is wanted: the simplex takes over and its basis answers.
  const double bar_iters = sol->bar_iters;
  rc = simplex_solve(model, SimplexMethod::kPrimal);
  sol->bar_iters = bar_iters;
  sol->method = 4;
  return rc;
}
