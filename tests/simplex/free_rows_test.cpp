// Free rows beside an LP's own rows, as a search's inactive cuts are lent to its relaxation: the
// engine works without their entries, and every answer must still be that of the whole matrix.
// Random LPs with dense free rows are solved, their rows switched on and off between warm
// re-solves, and each result is held against a cold solve of the same LP and against the basis
// algebra's own equations over the whole matrix. With a few free rows the engine keeps them as
// empty rows; with many it holds them out of its rows, and rows switched on and off again then
// leave it with both kinds at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "simplex/infeasibility_proof.h"
#include "simplex/lp_interface.h"
#include "tests/simplex/engine_lp.h"
#include "tests/support/tiny_lp.h"

namespace {

constexpr int kRows = 20;
constexpr int kCols = 30;
constexpr double kTol = 1e-7;

// The base rows of random_lp (a x <= b, 0 <= x <= 10, maximise c x) and dense rows of random
// coefficients after them, each free or with the bounds the test gives it.
struct CutLp {
  CutLp(unsigned seed, int free_rows) : free_rows(free_rows) {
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
      for (int i = 0; i < free_rows; ++i) {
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
    row_lower.assign(kRows + free_rows, -kLpiInfinity);
    row_upper.assign(kRows + free_rows, kLpiInfinity);
    for (int i = 0; i < kRows; ++i) row_upper[i] = lp.rhs[i];
  }
  int rows() const { return kRows + free_rows; }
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
  int free_rows;
  std::vector<int32_t> start, count, index;
  std::vector<double> value, lower, upper, cost, row_lower, row_upper;
};

struct Case {
  unsigned seed;
  int free_rows;
};

struct Solved {
  LpiOutcome outcome = LpiOutcome::kUnknown;
  double objective = 0;
};

Solved solve(LpiSolver *solver, LpiMethod method = LpiMethod::kDual) {
  const LpiSettings s = engine_test_settings();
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

class FreeRowsTest : public ::testing::TestWithParam<Case> {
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
    expect_sparse_btran_as_dense();
    expect_duals_and_statuses_of_whole_matrix(x);
    expect_solution_read_at_once();
  }
  // The values and duals read in one call are those the two readers give, bit for bit, on every
  // row (the outputs start as NaN, so a row left unwritten shows).
  void expect_solution_read_at_once() {
    const int m = lp_.rows();
    std::vector<double> x(kCols), activity(m), y(m), dj(kCols);
    lpi_get_primal(solver_, x.data(), activity.data());
    lpi_get_dual(solver_, y.data(), dj.data());
    const double nan = std::nan("");
    std::vector<double> x1(kCols, nan), activity1(m, nan), y1(m, nan), dj1(kCols, nan);
    lpi_get_solution(solver_, x1.data(), activity1.data(), y1.data(), dj1.data());
    const auto same = [](const std::vector<double> &a, const std::vector<double> &b) {
      return a.size() == b.size() &&
             std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
    };
    EXPECT_TRUE(same(x1, x));
    EXPECT_TRUE(same(activity1, activity));
    EXPECT_TRUE(same(y1, y));
    EXPECT_TRUE(same(dj1, dj));
  }
  // The duals price the whole matrix (dj = c - A'y, 0 on every free row), the statuses name
  // as basic exactly the variables at the basis positions, every variable once, and the row
  // scales cover every row.
  void expect_duals_and_statuses_of_whole_matrix(const std::vector<double> &x) {
    const int m = lp_.rows();
    std::vector<double> y(m), dj(kCols);
    lpi_get_dual(solver_, y.data(), dj.data());
    for (int i = 0; i < m; ++i) {
      if (lp_.row_lower[i] <= -kLpiInfinity && lp_.row_upper[i] >= kLpiInfinity) {
        EXPECT_EQ(y[i], 0.0) << "free row " << i;
      }
    }
    for (int j = 0; j < kCols; ++j) {
      double reduced = lp_.cost[j];
      for (int k = lp_.start[j]; k < lp_.start[j] + lp_.count[j]; ++k)
        reduced -= y[lp_.index[k]] * lp_.value[k];
      EXPECT_NEAR(dj[j], reduced, kTol) << "column " << j;
      if (x[j] > lp_.lower[j] + 1e-6 && x[j] < lp_.upper[j] - 1e-6) {
        EXPECT_NEAR(dj[j], 0.0, 1e-6) << "column " << j << " between its bounds";
      }
    }
    std::vector<int32_t> basic(m);
    ASSERT_EQ(lpi_get_basic_variables(solver_, basic.data()), 0);
    std::vector<LpiStatus> cols(kCols), rows(m);
    lpi_get_basis(solver_, cols.data(), rows.data());
    std::vector<int> seen(kCols + m, 0);
    for (int p = 0; p < m; ++p) {
      ASSERT_GE(basic[p], 0);
      ASSERT_LT(basic[p], kCols + m);
      ++seen[basic[p]];
    }
    for (int v = 0; v < kCols + m; ++v) {
      const LpiStatus status = v < kCols ? cols[v] : rows[v - kCols];
      EXPECT_EQ(seen[v], status == LpiStatus::kBasic ? 1 : 0) << "variable " << v;
    }
    const double *row_scale = nullptr, *col_scale = nullptr;
    if (lpi_get_scale_factors(solver_, &row_scale, &col_scale) == 0) {
      for (int i = 0; i < m; ++i) EXPECT_GT(row_scale[i], 0.0) << "row scale " << i;
    }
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
      // The engine's slack part follows its own sign for the slacks of the rows it holds.
      for (int i = 0; i < m; ++i)
        EXPECT_NEAR(std::fabs(slack_part[i]), std::fabs(y[i]), kTol) << "tableau row " << p;
    }
  }

