// Free rows beside an LP's own rows, as a search's inactive cuts are lent to its relaxation: the
// engine works without their entries, and every answer must still be that of the whole matrix.
// Random LPs with dense free rows are solved, their rows switched on and off between warm
// re-solves, and each result is held against a cold solve of the same LP and against the basis
// algebra's own equations over the whole matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simplex/infeasibility_proof.h"
#include "simplex/lp_interface.h"
#include "tests/support/tiny_lp.h"

namespace {

constexpr int kRows = 20;
constexpr int kCols = 30;
constexpr int kFreeRows = 15;
constexpr double kTol = 1e-7;
// Row bounds that no point within the column bounds reaches: a row with them stays in the
// engine's LP and constrains nothing.
constexpr double kLoose = 1e20;

// The base rows of random_lp (a x <= b, 0 <= x <= 10, maximise c x) and dense rows of random
// coefficients after them, each free or with the bounds the test gives it.
struct CutLp {
  explicit CutLp(unsigned seed) {
    const TinyLp lp = random_lp(kRows, kCols, seed);
    unsigned state = seed * 7919u + 1u;
    auto next = [&state] {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % 1000;
    };
    for (int j = 0; j < kCols; ++j) {
      start.push_back(static_cast<int32_t>(index.size()));
      for (int k = lp.begin[j]; k < lp.begin[j + 1]; ++k) {
        index.push_back(lp.rows[k]);
        value.push_back(lp.values[k]);
      }
      for (int i = 0; i < kFreeRows; ++i) {
        if (next() % 5 == 0) continue;
        index.push_back(kRows + i);
        value.push_back(next() / 100.0 - 4.0);
      }
      count.push_back(static_cast<int32_t>(index.size()) - start.back());
      cost.push_back(-lp.cost[j]);
      lower.push_back(lp.lower[j]);
      upper.push_back(lp.upper[j]);
    }
    start.push_back(static_cast<int32_t>(index.size()));
    row_lower.assign(kRows + kFreeRows, -kLpiInfinity);
    row_upper.assign(kRows + kFreeRows, kLpiInfinity);
    for (int i = 0; i < kRows; ++i) row_upper[i] = lp.rhs[i];
  }
  int rows() const { return kRows + kFreeRows; }
  LpiProblem problem() const {
    return {rows(),           kCols,        start.data(), count.data(), index.data(),
            value.data(),     lower.data(), upper.data(), cost.data(),  row_lower.data(),
            row_upper.data(), true,         false};
  }
  double activity(int i, const std::vector<double> &x) const {
    double sum = 0;
    for (int j = 0; j < kCols; ++j)
      for (int k = start[j]; k < start[j] + count[j]; ++k)
        if (index[k] == i) sum += value[k] * x[j];
    return sum;
  }
  // Column p of the basis B of [A I] over the whole matrix (a slack's is its unit vector).
  std::vector<double> basis_column(int variable) const {
    std::vector<double> column(rows(), 0.0);
    if (variable >= kCols) {
      column[variable - kCols] = 1.0;
      return column;
    }
    for (int k = start[variable]; k < start[variable] + count[variable]; ++k)
      column[index[k]] = value[k];
    return column;
  }
  std::vector<int32_t> start, count, index;
  std::vector<double> value, lower, upper, cost, row_lower, row_upper;
};

LpiSettings settings() {
  LpiSettings s{};
  s.iteration_limit = -1;
  s.time_limit = -1;
  s.primal_tolerance = s.dual_tolerance = 1e-9;
  s.scaling = 1;
  s.primal_pricing = s.dual_pricing = -1;
  return s;
}

struct Solved {
  LpiOutcome outcome = LpiOutcome::kUnknown;
  double objective = 0;
};

Solved solve(LpiSolver *solver, LpiMethod method = LpiMethod::kDual) {
  const LpiSettings s = settings();
  LpiRunResult result{};
  EXPECT_EQ(lpi_solve(solver, method, &s, nullptr, nullptr, &result), 0);
  return {result.outcome, result.objective};
}

// The optimum of the LP as it stands, loaded into an engine of its own.
Solved cold(const CutLp &lp) {
  LpiSolver *solver = nullptr;
  EXPECT_EQ(lpi_create(&solver), 0);
  const LpiProblem problem = lp.problem();
  EXPECT_EQ(lpi_load(solver, &problem), 0);
  const Solved s = solve(solver, LpiMethod::kPrimal);
  lpi_free(solver);
  return s;
}

// The optimum of the LP as it stands with every free row given loose bounds instead, so that
// the engine holds each of them as a row: values, duals and statuses.
struct EveryRowPresent {
  LpiOutcome outcome = LpiOutcome::kUnknown;
  double objective = 0;
  std::vector<double> x, activity, row_dual, reduced_cost;
  std::vector<LpiStatus> col_status, row_status;
};

EveryRowPresent solve_with_every_row_present(const CutLp &lp) {
  CutLp loose = lp;
  for (int i = 0; i < loose.rows(); ++i) {
    if (loose.row_lower[i] <= -kLpiInfinity) loose.row_lower[i] = -kLoose;
    if (loose.row_upper[i] >= kLpiInfinity) loose.row_upper[i] = kLoose;
  }
  LpiSolver *solver = nullptr;
  EXPECT_EQ(lpi_create(&solver), 0);
  const LpiProblem problem = loose.problem();
  EXPECT_EQ(lpi_load(solver, &problem), 0);
  const Solved s = solve(solver, LpiMethod::kPrimal);
  EveryRowPresent r;
  r.outcome = s.outcome;
  r.objective = s.objective;
  r.x.resize(kCols);
  r.reduced_cost.resize(kCols);
  r.col_status.resize(kCols);
  r.activity.resize(lp.rows());
  r.row_dual.resize(lp.rows());
  r.row_status.resize(lp.rows());
  lpi_get_primal(solver, r.x.data(), r.activity.data());
  lpi_get_dual(solver, r.row_dual.data(), r.reduced_cost.data());
  lpi_get_basis(solver, r.col_status.data(), r.row_status.data());
  lpi_free(solver);
  return r;
}

bool is_basic(LpiStatus s) {
  return s == LpiStatus::kBasic;
}

class FreeRowsTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    ASSERT_EQ(lpi_create(&solver_), 0);
    const LpiProblem problem = lp_.problem();
    ASSERT_EQ(lpi_load(solver_, &problem), 0);
  }
  void TearDown() override { lpi_free(solver_); }

  void set_row(int i, double lower, double upper) {
    lp_.row_lower[i] = lower;
    lp_.row_upper[i] = upper;
    lpi_set_row_bounds(solver_, i, lower, upper);
  }
  // The warm re-solve reaches the cold optimum, and every row activity is a x.
  void expect_cold_optimum(const char *step) {
    SCOPED_TRACE(step);
    const Solved warm = solve(solver_);
    const Solved reference = cold(lp_);
    ASSERT_EQ(warm.outcome, LpiOutcome::kOptimal);
    ASSERT_EQ(reference.outcome, LpiOutcome::kOptimal);
    EXPECT_NEAR(warm.objective, reference.objective, 1e-6 * (1 + std::fabs(reference.objective)));
    std::vector<double> x(kCols), activity(lp_.rows());
    lpi_get_primal(solver_, x.data(), activity.data());
    for (int i = 0; i < lp_.rows(); ++i) {
      const double expected = lp_.activity(i, x);
      EXPECT_NEAR(activity[i], expected, kTol * (1 + std::fabs(expected))) << "row " << i;
    }
    expect_algebra_of_whole_matrix();
  }
  // y'B = r' from BTRAN and B x = r from FTRAN, B over the whole matrix, for a unit vector at
  // every basis position and a dense vector; the tableau row of every position is y'[A I].
  void expect_algebra_of_whole_matrix() {
    const int m = lp_.rows();
    std::vector<int32_t> basic(m);
    ASSERT_EQ(lpi_get_basic_variables(solver_, basic.data()), 0);
    std::vector<std::vector<double>> columns;
    for (int p = 0; p < m; ++p) columns.push_back(lp_.basis_column(basic[p]));
    std::vector<std::vector<double>> inputs;
    for (int p = 0; p < m; ++p) {
      inputs.emplace_back(m, 0.0);
      inputs.back()[p] = 1.0;
    }
    inputs.emplace_back(m, 0.0);
    for (int p = 0; p < m; ++p) inputs.back()[p] = std::sin(1.0 + p);
    for (const std::vector<double> &r : inputs) {
      std::vector<double> y = r;
      ASSERT_EQ(lpi_btran(solver_, y.data()), 0);
      for (int p = 0; p < m; ++p) {
        double yb = 0;
        for (int i = 0; i < m; ++i) yb += y[i] * columns[p][i];
        EXPECT_NEAR(yb, r[p], kTol) << "btran, position " << p;
      }
      std::vector<double> x = r;
      ASSERT_EQ(lpi_ftran(solver_, x.data()), 0);
      for (int i = 0; i < m; ++i) {
        double bx = 0;
        for (int p = 0; p < m; ++p) bx += columns[p][i] * x[p];
        EXPECT_NEAR(bx, r[i], kTol) << "ftran, row " << i;
      }
    }
    for (int p = 0; p < m; ++p) {
      if (basic[p] < kCols) continue;  // the engine's own rows of its columns are checked elsewhere
      std::vector<double> col_part(kCols), slack_part(m), y(m, 0.0);
      y[p] = 1.0;
      ASSERT_EQ(lpi_btran(solver_, y.data()), 0);
      ASSERT_EQ(lpi_tableau_row(solver_, p, col_part.data(), slack_part.data()), 0);
      for (int j = 0; j < kCols; ++j) {
        double ya = 0;
        for (int k = lp_.start[j]; k < lp_.start[j] + lp_.count[j]; ++k)
          ya += y[lp_.index[k]] * lp_.value[k];
        EXPECT_NEAR(col_part[j], ya, kTol) << "tableau row " << p << ", column " << j;
      }
      if (basic[p] - kCols >= kRows) {
        for (int i = 0; i < m; ++i) EXPECT_NEAR(slack_part[i], y[i], kTol) << "tableau row " << p;
      }
    }
  }

  // The warm re-solve gives what the LP with every row in the engine gives: objective, values,
  // activities, duals, reduced costs and which variables are basic; the basis positions hold
  // exactly the basic variables, and the scale factors cover every row.
  void expect_every_row_present_answer(const char *step) {
    SCOPED_TRACE(step);
    const Solved warm = solve(solver_);
    const EveryRowPresent reference = solve_with_every_row_present(lp_);
    ASSERT_EQ(warm.outcome, LpiOutcome::kOptimal);
    ASSERT_EQ(reference.outcome, LpiOutcome::kOptimal);
    const int m = lp_.rows();
    EXPECT_NEAR(warm.objective, reference.objective, 1e-6 * (1 + std::fabs(reference.objective)));
    std::vector<double> x(kCols), activity(m), row_dual(m), reduced_cost(kCols);
    std::vector<LpiStatus> col_status(kCols), row_status(m);
    lpi_get_primal(solver_, x.data(), activity.data());
    lpi_get_dual(solver_, row_dual.data(), reduced_cost.data());
    lpi_get_basis(solver_, col_status.data(), row_status.data());
    for (int j = 0; j < kCols; ++j) {
      EXPECT_NEAR(x[j], reference.x[j], 1e-6) << "column " << j;
      EXPECT_NEAR(reduced_cost[j], reference.reduced_cost[j], 1e-6) << "column " << j;
      EXPECT_EQ(is_basic(col_status[j]), is_basic(reference.col_status[j])) << "column " << j;
    }
    for (int i = 0; i < m; ++i) {
      EXPECT_NEAR(activity[i], reference.activity[i], 1e-6 * (1 + std::fabs(activity[i])))
          << "row " << i;
      EXPECT_NEAR(row_dual[i], reference.row_dual[i], 1e-6) << "row " << i;
      EXPECT_EQ(is_basic(row_status[i]), is_basic(reference.row_status[i])) << "row " << i;
    }
    std::vector<int32_t> basic(m);
    ASSERT_EQ(lpi_get_basic_variables(solver_, basic.data()), 0);
    std::vector<int> positions(kCols + m, 0);
    for (int p = 0; p < m; ++p) ++positions[basic[p]];
    for (int j = 0; j < kCols; ++j) EXPECT_EQ(positions[j], is_basic(col_status[j]) ? 1 : 0);
    for (int i = 0; i < m; ++i) EXPECT_EQ(positions[kCols + i], is_basic(row_status[i]) ? 1 : 0);
    const double *row_scale = nullptr, *col_scale = nullptr;
    if (lpi_get_scale_factors(solver_, &row_scale, &col_scale) == 0) {
      for (int i = 0; i < m; ++i) EXPECT_GT(row_scale[i], 0.0) << "row " << i;
    }
    expect_algebra_of_whole_matrix();
  }
  // Gives the cut rows first, first + stride, ... bounds that cut off the last optimum.
  void cut_off_point(int first, int stride) {
    std::vector<double> x(kCols), activity(lp_.rows());
    lpi_get_primal(solver_, x.data(), activity.data());
    for (int i = kRows + first; i < lp_.rows(); i += stride) {
      if (activity[i] > 0)
        set_row(i, -kLpiInfinity, 0.5 * activity[i]);
      else
        set_row(i, 0.5 * activity[i] - 1, kLpiInfinity);
    }
  }
  void free_rows(int first, int stride) {
    for (int i = kRows + first; i < lp_.rows(); i += stride)
      set_row(i, -kLpiInfinity, kLpiInfinity);
  }
  // Makes the slacks of the rows first, first + stride, ... nonbasic (free) where they are not
  // basic.
  void leave_slacks_nonbasic(int first, int stride) {
    std::vector<LpiStatus> cols(kCols), rows(lp_.rows());
    lpi_get_basis(solver_, cols.data(), rows.data());
    for (int i = kRows + first; i < lp_.rows(); i += stride)
      if (!is_basic(rows[i])) rows[i] = LpiStatus::kFree;
    lpi_set_basis(solver_, cols.data(), rows.data());
  }

  CutLp lp_{GetParam()};
  LpiSolver *solver_ = nullptr;
};

