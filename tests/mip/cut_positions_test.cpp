// The search's positions of pool cuts after deletions: the remembered slots (signs kept, a slot
// of a deleted cut emptied), the local cuts with their nodes and the integral-slack entries of
// the cut rows all follow the pool's compaction, whichever routine deletes.
#include "mip/cuts/cut_positions.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/context/node_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_row_ops.h"
#include "model/cut_pool.h"
#include "tests/mip_aid/tiny_mip.h"

namespace {

// y0..y3 binary; r0: y0 + y1 + y2 + y3 <= 3.
DenseLp four_binaries() {
  return DenseLp{{{1, 1, 1, 1}}, "L", {3}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"};
}

struct CutPositionsTest : ::testing::Test {
  TinyMip mip;
  int cut_count = 0;

  void SetUp() override {
    ASSERT_EQ(mip.build(four_binaries()), 0);
    bandb_install_cut_row_ops(&mip.ctx);
  }
  // Cut k: y_k + y_(k+1) <= 1 (integral slack), or with coefficient 0.5 (not integral).
  void add_cuts(int n) {
    for (int k = 0; k < n; ++k) {
      const int cols[] = {k % 4, (k + 1) % 4};
      const double a = k % 2 ? 0.5 : 1.0;
      const double coefs[] = {a, a};
      ASSERT_EQ(divbandb_add_cut(&mip.ctx, 100, 1, 1e-10, 1.0, 2, cols, coefs, &cut_count, 0,
                                 nullptr, 0, "GMRY"),
                1);
    }
  }
  int slack_entry(int k) const { return mip.ctx.ipdata.int_map[mip.cols() + mip.rows() + k]; }
};

TEST_F(CutPositionsTest, RememberedSlotsFollowEveryDeletion) {
  add_cuts(6);
  int *slots = mip.ctx.cuts.remembered_cuts;
  // Cuts 0, 2, 3, 5 remembered (3 marked by its owner), slot 6 names cut 4 which goes.
  slots[0] = 1;
  slots[1] = 3;
  slots[2] = -4;
  slots[5] = 6;
  slots[6] = 5;
  const int gone[] = {1, 4};
  ASSERT_EQ(cutpool_delete_cuts(mip.model, 2, gone), 0);
  const std::vector<int> expected = {1, 2, -3, 0, 0, 4, 0, 0};
  EXPECT_EQ(std::vector<int>(slots, slots + kRememberedCutSlots), expected);
  // Cut 0 now holds what was cut 0, cut 2 what was cut 3.
  int len = 0;
  int *cols = nullptr;
  cutpool_get_cut(mip.model, 2, nullptr, nullptr, nullptr, &len, &cols, nullptr, nullptr);
  ASSERT_EQ(len, 2);
  EXPECT_EQ(cols[0], 3);
}

TEST_F(CutPositionsTest, LocalCutsAndSlackEntriesFollowTheCompaction) {
  mip.at_node(2, 7);
  add_cuts(4);
  ASSERT_EQ(mip.ctx.cuts.local_cuts.size(), 4u);
  // Integral slacks on the cuts with unit coefficients: 0 and 2.
  EXPECT_GE(slack_entry(0), 0);
  EXPECT_LT(slack_entry(1), 0);
  EXPECT_GE(slack_entry(2), 0);
  const int gone[] = {0};
  ASSERT_EQ(cutpool_delete_cuts(mip.model, 1, gone), 0);
  const auto &local = mip.ctx.cuts.local_cuts;
  ASSERT_EQ(local.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(local[k].cut, k);
    EXPECT_EQ(local[k].node, 7);
  }
  EXPECT_LT(slack_entry(0), 0);  // was cut 1
  EXPECT_GE(slack_entry(1), 0);  // was cut 2
  EXPECT_LT(slack_entry(2), 0);
  EXPECT_LT(slack_entry(3), 0);  // no cut there any more
}

// Nodes whose change names a cut row (a BRANCH row's sides, a row held for a subtree) follow the
// row; a node whose row went keeps nothing of it. Model rows and other changes stay.
TEST_F(CutPositionsTest, RowChangesOfNodesFollowTheirCuts) {
  add_cuts(4);
  BnbNodePool &pool = mip.ctx.tree.pool;
  ASSERT_EQ(node_pool_init(&pool, 6, 0, 0, mip.ctx.ipdata.bin_count, mip.model), 0);
  pool.used = 6;
  const int m = mip.rows();
  const BnbChangeRecord before[] = {
      {0, 2, m + 3, 0, kChangeCutLe}, {0, 3, m + 3, 0, kChangeCutGe},
      {0, 1, m + 2, 0, kChangeCutEq}, {0, 0, m + 1, 0, kChangeRowType},
      {0, 0, 0, 0, kChangeRowType},   {0, 0, 1, 0, kChangeIntUpper}};
  for (int k = 0; k < 6; ++k) pool.nodes[k].change = before[k];
  const int gone[] = {1};
  ASSERT_EQ(cutpool_delete_cuts(mip.model, 1, gone), 0);
  const struct {
    int index;
    uint8_t kind;
  } expected[] = {{m + 2, kChangeCutLe}, {m + 2, kChangeCutGe}, {m + 1, kChangeCutEq},
                  {m + 1, kChangeNone},  {0, kChangeRowType},   {1, kChangeIntUpper}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(pool.nodes[k].change.kind, expected[k].kind) << "node " << k;
    if (expected[k].kind != kChangeNone) {
      EXPECT_EQ(pool.nodes[k].change.index, expected[k].index) << "node " << k;
    }
  }
  EXPECT_EQ(pool.nodes[0].change.value, 2);
}

TEST_F(CutPositionsTest, NoRenumberingOnceTheContextLetGo) {
  add_cuts(2);
  mip.ctx.cuts.remembered_cuts[0] = 2;
  bandb_unwatch_cut_positions(&mip.ctx);
  const int gone[] = {0};
  ASSERT_EQ(cutpool_delete_cuts(mip.model, 1, gone), 0);
  EXPECT_EQ(mip.ctx.cuts.remembered_cuts[0], 2);
}

}  // namespace
