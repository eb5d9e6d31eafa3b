// Linking-column detection: the one heavy binary that joins two blocks is found and the split
// counts as easy; models without a heavy binary or without a split record nothing; the global
// bounds come back as they were.
#include "mip/heuristics/linking_columns.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/blocks/row_blocks.h"
#include "tests/mip/small_mip_fixture.h"

namespace {

// Two cycles of 15 binaries, each row b_r + b_(r+1) + link <= 2 repeated twice per block, so the
// last column (the link) lies in all 60 rows.
DenseLp two_blocks_and_a_link() {
  const int per_block = 15, n = 2 * per_block + 1;
  DenseLp lp;
  for (int block = 0; block < 2; ++block)
    for (int r = 0; r < 2 * per_block; ++r) {
      std::vector<double> row(n, 0);
      row[block * per_block + r % per_block] = 1;
      row[block * per_block + (r + 1) % per_block] = 1;
      row[n - 1] = 1;
      lp.a.push_back(row);
      lp.types += 'L';
      lp.rhs.push_back(2);
    }
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(-1);
    lp.lower.push_back(0);
    lp.upper.push_back(1);
  }
  lp.var_types = std::string(n, 'I');
  return lp;
}

struct LinkingTest : SmallMipFixture {};

TEST_F(LinkingTest, HeavyBinaryJoiningTwoBlocksIsFoundAndTheSplitIsEasy) {
  build(two_blocks_and_a_link());
  const std::vector<double> upper = ctx.node.col_upper;
  std::vector<int> columns;
  EXPECT_EQ(knapsolve_detect_linking_columns(&ctx, &columns), 1);
  EXPECT_EQ(columns, (std::vector<int>{30}));
  EXPECT_EQ(ctx.relax.link_bin_count, 1);
  EXPECT_EQ(ctx.relax.link_bin_split, 1);
  EXPECT_EQ(ctx.node.col_upper, upper);
}

TEST_F(LinkingTest, NonlinearModelIsLeftAlone) {
  build(two_blocks_and_a_link());
  ctx.lpdata.has_nonlinear = 1;
  std::vector<int> columns;
  EXPECT_EQ(knapsolve_detect_linking_columns(&ctx, &columns), 0);
  EXPECT_TRUE(columns.empty());
  EXPECT_EQ(ctx.relax.link_bin_split, 0);
  ctx.lpdata.has_nonlinear = 0;
}

TEST_F(LinkingTest, NothingIsRecordedWithoutAHeavyBinary) {
  DenseLp lp = two_blocks_and_a_link();
  for (int i = 25; i < 60; ++i) lp.a[i].back() = 0;  // the link now has 25 entries
  build(lp);
  std::vector<int> columns;
  EXPECT_EQ(knapsolve_detect_linking_columns(&ctx, &columns), 0);
  EXPECT_TRUE(columns.empty());
  EXPECT_EQ(ctx.relax.link_bin_count, 0);
  EXPECT_EQ(ctx.relax.link_bin_split, 0);
}

TEST_F(LinkingTest, BlocksAreLabelledByTheirRows) {
  //   rows {x0, x1}, {x1, x2}, {x3, x4}; x5 fixed; row 3 free
  build(DenseLp{{{1, 1, 0, 0, 0, 1}, {0, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 0}, {1, 0, 0, 1, 0, 0}},
                "LLLN",
                {1, 1, 1, 0},
                {1, 1, 1, 1, 1, 1},
                {0, 0, 0, 0, 0, 1},
                {1, 1, 1, 1, 1, 1},
                1,
                "IIIIII"});
  const int n = 6, m = 4;
  std::vector<int> labels(2 * n + m), scratch(2 * m);
  EXPECT_EQ(knapsolve_find_blocks(&ctx, labels.data(), scratch.data(), 2 * m,
                                  ctx.node.col_lower.data(), ctx.node.col_upper.data(), nullptr),
            2);
  EXPECT_EQ(std::vector<int>(labels.begin(), labels.begin() + n + m + 2),
            (std::vector<int>{1, 1, 1, 2, 2, -1, 1, 1, 2, 0, 2, 1}));
  EXPECT_EQ(knapsolve_find_blocks(&ctx, labels.data(), scratch.data(), 2 * m - 1,
                                  ctx.node.col_lower.data(), ctx.node.col_upper.data(), nullptr),
            0);
}

}  // namespace