// The free rows solve as absent; rows switched on cut the optimum off and are re-solved warm,
// switched off again the LP is the base LP once more; a row switched on while its slack is
// nonbasic, and an early re-solve from a nonbasic free slack, come out as a cold solve does.
TEST_P(FreeRowsTest, RowsSwitchedOnAndOffReSolveToTheColdOptimum) {
  expect_cold_optimum("free rows");
  std::vector<double> x(kCols), activity(lp_.rows());
  lpi_get_primal(solver_, x.data(), activity.data());
  // Each second free row now cuts the point off.
  for (int i = kRows; i < lp_.rows(); i += 2) {
    const double a = activity[i];
    if (a > 0)
      set_row(i, -kLpiInfinity, 0.5 * a);
    else
      set_row(i, 0.5 * a - 1, kLpiInfinity);
  }
  expect_cold_optimum("half of the rows on");
  // Switched off again, with the slack of a binding one left nonbasic (free).
  std::vector<LpiStatus> cols(kCols), rows(lp_.rows());
  lpi_get_basis(solver_, cols.data(), rows.data());
  for (int i = kRows; i < lp_.rows(); i += 2) set_row(i, -kLpiInfinity, kLpiInfinity);
  for (int i = kRows; i < lp_.rows(); ++i)
    if (rows[i] != LpiStatus::kBasic) rows[i] = LpiStatus::kFree;
  lpi_set_basis(solver_, cols.data(), rows.data());
  expect_cold_optimum("rows off again");
  // One at a time, each row on alone and off again.
  for (int i = kRows; i < lp_.rows(); i += 4) {
    set_row(i, -kLpiInfinity, 0.0);
    expect_cold_optimum(("row on alone " + std::to_string(i)).c_str());
    set_row(i, -kLpiInfinity, kLpiInfinity);
  }
  expect_cold_optimum("all off");
}

