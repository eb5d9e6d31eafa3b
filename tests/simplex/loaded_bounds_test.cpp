// A problem whose bounds reach the engine in bulk (its arrays at the load, or the fill that
// completes a load) with a pair no value meets through a bound at or near an infinity on the
// side it cannot be met: an upper bound of minus infinity or of -1e25, a lower bound of plus
// infinity or of 1e25, a pair fixed at an infinity. Each run of it is infeasible, by either
// method and again when nothing changed since (a search's re-solve, which may skip the engine's
// start checks); once the variable's own bounds are set, a dual run finds the optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "simplex/lp_interface.h"
#include "tests/simplex/engine_lp.h"

namespace {

constexpr int kRows = 20;
constexpr int kCols = 30;

// The ways a load hands the engine its bounds.
enum class Load {
  kArrays,      // the problem's arrays, the matrix copied
  kLentArrays,  // the problem's arrays, the matrix read in place
  kFill,        // no arrays, the fill writes them into the loaded problem
  kWaitingFill  // no arrays, the fill writes them while the load waits for the first run
};

// The LP's bounds, for the fill's sources.
struct Bounds {
  std::vector<double> lower, upper, cost, row_lower, row_upper;
};

void column_source(const void *data, int32_t j, double *lower, double *upper, double *cost) {
  const Bounds &b = *static_cast<const Bounds *>(data);
  *lower = b.lower[j];
  *upper = b.upper[j];
  *cost = b.cost[j];
}

void row_source(const void *data, int32_t i, double *lower, double *upper) {
  const Bounds &b = *static_cast<const Bounds *>(data);
  *lower = b.row_lower[i];
  *upper = b.row_upper[i];
}

LpiRunResult run(LpiSolver *solver, LpiMethod method, bool search_relaxation) {
  LpiSettings s = engine_test_settings();
  s.search_relaxation = search_relaxation;
  LpiRunResult result{};
  EXPECT_EQ(lpi_solve(solver, method, &s, nullptr, nullptr, &result), 0);
  return result;
}

void load(LpiSolver *solver, const EngineLp &lp, Load how, const Bounds &b) {
  LpiProblem p = lp.problem();
  p.lend_matrix = how == Load::kLentArrays || how == Load::kWaitingFill;
  p.re_solved = p.lend_matrix;
  const bool fill = how == Load::kFill || how == Load::kWaitingFill;
  p.col_lower = fill ? nullptr : b.lower.data();
  p.col_upper = fill ? nullptr : b.upper.data();
  p.cost = fill ? nullptr : b.cost.data();
  p.row_lower = fill ? nullptr : b.row_lower.data();
  p.row_upper = fill ? nullptr : b.row_upper.data();
  ASSERT_EQ(lpi_load(solver, &p), 0);
  if (fill) lpi_fill(solver, column_source, row_source, &b);
}

// The point of an optimal run keeps the LP's own bounds and rows.
void expect_point_fits(const LpiSolver *solver, const EngineLp &lp) {
  std::vector<double> x(kCols), activity(kRows), recomputed(kRows, 0.0);
  lpi_get_primal(solver, x.data(), activity.data());
  constexpr double kTol = 1e-7;
  for (int j = 0; j < kCols; ++j) {
    EXPECT_GE(x[j], lp.lp.lower[j] - kTol) << "column " << j;
    EXPECT_LE(x[j], lp.lp.upper[j] + kTol) << "column " << j;
    for (int k = lp.lp.begin[j]; k < lp.lp.begin[j + 1]; ++k)
      recomputed[lp.lp.rows[k]] += lp.lp.values[k] * x[j];
  }
  for (int i = 0; i < kRows; ++i) {
    EXPECT_NEAR(activity[i], recomputed[i], kTol * (1 + std::fabs(recomputed[i]))) << "row " << i;
    EXPECT_LE(activity[i], lp.lp.rhs[i] + kTol) << "row " << i;
  }
}

class LoadedBoundsTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(LoadedBoundsTest, ALoadWithBoundsAtAnInfinityNoValueMeetsIsInfeasibleUntilTheyAreOwn) {
  const EngineLp lp(kRows, kCols, GetParam());
  const Bounds own{lp.lp.lower, lp.lp.upper, lp.cost, lp.row_lower, lp.lp.rhs};
  // The optimum, and a column and a row resting at their upper bounds there: a run under a huge
  // bound can move such a variable onto it.
  LpiSolver *solver = nullptr;
  ASSERT_EQ(lpi_create(&solver), 0);
  load(solver, lp, Load::kArrays, own);
  const LpiRunResult optimum = run(solver, LpiMethod::kDual, false);
  ASSERT_EQ(optimum.outcome, LpiOutcome::kOptimal);
  std::vector<LpiStatus> col_status(kCols), row_status(kRows);
  lpi_get_basis(solver, col_status.data(), row_status.data());
  lpi_free(solver);
  const auto at_upper = [](const std::vector<LpiStatus> &status) {
    return static_cast<int>(std::find(status.begin(), status.end(), LpiStatus::kAtUpper) -
                            status.begin());
  };
  const int column = at_upper(col_status), row = at_upper(row_status);
  ASSERT_LT(column, kCols);
  ASSERT_LT(row, kRows);

  const struct {
    double lower;  // NaN: the variable's own
    double upper;
  } pairs[] = {
      {NAN, -kLpiInfinity},           {kLpiInfinity, NAN},         {NAN, -1e25}, {1e25, NAN},
      {-kLpiInfinity, -kLpiInfinity}, {kLpiInfinity, kLpiInfinity}};
  for (const Load how : {Load::kArrays, Load::kLentArrays, Load::kFill, Load::kWaitingFill})
    for (const bool is_row : {false, true})
      for (const auto &pair : pairs)
        for (const LpiMethod method : {LpiMethod::kDual, LpiMethod::kPrimal}) {
          SCOPED_TRACE(testing::Message()
                       << "load " << static_cast<int>(how) << ", " << (is_row ? "row" : "column")
                       << " bounds " << pair.lower << ", " << pair.upper << ", method "
                       << static_cast<int>(method));
          Bounds b = own;
          const int i = is_row ? row : column;
          double &lower = is_row ? b.row_lower[i] : b.lower[i];
          double &upper = is_row ? b.row_upper[i] : b.upper[i];
          const double own_lower = lower, own_upper = upper;
          if (!std::isnan(pair.lower)) lower = pair.lower;
          if (!std::isnan(pair.upper)) upper = pair.upper;
          ASSERT_EQ(lpi_create(&solver), 0);
          load(solver, lp, how, b);
          EXPECT_EQ(run(solver, method, true).outcome, LpiOutcome::kPrimalInfeasible);
          EXPECT_EQ(run(solver, method, true).outcome, LpiOutcome::kPrimalInfeasible);
          if (is_row)
            lpi_set_row_bounds(solver, i, own_lower, own_upper);
          else
            lpi_set_col_bounds(solver, i, own_lower, own_upper);
          const LpiRunResult again = run(solver, LpiMethod::kDual, true);
          EXPECT_EQ(again.outcome, LpiOutcome::kOptimal);
          EXPECT_NEAR(again.objective, optimum.objective,
                      1e-7 * (1 + std::fabs(optimum.objective)));
          expect_point_fits(solver, lp);
          lpi_free(solver);
        }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LoadedBoundsTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
