// The bounds of a relaxation solved with the cut pool's rows: the dual bound check counts the
// cut rows as rows, and in the reduced-cost bound a branching cut row with a dual, or an
// inactive cut at a bound after a cut-off verdict, makes the bound local.
#include <gtest/gtest.h>

#include <cmath>

#include "mip/relaxation/relax_accuracy.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/relax_fixture.h"

namespace {

// min -x - y  s.t.  x + 2y <= 4,  3x + y <= 6,  0 <= x, y <= 10.
DenseLp two_rows() {
  return DenseLp{{{1, 2}, {3, 1}}, "LL", {4, 6}, {-1, -1}, {0, 0}, {10, 10}};
}

struct DualBoundCutsTest : RelaxFixture {
  RelaxSolution sol;
  void SetUp() override {
    RelaxFixture::SetUp();
    load(two_rows());
    model->cut_rows_flag = 1;
    // Cut 0, x + y <= 2.5, binds at the optimum; cut 1, x <= 9, is inactive.
    const char senses[] = {'L', 'L'};
    const int begin[] = {0, 2, 3};
    const int columns[] = {0, 1, 0};
    const double values[] = {1, 1, 1}, rhs[] = {2.5, 9};
    ASSERT_EQ(cutpool_add_cuts(model, 2, nullptr, senses, begin, values, columns, rhs, 0), 0);
    const int inactive = 1;
    ASSERT_EQ(cutpool_deactivate_cuts(model, 1, &inactive), 0);
    const int status = solve(2);
    ASSERT_TRUE(status == 1 || status == 2) << status;
    ASSERT_EQ(relax_solution_read(&ctx, &sol), 0);
    ASSERT_NEAR(sol.objective, -2.5, 1e-9);
    ASSERT_GT(std::fabs(model->lp_solution->y[2]), 1e-6);  // the binding cut's dual
  }
  int invalid_after(int status) {
    int invalid = -1;
    bandb_relaxation_dual_bound(&ctx, sol, status, &invalid);
    return invalid;
  }
};

TEST_F(DualBoundCutsTest, BranchingCutRowsWithADualMakeTheBoundLocal) {
  EXPECT_EQ(invalid_after(1), 0);
  ctx.node.branch_row_count = 1;
  EXPECT_EQ(invalid_after(1), 0);  // an ordinary cut's dual is valid everywhere
  const int binding = 0;
  const uint8_t branching = kCutFlagExcluded;
  cutpool_set_flags(model, 1, &binding, &branching);
  EXPECT_EQ(invalid_after(1), 1);
  ctx.node.branch_row_count = 0;
  EXPECT_EQ(invalid_after(1), 0);  // looked at only while branching rows exist
}

TEST_F(DualBoundCutsTest, AfterACutOffAnInactiveCutAtABoundMakesTheBoundLocal) {
  EXPECT_EQ(invalid_after(10), 0);  // the inactive cut's free row is basic
  model->lp_solution->row_basis[3] = -1;
  EXPECT_EQ(invalid_after(10), 1);
  EXPECT_EQ(invalid_after(1), 0);
}

// The optimum -2.5 rests on the cut alone (dual -1 on x + y <= 2.5, reduced costs 0): the bound
// is the cut's dual times its right-hand side. Left out, the bound read 0, above the optimum, so
// it proved neither the optimum nor, with a cutoff, anything but a wrong cut-off below -2.5.
TEST_F(DualBoundCutsTest, TheDualBoundCountsTheCutRows) {
  double bound = 0, violation = -1;
  EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &violation, 0, 0), 1);
  EXPECT_NEAR(bound, -2.5, 1e-9);
  EXPECT_EQ(violation, 0);
  EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &violation, 1, -2.5), 1);
  EXPECT_NEAR(bound, -2.5, 1e-9);
}

// A dual on the inactive cut, a free row of the relaxation, is a dual violation like one on a
// free row of the model: the bound proves nothing.
TEST_F(DualBoundCutsTest, ADualOnAnInactiveCutSpoilsTheBound) {
  model->lp_solution->y[3] = 0.5;
  ASSERT_EQ(relax_solution_read(&ctx, &sol), 0);
  double bound = 0, violation = 0;
  EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &violation, 0, 0), 0);
  EXPECT_NEAR(violation, 0.5, 1e-12);
  EXPECT_GT(bandb_dual_violation(&ctx, sol), 0.4);
}

}  // namespace