// A table of steps over the cut rows, each re-solved warm and held against the LP with every
// row in the engine: rows cut, freed with their slacks left nonbasic, given bounds and freed
// again between two runs, a held-out row's slack made nonbasic, and a hot start across them.
TEST_P(FreeRowsTest, CutRowsHeldOutAndBroughtBackAnswerAsWithEveryRowPresent) {
  enum Action { kNothing, kCut, kFree, kFreeNonbasic, kBoundsGivenAndTakenBack, kNonbasicSlack };
  struct Step {
    const char *name;
    Action action;
    int first, stride;
  } steps[] = {
      {"every cut row free", kNothing, 0, 1},
      {"even cut rows cut", kCut, 0, 2},
      {"even cut rows freed, slacks left nonbasic", kFreeNonbasic, 0, 2},
      {"every third cut row cut", kCut, 1, 3},
      {"held-out rows given bounds and freed before the run", kBoundsGivenAndTakenBack, 0, 3},
      {"a held-out row's slack made nonbasic", kNonbasicSlack, 4, 100},
      {"every cut row freed", kFree, 0, 1},
      {"one cut row cut", kCut, 7, 100},
      {"every cut row cut", kCut, 0, 1},
      {"every cut row freed again", kFree, 0, 1},
  };
  int marks_held = 0;
  for (const Step &step : steps) {
    switch (step.action) {
      case kNothing:
        break;
      case kCut:
        cut_off_point(step.first, step.stride);
        break;
      case kFree:
        free_rows(step.first, step.stride);
        break;
      case kFreeNonbasic:
        free_rows(step.first, step.stride);
        leave_slacks_nonbasic(step.first, step.stride);
        break;
      case kBoundsGivenAndTakenBack:
        for (int i = kRows + step.first; i < lp_.rows(); i += step.stride)
          lpi_set_row_bounds(solver_, i, -1.0, 1.0);
        free_rows(step.first, step.stride);
        break;
      case kNonbasicSlack: {
        free_rows(step.first, step.stride);
        std::vector<LpiStatus> cols(kCols), rows(lp_.rows());
        lpi_get_basis(solver_, cols.data(), rows.data());
        rows[kRows + step.first] = LpiStatus::kFree;
        lpi_set_basis(solver_, cols.data(), rows.data());
        break;
      }
    }
    expect_every_row_present_answer(step.name);
    // A hot start marked on this basis, held-out rows and all, goes back to it across a run
    // with the columns' bounds changed, unless that run held other rows out (a new LP in the
    // engine voids the mark).
    ASSERT_EQ(lpi_mark_hot_start(solver_), 0);
    std::vector<LpiStatus> cols(kCols), rows(lp_.rows());
    lpi_get_basis(solver_, cols.data(), rows.data());
    for (int j = 0; j < kCols; ++j) lpi_set_col_bounds(solver_, j, lp_.lower[j], 0.5);
    solve(solver_);
    for (int j = 0; j < kCols; ++j) lpi_set_col_bounds(solver_, j, lp_.lower[j], lp_.upper[j]);
    const bool holds = lpi_hot_start_holds(solver_);
    lpi_unmark_hot_start(solver_);
    if (!holds) continue;
    ++marks_held;
    std::vector<LpiStatus> cols_back(kCols), rows_back(lp_.rows());
    lpi_get_basis(solver_, cols_back.data(), rows_back.data());
    EXPECT_EQ(cols_back, cols) << step.name;
    EXPECT_EQ(rows_back, rows) << step.name;
  }
  EXPECT_GT(marks_held, 0);
}