  // The sparse BTRAN gives the dense one's entries beyond the drop, bit for bit and in row order,
  // for r as entries: a unit vector at every position (the free rows' slack positions included,
  // whose part of y is r itself), a vector over every position, and one whose positions repeat
  // out of order (their values add up as they come).
  void expect_sparse_btran_as_dense() {
    const int m = lp_.rows();
    constexpr double kDrop = 1e-14;
    std::vector<std::vector<std::pair<int, double>>> inputs;
    for (int p = 0; p < m; ++p) inputs.push_back({{p, 1.0}});
    inputs.emplace_back();
    for (int p = 0; p < m; ++p) inputs.back().push_back({p, std::sin(1.0 + p)});
    inputs.push_back({{m - 1, 0.25}, {0, -2.0}, {kRows, 1.5}, {m - 1, 0.5}, {0, 0.125}});
    for (const auto &r : inputs) {
      std::vector<int> index;
      std::vector<double> value, dense(m, 0.0);
      for (const auto &[p, v] : r) {
        index.push_back(p);
        value.push_back(v);
        dense[p] += v;
      }
      ASSERT_EQ(lpi_btran(solver_, dense.data()), 0);
      std::vector<int> expected_index;
      std::vector<double> expected_value;
      for (int i = 0; i < m; ++i) {
        if (std::fabs(dense[i]) <= kDrop) continue;
        expected_index.push_back(i);
        expected_value.push_back(dense[i]);
      }
      int count = -1;
      std::vector<int> out_index(m, -1);
      std::vector<double> out_value(m, std::nan(""));
      const LpiSparse in{static_cast<int>(index.size()), index.data(), value.data()};
      LpiSparseOut out{&count, out_index.data(), out_value.data()};
      ASSERT_EQ(lpi_sparse_btran(solver_, &in, kDrop, &out), 0);
      ASSERT_EQ(count, static_cast<int>(expected_index.size())) << "input at " << r[0].first;
      out_index.resize(count);
      out_value.resize(count);
      EXPECT_EQ(out_index, expected_index) << "input at " << r[0].first;
      EXPECT_EQ(std::memcmp(out_value.data(), expected_value.data(), sizeof(double) * count), 0)
          << "input at " << r[0].first;
    }
  }

