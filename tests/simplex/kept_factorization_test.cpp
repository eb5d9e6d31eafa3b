// A basis installed over a factored engine: when it makes the same variables basic, the
// factorization is still the basis matrix's and is kept, whichever bound each nonbasic variable
// now rests on; the nonbasic values must then move to the bounds of their new statuses, or the
// run starts from a point that is not the basic solution of its statuses. Random LPs are solved,
// nonbasic statuses and bounds are changed as a search's node re-solves change them, and each run
// is held against a cold solve of the same LP in an engine of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "simplex/lp_interface.h"
#include "tests/simplex/engine_lp.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 40;
constexpr double kTol = 1e-7;

LpiSettings settings(int scaling) {
  LpiSettings s = engine_test_settings(-1, scaling);
  s.search_relaxation = true;
  return s;
}

// How the next basis differs from the one the last run ended with.
enum class Change {
  kFlipToUpper,   // nonbasic columns at their lower bound put at their upper one
  kFlipToLower,   // nonbasic columns at their upper bound put at their lower one
  kFixAtUpper,    // nonbasic columns at their lower bound fixed at their upper one, as fixings do
  kMovedBounds,   // the bound of a flipped column moved as well
  kRowFlip,       // the slack of a ranged row put at its other bound
  kBasicSetSwap,  // a basic column and a nonbasic one swap places
};

struct Case {
  std::string name;
  Change change;
  bool keeps_factorization;
};

class KeptFactorizationTest
    : public ::testing::TestWithParam<std::tuple<Case, unsigned, LpiMethod, int>> {
 protected:
  void SetUp() override {
    // Two ranged rows, so that a nonbasic slack has two bounds to rest on.
    for (int i = 0; i < 2; ++i) lp_.row_lower[i] = -1;
    ASSERT_EQ(lpi_create(&solver_), 0);
    const LpiProblem problem = lp_.problem();
    ASSERT_EQ(lpi_load(solver_, &problem), 0);
    ASSERT_EQ(run(solver_).outcome, LpiOutcome::kOptimal);
    cols_.resize(kCols);
    rows_.resize(kRows);
    lpi_get_basis(solver_, cols_.data(), rows_.data());
  }
  void TearDown() override { lpi_free(solver_); }

  LpiRunResult run(LpiSolver *solver, double iteration_limit = -1) const {
    LpiSettings s = settings(std::get<3>(GetParam()));
    s.iteration_limit = iteration_limit;
    LpiRunResult result{};
    EXPECT_EQ(lpi_solve(solver, std::get<2>(GetParam()), &s, nullptr, nullptr, &result), 0);
    return result;
  }

  // Changes up to `count` variables of the basis (and their bounds in `lp_` and the engine) as
  // `change` says. Returns how many it changed.
  int apply(Change change, int count) {
    int changed = 0;
    for (int j = 0; j < kCols && changed < count; ++j) {
      const LpiStatus s = cols_[j];
      switch (change) {
        case Change::kFlipToUpper:
        case Change::kFixAtUpper:
        case Change::kMovedBounds:
          if (s != LpiStatus::kAtLower) continue;
          cols_[j] = change == Change::kFixAtUpper ? LpiStatus::kFixed : LpiStatus::kAtUpper;
          if (change == Change::kFixAtUpper) set_col_bounds(j, lp_.lp.upper[j], lp_.lp.upper[j]);
          if (change == Change::kMovedBounds) set_col_bounds(j, lp_.lp.lower[j], 4 + j % 3);
          break;
        case Change::kFlipToLower:
          if (s != LpiStatus::kAtUpper) continue;
          cols_[j] = LpiStatus::kAtLower;
          break;
        case Change::kRowFlip:
        case Change::kBasicSetSwap:
          continue;
      }
      ++changed;
    }
    if (change == Change::kRowFlip) {
      for (int i = 0; i < 2; ++i) {
        if (rows_[i] == LpiStatus::kBasic) continue;
        rows_[i] = rows_[i] == LpiStatus::kAtUpper ? LpiStatus::kAtLower : LpiStatus::kAtUpper;
        ++changed;
      }
    }
    if (change == Change::kBasicSetSwap) {
      int basic = -1, nonbasic = -1;
      for (int j = 0; j < kCols; ++j) {
        if (cols_[j] == LpiStatus::kBasic && basic < 0) basic = j;
        if (cols_[j] == LpiStatus::kAtLower && nonbasic < 0) nonbasic = j;
      }
      if (basic >= 0 && nonbasic >= 0) {
        std::swap(cols_[basic], cols_[nonbasic]);
        changed = 2;
      }
    }
    return changed;
  }

  void set_col_bounds(int j, double lower, double upper) {
    lp_.lp.lower[j] = lower;
    lp_.lp.upper[j] = upper;
    lpi_set_col_bounds(solver_, j, lower, upper);
  }

  // The run from the changed basis agrees with a cold solve, and its point keeps the bounds and
  // rows; a run after it without a change is its optimum again, without an iteration.
  void expect_solved_right() {
    const LpiRunResult r = run(solver_);
    LpiSolver *cold = nullptr;
    ASSERT_EQ(lpi_create(&cold), 0);
    const LpiProblem problem = lp_.problem();
    ASSERT_EQ(lpi_load(cold, &problem), 0);
    const LpiRunResult reference = run(cold);
    lpi_free(cold);
    ASSERT_EQ(r.outcome, reference.outcome);
    if (r.outcome != LpiOutcome::kOptimal) return;
    EXPECT_NEAR(r.objective, reference.objective, kTol * (1 + std::fabs(reference.objective)));
    std::vector<double> x(kCols), activity(kRows);
    lpi_get_primal(solver_, x.data(), activity.data());
    for (int j = 0; j < kCols; ++j) {
      EXPECT_GE(x[j], lp_.lp.lower[j] - kTol) << "column " << j;
      EXPECT_LE(x[j], lp_.lp.upper[j] + kTol) << "column " << j;
    }
    const std::vector<double> ax = activities(x);
    for (int i = 0; i < kRows; ++i) {
      EXPECT_NEAR(activity[i], ax[i], 1e-6) << "row " << i;
      EXPECT_GE(ax[i], lp_.row_lower[i] - 1e-6) << "row " << i;
      EXPECT_LE(ax[i], lp_.lp.rhs[i] + 1e-6) << "row " << i;
    }
    const LpiRunResult again = run(solver_);
    EXPECT_EQ(again.iterations, 0);
    EXPECT_NEAR(again.objective, r.objective, kTol * (1 + std::fabs(r.objective)));
  }

  std::vector<double> activities(const std::vector<double> &x) const {
    std::vector<double> ax(kRows, 0.0);
    for (int j = 0; j < kCols; ++j)
      for (int k = lp_.lp.begin[j]; k < lp_.lp.begin[j + 1]; ++k)
        ax[lp_.lp.rows[k]] += lp_.lp.values[k] * x[j];
    return ax;
  }

  // A run stopped before its first iteration leaves the basic solution of the installed
  // statuses: every nonbasic column on the bound of its status, the rows their activities.
  void expect_start_on_status_bounds() {
    run(solver_, 0);
    std::vector<double> x(kCols), activity(kRows);
    lpi_get_primal(solver_, x.data(), activity.data());
    std::vector<LpiStatus> cols(kCols), rows(kRows);
    lpi_get_basis(solver_, cols.data(), rows.data());
    EXPECT_EQ(cols, cols_);
    EXPECT_EQ(rows, rows_);
    for (int j = 0; j < kCols; ++j) {
      SCOPED_TRACE(testing::Message() << "column " << j);
      if (cols_[j] == LpiStatus::kAtLower || cols_[j] == LpiStatus::kFixed) {
        EXPECT_DOUBLE_EQ(x[j], lp_.lp.lower[j]);
      }
      if (cols_[j] == LpiStatus::kAtUpper) {
        EXPECT_DOUBLE_EQ(x[j], lp_.lp.upper[j]);
      }
    }
    const std::vector<double> ax = activities(x);
    for (int i = 0; i < kRows; ++i) {
      SCOPED_TRACE(testing::Message() << "row " << i);
      EXPECT_NEAR(activity[i], ax[i], 1e-6);
      if (rows_[i] == LpiStatus::kAtLower) {
        EXPECT_NEAR(ax[i], lp_.row_lower[i], 1e-6);
      }
      if (rows_[i] == LpiStatus::kAtUpper) {
        EXPECT_NEAR(ax[i], lp_.lp.rhs[i], 1e-6);
      }
    }
  }

  EngineLp lp_{kRows, kCols, std::get<1>(GetParam())};
  LpiSolver *solver_ = nullptr;
  std::vector<LpiStatus> cols_, rows_;
};

