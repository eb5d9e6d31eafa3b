/*
 * Measures how far a point misses bounds, rows, cones and integrality, and can round or repair it.
 * The check of the stored MipSolution builds temporary LP and integer data, evaluates the
 * objective and row residuals there, and prepares a repaired copy beside them. That copy
 * overwrites the stored point only if it passes the comparison in try_repair, and integrality and
 * cones are measured afterwards on whichever point is stored. The rounding entry works instead on
 * a point from the caller and the model's own column and row types. Row measures read residuals,
 * so these must have been evaluated at the same point first.
 */
#include "mippresolve/point_checks.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mipdata/bb_records.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/mip_presolve_context.h"
#include "model/model_structures.h"
#include "model/query_model.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

constexpr double kRoundLimit = 1e8;  // integer values at least this large stay as they are

// The comparison is strict, so 1e8 itself stays unrounded; NaN and infinities also compare false
// and pass through as they are.
bool roundable(double v) {
  return std::fabs(v) < kRoundLimit;
}

// The result is negative for an inequality with slack, so callers take a maximum that starts at 0
// or test for v > 0.
double sense_violation(int sense, double r) {
  if (sense == kSenseFree) return 0;
  if (sense == kSenseEqual) return std::fabs(r);
  return sense == kSenseLess ? -r : r;
}

// The violation of cone k at x: the amount by which the squares of its tail exceed its head
// (2 x_0 x_1 for a rotated cone); 0 when the cone cannot be read.
double cone_violation(SolverModel *model, int k, const double *x, std::vector<int> *cols) {
  char type = 0;
  int count = 0;
  // The first query passes no column array and only learns the type and count; the second fills
  // the array once it has been sized.
  if (query_cone_data(model, k, &type, &count, nullptr) != 0 || count <= 0) return 0;
  cols->resize(static_cast<size_t>(count));
  if (query_cone_data(model, k, &type, &count, cols->data()) != 0) return 0;
  const bool quadratic = type == 'Q';
  // A quadratic cone has one head variable and a rotated one two, so a cone without any tail entry
  // counts as satisfied.
  const int first_tail = quadratic ? 1 : 2;
  if (count <= first_tail) return 0;
  double tail = 0;
  for (int i = first_tail; i < count; ++i) tail += x[(*cols)[i]] * x[(*cols)[i]];
  const double x0 = x[(*cols)[0]];
  const double head = quadratic ? x0 * x0 : 2 * x0 * x[(*cols)[1]];
  // Example: a quadratic cone at (3, 3, 4) has tail 9 + 16 = 25 and head 9, giving sqrt(16) = 4.
  return tail > head ? std::sqrt(tail - head) : 0;
}

// The model's linear and integer data with the work arrays of one check, released together.
struct CheckData {
  // Releases in the reverse order of creation, since ip is built from lp. It also runs when
  // build_check_data gives up halfway, so the early returns there need no cleanup of their own.
  ~CheckData() {
    bbipdata_free(&ip);
    bblpdata_free(&lp);
  }
  BbLpData lp;
  BbIpData ip;
  std::vector<double> residuals, repaired;
};