// A cut row that no point meets makes the LP infeasible while the other cut rows are held out:
// the proof's multipliers cover every row, are 0 on the held-out ones, and prove it over the
// whole matrix.
TEST_P(FreeRowsTest, AProofOfInfeasibilityCoversTheHeldOutRows) {
  expect_cold_optimum("free rows");
  const int cut = kRows + 3;
  set_row(cut, 1e6, kLpiInfinity);
  const Solved s = solve(solver_);
  ASSERT_EQ(s.outcome, LpiOutcome::kPrimalInfeasible);
  std::vector<double> y(lp_.rows(), 0.0);
  ASSERT_EQ(lpi_get_infeasibility_proof(solver_, y.data()), 0);
  for (int i = kRows; i < lp_.rows(); ++i)
    if (i != cut) {
      EXPECT_EQ(y[i], 0.0) << "row " << i;
    }
  const BoxedRows whole{lp_.rows(),          kCols,           lp_.start.data(),
                        lp_.count.data(),    lp_.index.data(), lp_.value.data(),
                        lp_.lower.data(),    lp_.upper.data(), lp_.row_lower.data(),
                        lp_.row_upper.data(), kLpiInfinity};
  EXPECT_TRUE(rows_prove_infeasible(whole, y.data(), 1e-9));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FreeRowsTest, ::testing::Values(3u, 11u, 29u, 101u));

}  // namespace