TEST_P(KeptFactorizationTest, TheRunStartsFromTheBasicSolutionOfTheNewStatuses) {
  const Case &c = std::get<0>(GetParam());
  if (std::get<2>(GetParam()) == LpiMethod::kPrimal)
    GTEST_SKIP() << "the primal's start moves the nonbasic variables of violated rows";
  if (apply(c.change, 4) == 0) GTEST_SKIP() << "nothing to change";
  lpi_set_basis(solver_, cols_.data(), rows_.data());
  EXPECT_EQ(lpi_is_factored(solver_), c.keeps_factorization);
  // A new basic set is factorized afresh, and a singular one repaired: its start is the engine's.
  if (c.keeps_factorization) expect_start_on_status_bounds();
}

TEST_P(KeptFactorizationTest, ARunFromTheChangedBasisMatchesAColdSolve) {
  const Case &c = std::get<0>(GetParam());
  // A few changes, then more: the second round starts from the basis the first run ended with.
  for (int count : {1, 4}) {
    SCOPED_TRACE(testing::Message() << count << " changed");
    if (apply(c.change, count) == 0) continue;
    lpi_set_basis(solver_, cols_.data(), rows_.data());
    EXPECT_EQ(lpi_is_factored(solver_), c.keeps_factorization);
    expect_solved_right();
    lpi_get_basis(solver_, cols_.data(), rows_.data());
  }
}

const Case kCases[] = {
    {"FlipToUpper", Change::kFlipToUpper, true}, {"FlipToLower", Change::kFlipToLower, true},
    {"FixAtUpper", Change::kFixAtUpper, true},   {"MovedBounds", Change::kMovedBounds, true},
    {"RowFlip", Change::kRowFlip, true},         {"BasicSetSwap", Change::kBasicSetSwap, false},
};

INSTANTIATE_TEST_SUITE_P(Changes, KeptFactorizationTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(1u, 2u, 3u, 4u),
                                            ::testing::Values(LpiMethod::kDual, LpiMethod::kPrimal),
                                            ::testing::Values(0, 1)),
                         [](const auto &info) {
                           return std::get<0>(info.param).name + "_seed" +
                                  std::to_string(std::get<1>(info.param)) +
                                  (std::get<2>(info.param) == LpiMethod::kDual ? "_dual"
                                                                               : "_primal") +
                                  "_scaling" + std::to_string(std::get<3>(info.param));
                         });

}  // namespace
