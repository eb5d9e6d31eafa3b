// The block sub-model route: a block solved as a model of its own gives its optimum, its work
// shows in the search's counters, on the work clock at the block's size, free rows stay out and
// the row marks come back zero; an infeasible block says so.
#include "mip/blocks/block_submodel.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/context/work_clock.h"
#include "tests/mip/small_mip_fixture.h"

namespace {

struct BlockSubmodelTest : SmallMipFixture {
  int result = 99;
  std::vector<double> x;
  std::vector<int> marks;

  // Solves the block of the first `count` columns; the others are fixed at their lower bounds.
  int solve(int count) {
    const int n = ctx.lpdata.col_count, m = ctx.lpdata.row_count;
    std::vector<int> begin = {0, count}, columns, labels(n, -1), rows(m);
    for (int j = 0; j < count; ++j) columns.push_back(j), labels[j] = 1;
    std::vector<double> buffer(n);
    x.assign(n, -1);
    marks.assign(m, 0);
    return knapsolve_solve_block_submodel(
        &ctx, 0, begin.data(), columns.data(), labels.data(), ctx.node.col_lower.data(),
        ctx.node.col_upper.data(), x.data(), &result, marks.data(), rows.data(), buffer.data());
  }
};

TEST_F(BlockSubmodelTest, KnapsackBlockIsSolvedAndFreeRowsStayOut) {
  //   min -3 x0 - 2 x1 - x2 - x3  s.t.  2 x0 + 2 x1 + 2 x2 <= 4 (block),  x0 + x3 free row,
  //   x3 + x4 <= 1 (another block)
  build(DenseLp{{{2, 2, 2, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 0, 1, 1}},
                "LNL",
                {4, 0, 1},
                {-3, -2, -1, -1, 0},
                {0, 0, 0, 0, 0},
                {1, 1, 1, 1, 1},
                1,
                "IIIII"});
  EXPECT_EQ(solve(3), 0);
  EXPECT_EQ(result, kBlockSolved);
  EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 3), (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(x[3], -1) << "columns outside the block are not written";
  EXPECT_EQ(marks, (std::vector<int>{0, 0, 0}));
}

TEST_F(BlockSubmodelTest, SubSolveWorkShowsInTheSearchCounters) {
  //   min -x0 - x1  s.t.  3 x0 + 5 x1 <= 37,  5 x0 + 3 x1 <= 37,  x integer in [0, 20]: a block
  //   that the sub-solve must branch on
  build(DenseLp{{{3, 5}, {5, 3}}, "LL", {37, 37}, {-1, -1}, {0, 0}, {20, 20}, 1, "II"});
  // Without presolve: its bounds from the rows would leave a box the sub-solve enumerates.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
  EXPECT_EQ(solve(2), 0);
  EXPECT_EQ(result, kBlockSolved);
  EXPECT_DOUBLE_EQ(x[0] + x[1], 9);
  EXPECT_GT(ctx.stats.lp_count, 0);
  EXPECT_EQ(model->mip_solution->lp_count, ctx.stats.lp_count);
}

TEST_F(BlockSubmodelTest, SubSolveWorkCountsAtTheBlocksSize) {
  //   the block of the test above beside a row over four more columns: the work the sub-solve
  //   hands the search is its iterations and solves weighed on the block (2 rows, 2 columns,
  //   4 nonzeros), not on the whole model
  build(DenseLp{{{3, 5, 0, 0, 0, 0}, {5, 3, 0, 0, 0, 0}, {0, 0, 1, 1, 1, 1}},
                "LLL",
                {37, 37, 2},
                {-1, -1, -1, -1, -1, -1},
                {0, 0, 0, 0, 0, 0},
                {20, 20, 1, 1, 1, 1},
                1,
                "IIIIII"});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
  const double units_before = ctx.stats.work_units, iterations_before = ctx.stats.sim_iters;
  const int solves_before = ctx.stats.lp_count;
  EXPECT_EQ(solve(2), 0);
  EXPECT_EQ(result, kBlockSolved);
  const double iterations = ctx.stats.sim_iters - iterations_before;
  const int solves = ctx.stats.lp_count - solves_before;
  ASSERT_GT(iterations, 0);
  EXPECT_DOUBLE_EQ(ctx.stats.work_units - units_before,
                   iterations * bnbwork_iteration_units(2, 2, 4) +
                       solves * kSolveUnitsPerEntry * (2 + 2 + 4));
}

TEST_F(BlockSubmodelTest, InfeasibleBlockIsReported) {
  //   x0 + x1 >= 3 over binaries
  build(DenseLp{{{1, 1}}, "G", {3}, {1, 1}, {0, 0}, {1, 1}, 1, "II"});
  EXPECT_EQ(solve(2), 0);
  EXPECT_EQ(result, kBlockInfeasible);
}

}  // namespace
