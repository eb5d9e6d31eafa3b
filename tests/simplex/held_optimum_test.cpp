// A search's primal re-solve of an LP that nothing changed since its optimum returns that optimum
// without running the engine. Every edit of what a run reads must end that: each case below edits
// the LP after an optimal search run so that the held point is no longer its optimum, and the
// re-solve is held against a cold solve of the edited LP in an engine of its own. A re-solve
// without an edit gives the held point itself, value for value, without an iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "simplex/lp_interface.h"
#include "tests/simplex/engine_lp.h"

namespace {

constexpr int kRows = 20;
constexpr int kCols = 30;
constexpr double kTol = 1e-7;

enum class Edit {
  kNone,
  kBasicColumnBound,     // the upper bound of a basic column moved below its value
  kNonbasicColumnBound,  // a column resting on its lower bound gets a higher one
  kRowSide,              // the side of a binding row halved
  kCost,                 // a column resting on its lower bound becomes the one worth raising
  kStatus,               // a column resting on its lower bound set at its upper one
};

struct Case {
  std::string name;
  Edit edit;
};

LpiSettings search_settings() {
  LpiSettings s = engine_test_settings();
  s.search_relaxation = true;
  return s;
}

class HeldOptimumTest : public ::testing::TestWithParam<std::tuple<Case, unsigned>> {
 protected:
  void SetUp() override {
    ASSERT_EQ(lpi_create(&solver_), 0);
    const LpiProblem problem = lp_.problem();
    ASSERT_EQ(lpi_load(solver_, &problem), 0);
    held_ = run(solver_, search_settings());
    ASSERT_EQ(held_.outcome, LpiOutcome::kOptimal);
    cols_.resize(kCols);
    rows_.resize(kRows);
    lpi_get_basis(solver_, cols_.data(), rows_.data());
    x_.resize(kCols);
    activity_.resize(kRows);
    lpi_get_primal(solver_, x_.data(), activity_.data());
  }
  void TearDown() override { lpi_free(solver_); }

  static LpiRunResult run(LpiSolver *solver, const LpiSettings &s) {
    LpiRunResult result{};
    EXPECT_EQ(lpi_solve(solver, LpiMethod::kPrimal, &s, nullptr, nullptr, &result), 0);
    return result;
  }

  int first_col(LpiStatus status) const {
    for (int j = 0; j < kCols; ++j)
      if (cols_[j] == status) return j;
    return -1;
  }

  // Edits the LP in `lp_` and the engine; false when the LP offers nothing to edit.
  bool apply(Edit edit) {
    switch (edit) {
      case Edit::kNone:
        return true;
      case Edit::kBasicColumnBound: {
        for (int j = 0; j < kCols; ++j) {
          if (cols_[j] != LpiStatus::kBasic || x_[j] < 1e-3) continue;
          set_col_bounds(j, lp_.lp.lower[j], x_[j] / 2);
          return true;
        }
        return false;
      }
      case Edit::kNonbasicColumnBound: {
        const int j = first_col(LpiStatus::kAtLower);
        if (j < 0) return false;
        set_col_bounds(j, lp_.lp.lower[j] + 1, lp_.lp.upper[j]);
        return true;
      }
      case Edit::kRowSide: {
        for (int i = 0; i < kRows; ++i) {
          if (rows_[i] == LpiStatus::kBasic || lp_.lp.rhs[i] <= 0) continue;
          lp_.lp.rhs[i] /= 2;
          lpi_set_row_bounds(solver_, i, lp_.row_lower[i], lp_.lp.rhs[i]);
          return true;
        }
        return false;
      }
      case Edit::kCost: {
        const int j = first_col(LpiStatus::kAtLower);
        if (j < 0) return false;
        lp_.cost[j] = -1000;
        lpi_set_cost(solver_, j, lp_.cost[j]);
        return true;
      }
      case Edit::kStatus: {
        const int j = first_col(LpiStatus::kAtLower);
        if (j < 0) return false;
        cols_[j] = LpiStatus::kAtUpper;
        lpi_set_basis(solver_, cols_.data(), rows_.data());
        return true;
      }
    }
    return false;
  }

