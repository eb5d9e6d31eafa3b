// Simplex runs under an objective cut-off. Whichever method runs, a cut-off below the LP's
// optimum ends the run as cut off (status 10), never as infeasible, and a cut-off above the
// optimum leaves the optimum. The node LP is a relaxation of one of pp08a's sub-MIPs (236 rows,
// 240 columns, minimised, optimum 8113.748416), on which the engine's primal simplex stopped at
// the cut-off and the run read its stop as a claim of infeasibility that nothing proved.
#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/simplex_run.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kNodeOptimum = 8113.748416;

struct CutoffRunTest : ModelFixture {
  // A fresh model holding the node LP under `cutoff`, with a continuous solution to fill.
  void load_node_lp(double cutoff) {
    fresh();
    const std::string path =
        dir.write("node.mps", mpstest::fixture_text("samples/pp08a_node_lp.mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_CUTOFFVAL, cutoff), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
  }
  zktest::TempFolder dir;
};

struct CutoffCase {
  double cutoff;
  int32_t status;
};
constexpr CutoffCase kCutoffCases[] = {{7560.0, kSolStatusCutoff},
                                       {8200.0, kSolStatusBasicOptimal}};

TEST_F(CutoffRunTest, EachMethodEndsAtTheCutOffOrTheOptimum) {
  for (const SimplexMethod method : {SimplexMethod::kPrimal, SimplexMethod::kDual}) {
    for (const CutoffCase &c : kCutoffCases) {
      SCOPED_TRACE(testing::Message()
                   << "primal " << (method == SimplexMethod::kPrimal) << ", cut-off " << c.cutoff);
      load_node_lp(c.cutoff);
      ASSERT_EQ(simplex_solve(model, method), 0);
      EXPECT_EQ(model->lp_solution->model_status, c.status);
      if (c.status == kSolStatusBasicOptimal) {
        EXPECT_NEAR(model->lp_solution->pobj, kNodeOptimum, 1e-6);
      }
    }
  }
}

TEST_F(CutoffRunTest, ACrossoverFromAFeasiblePointEndsAtTheCutOff) {
  load_node_lp(1e30);
  ASSERT_EQ(simplex_solve(model, SimplexMethod::kDual), 0);
  const LpSolution *sol = model->lp_solution;
  const std::vector<double> point(sol->x, sol->x + model->num_cols);
  std::vector<double> activity(static_cast<size_t>(model->num_rows));
  for (int i = 0; i < model->num_rows; ++i) activity[i] = model->rhs[i] - sol->slacks[i];
  for (const CutoffCase &c : kCutoffCases) {
    SCOPED_TRACE(testing::Message() << "cut-off " << c.cutoff);
    load_node_lp(c.cutoff);
    ASSERT_EQ(simplex_solve_from_point(model, point.data(), activity.data(), kLocPrimalSimplex), 0);
    EXPECT_EQ(model->lp_solution->model_status, c.status);
  }
}

// An interior point that diverged hands the crossover values no start can hold: NaN and
// infinities of either sign, in the columns and the rows. Each starts within its bounds, and the
// primal simplex ends at the optimum from there.
TEST_F(CutoffRunTest, ACrossoverFromAPointWithoutFiniteValuesEndsAtTheOptimum) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double bad : {nan, inf, -inf, 1e200, -1e200}) {
    SCOPED_TRACE(testing::Message() << "start value " << bad);
    load_node_lp(1e30);
    const std::vector<double> point(static_cast<size_t>(model->num_cols), bad);
    const std::vector<double> activity(static_cast<size_t>(model->num_rows), bad);
    ASSERT_EQ(simplex_solve_from_point(model, point.data(), activity.data(), kLocPrimalSimplex), 0);
    EXPECT_EQ(model->lp_solution->model_status, kSolStatusBasicOptimal);
    EXPECT_NEAR(model->lp_solution->pobj, kNodeOptimum, 1e-6);
  }
}

}  // namespace
