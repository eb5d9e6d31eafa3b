// The check of a candidate point against the model's bounds, integrality and rows.
#include "mip/context/candidate_check.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mipdata/bbipdata.h"
#include "mippresolve/point_checks.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

bool is_integer(const SolverModel *model, int j) {
  return model->var_types && model->var_types[j] != 'C';
}

// Whether x with every integer column its bounds leave free at its nearest integer keeps the rows
// and bounds within the feasibility tolerance. A column the bounds fix stays where it is: its
// distance from the fixed value is noise on a bound, judged by the bound test as for any column,
// and no branch could take it away (a node's relaxation may leave a column the node fixed a
// little off its value). True when that cannot be measured (memory): the point is then judged by
// its own measures.
bool holds_at_integers(SolverModel *model, const double *x, double feasibility) {
  std::vector<double> rounded;
  try {
    rounded.assign(x, x + model->num_cols);
  } catch (const std::bad_alloc &) {
    return true;
  }
  for (int j = 0; j < model->num_cols; ++j)
    if (is_integer(model, j) && model->lower[j] != model->upper[j])
      rounded[j] = mippre_round_nearest(x[j]);
  PointCheck check;
  if (!bandb_measure_candidate(model, rounded.data(), &check)) return true;
  return check.failures == 0 && check.bound_infeasibility <= feasibility &&
         check.row_infeasibility <= feasibility;
}

}  // namespace

double bandb_integer_excess(double v) {
  const double d = std::fabs(v - mippre_round_nearest(v));
  return d <= bbipdata_value_precision(v) ? 0 : d;
}

bool bandb_measure_candidate(SolverModel *model, const double *x, PointCheck *check) {
  *check = PointCheck{};
  if (model->num_cones > 0) return false;
  std::vector<double> residuals;
  try {
    residuals.resize(static_cast<size_t>(model->num_rows));
  } catch (const std::bad_alloc &) {
    return false;
  }
  nlpeval_row_slacks(model, x, residuals.data(), &check->failures, 0, 0);
  check->row_infeasibility = mippre_max_row_violation_at_precision(residuals.data(), model, x);
  for (int j = 0; j < model->num_cols; ++j) {
    check->bound_infeasibility =
        std::max({check->bound_infeasibility, model->lower[j] - x[j], x[j] - model->upper[j]});
    if (is_integer(model, j))
      check->int_infeasibility = std::max(check->int_infeasibility, bandb_integer_excess(x[j]));
  }
  check->infeasibility = std::max(check->row_infeasibility, check->bound_infeasibility);
  return true;
}

CandidateVerdict bandb_check_candidate(SolverModel *model, const double *x,
                                       const CandidateTolerances &tol, PointCheck *check) {
  if (!bandb_measure_candidate(model, x, check)) return CandidateVerdict::kNotMeasured;
  if (check->failures != 0) return CandidateVerdict::kEvaluationFailed;
  if (!(check->bound_infeasibility <= tol.feasibility)) return CandidateVerdict::kBoundViolated;
  if (!(check->int_infeasibility <= tol.integrality)) return CandidateVerdict::kNotIntegral;
  if (!(check->row_infeasibility <= tol.feasibility)) return CandidateVerdict::kRowViolated;
  if (check->int_infeasibility > 0 && !holds_at_integers(model, x, tol.feasibility))
    return CandidateVerdict::kFailsAtIntegers;
  return CandidateVerdict::kFeasible;
}

CandidateTolerances bandb_candidate_tolerances(const MipBnbContext *ctx) {
  return CandidateTolerances{ctx->settings.inttol, ctx->settings.feas_tol};
}

CandidateVerdict bandb_search_verdict(MipBnbContext *ctx, const double *x) {
  PointCheck check;
  return bandb_check_candidate(ctx->model, x, bandb_candidate_tolerances(ctx), &check);
}

bool bandb_verdict_takes(CandidateVerdict verdict) {
  return verdict == CandidateVerdict::kFeasible || verdict == CandidateVerdict::kNotMeasured;
}