  void set_col_bounds(int j, double lower, double upper) {
    lp_.lp.lower[j] = lower;
    lp_.lp.upper[j] = upper;
    lpi_set_col_bounds(solver_, j, lower, upper);
  }

  EngineLp lp_{kRows, kCols, std::get<1>(GetParam())};
  LpiSolver *solver_ = nullptr;
  LpiRunResult held_{};
  std::vector<LpiStatus> cols_, rows_;
  std::vector<double> x_, activity_;
};

TEST_P(HeldOptimumTest, ReSolveAgreesWithAColdSolve) {
  const Edit edit = std::get<0>(GetParam()).edit;
  if (!apply(edit)) GTEST_SKIP() << "nothing to edit";
  const LpiSettings s = search_settings();
  const LpiRunResult r = run(solver_, s);
  std::vector<double> x(kCols), activity(kRows);
  lpi_get_primal(solver_, x.data(), activity.data());
  if (edit == Edit::kNone) {
    // The held point, not one recomputed from it.
    EXPECT_EQ(r.outcome, LpiOutcome::kOptimal);
    EXPECT_EQ(r.iterations, 0);
    EXPECT_EQ(r.objective, held_.objective);
    EXPECT_EQ(x, x_);
    EXPECT_EQ(activity, activity_);
    return;
  }
  LpiSolver *cold = nullptr;
  ASSERT_EQ(lpi_create(&cold), 0);
  const LpiProblem problem = lp_.problem();
  ASSERT_EQ(lpi_load(cold, &problem), 0);
  const LpiRunResult reference = run(cold, s);
  lpi_free(cold);
  ASSERT_EQ(r.outcome, reference.outcome);
  if (r.outcome != LpiOutcome::kOptimal) return;
  EXPECT_NEAR(r.objective, reference.objective, kTol * (1 + std::fabs(reference.objective)));
  for (int j = 0; j < kCols; ++j) {
    EXPECT_GE(x[j], lp_.lp.lower[j] - kTol) << "column " << j;
    EXPECT_LE(x[j], lp_.lp.upper[j] + kTol) << "column " << j;
  }
  for (int i = 0; i < kRows; ++i) EXPECT_LE(activity[i], lp_.lp.rhs[i] + 1e-6) << "row " << i;
  // Every nonbasic column rests on the bound its status names.
  std::vector<LpiStatus> cols(kCols), rows(kRows);
  lpi_get_basis(solver_, cols.data(), rows.data());
  for (int j = 0; j < kCols; ++j) {
    if (cols[j] == LpiStatus::kAtLower) {
      EXPECT_NEAR(x[j], lp_.lp.lower[j], kTol) << "column " << j;
    }
    if (cols[j] == LpiStatus::kAtUpper) {
      EXPECT_NEAR(x[j], lp_.lp.upper[j], kTol) << "column " << j;
    }
  }
  // The edit moved the optimum (a stale answer would not show otherwise); a status edit moves the
  // start only, which the statuses above tell.
  if (edit != Edit::kStatus) {
    EXPECT_GT(std::fabs(reference.objective - held_.objective), kTol);
  }
}

const Case kCases[] = {
    {"Unchanged", Edit::kNone},
    {"BasicColumnBound", Edit::kBasicColumnBound},
    {"NonbasicColumnBound", Edit::kNonbasicColumnBound},
    {"RowSide", Edit::kRowSide},
    {"Cost", Edit::kCost},
    {"Status", Edit::kStatus},
};

INSTANTIATE_TEST_SUITE_P(
    Edits, HeldOptimumTest,
    ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(3u, 11u, 29u)),
    [](const ::testing::TestParamInfo<HeldOptimumTest::ParamType> &info) {
      return std::get<0>(info.param).name + "_seed" + std::to_string(std::get<1>(info.param));
    });

}  // namespace
