// The phase-one and recession LPs of a verdict (verdict_lps.h), built as plain LPs for the engine.
#include "simplex/verdict_lps.h"

#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "simplex/lp_interface.h"
#include "zunka.h"

namespace {

// The tolerances of the engine's defaults: tighter ones are of no use to a certificate that is
// measured on the model's data afterwards.
constexpr double kPrimalTolerance = 1e-7;
constexpr double kDualTolerance = 1e-7;

// An LP by columns, as lpi_load takes it.
struct PlainLp {
  std::vector<int32_t> start{0}, count, row;
  std::vector<double> value, col_lower, col_upper, cost, row_lower, row_upper;
  int32_t num_rows = 0;

  void add_column(double lower, double upper, double c) {
    count.push_back(static_cast<int32_t>(row.size()) - start.back());
    start.push_back(static_cast<int32_t>(row.size()));
    col_lower.push_back(lower);
    col_upper.push_back(upper);
    cost.push_back(c);
  }
  void add_entry(int32_t i, double a) {
    row.push_back(i);
    value.push_back(a);
  }
  LpiProblem problem() const {
    return {num_rows,
            static_cast<int32_t>(cost.size()),
            start.data(),
            count.data(),
            row.data(),
            value.data(),
            col_lower.data(),
            col_upper.data(),
            cost.data(),
            row_lower.data(),
            row_upper.data(),
            false,
            false};
  }
};

double bound_of(double value, double infinity) {
  if (value >= infinity) return kLpiInfinity;
  return value <= -infinity ? -kLpiInfinity : value;
}

// The columns of `lp` with the bounds `lower`, `upper` and costs `cost` given per column.
void copy_columns(const BoxedRows &lp, const std::vector<double> &lower,
                  const std::vector<double> &upper, const double *cost, PlainLp *out) {
  for (int32_t j = 0; j < lp.num_cols; ++j) {
    const int32_t begin = lp.col_start[j];
    for (int32_t k = begin; k < begin + lp.col_length[j]; ++k)
      out->add_entry(lp.row_index[k], lp.value[k]);
    out->add_column(lower[j], upper[j], cost ? cost[j] : 0.0);
  }
}

LpiSettings plain_settings() {
  LpiSettings s{};
  s.iteration_limit = -1.0;
  s.time_limit = -1.0;
  s.primal_tolerance = kPrimalTolerance;
  s.dual_tolerance = kDualTolerance;
  s.scaling = 0;
  s.primal_pricing = -1;
  s.dual_pricing = -1;
  return s;
}

// Loads and solves `plain` by the primal simplex; on an optimum the columns' values (the first
// `num_values`) and row duals go to `x` and `y` (either may be NULL).
int solve_plain(const PlainLp &plain, int32_t num_values, double *x, double *y) {
  LpiSolver *solver = nullptr;
  ZK_CALL(lpi_create(&solver));
  const LpiProblem problem = plain.problem();
  int rc = lpi_load(solver, &problem);
  LpiRunResult result{};
  const LpiSettings settings = plain_settings();
  if (rc == 0) rc = lpi_solve(solver, LpiMethod::kPrimal, &settings, nullptr, nullptr, &result);
  if (rc == 0 && result.outcome != LpiOutcome::kOptimal) rc = ZKERR_NUMERIC_INSTABILITY;
  if (rc == 0) {
    std::vector<double> values(plain.cost.size());
    lpi_get_primal(solver, values.data(), nullptr);
    if (x) std::copy(values.begin(), values.begin() + num_values, x);
    if (y) lpi_get_dual(solver, y, nullptr);
  }
  lpi_free(solver);
  return rc;
}

}  // namespace

int simplex_phase_one(const BoxedRows &lp, double *x, double *y, double *infeasibility) {
  PlainLp plain;
  plain.num_rows = lp.num_rows;
  std::vector<double> lower(lp.num_cols), upper(lp.num_cols);
  for (int32_t j = 0; j < lp.num_cols; ++j) {
    lower[j] = bound_of(lp.col_lower[j], lp.infinity);
    upper[j] = bound_of(lp.col_upper[j], lp.infinity);
  }
  copy_columns(lp, lower, upper, nullptr, &plain);
  for (int32_t i = 0; i < lp.num_rows; ++i) {
    plain.row_lower.push_back(bound_of(lp.row_lower[i], lp.infinity));
    plain.row_upper.push_back(bound_of(lp.row_upper[i], lp.infinity));
    if (plain.row_lower[i] <= -kLpiInfinity && plain.row_upper[i] >= kLpiInfinity) continue;
    for (const double sign : {1.0, -1.0}) {
      plain.add_entry(i, sign);
      plain.add_column(0.0, kLpiInfinity, 1.0);
    }
  }
  std::vector<double> values(plain.cost.size());
  ZK_CALL(solve_plain(plain, static_cast<int32_t>(plain.cost.size()), values.data(), y));
  std::copy(values.begin(), values.begin() + lp.num_cols, x);
  *infeasibility = 0.0;
  for (size_t k = static_cast<size_t>(lp.num_cols); k < values.size(); ++k)
    *infeasibility += values[k];
  return 0;
}

int simplex_recession(const BoxedRows &lp, const double *cost, double *ray) {
  PlainLp plain;
  plain.num_rows = lp.num_rows;
  std::vector<double> lower(lp.num_cols), upper(lp.num_cols);
  for (int32_t j = 0; j < lp.num_cols; ++j) {
    lower[j] = lp.col_lower[j] > -lp.infinity ? 0.0 : -1.0;
    upper[j] = lp.col_upper[j] < lp.infinity ? 0.0 : 1.0;
  }
  copy_columns(lp, lower, upper, cost, &plain);
  for (int32_t i = 0; i < lp.num_rows; ++i) {
    plain.row_lower.push_back(lp.row_lower[i] > -lp.infinity ? 0.0 : -kLpiInfinity);
    plain.row_upper.push_back(lp.row_upper[i] < lp.infinity ? 0.0 : kLpiInfinity);
  }
  return solve_plain(plain, lp.num_cols, ray, nullptr);
}