  CutLp lp_{GetParam().seed, GetParam().free_rows};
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

// A row switched on beyond the reach of the columns makes the LP infeasible: the multipliers the
// engine hands out cover every row and prove it over the whole matrix; switched off again, the
// LP solves to its optimum.
TEST_P(FreeRowsTest, ARowBeyondReachIsProvenInfeasibleOverTheWholeMatrix) {
  expect_cold_optimum("free rows");
  const int row = kRows + 1;
  double reach = 0;
  for (int j = 0; j < kCols; ++j)
    for (int k = lp_.start[j]; k < lp_.start[j] + lp_.count[j]; ++k)
      if (lp_.index[k] == row) reach += std::fabs(lp_.value[k]) * lp_.upper[j];
  set_row(row, reach + 1, kLpiInfinity);
  ASSERT_EQ(solve(solver_).outcome, LpiOutcome::kPrimalInfeasible);
  std::vector<double> y(lp_.rows());
  ASSERT_EQ(lpi_get_infeasibility_proof(solver_, y.data()), 0);
  const BoxedRows whole{lp_.rows(),          kCols,
                        lp_.start.data(),    lp_.count.data(),
                        lp_.index.data(),    lp_.value.data(),
                        lp_.lower.data(),    lp_.upper.data(),
                        lp_.row_lower.data(), lp_.row_upper.data(),
                        kLpiInfinity};
  EXPECT_TRUE(rows_prove_infeasible(whole, y.data(), 1e-9));
  set_row(row, -kLpiInfinity, kLpiInfinity);
  expect_cold_optimum("off again");
}

// A free row whose slack the caller makes nonbasic, a column entering the basis in its place,
// goes back into the engine before the next run, which starts from that basis: the statuses and
// the positions then name the same basic variables, and the optimum is the cold one.
TEST_P(FreeRowsTest, AFreeRowGivenANonbasicSlackGoesBackBeforeTheRun) {
  expect_cold_optimum("free rows");
  std::vector<LpiStatus> cols(kCols), rows(lp_.rows());
  lpi_get_basis(solver_, cols.data(), rows.data());
  const int row = lp_.rows() - 1;
  ASSERT_EQ(rows[row], LpiStatus::kBasic);
  const int column = static_cast<int>(
      std::find_if(cols.begin(), cols.end(), [](LpiStatus s) { return s != LpiStatus::kBasic; }) -
      cols.begin());
  ASSERT_LT(column, kCols);
  rows[row] = LpiStatus::kFree;
  cols[column] = LpiStatus::kBasic;
  lpi_set_basis(solver_, cols.data(), rows.data());
  expect_cold_optimum("the slack of a free row nonbasic");
}

// A search's load (its matrix lent with unused slots between the columns, its bounds and costs
// filled in afterwards) waits for its first run to give the engine its rows: only those the run
// keeps, the free rows with basic slacks left out from the start, so that the first run changes
// none of the engine's rows. Every run then takes the same pivots to the same answer as after a
// load of every row, and holds the same rows, with or without a basis installed before the first
// run whose free rows' slacks are partly nonbasic (those rows stay in the engine), and with a free
// row given bounds before it.
TEST_P(FreeRowsTest, ALoadWaitingForItsFirstRunGivesTheEngineOnlyTheRowsItKeeps) {
  // The matrix as a search lends it: 0 to 2 unused slots before each column, holding entries
  // that would change every answer if they were read, and no zero entries (the engine would drop
  // them, so it could not read the matrix in place).
  std::vector<int32_t> start, count, index;
  std::vector<double> value;
  for (int j = 0; j < kCols; ++j) {
    for (int gap = 0; gap < j % 3; ++gap) {
      index.push_back(0);
      value.push_back(1e6);
    }
    start.push_back(static_cast<int32_t>(index.size()));
    for (int k = lp_.start[j]; k < lp_.start[j] + lp_.count[j]; ++k) {
      if (lp_.value[k] == 0.0) continue;
      index.push_back(lp_.index[k]);
      value.push_back(lp_.value[k]);
    }
    count.push_back(static_cast<int32_t>(index.size()) - start.back());
  }
  start.push_back(static_cast<int32_t>(index.size()));
  // A basis whose free rows' slacks are partly nonbasic: optimal while each third free row cut
  // the optimum off.
  ASSERT_EQ(solve(solver_).outcome, LpiOutcome::kOptimal);
  std::vector<double> x0(kCols), activity0(lp_.rows());
  lpi_get_primal(solver_, x0.data(), activity0.data());
  for (int i = kRows; i < lp_.rows(); i += 3)
    set_row(i, -kLpiInfinity, activity0[i] > 0 ? 0.5 * activity0[i] : activity0[i] - 1);
  ASSERT_EQ(solve(solver_).outcome, LpiOutcome::kOptimal);
  std::vector<LpiStatus> start_cols(kCols), start_rows(lp_.rows());
  lpi_get_basis(solver_, start_cols.data(), start_rows.data());
  int nonbasic_free = 0;
  for (int i = kRows; i < lp_.rows(); ++i)
    if (start_rows[i] != LpiStatus::kBasic) {
      start_rows[i] = LpiStatus::kFree;
      ++nonbasic_free;
    }
  ASSERT_GT(nonbasic_free, 0);
  for (int i = kRows; i < lp_.rows(); i += 3) set_row(i, -kLpiInfinity, kLpiInfinity);

  struct Run {
    LpiRunResult result{};
    LpiEngineChoices choices{};
    EnginePoint point;
  };
  const auto column = [](const void *data, int32_t j, double *lower, double *upper, double *cost) {
    const CutLp &lp = *static_cast<const CutLp *>(data);
    *lower = lp.lower[j];
    *upper = lp.upper[j];
    *cost = lp.cost[j];
  };
  const auto row = [](const void *data, int32_t i, double *lower, double *upper) {
    const CutLp &lp = *static_cast<const CutLp *>(data);
    *lower = lp.row_lower[i];
    *upper = lp.row_upper[i];
  };
  for (bool with_basis : {false, true}) {
    SCOPED_TRACE(with_basis ? "basis installed before the first run" : "slack basis");
    std::vector<std::vector<Run>> loads;
    for (bool waits : {false, true}) {
      LpiSolver *solver = nullptr;
      ASSERT_EQ(lpi_create(&solver), 0);
      LpiProblem problem = lp_.problem();
      problem.re_solved = true;
      problem.col_start = start.data();
      problem.col_count = count.data();
      problem.row_index = index.data();
      problem.value = value.data();
      if (waits) {
        problem.col_lower = problem.col_upper = problem.cost = nullptr;
        problem.row_lower = problem.row_upper = nullptr;
      }
      ASSERT_EQ(lpi_load(solver, &problem), 0);
      if (waits) lpi_fill(solver, column, row, &lp_);
      if (with_basis) lpi_set_basis(solver, start_cols.data(), start_rows.data());
      // The last free row on before the first run: it stays in the engine, behind rows held out.
      const int last = lp_.rows() - 1;
      lpi_set_row_bounds(solver, last, -kLpiInfinity,
                         activity0[last] > 0 ? 0.5 * activity0[last] : activity0[last] - 1);
      std::vector<Run> runs;
      for (int step = 0; step < 2; ++step) {
        if (step == 1) {
          // Each second free row on, cutting the first optimum off.
          for (int i = kRows; i < lp_.rows(); i += 2) {
            const double a = runs[0].point.activity[i];
            lpi_set_row_bounds(solver, i, -kLpiInfinity, a > 0 ? 0.5 * a : a - 1);
          }
        }
        Run run{{}, {}, EnginePoint(lp_.rows(), kCols)};
        const LpiSettings s = engine_test_settings();
        EXPECT_EQ(lpi_solve(solver, LpiMethod::kDual, &s, nullptr, nullptr, &run.result), 0);
        lpi_get_engine_choices(solver, &run.choices);
        run.point.read(solver);
        runs.push_back(std::move(run));
      }
      lpi_free(solver);
      loads.push_back(std::move(runs));
    }
    const std::vector<Run> &whole = loads[0], &waited = loads[1];
    ASSERT_EQ(whole[0].result.outcome, LpiOutcome::kOptimal);
    const int held_out = lp_.rows() - whole[0].choices.engine_rows;
    if (GetParam().free_rows > 2 * kRows && !with_basis) {
      EXPECT_GT(held_out, 0);
    }
    EXPECT_EQ(whole[0].choices.engine_row_changes, held_out > 0 ? 1 : 0);
    EXPECT_EQ(waited[0].choices.engine_row_changes, 0);
    for (int step = 0; step < 2; ++step) {
      SCOPED_TRACE(step == 0 ? "first run" : "rows switched on");
      const Run &got = waited[step], &want = whole[step];
      EXPECT_EQ(got.choices.engine_rows, want.choices.engine_rows);
      EXPECT_EQ(got.result.outcome, want.result.outcome);
      EXPECT_EQ(got.result.objective, want.result.objective);
      EXPECT_EQ(got.result.iterations, want.result.iterations);
      expect_same_point(got.point, want.point);
    }
  }
}

// 15 free rows beside 20 are kept as empty rows, 45 are held out of the engine's rows.
INSTANTIATE_TEST_SUITE_P(Seeds, FreeRowsTest,
                         ::testing::Values(Case{3u, 15}, Case{11u, 15}, Case{29u, 15},
                                           Case{101u, 15}, Case{3u, 45}, Case{11u, 45},
                                           Case{29u, 45}, Case{101u, 45}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return "seed" + std::to_string(info.param.seed) + "_free" +
                                  std::to_string(info.param.free_rows);
                         });

}  // namespace
