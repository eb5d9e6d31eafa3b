// Verdict certificates checked on the model (verdict_check.h). The model's rows read as
// r = A x with 'L' rows (-inf, b], 'G' rows [b, inf), 'E' rows [b, b] and free 'N' rows, and its
// column bounds at or beyond the simplex's bound infinity (ZK_DPARAM_LP_BNDINF) are absent, as
// the simplex takes them.
#include "dispatch/verdict_check.h"

#include <algorithm>
#include <array>
#include <new>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "simplex/infeasibility_proof.h"
#include "simplex/simplex_work.h"
#include "simplex/verdict_lps.h"
#include "zunka.h"

namespace {

// Rows and bounds measured relative to their size pass with this; so do a ray's recession and
// slope relative to its largest entry, and the proof's gap relative to its terms.
constexpr double kCertificateTolerance = 1e-7;
// A phase-one optimum at or below this, relative to the size of the rows' sides, is no
// infeasibility.
constexpr double kFeasibleOptimum = 1e-6;

// The model's linear data as BoxedRows, with the bound arrays it lacks made here.
class ModelRows {
 public:
  explicit ModelRows(const SolverModel *model) : model_(model) {
    const int32_t n = model->num_cols, m = model->num_rows;
    const double bound_infinity = model->lp_params->lp_bndinf;
    col_lower_.resize(n);
    col_upper_.resize(n);
    for (int32_t j = 0; j < n; ++j) {
      const double lower = model->lower ? model->lower[j] : 0.0;
      const double upper = model->upper ? model->upper[j] : kSolverInfinity;
      col_lower_[j] = lower <= -bound_infinity ? -kSolverInfinity : lower;
      col_upper_[j] = upper >= bound_infinity ? kSolverInfinity : upper;
    }
    row_lower_.resize(m);
    row_upper_.resize(m);
    for (int32_t i = 0; i < m; ++i) {
      const char type = model->con_types ? model->con_types[i] : 'N';
      const double b = model->rhs ? model->rhs[i] : 0.0;
      row_lower_[i] = type == 'G' || type == 'E' ? b : -kSolverInfinity;
      row_upper_[i] = type == 'L' || type == 'E' ? b : kSolverInfinity;
    }
  }

  BoxedRows view() const {
    return {model_->num_rows,  model_->num_cols,  model_->col_begin, model_->col_len,
            model_->a_rows,    model_->a_values,  col_lower_.data(), col_upper_.data(),
            row_lower_.data(), row_upper_.data(), kSolverInfinity};
  }
  // The minimised costs, made when first asked for: a proof of infeasibility reads none.
  const double *cost() {
    if (cost_.empty()) {
      cost_.resize(static_cast<size_t>(model_->num_cols));
      for (int32_t j = 0; j < model_->num_cols; ++j)
        cost_[j] = model_->obj_sense * (model_->obj_coef ? model_->obj_coef[j] : 0.0);
    }
    return cost_.data();
  }
  // Whether a column's bounds cross: no point at all, whatever the rows.
  bool bounds_cross() const {
    for (size_t j = 0; j < col_lower_.size(); ++j)
      if (col_lower_[j] > col_upper_[j]) return true;
    return false;
  }
  // The size of the rows' finite sides, for the phase-one optimum.
  double largest_side() const {
    double largest = 0.0;
    for (size_t i = 0; i < row_lower_.size(); ++i) {
      if (row_lower_[i] > -kSolverInfinity) largest = std::max(largest, std::fabs(row_lower_[i]));
      if (row_upper_[i] < kSolverInfinity) largest = std::max(largest, std::fabs(row_upper_[i]));
    }
    return largest;
  }

