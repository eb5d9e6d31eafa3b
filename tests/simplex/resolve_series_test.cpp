// A long series of re-solves of one engine, as a search makes them: between runs the column
// bounds move (branching, fixing), costs and row bounds change, a block of rows becomes free and
// gets its bounds back (a search's inactive cuts), an earlier basis is put back
// (a jump to another node), the method, the scaling or the pricing switches, and some runs stop
// at an iteration limit. Each run that goes to its end must agree with a cold solve of the LP
// as it then stands, in an engine of its own, and leave a point that keeps the current bounds
// and rows, with duals that prove it optimal: a run that started from work arrays of an earlier
// state, or ended without the engine's last checks, shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "simplex/lp_interface.h"
#include "tests/simplex/engine_lp.h"

namespace {

constexpr int kRows = 20;
constexpr int kCols = 30;
constexpr int kSteps = 150;
// Rows that become free together, as a search's inactive cuts do: enough of the matrix for the
// engine to hold them out of its matrix, and to take them back in when they get bounds again.
constexpr int kFreedRows = 8;

struct Random {
  unsigned state;
  unsigned next() { return state = state * 1103515245u + 12345u; }
  int below(int n) { return static_cast<int>((next() >> 8) % static_cast<unsigned>(n)); }
};

// The LP as it now stands: the engine's edits mirrored.
struct CurrentLp {
  explicit CurrentLp(const EngineLp &lp)
      : base(lp),
        lower(lp.lp.lower),
        upper(lp.lp.upper),
        cost(lp.cost),
        row_lower(lp.row_lower),
        row_upper(lp.lp.rhs) {}
  LpiProblem problem() const {
    LpiProblem p = base.problem();
    p.col_lower = lower.data();
    p.col_upper = upper.data();
    p.cost = cost.data();
    p.row_lower = row_lower.data();
    p.row_upper = row_upper.data();
    return p;
  }
  const EngineLp &base;
  std::vector<double> lower, upper, cost, row_lower, row_upper;
};

struct RunChoice {
  LpiMethod method = LpiMethod::kDual;
  int scaling = 1;
  int dual_pricing = -1;
  double iteration_limit = -1;
  bool search_relaxation = false;
};

LpiSettings settings_of(const RunChoice &c) {
  LpiSettings s = engine_test_settings(c.iteration_limit, c.scaling);
  s.dual_pricing = c.dual_pricing;
  s.search_relaxation = c.search_relaxation;
  return s;
}

LpiRunResult run(LpiSolver *solver, const RunChoice &c) {
  const LpiSettings s = settings_of(c);
  LpiRunResult result{};
  EXPECT_EQ(lpi_solve(solver, c.method, &s, nullptr, nullptr, &result), 0);
  return result;
}

LpiRunResult cold(const CurrentLp &lp) {
  LpiSolver *solver = nullptr;
  EXPECT_EQ(lpi_create(&solver), 0);
  const LpiProblem problem = lp.problem();
  EXPECT_EQ(lpi_load(solver, &problem), 0);
  const LpiRunResult r = run(solver, RunChoice{});
  lpi_free(solver);
  return r;
}

// The point of an optimal run keeps the bounds and rows as they now stand, and its row
// activities are A x.
void expect_point_fits(LpiSolver *solver, const CurrentLp &lp) {
  std::vector<double> x(kCols), activity(kRows), recomputed(kRows, 0.0);
  lpi_get_primal(solver, x.data(), activity.data());
  constexpr double kTol = 1e-7;
  for (int j = 0; j < kCols; ++j) {
    EXPECT_GE(x[j], lp.lower[j] - kTol) << "column " << j;
    EXPECT_LE(x[j], lp.upper[j] + kTol) << "column " << j;
    for (int k = lp.base.lp.begin[j]; k < lp.base.lp.begin[j + 1]; ++k)
      recomputed[lp.base.lp.rows[k]] += lp.base.lp.values[k] * x[j];
  }
  for (int i = 0; i < kRows; ++i) {
    EXPECT_NEAR(activity[i], recomputed[i], kTol * (1 + std::fabs(recomputed[i]))) << "row " << i;
    EXPECT_GE(activity[i], lp.row_lower[i] - kTol) << "row " << i;
    EXPECT_LE(activity[i], lp.row_upper[i] + kTol) << "row " << i;
  }
}

// The duals of an optimal run prove its point optimal for the LP as it now stands: the reduced
// costs are cost - A'y, each reduced cost and row dual has the sign its variable's position
// allows (a value off a bound allows no pull towards it), and the point's cost is the run's
// objective. A run that ends without the engine's last optimality checks (a search's relaxation)
// must leave duals as good as one that makes them.
void expect_duals_fit(LpiSolver *solver, const CurrentLp &lp, double objective) {
  std::vector<double> x(kCols), activity(kRows), y(kRows), dj(kCols);
  lpi_get_primal(solver, x.data(), activity.data());
  lpi_get_dual(solver, y.data(), dj.data());
  constexpr double kTol = 1e-7;
  double cost = 0;
  for (int j = 0; j < kCols; ++j) {
    cost += lp.cost[j] * x[j];
    double priced = lp.cost[j];
    for (int k = lp.base.lp.begin[j]; k < lp.base.lp.begin[j + 1]; ++k)
      priced -= lp.base.lp.values[k] * y[lp.base.lp.rows[k]];
    EXPECT_NEAR(dj[j], priced, kTol * (1 + std::fabs(lp.cost[j]))) << "column " << j;
    if (x[j] > lp.lower[j] + kTol) {
      EXPECT_LE(dj[j], kTol) << "column " << j;
    }
    if (x[j] < lp.upper[j] - kTol) {
      EXPECT_GE(dj[j], -kTol) << "column " << j;
    }
  }
  for (int i = 0; i < kRows; ++i) {
    if (activity[i] > lp.row_lower[i] + kTol) {
      EXPECT_LE(y[i], kTol) << "row " << i;
    }
    if (activity[i] < lp.row_upper[i] - kTol) {
      EXPECT_GE(y[i], -kTol) << "row " << i;
    }
  }
  EXPECT_NEAR(cost, objective, kTol * (1 + std::fabs(objective)));
}

class ResolveSeriesTest : public ::testing::TestWithParam<std::tuple<unsigned, bool>> {
 protected:
  void SetUp() override {
    ASSERT_EQ(lpi_create(&solver_), 0);
    const LpiProblem problem = base_.problem();
    ASSERT_EQ(lpi_load(solver_, &problem), 0);
    choice_.search_relaxation = std::get<1>(GetParam());
  }
  void TearDown() override { lpi_free(solver_); }