bool build_check_data(SolverModel *model, CheckData *data) {
  const double zero_tol = MipPresolveTolerances{}.zero_tol;
  if (bblpdata_create(model, 0, 0, &data->lp, 0, 0, 0, zero_tol, 0, 0) != 0) return false;
  int not_integral = 0;
  if (bbipdata_create(model, &data->lp, 0, 0, 0, zero_tol, zero_tol, &data->ip, 0, &not_integral) !=
      0)
    return false;
  try {
    data->residuals.resize(static_cast<size_t>(model->num_rows));
    data->repaired.resize(static_cast<size_t>(model->num_cols));
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// Returns a negative value for a column that is not integer; an empty map means that no column is.
int integer_index(const CheckData &data, int j) {
  return data.ip.int_map.empty() ? -1 : data.ip.int_map[static_cast<size_t>(j)];
}

// The largest bound violation of x; data->repaired receives x moved into its bounds, integer
// columns rounded into their bounds rounded inward. The bounds are the model's doubles: an
// integer bound beyond the int range has only an infinite stand-in, which would give a column
// of [1e10, 3e10] at 5 back its value 5. *repairable: the repaired point differs from x.
double bound_violation(const SolverModel *model, const double *x, CheckData *data,
                       bool *repairable) {
  double worst = 0;
  *repairable = false;
  for (int j = 0; j < model->num_cols; ++j) {
    const double lower = model->lower[j], upper = model->upper[j];
    double v = x[j];
    if (v < lower) {
      worst = std::max(worst, lower - v);
      v = lower;
    } else if (v > upper) {
      worst = std::max(worst, v - upper);
      v = upper;
    }
    const int k = integer_index(*data, j);
    // Rounding starts from x[j], not from the value already moved to a bound. An integer column in
    // [0.2, 3.7] at 3.9 has violation 0.2, rounds to 4 and is clamped to 3. In [0.3, 0.7] the
    // inward bounds are 1 and 0, so no integer fits and the column is only moved into its bounds;
    // std::clamp would be undefined with crossed limits.
    if (k >= 0 && roundable(x[j]) && std::ceil(lower) <= std::floor(upper))
      v = std::clamp(mippre_round_nearest(x[j]), std::ceil(lower), std::floor(upper));
    data->repaired[j] = v;
    if (v != x[j]) *repairable = true;
  }
  return worst;
}

// The repaired point replaces the MipSolution's when its rows are not worse and its objective
// is not worse by more than the zero tolerance relative to `objective`.
bool try_repair(SolverModel *model, CheckData *data, double objective, double *max_violation,
                int *failures) {
  MipSolution *mip = model->mip_solution;
  const double *x = data->repaired.data();
  const double repaired_objective = nlpeval_objective(model, x, failures);
  nlpeval_row_slacks(model, x, data->residuals.data(), failures, 0, 0);
  // The caller learns of a failed evaluation through *failures, and the stored point is still the
  // old one.
  if (*failures != 0) return false;
  const double w = mippre_max_row_violation(data->residuals.data(), data->lp);
  // Multiplying by the sign makes smaller better for both objective directions.
  const double s = data->lp.obj_sign;
  const double zero_tol = MipPresolveTolerances{}.zero_tol;
  // *max_violation holds the larger of the old point's bound and row violations here. The row
  // violation w alone can replace it, because the repaired point already lies within its bounds.
  if (w <= *max_violation &&
      s * repaired_objective < s * objective + std::fabs(objective) * zero_tol) {
    std::copy(data->repaired.begin(), data->repaired.end(), mip->x);
    mip->obj = repaired_objective;
    *max_violation = w;
  }
  return true;
}

double integrality_violation(const SolverModel *model, const double *x, const CheckData &data) {
  double worst = 0;
  for (int j = 0; j < model->num_cols; ++j)
    if (integer_index(data, j) >= 0 && roundable(x[j]))
      worst = std::max(worst, std::fabs(x[j] - mippre_round_nearest(x[j])));
  return worst;
}

// x with its integer columns rounded and moved one unit inward when that passes a bound.
void round_integers(const SolverModel *model, const double *x, double *out) {
  // Continuous columns are copied even when outside their bounds. The correction is a single unit:
  // 2.6 with upper bound 2.5 rounds to 3 and becomes 2, but 5 with upper bound 2 only becomes 4.
  for (int j = 0; j < model->num_cols; ++j) {
    double v = x[j];
    if (model->var_types && model->var_types[j] != 'C' && roundable(v)) {
      const double r = mippre_round_nearest(v);
      v = r + (r < model->lower[j] ? 1 : 0) - (r > model->upper[j] ? 1 : 0);
    }
    out[j] = v;
  }
}

}  // namespace

double mippre_max_cone_violation(SolverModel *model, const double *x) {
  std::vector<int> cols;
  double worst = 0;
  for (int k = 0; k < model->num_cones; ++k)
    worst = std::max(worst, cone_violation(model, k, x, &cols));
  return worst;
}

double mippre_round_nearest(double v) {
  const double t = std::trunc(v);
  if (v - t >= 0.5) return t + 1;
  if (v - t < -0.5) return t - 1;
  return t;
}

// The residuals must follow the row order of lp and hold at least lp.row_count values.
double mippre_max_row_violation(const double *residuals, const BbLpData &lp) {
  double worst = 0;
  for (int i = 0; i < lp.row_count; ++i)
    worst = std::max(worst, sense_violation(lp.row_sense[i], residuals[i]));
  return worst;
}

double mippre_max_row_violation_typed(const double *residuals, const SolverModel *model) {
  return nlpeval_max_violation(model, residuals, nullptr);
}

double mippre_max_row_violation_at_precision(const double *residuals, const SolverModel *model,
                                             const double *x) {
  if (!model->con_types) return 0;
  std::vector<double> largest;
  try {
    largest.assign(static_cast<size_t>(model->num_rows), 0.0);
  } catch (const std::bad_alloc &) {
    // Without memory for the magnitudes, the violation is returned with no precision taken off.
    return mippre_max_row_violation_typed(residuals, model);
  }
  for (int i = 0; i < model->num_rows; ++i) largest[i] = std::fabs(model->rhs[i]);
  for (int j = 0; j < model->num_cols; ++j)
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k) {
      const int i = model->a_rows[k];
      if (i < model->num_rows)
        largest[i] = std::max(largest[i], std::fabs(model->a_values[k] * x[j]));
    }
  double worst = 0;
  for (int i = 0; i < model->num_rows; ++i) {
    const char type = model->con_types[i];
    const double r = residuals[i];
    const double v = type == 'E' ? std::fabs(r) : type == 'L' ? -r : type == 'G' ? r : 0;
    // The difference may be negative for a satisfied row; starting worst at 0 keeps that out of
    // the result.
    worst = std::max(worst, v - bbipdata_value_precision(largest[i]));
  }
  return worst;
}

