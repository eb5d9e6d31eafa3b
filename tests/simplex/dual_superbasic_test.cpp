// The dual simplex over superbasic variables: statuses handed in with nonbasic variables away
// from their bounds (a crossover's or an earlier point's), or the dual's own widening of its
// artificial bound, which leaves a variable that rested on the old one superbasic. The engine's
// dual ratio test takes no superbasic variable: its assertion ended the whole process. The run
// must end at the optimum of a cold solve instead, and the test runs it in a child process so
// that such an end fails the test alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "simplex/lp_interface.h"
#include "tests/simplex/engine_lp.h"

namespace {

constexpr int kRows = 6;
constexpr int kCols = 8;

struct SuperbasicCase {
  const char *name;
  bool rows_superbasic;  // the nonbasic slacks too, not only the nonbasic columns
  bool fix_every_basic;  // every basic column fixed at 0, else the first one
};

// The dual's optimum from the solved LP's basis with its nonbasic statuses made superbasic and
// basic columns fixed at 0 (a branching that makes the start primal infeasible), against a cold
// solve with the same bounds: 0 when they agree.
int superbasic_dual_run(const SuperbasicCase &c, unsigned seed) {
  EngineLp lp(kRows, kCols, seed);
  const LpiProblem problem = lp.problem();
  const LpiSettings settings = engine_test_settings(-1, 0);
  LpiSolver *solver = nullptr, *cold = nullptr;
  if (lpi_create(&solver) != 0 || lpi_load(solver, &problem) != 0) return 2;
  LpiRunResult result{};
  if (lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &result) != 0) return 2;
  std::vector<LpiStatus> cols(kCols), rows(kRows);
  lpi_get_basis(solver, cols.data(), rows.data());
  if (lpi_create(&cold) != 0 || lpi_load(cold, &problem) != 0) return 2;
  bool fixed = false;
  for (int j = 0; j < kCols; ++j) {
    if (cols[j] != LpiStatus::kBasic) {
      cols[j] = LpiStatus::kSuperbasic;
    } else if (c.fix_every_basic || !fixed) {
      lpi_set_col_bounds(solver, j, 0, 0);
      lpi_set_col_bounds(cold, j, 0, 0);
      fixed = true;
    }
  }
  for (auto &s : rows)
    if (c.rows_superbasic && s != LpiStatus::kBasic) s = LpiStatus::kSuperbasic;
  lpi_set_basis(solver, cols.data(), rows.data());
  LpiRunResult warm{}, fresh{};
  if (lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &warm) != 0) return 3;
  if (lpi_solve(cold, LpiMethod::kDual, &settings, nullptr, nullptr, &fresh) != 0) return 3;
  lpi_free(solver);
  lpi_free(cold);
  if (warm.outcome != fresh.outcome) return 4;
  if (fresh.outcome == LpiOutcome::kOptimal &&
      std::fabs(warm.objective - fresh.objective) > 1e-7 * (1 + std::fabs(fresh.objective)))
    return 5;
  return 0;
}

TEST(DualSuperbasic, ADualRunOverSuperbasicVariablesEndsAtTheColdOptimum) {
  const SuperbasicCase cases[] = {
      {"superbasic columns, one basic column fixed", false, false},
      {"superbasic columns and slacks, one basic column fixed", true, false},
      {"superbasic columns and slacks, every basic column fixed", true, true},
  };
  for (const auto &c : cases) {
    for (const unsigned seed : {4u, 5u, 11u}) {
      SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
      EXPECT_EXIT(std::exit(superbasic_dual_run(c, seed)), ::testing::ExitedWithCode(0), "");
    }
  }
}

// LPs of coefficients from 1 to 1e8 whose rows drive a slack without an upper bound past the
// dual's artificial bound: the dual widens it at a refactorization and leaves the slack
// superbasic at the old bound. The LP is solved from the slack basis, then the first basic column
// is fixed at 0 and the LP solved again from the basis of the run before, `fixings` times, each
// re-solve held against a cold solve. On the first LP the dual's ratio test then aborted the
// process; on the second the engine wrote past its arrays (the heap's check ended the process).
struct WideningCase {
  const char *name;
  int rows;
  std::vector<int32_t> begin, index;
  std::vector<double> value, col_upper, cost, row_lower, row_upper;
  int refactor_frequency;
  int fixings;
};

