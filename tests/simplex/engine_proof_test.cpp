// The engine's proof of an infeasible run: the multipliers it hands out must prove the problem
// infeasible over the bounds as they are when asked, not as they were at the run's verdict. Random
// LPs are made infeasible by one row no nonnegative point meets, solved, edited, and the proof is
// asked for and held against the LP as it then stands.
#include <gtest/gtest.h>

#include <vector>

#include "simplex/infeasibility_proof.h"
#include "simplex/lp_interface.h"
#include "tests/simplex/engine_lp.h"

namespace {

constexpr int kRows = 20;
constexpr int kCols = 30;

LpiSettings settings() {
  LpiSettings s = engine_test_settings();
  s.search_relaxation = true;
  return s;
}

// What happens between the infeasible run and the request for its proof.
enum class Edit {
  kNone,                // the proof of the run
  kRowRelaxed,          // the row no point met gets its own bound back: the LP is feasible
  kColumnBoundWidened,  // a column of that row may go negative: the LP is feasible
  kFeasibleRun,         // the row relaxed and the LP solved again
};

struct Case {
  const char *name;
  Edit edit;
  bool proof_exists;
};

TEST(EngineProof, TheProofHandedOutHoldsForTheBoundsAsTheyStand) {
  const Case cases[] = {
      {"no edit", Edit::kNone, true},
      {"row relaxed", Edit::kRowRelaxed, false},
      {"column bound widened", Edit::kColumnBoundWidened, false},
      {"feasible run", Edit::kFeasibleRun, false},
  };
  for (const LpiMethod method : {LpiMethod::kDual, LpiMethod::kPrimal}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed
                                        << (method == LpiMethod::kDual ? ", dual" : ", primal"));
        EngineLp lp(kRows, kCols, seed);
        // A row of column j's first entry: its positive entries and x >= 0 keep it above -1.
        int j = 0;
        while (lp.lp.begin[j + 1] == lp.lp.begin[j]) ++j;
        const int row = lp.lp.rows[lp.lp.begin[j]];
        const double own_rhs = lp.lp.rhs[row];
        lp.lp.rhs[row] = -1;
        LpiSolver *solver = nullptr;
        ASSERT_EQ(lpi_create(&solver), 0);
        const LpiProblem problem = lp.problem();
        ASSERT_EQ(lpi_load(solver, &problem), 0);
        const LpiSettings s = settings();
        LpiRunResult r{};
        ASSERT_EQ(lpi_solve(solver, method, &s, nullptr, nullptr, &r), 0);
        ASSERT_EQ(r.outcome, LpiOutcome::kPrimalInfeasible);
        switch (c.edit) {
          case Edit::kNone:
            break;
          case Edit::kRowRelaxed:
          case Edit::kFeasibleRun:
            lp.lp.rhs[row] = own_rhs;
            lpi_set_row_bounds(solver, row, -kLpiInfinity, own_rhs);
            if (c.edit == Edit::kFeasibleRun) {
              ASSERT_EQ(lpi_solve(solver, method, &s, nullptr, nullptr, &r), 0);
              EXPECT_EQ(r.outcome, LpiOutcome::kOptimal);
            }
            break;
          case Edit::kColumnBoundWidened:
            lp.lp.lower[j] = -1000;
            lpi_set_col_bounds(solver, j, lp.lp.lower[j], lp.lp.upper[j]);
            break;
        }
        std::vector<double> y(kRows);
        const int rc = lpi_get_infeasibility_proof(solver, y.data());
        EXPECT_EQ(rc == 0, c.proof_exists);
        if (rc == 0) {
          const BoxedRows rows{kRows,
                               kCols,
                               lp.lp.begin.data(),
                               lp.count.data(),
                               lp.lp.rows.data(),
                               lp.lp.values.data(),
                               lp.lp.lower.data(),
                               lp.lp.upper.data(),
                               lp.row_lower.data(),
                               lp.lp.rhs.data(),
                               kLpiInfinity};
          EXPECT_TRUE(rows_prove_infeasible(rows, y.data(), 1e-9));
        }
        lpi_free(solver);
      }
    }
  }
}

}  // namespace
