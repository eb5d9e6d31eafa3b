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

}  // namespace