int widening_run(const WideningCase &c) {
  const int cols = static_cast<int>(c.cost.size());
  std::vector<int32_t> count;
  for (int j = 0; j < cols; ++j) count.push_back(c.begin[j + 1] - c.begin[j]);
  std::vector<double> lower(static_cast<size_t>(cols), 0.0), upper = c.col_upper;
  const auto problem = [&] {
    return LpiProblem{c.rows,
                      cols,
                      c.begin.data(),
                      count.data(),
                      c.index.data(),
                      c.value.data(),
                      lower.data(),
                      upper.data(),
                      c.cost.data(),
                      c.row_lower.data(),
                      c.row_upper.data(),
                      false,
                      false};
  };
  LpiSettings settings = engine_test_settings(-1, 0);
  settings.refactor_frequency = c.refactor_frequency;
  LpiSolver *solver = nullptr;
  const LpiProblem loaded = problem();
  if (lpi_create(&solver) != 0 || lpi_load(solver, &loaded) != 0) return 2;
  LpiRunResult warm{};
  if (lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &warm) != 0) return 3;
  for (int k = 0; k < c.fixings; ++k) {
    std::vector<LpiStatus> col_status(static_cast<size_t>(cols));
    std::vector<LpiStatus> row_status(static_cast<size_t>(c.rows));
    lpi_get_basis(solver, col_status.data(), row_status.data());
    for (int j = 0; j < cols; ++j)
      if (col_status[j] == LpiStatus::kBasic) {
        lpi_set_col_bounds(solver, j, 0, 0);
        upper[j] = 0;
        break;
      }
    if (lpi_solve(solver, LpiMethod::kDual, &settings, nullptr, nullptr, &warm) != 0) return 3;
    LpiSolver *cold = nullptr;
    const LpiProblem fixed = problem();
    LpiRunResult fresh{};
    if (lpi_create(&cold) != 0 || lpi_load(cold, &fixed) != 0) return 2;
    if (lpi_solve(cold, LpiMethod::kDual, &settings, nullptr, nullptr, &fresh) != 0) return 3;
    lpi_free(cold);
    if (warm.outcome != fresh.outcome) return 4;
    if (fresh.outcome == LpiOutcome::kOptimal &&
        std::fabs(warm.objective - fresh.objective) > 1e-7 * (1 + std::fabs(fresh.objective)))
      return 5;
  }
  lpi_free(solver);
  return 0;
}

TEST(DualSuperbasic, TheDualsWideningOfItsArtificialBoundEndsAtTheColdOptimum) {
  const double inf = kLpiInfinity;
  const WideningCase cases[] = {
      {"six rows, three columns",
       6,
       {0, 3, 6, 9},
       {3, 4, 5, 3, 4, 5, 0, 3, 5},
       {-5e7, -6e7, -9e6, -3000, -600, 3e6, 400, 1e7, -4000},
       {1, inf, 1},
       {65, -93, 99},
       {1e4, 1e4, -10, -inf, -inf, 1e5},
       {inf, inf, inf, 1, -1e6, inf},
       4,
       1},
      {"eight rows, ten columns",
       8,
       {0, 4, 8, 11, 18, 23, 28, 35, 40, 42, 47},
       {0, 4, 6, 7, 0, 2, 5, 6, 0, 2, 6, 0, 1, 2, 3, 4, 6, 7, 0, 1, 2, 3, 6, 0,
        3, 5, 6, 7, 0, 1, 2, 3, 5, 6, 7, 0, 1, 2, 3, 6, 2, 6, 0, 1, 2, 3, 4},
       {7000, -3000, -30000, 9,    9e7,  2000,  -300, -4,   -1e5, -5000, 900,   6000,
        -2e5, 1e4,   4e4,    -20,  -6,   -7000, -7e4, 9e6,  -7,   -6e7,  7e7,   -200,
        -2e4, 6,     -8e6,   -2,   5e7,  4000,  70,   8,    -90,  7e7,   -6000, 8e6,
        -200, -4e5,  -3,     -3e7, -9e5, 2e6,   -8e7, -5e4, -1e4, 8e7,   -9e5},
       {1, inf, 1, 1, 1, 1, 1, 1, 1, inf},
       {-33, -9, -63, -82, 23, -63, 80, 18, 9, 29},
       {1000, -1, 1, -inf, -10, -inf, -1000, 100},
       {inf, inf, inf, -1e6, inf, 1000, inf, inf},
       3,
       4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(std::exit(widening_run(c)), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