 private:
  const SolverModel *model_;
  std::vector<double> col_lower_, col_upper_, row_lower_, row_upper_, cost_;
};

bool simplex_work_fits(const SolverModel *model) {
  const SimplexWork *w = model->simplex_work;
  return w && w->num_cols == model->num_cols && w->num_rows == model->num_rows;
}

// The row multipliers offered as proofs, in the order they are tried: the simplex's, and when a
// barrier run of this solve claimed infeasibility, the multipliers of its certificate
// (barrier_optimize.cpp store_claim). The simplex's may be left from an earlier run on other data
// when this solve ran only the barrier, so one that fails does not hide the other.
std::array<const double *, 2> proof_candidates(const SolverModel *model) {
  std::array<const double *, 2> candidates{};
  if (simplex_work_fits(model) && !model->simplex_work->farkas.empty())
    candidates[0] = model->simplex_work->farkas.data();
  const LpSolution *sol = model->lp_solution;
  if (sol->bar_iters > 0 && sol->ipm_status == kSolStatusInfeasible && sol->ipm_y)
    candidates[1] = sol->ipm_y;
  return candidates;
}

// The proof is read over the columns without their entries in free rows when the optimizer's
// check keeps such a copy (CheckColumns), with the same answer: a free row whose multiplier is 0
// adds zeros to the columns' terms and nothing to the rows' range, and one with a multiplier
// makes the rows' range unbounded, so that no proof holds either way.
bool infeasibility_holds(const SolverModel *model, const ModelRows &rows) {
  if (rows.bounds_cross()) return true;
  const std::array<const double *, 2> candidates = proof_candidates(model);
  if (!candidates[0] && !candidates[1]) return false;
  BoxedRows lp = rows.view();
  CheckColumns columns;
  if (simplex_check_columns(model, &columns)) {
    lp.col_start = columns.begin;
    lp.col_length = columns.len;
    lp.row_index = columns.rows;
    lp.value = columns.values;
  }
  for (const double *y : candidates)
    if (y && rows_prove_infeasible(lp, y, kCertificateTolerance)) return true;
  return false;
}

bool point_is_feasible(const ModelRows &rows, const double *x) {
  return point_violation(rows.view(), x) <= kFeasibleOptimum;
}

bool unboundedness_holds(const SolverModel *model, ModelRows &rows) {
  const SimplexWork *w = model->simplex_work;
  if (!simplex_work_fits(model) || w->ray_entering < 0 || !model->lp_solution->x) return false;
  return point_is_feasible(rows, model->lp_solution->x) &&
         ray_proves_unbounded(rows.view(), rows.cost(), w->ray_col.data(), kCertificateTolerance);
}

void set_statuses(LpSolution *sol, int32_t model_status, int32_t dual_status) {
  sol->model_status = sol->primal_status = model_status;
  sol->dual_status = dual_status;
  sol->basis_status = kSolStatusDataChanged;
  sol->error_row = kErrorRowUnknown;
}

// The phase-one point as the solution of an unbounded model, with its objective.
void keep_point(SolverModel *model, const std::vector<double> &x) {
  LpSolution *sol = model->lp_solution;
  std::copy(x.begin(), x.end(), sol->x);
  double objective = model->obj_const;
  for (int32_t j = 0; j < model->num_cols; ++j)
    objective += (model->obj_coef ? model->obj_coef[j] : 0.0) * x[j];
  sol->pobj = sol->dobj = objective;
}

std::vector<double> activities(const SolverModel *model, const std::vector<double> &x) {
  std::vector<double> activity(static_cast<size_t>(model->num_rows), 0.0);
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const int32_t begin = model->col_begin[j];
    for (int32_t k = begin; k < begin + model->col_len[j]; ++k)
      activity[model->a_rows[k]] += model->a_values[k] * x[j];
  }
  return activity;
}

int settle(SolverModel *model, SettledVerdict *verdict, std::vector<double> *point,
           std::vector<double> *activity) {
  *verdict = SettledVerdict::kUndecided;
  ModelRows rows(model);
  LpSolution *sol = model->lp_solution;
  if (rows.bounds_cross()) {
    set_statuses(sol, kSolStatusInfeasible, kSolStatusUnknown);
    *verdict = SettledVerdict::kInfeasible;
    return 0;
  }
  const BoxedRows lp = rows.view();
  std::vector<double> x(model->num_cols), y(model->num_rows);
  double infeasibility = 0.0;
  int rc = simplex_phase_one(lp, x.data(), y.data(), &infeasibility);
  if (rc == ZKERR_NUMERIC_INSTABILITY) return 0;
  ZK_CALL(rc);
  if (infeasibility > kFeasibleOptimum * (1.0 + rows.largest_side())) {
    if (rows_prove_infeasible(lp, y.data(), kCertificateTolerance)) {
      set_statuses(sol, kSolStatusInfeasible, kSolStatusUnknown);
      *verdict = SettledVerdict::kInfeasible;
    }
    return 0;
  }
  if (!point_is_feasible(rows, x.data())) return 0;
  std::vector<double> ray(model->num_cols);
  rc = simplex_recession(lp, rows.cost(), ray.data());
  if (rc == ZKERR_NUMERIC_INSTABILITY) return 0;
  ZK_CALL(rc);
  if (ray_proves_unbounded(lp, rows.cost(), ray.data(), kCertificateTolerance)) {
    keep_point(model, x);
    set_statuses(sol, kSolStatusUnbounded, kSolStatusInfeasible);
    *verdict = SettledVerdict::kUnbounded;
    return 0;
  }
  *activity = activities(model, x);
  *point = std::move(x);
  *verdict = SettledVerdict::kBounded;
  return 0;
}

}  // namespace

bool verdict_is_claimed(const SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  if (!sol) return false;
  return sol->model_status == kSolStatusInfeasible || sol->model_status == kSolStatusUnbounded ||
         sol->model_status == kSolStatusInfeasibleOrUnbounded;
}

int verdict_check(const SolverModel *model, bool *holds) {
  *holds = false;
  try {
    ModelRows rows(model);
    switch (model->lp_solution->model_status) {
      case kSolStatusInfeasible:
        *holds = infeasibility_holds(model, rows);
        break;
      case kSolStatusUnbounded:
        *holds = unboundedness_holds(model, rows);
        break;
      default:
        break;
    }
    return 0;
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

int verdict_settle(SolverModel *model, SettledVerdict *verdict, std::vector<double> *point,
                   std::vector<double> *activity) {
  try {
    return settle(model, verdict, point, activity);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}
