// The few-row root solver: independent blocks solved and their optimum offered as one incumbent,
// a model that does not split solved whole, solved blocks fixed with the row activity bounds
// told of every fixing, and the relaxation snapshot and the reduced-cost data left as they were.
#include "mip/heuristics/few_row_solver.h"

#include <gtest/gtest.h>

#include <vector>

#include "mipdata/bblpdata.h"
#include "tests/mip/small_mip_fixture.h"

namespace {

struct FewRowTest : SmallMipFixture {
  int verdict = -1;
  int solve() { return knapsolve_solve_root(&ctx, &verdict, -1); }
};

//   min -3 x0 - 2 x1 - x2 - 3 x3 - 2 x4 - x5
//   s.t. 2 x0 + 2 x1 + 2 x2 <= 4,  2 x3 + 2 x4 + 2 x5 <= 4, binaries
DenseLp two_knapsacks() {
  return DenseLp{{{2, 2, 2, 0, 0, 0}, {0, 0, 0, 2, 2, 2}},
                 "LL",
                 {4, 4},
                 {-3, -2, -1, -3, -2, -1},
                 std::vector<double>(6, 0.0),
                 std::vector<double>(6, 1.0),
                 1,
                 "IIIIII"};
}

TEST_F(FewRowTest, IndependentKnapsacksAreSolvedAndOfferedAsOneIncumbent) {
  build(two_knapsacks());
  EXPECT_EQ(solve(), 0);
  EXPECT_EQ(verdict, kRootSettled);
  EXPECT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, -10);
  EXPECT_EQ(ctx.incumbent.incumbent_x, (std::vector<double>{1, 1, 0, 1, 1, 0}));
}

TEST_F(FewRowTest, ModelThatDoesNotSplitIsSolvedWhole) {
  //   max 5 x0 + 4 x1 + 3 x2  s.t.  2 x0 + 3 x1 + x2 <= 4,  x0 + x1 + x2 <= 2
  build(DenseLp{{{2, 3, 1}, {1, 1, 1}}, "LL", {4, 2}, {5, 4, 3}, {0, 0, 0}, {1, 1, 1}, -1, "III"});
  EXPECT_EQ(solve(), 0);
  EXPECT_EQ(verdict, kRootSettled);
  EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, 8);
}

TEST_F(FewRowTest, CrossingBoundsChangeNothing) {
  build(two_knapsacks());
  ctx.node.col_lower[2] = 1;
  ctx.node.col_upper[2] = 0;
  EXPECT_EQ(solve(), 0);
  EXPECT_EQ(verdict, kRootContinue);
  EXPECT_EQ(ctx.outcome.mip_status, 0);
}

TEST_F(FewRowTest, SolvedBlockIsFixedWithTheRowsToldAndTheRelaxationDataKept) {
  // Block 1: a knapsack the sub-model solves; block 2: continuous columns only, left to the
  // search.
  build(DenseLp{{{2, 2, 2, 0, 0}, {0, 0, 0, 1, 1}},
                "LG",
                {4, 1},
                {-3, -2, -1, 1, 2},
                {0, 0, 0, 0, 0},
                {1, 1, 1, 10, 10},
                1,
                "IIICC"});
  ctx.relax.snapshot.x.assign(5, 0.25);
  ctx.rcdata.root_rc.assign(5, 0.5);
  EXPECT_EQ(solve(), 0);
  EXPECT_EQ(verdict, kRootContinue);
  EXPECT_EQ(ctx.outcome.mip_status, 0) << "nothing is offered while a block is open";
  EXPECT_EQ(ctx.node.col_lower, (std::vector<double>{1, 1, 0, 0, 0}));
  EXPECT_EQ(ctx.node.col_upper, (std::vector<double>{1, 1, 0, 10, 10}));
  EXPECT_EQ(ctx.ipdata.int_lower, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(ctx.ipdata.int_upper, (std::vector<int>{1, 1, 0}));
  // The row activity bounds agree with a fresh computation over the fixed bounds.
  const std::vector<double> told = activity();
  std::vector<double> work(ctx.lpdata.row_count + 1);
  ASSERT_EQ(bblpdata_reset_rows(&ctx.lpdata, model, work.data(), 0, ctx.node.col_lower.data(),
                                ctx.node.col_upper.data(), ctx.ipdata.int_map.data(),
                                ctx.ipdata.int_lower.data(), ctx.ipdata.int_upper.data()),
            1);
  EXPECT_EQ(told, activity());
  EXPECT_EQ(ctx.relax.snapshot.x, std::vector<double>(5, 0.25));
  EXPECT_EQ(ctx.rcdata.root_rc, std::vector<double>(5, 0.5));
}

}  // namespace