  // A column's bounds moved as branching moves them (around its value, or back to its own),
  // sometimes fixed.
  void move_column_bounds() {
    const int j = random_.below(kCols);
    std::vector<double> x(kCols);
    lpi_get_primal(solver_, x.data(), nullptr);
    const double v = std::clamp(std::round(x[j]), base_.lp.lower[j], base_.lp.upper[j]);
    switch (random_.below(4)) {
      case 0:
        lp_.upper[j] = std::max(lp_.lower[j], std::floor(x[j]));
        break;
      case 1:
        lp_.lower[j] = std::min(lp_.upper[j], std::ceil(x[j]));
        break;
      case 2:
        lp_.lower[j] = lp_.upper[j] = v;
        break;
      default:
        lp_.lower[j] = base_.lp.lower[j];
        lp_.upper[j] = base_.lp.upper[j];
    }
    lpi_set_col_bounds(solver_, j, lp_.lower[j], lp_.upper[j]);
  }
  void change_cost() {
    const int j = random_.below(kCols);
    lp_.cost[j] = -1.0 - random_.below(1000) / 100.0;
    lpi_set_cost(solver_, j, lp_.cost[j]);
  }
  void change_row_bound() {
    const int i = random_.below(kRows);
    lp_.row_upper[i] = base_.lp.rhs[i] * (0.5 + random_.below(100) / 100.0);
    lpi_set_row_bounds(solver_, i, lp_.row_lower[i], lp_.row_upper[i]);
  }
  void toggle_free_rows() {
    rows_free_ = !rows_free_;
    for (int i = 0; i < kFreedRows; ++i) {
      lp_.row_upper[i] = rows_free_ ? kLpiInfinity : base_.lp.rhs[i];
      lpi_set_row_bounds(solver_, i, lp_.row_lower[i], lp_.row_upper[i]);
    }
  }
  void keep_basis() {
    kept_cols_.resize(kCols);
    kept_rows_.resize(kRows);
    lpi_get_basis(solver_, kept_cols_.data(), kept_rows_.data());
  }
  // A basis kept earlier goes back, as a jump to another node installs that node's basis; each
  // nonbasic column rests on a bound it has now.
  void put_back_basis() {
    if (kept_cols_.empty()) return;
    std::vector<LpiStatus> cols = kept_cols_;
    for (int j = 0; j < kCols; ++j) {
      if (cols[j] == LpiStatus::kBasic) continue;
      cols[j] = lp_.lower[j] == lp_.upper[j]     ? LpiStatus::kFixed
                : cols[j] == LpiStatus::kAtUpper ? LpiStatus::kAtUpper
                                                 : LpiStatus::kAtLower;
    }
    lpi_set_basis(solver_, cols.data(), kept_rows_.data());
  }