namespace {

// An LP whose rows are all free, each with entries: the engine holds none of them, and their
// activities, duals and statuses are still those of the whole matrix; a row given bounds comes
// back and binds. min x0 - x1, 0 <= x <= 1, rows x0 + x1 and x0 - x1 free: x = (0, 1), -1;
// with x0 + x1 <= 0.5: x = (0, 0.5), -0.5 and the row's dual -1 (cost - A'y = reduced cost).
TEST(FreeRowsOnly, AnLpOfFreeRowsOnlySolvesAndBringsARowBack) {
  const std::vector<int32_t> start{0, 2, 4}, count{2, 2}, index{0, 1, 0, 1};
  const std::vector<double> value{1, 1, 1, -1}, lower{0, 0}, upper{1, 1}, cost{1, -1};
  std::vector<double> row_lower(2, -kLpiInfinity), row_upper(2, kLpiInfinity);
  const LpiProblem problem{2,           2,           start.data(),     count.data(),
                           index.data(), value.data(), lower.data(),     upper.data(),
                           cost.data(),  row_lower.data(), row_upper.data(), false,
                           false};
  LpiSolver *solver = nullptr;
  ASSERT_EQ(lpi_create(&solver), 0);
  ASSERT_EQ(lpi_load(solver, &problem), 0);
  struct Case {
    double row0_upper, objective, x1, row0_dual;
  } cases[] = {{kLpiInfinity, -1.0, 1.0, 0.0}, {0.5, -0.5, 0.5, -1.0}, {kLpiInfinity, -1.0, 1.0, 0.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row0_upper);
    lpi_set_row_bounds(solver, 0, -kLpiInfinity, c.row0_upper);
    const Solved s = solve(solver);
    ASSERT_EQ(s.outcome, LpiOutcome::kOptimal);
    EXPECT_NEAR(s.objective, c.objective, 1e-9);
    std::vector<double> x(2), activity(2), dual(2), reduced(2);
    lpi_get_primal(solver, x.data(), activity.data());
    lpi_get_dual(solver, dual.data(), reduced.data());
    EXPECT_NEAR(x[1], c.x1, 1e-9);
    EXPECT_NEAR(activity[0], x[0] + x[1], 1e-9);
    EXPECT_NEAR(activity[1], x[0] - x[1], 1e-9);
    EXPECT_NEAR(dual[0], c.row0_dual, 1e-9);
    EXPECT_EQ(dual[1], 0.0);
    std::vector<LpiStatus> cols(2), rows(2);
    lpi_get_basis(solver, cols.data(), rows.data());
    EXPECT_EQ(rows[1], LpiStatus::kBasic);
  }
  lpi_free(solver);
}

}  // namespace
