// Node changes on cut rows reach the working model's cut pool once the pool's operations are
// installed, as the set-up of the search installs them.
#include "mip/cuts/cut_row_ops.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/nodes/node_changes.h"
#include "model/cut_pool.h"
#include "tests/mip/tree_fixture.h"

namespace {

// x0, x1 binary, x2 integer in [0, 4];  r0: x0 + x1 + x2 <= 5.
DenseLp one_row_mip() {
  return DenseLp{{{1, 1, 1}}, "L", {5}, {1, 1, 1}, {0, 0, 0}, {1, 1, 4}, 1, "BBI"};
}

struct CutRowOpsTest : TreeFixture {
  void SetUp() override {
    TreeFixture::SetUp();
    build(one_row_mip());
    const char senses[] = {'L', 'L'};
    const int begin[] = {0, 2, 4};
    const int columns[] = {0, 1, 1, 2};
    const double values[] = {1, 1, 1, 1}, rhs[] = {1, 3};
    ASSERT_EQ(cutpool_add_cuts(model, 2, nullptr, senses, begin, values, columns, rhs, 0), 0);
    const int second = 1;
    ASSERT_EQ(cutpool_deactivate_cuts(model, 1, &second), 0);
    model->cut_pool->age[0] = 4;
    bandb_install_cut_row_ops(&ctx);
  }
  const CutPool &pool() const { return *model->cut_pool; }
};

TEST_F(CutRowOpsTest, SetUpClearsTheAges) {
  EXPECT_EQ(pool().age[0], 0);
  EXPECT_EQ(ctx.cuts.cut_ops.pool, model);
}

// Kinds 10 to 12 on the row of cut 1 (row m + 1) set its sense and right-hand side and activate
// it; undone, the cut is inactive again.
TEST_F(CutRowOpsTest, CutRowChangesReachThePool) {
  const struct {
    uint8_t kind;
    char sense;
  } cases[] = {{kChangeCutLe, 'L'}, {kChangeCutGe, 'G'}, {kChangeCutEq, 'E'}};
  for (const auto &c : cases) {
    BnbChangeRecord rec{0, 2.5, 2, 0, c.kind};
    int infeasible = 0;
    ASSERT_EQ(node_apply_change(&rec, &ctx, 0, 0, &infeasible), 0) << c.sense;
    EXPECT_EQ(pool().sense[1], c.sense);
    EXPECT_EQ(pool().rhs[1], 2.5);
    EXPECT_EQ(pool().status[1], 1);
    ASSERT_EQ(node_undo_change(&rec, &ctx, 0, 0), 0);
    EXPECT_EQ(pool().status[1], 0);
  }
  // A row beyond the pool's cuts still fails.
  BnbChangeRecord beyond{0, 1, 3, 0, kChangeCutLe};
  int infeasible = 0;
  EXPECT_EQ(node_apply_change(&beyond, &ctx, 0, 0, &infeasible), 2015);
}

}  // namespace