double mippre_row_violation_norms(const SolverModel *model, const double *residuals,
                                  const BbLpData &lp, double *relative_norm) {
  double worst = 0, violations = 0, rhs = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    const double v = sense_violation(lp.row_sense[i], residuals[i]);
    worst = std::max(worst, v);
    // Example: violations 3 and 4 with right-hand sides of norm 9 give 5 / (9 + 1) = 0.5.
    if (v > 0) violations += v * v;
  }
  for (int i = 0; i < model->num_rows; ++i) rhs += model->rhs[i] * model->rhs[i];
  *relative_norm = lp.row_count > 0 ? std::sqrt(violations) / (std::sqrt(rhs) + 1) : 0;
  return worst;
}

int mippre_check_point(SolverModel *model, double *max_violation, double *int_violation,
                       int *failures, int repair) {
  *max_violation = 0;
  *int_violation = 0;
  int evaluation_failures = 0;
  if (failures) *failures = 0;
  if (!model->lp_solution && model_alloc_lpsolution(model) != 0) return 0;
  MipSolution *mip = model->mip_solution;
  if (!mip || !mip->x) return 0;
  CheckData data;
  if (!build_check_data(model, &data)) return 0;
  const double *x = mip->x;
  const double objective = nlpeval_objective(model, x, &evaluation_failures);
  bool repairable = false;
  const double bounds = bound_violation(model, x, &data, &repairable);
  nlpeval_row_slacks(model, x, data.residuals.data(), &evaluation_failures, 0, 0);
  mip->obj = objective;
  if (evaluation_failures == 0) {
    *max_violation = std::max(bounds, mippre_max_row_violation(data.residuals.data(), data.lp));
    // Repair is tried only after a clean evaluation, as its acceptance test needs the old
    // objective and violation.
    if (repair && repairable)
      try_repair(model, &data, objective, max_violation, &evaluation_failures);
  }
  if (failures) *failures = evaluation_failures;
  // This also catches failures raised while evaluating the repaired point. The measures below read
  // mip->x again, so they describe the repaired point if it was accepted.
  if (evaluation_failures != 0) return 0;
  *int_violation = integrality_violation(model, mip->x, data);
  if (model->num_cones > 0)
    *max_violation = std::max(*max_violation, mippre_max_cone_violation(model, mip->x));
  return 1;
}

int mippre_round_point(SolverModel *model, const double *x, double *rounded, double *max_violation,
                       double *objective, int *failures) {
  if (max_violation) *max_violation = 0;
  // Working in a local copy lets `rounded` be x itself and leaves it unwritten when the evaluation
  // fails.
  std::vector<double> point, residuals;
  try {
    point.resize(static_cast<size_t>(model->num_cols));
    residuals.resize(static_cast<size_t>(model->num_rows));
  } catch (const std::bad_alloc &) {
    return -1;
  }
  round_integers(model, x, point.data());
  int evaluation_failures = 0;
  nlpeval_row_slacks(model, point.data(), residuals.data(), &evaluation_failures, 0, 0);
  if (failures) *failures = evaluation_failures;
  if (evaluation_failures != 0) return 0;
  // Bounds are not part of this measure, so a column still outside its bounds does not show up in
  // it.
  if (max_violation) {
    *max_violation = mippre_max_row_violation_typed(residuals.data(), model);
    if (model->num_cones > 0)
      *max_violation = std::max(*max_violation, mippre_max_cone_violation(model, point.data()));
  }
  if (objective) *objective = nlpeval_objective(model, point.data(), &evaluation_failures);
  if (rounded) std::copy(point.begin(), point.end(), rounded);
  return 1;
}

bool bnbsolve_holds_solution(const MipSolution *mip) {
  return mip && (mip->status == 1 || mip->status == 5 || mip->status == 8);
}