  void edit_and_choose_run() {
    choice_.method = LpiMethod::kDual;
    choice_.iteration_limit = -1;
    switch (random_.below(11)) {
      case 0:
        change_cost();
        break;
      case 1:
        change_row_bound();
        break;
      case 2:
        put_back_basis();
        break;
      case 3:
        choice_.method = LpiMethod::kPrimal;
        break;
      case 4:
        choice_.scaling = choice_.scaling == 1 ? 0 : 1;
        break;
      case 5:
        choice_.dual_pricing = choice_.dual_pricing == -1 ? 0 : -1;
        break;
      case 6:
        choice_.iteration_limit = 2;
        break;
      case 7:
        toggle_free_rows();
        break;
      default:
        break;
    }
    move_column_bounds();
    if (random_.below(5) == 0) keep_basis();
  }

  EngineLp base_{kRows, kCols, std::get<0>(GetParam())};
  CurrentLp lp_{base_};
  Random random_{std::get<0>(GetParam()) * 7919u + 1u};
  RunChoice choice_;
  LpiSolver *solver_ = nullptr;
  std::vector<LpiStatus> kept_cols_, kept_rows_;
  bool rows_free_ = false;
};

TEST_P(ResolveSeriesTest, EveryReSolveMatchesAColdSolveOfTheLpAsItStands) {
  ASSERT_EQ(run(solver_, choice_).outcome, LpiOutcome::kOptimal);
  int optimal = 0, infeasible = 0;
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    edit_and_choose_run();
    const LpiRunResult r = run(solver_, choice_);
    if (choice_.iteration_limit >= 0 && r.outcome == LpiOutcome::kIterationLimit) continue;
    const LpiRunResult reference = cold(lp_);
    ASSERT_EQ(r.outcome, reference.outcome);
    if (r.outcome == LpiOutcome::kOptimal) {
      ++optimal;
      EXPECT_NEAR(r.objective, reference.objective, 1e-7 * (1 + std::fabs(reference.objective)));
      expect_point_fits(solver_, lp_);
      expect_duals_fit(solver_, lp_, r.objective);
    } else {
      ++infeasible;
    }
  }
  EXPECT_GT(optimal, kSteps / 4);
  EXPECT_LT(infeasible, kSteps);
}

