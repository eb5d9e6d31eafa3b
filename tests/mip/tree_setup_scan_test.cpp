// The last step of the tree set-up: the cut pool's ages start again from 0, and the set-up
// records whether every other column can be set from the rows once the unit-range integer
// columns are fixed.
#include <gtest/gtest.h>

#include <vector>

#include "mip/tree/tree_setup.h"
#include "model/cut_pool.h"
#include "tests/mip/small_mip_fixture.h"

namespace {

struct TreeSetupScanTest : SmallMipFixture {};

TEST_F(TreeSetupScanTest, CutAgesAreClearedAndTheColumnScanIsRecorded) {
  struct Case {
    const char *what;
    DenseLp lp;
    int determined;
  };
  const std::vector<Case> cases = {
      {"a slack determined by its equality row",
       {{{1, 1, 1}}, "E", {1}, {1, 1, 0}, {0, 0, 0}, {1, 1, 1e30}, 1, "IIC"},
       1},
      {"two continuous columns in one row",
       {{{1, 1, 1, 1}}, "E", {1}, {1, 1, 0, 0}, {0, 0, 0, 0}, {1, 1, 1e30, 1e30}, 1, "IICC"},
       0},
  };
  for (const Case &c : cases) {
    fresh();
    build(c.lp);
    const int begin[2] = {0, 1};
    const int col[1] = {0};
    const double coef[1] = {1}, rhs[1] = {1};
    const char sense[1] = {'L'};
    ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, sense, begin, coef, col, rhs, 0), 0);
    model->cut_pool->age[0] = 7;
    ASSERT_EQ(bandb_tree_setup(&ctx, 0), 0) << c.what;
    EXPECT_EQ(model->cut_pool->age[0], 0) << c.what;
    EXPECT_EQ(ctx.tree.continuous_determined, c.determined) << c.what;
  }
}

}  // namespace
