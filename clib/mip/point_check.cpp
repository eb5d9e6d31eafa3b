// The point measures of point_check.h, on the model's own row evaluation.
#include "mip/point_check.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

constexpr double kRoundLimit = 1e8;  // integer columns at least this large stay as they are

// Without a type array the whole model counts as continuous; with one, a type other than 'C' makes
// the column integer.
bool is_integer(const SolverModel *model, int j) {
  return model->var_types && model->var_types[j] != 'C';
}

}  // namespace

double mippre_row_violation_at(SolverModel *model, const double *x, int *failures) {
  std::vector<double> slacks;
  try {
    slacks.resize(static_cast<size_t>(model->num_rows));
  } catch (const std::bad_alloc &) {
    // Both callers below take a negative result as the sign that no violation was measured.
    return -1;
  }
  nlpeval_row_slacks(model, x, slacks.data(), failures, 0, 0);
  return nlpeval_max_violation(model, slacks.data(), nullptr);
}

int mippre_check_point(SolverModel *model, const double *x, PointCheck *check) {
  *check = PointCheck{};
  if (model->num_cones > 0) return 0;
  const double rows = mippre_row_violation_at(model, x, &check->failures);
  // This exit and the cone exit leave the infeasibilities at zero, so a caller must look at the
  // return value before reading them.
  if (rows < 0) return 0;
  double bounds = 0, integrality = 0;
  for (int j = 0; j < model->num_cols; ++j) {
    // Starting from 0 keeps a point inside its bounds at 0; x = 5.25 under an upper bound of 5
    // gives 0.25.
    bounds = std::max({bounds, model->lower[j] - x[j], x[j] - model->upper[j]});
    if (is_integer(model, j))
      integrality = std::max(integrality, std::fabs(x[j] - std::round(x[j])));
  }
  check->row_infeasibility = rows;
  check->bound_infeasibility = bounds;
  check->infeasibility = std::max(rows, bounds);
  check->int_infeasibility = integrality;
  return 1;
}

int mippre_round_point(SolverModel *model, const double *x, double *rounded, double *violation,
                       double *objective) {
  const int n = model->num_cols;
  for (int j = 0; j < n; ++j) {
    double v = x[j];
    if (is_integer(model, j) && std::fabs(v) < kRoundLimit) {
      v = std::floor(v + 0.5);
      // With an upper bound of 2.5, the value 2.5 rounds to 3 and steps back to 2.
      if (v > model->upper[j]) v -= 1;
      if (v < model->lower[j]) v += 1;
    }
    rounded[j] = v;
  }
  int failures = 0;
  *violation = mippre_row_violation_at(model, rounded, &failures);
  // *objective stays unwritten on this path.
  if (*violation < 0) return -1;
  *objective = nlpeval_objective(model, rounded, &failures);
  return failures == 0 ? 1 : 0;
}