// A re-solve after a column's bounds crossed (a search's branching and bound tightening can
// leave them so before it notices) is infeasible, by either method and from the kept
// factorization as from the work arrays of the run before: no point meets such bounds.
TEST_P(ResolveSeriesTest, AReSolveAfterAColumnsBoundsCrossedIsInfeasible) {
  ASSERT_EQ(run(solver_, choice_).outcome, LpiOutcome::kOptimal);
  std::vector<double> x(kCols);
  lpi_get_primal(solver_, x.data(), nullptr);
  const struct {
    LpiMethod method;
    int column;
  } cases[] = {{LpiMethod::kDual, 0}, {LpiMethod::kPrimal, 1}, {LpiMethod::kDual, kCols - 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column);
    // Bounds around the column's value, crossed: the value meets neither.
    const double lower = x[c.column] + 0.5, upper = x[c.column] - 0.5;
    lpi_set_col_bounds(solver_, c.column, lower, upper);
    choice_.method = c.method;
    const LpiRunResult r = run(solver_, choice_);
    EXPECT_NE(r.outcome, LpiOutcome::kOptimal);
    lpi_set_col_bounds(solver_, c.column, base_.lp.lower[c.column], base_.lp.upper[c.column]);
    choice_.method = LpiMethod::kDual;
    ASSERT_EQ(run(solver_, choice_).outcome, LpiOutcome::kOptimal);
    lpi_get_primal(solver_, x.data(), nullptr);
  }
}

// A re-solve after a row's bounds crossed, or after a column's or row's lower bound went to
// infinity (a bound tightened without limit), is infeasible as well; once the bounds are their
// own again the next re-solve is optimal.
TEST_P(ResolveSeriesTest, AReSolveAfterOtherBoundsCrossedIsInfeasible) {
  ASSERT_EQ(run(solver_, choice_).outcome, LpiOutcome::kOptimal);
  std::vector<double> activity(kRows);
  lpi_get_primal(solver_, nullptr, activity.data());
  enum Shift { kAroundValue, kLowerAtInfinity };
  const struct {
    LpiMethod method;
    bool row;
    int index;
    Shift shift;
  } cases[] = {{LpiMethod::kDual, true, 0, kAroundValue},
               {LpiMethod::kPrimal, true, kRows - 1, kAroundValue},
               {LpiMethod::kPrimal, true, 1, kLowerAtInfinity},
               {LpiMethod::kDual, false, 2, kLowerAtInfinity},
               {LpiMethod::kPrimal, false, 3, kLowerAtInfinity}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.row ? "row " : "column ") << c.index << ", shift "
                                    << c.shift);
    const int i = c.index;
    const double own_lower = c.row ? lp_.row_lower[i] : lp_.lower[i];
    const double own_upper = c.row ? lp_.row_upper[i] : lp_.upper[i];
    double lower = own_lower, upper = own_upper;
    if (c.shift == kAroundValue) {
      lower = activity[i] + 0.5;
      upper = activity[i] - 0.5;
    } else {
      lower = kLpiInfinity;
    }
    const auto set = [&](double l, double u) {
      if (c.row)
        lpi_set_row_bounds(solver_, i, l, u);
      else
        lpi_set_col_bounds(solver_, i, l, u);
    };
    set(lower, upper);
    choice_.method = c.method;
    EXPECT_EQ(run(solver_, choice_).outcome, LpiOutcome::kPrimalInfeasible);
    set(own_lower, own_upper);
    ASSERT_EQ(run(solver_, choice_).outcome, LpiOutcome::kOptimal);
    lpi_get_primal(solver_, nullptr, activity.data());
  }
}

// Bounds that no value meets through a bound at or near an infinity on the side it cannot be met
// (an upper bound of minus infinity or of -1e25 below a column's lower bound, a column or row
// fixed at an infinity) make a re-solve infeasible, by either method; once the variable's own
// bounds are back, a dual re-solve finds the optimum again. A column resting at its upper bound
// takes such a bound: a run can move it onto a huge finite one.
TEST_P(ResolveSeriesTest, AReSolveAfterBoundsAtAnInfinityNoValueMeetsIsOptimalOnceTheyAreBack) {
  const LpiRunResult first = run(solver_, choice_);
  ASSERT_EQ(first.outcome, LpiOutcome::kOptimal);
  const struct {
    LpiMethod method;
    bool row;
    double lower;  // NaN: the variable's own
    double upper;
  } cases[] = {{LpiMethod::kDual, false, NAN, -kLpiInfinity},
               {LpiMethod::kPrimal, false, NAN, -kLpiInfinity},
               {LpiMethod::kDual, false, NAN, -1e25},
               {LpiMethod::kPrimal, false, NAN, -1e25},
               {LpiMethod::kDual, false, -kLpiInfinity, -kLpiInfinity},
               {LpiMethod::kPrimal, false, kLpiInfinity, kLpiInfinity},
               {LpiMethod::kPrimal, true, -kLpiInfinity, -kLpiInfinity},
               {LpiMethod::kDual, true, kLpiInfinity, kLpiInfinity}};
  std::vector<LpiStatus> cols(kCols), rows(kRows);
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.row ? "row" : "column") << " bounds " << c.lower << ", "
                                    << c.upper << ", method " << static_cast<int>(c.method));
    lpi_get_basis(solver_, cols.data(), rows.data());
    const std::vector<LpiStatus> &status = c.row ? rows : cols;
    const int i = static_cast<int>(
        std::find(status.begin(), status.end(), LpiStatus::kAtUpper) - status.begin());
    ASSERT_LT(i, c.row ? kRows : kCols);
    const double own_lower = c.row ? lp_.row_lower[i] : lp_.lower[i];
    const double own_upper = c.row ? lp_.row_upper[i] : lp_.upper[i];
    const auto set = [&](double l, double u) {
      if (c.row)
        lpi_set_row_bounds(solver_, i, l, u);
      else
        lpi_set_col_bounds(solver_, i, l, u);
    };
    set(std::isnan(c.lower) ? own_lower : c.lower, c.upper);
    choice_.method = c.method;
    EXPECT_EQ(run(solver_, choice_).outcome, LpiOutcome::kPrimalInfeasible);
    set(own_lower, own_upper);
    choice_.method = LpiMethod::kDual;
    const LpiRunResult again = run(solver_, choice_);
    ASSERT_EQ(again.outcome, LpiOutcome::kOptimal);
    EXPECT_NEAR(again.objective, first.objective, 1e-7 * (1 + std::fabs(first.objective)));
    expect_point_fits(solver_, lp_);
  }
}

// A re-solve after a matrix entry changed to one beyond the engine's range gives up on it as a
// first solve of such a matrix does, by either method and however often it is asked: it reports
// no optimum of a matrix it cannot take. With the entry back the re-solve is optimal again.
TEST_P(ResolveSeriesTest, AReSolveAfterAnEntryBeyondTheEnginesRangeFindsNoOptimum) {
  ASSERT_EQ(run(solver_, choice_).outcome, LpiOutcome::kOptimal);
  int j = 0;
  while (base_.lp.begin[j + 1] == base_.lp.begin[j]) ++j;
  const int32_t row = base_.lp.rows[base_.lp.begin[j]];
  const double own = base_.lp.values[base_.lp.begin[j]], huge = 1e25;
  ASSERT_TRUE(lpi_change_entries(solver_, j, 1, &row, &huge));
  for (const LpiMethod method : {LpiMethod::kDual, LpiMethod::kPrimal, LpiMethod::kDual}) {
    choice_.method = method;
    EXPECT_EQ(run(solver_, choice_).outcome, LpiOutcome::kNumericalTrouble);
  }
  ASSERT_TRUE(lpi_change_entries(solver_, j, 1, &row, &own));
  EXPECT_EQ(run(solver_, choice_).outcome, LpiOutcome::kOptimal);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ResolveSeriesTest,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u),
                                            ::testing::Bool()));

}  // namespace
