// A cut made at a node from the node's bounds acts only in that node's subtree: the path switch
// takes it out of the relaxation when the search moves to a sibling (whose optimum it would cut
// off) and brings it back on the way down again, also after the pool's deletions moved it, and a
// cut whose node entry cannot be had is not kept.
#include <gtest/gtest.h>

#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_positions.h"
#include "mip/cuts/cut_row_ops.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_path.h"
#include "model/cut_pool.h"
#include "tests/mip/tree_fixture.h"

namespace {

// y0, y1 binary, minimise -y0 - y1 subject to y0 + y1 <= 2. The root has two children: a with
// y0 <= 0, b with y0 >= 1, and a has a child c.
struct LocalCutRows : TreeFixture {
  const DenseLp lp{{{1, 1}}, "L", {2}, {-1, -1}, {0, 0}, {1, 1}, 1, "BB"};
  int root = -1, a = -1, b = -1, c = -1, cut_count = 0;

  void SetUp() override {
    TreeFixture::SetUp();
    build(lp);
    bandb_install_cut_row_ops(&ctx);
    root = add_node(-1);
    a = add_node(root, int_upper(0, 0, 1));
    b = add_node(root, int_lower(0, 1, 0));
    c = add_node(a);
    ctx.tree.root_node = root;
    ctx.tree.cur_node = ctx.tree.last_node = root;
  }
  void TearDown() override {
    bandb_unwatch_cut_positions(&ctx);
    TreeFixture::TearDown();
  }
  void move_to(int node) {
    ASSERT_EQ(node_switch_path(ctx.tree.cur_node, node, &ctx, nullptr), 0);
    ctx.tree.cur_node = ctx.tree.last_node = node;
  }
  // The cut y0 + (weight) y1 <= rhs offered at the current node at `depth`.
  int add(int depth, double weight, double rhs) {
    ctx.cuts.cut_node_depth = depth;
    const int cols[] = {0, 1};
    const double coefs[] = {1, weight};
    const int rc = divbandb_add_cut(&ctx, 100, 1, 1e-10, rhs, 2, cols, coefs, &cut_count, 0,
                                    nullptr, 0, "GMRY");
    ctx.cuts.cut_node_depth = 0;
    return rc;
  }
  bool active(int k) {
    int8_t status = 0;
    cutpool_get_cut(model, k, &status, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return status != 0;
  }
};

// At a (y0 = 0) the cut y0 + 2 y1 <= 2 holds; at b it cuts off the point (1, 1), b's optimum.
TEST_F(LocalCutRows, ALocalCutLeavesTheRelaxationOutsideItsSubtree) {
  ASSERT_EQ(add(0, 1, 2), 1);  // a root cut, valid everywhere
  move_to(a);
  ASSERT_EQ(add(1, 2, 2), 1);
  const int local = 1;
  ASSERT_TRUE(active(local));
  move_to(c);
  EXPECT_TRUE(active(local)) << "below its node";
  move_to(b);
  EXPECT_FALSE(active(local)) << "at the sibling";
  EXPECT_TRUE(active(0)) << "the root cut stays";
  move_to(c);
  EXPECT_TRUE(active(local)) << "back in the subtree";
  move_to(root);
  EXPECT_FALSE(active(local)) << "at the root";
}

// A deletion in front of the local cut moves it; the node's entry follows, and the entry of a
// deleted local cut does nothing to the cut that later takes its place.
TEST_F(LocalCutRows, TheNodeEntryFollowsThePoolsDeletions) {
  ASSERT_EQ(add(0, 1, 2), 1);
  move_to(a);
  ASSERT_EQ(add(1, 2, 2), 1);
  ASSERT_EQ(add(1, 3, 3), 1);
  const int first[] = {0};
  ASSERT_EQ(cutpool_delete_cuts(model, 1, first), 0);  // the local cuts are now 0 and 1
  const int second[] = {1};
  ASSERT_EQ(cutpool_delete_cuts(model, 1, second), 0);
  move_to(root);
  ASSERT_EQ(add(0, 1, 2), 1);  // a root cut takes position 1
  move_to(b);
  EXPECT_FALSE(active(0)) << "a's remaining cut is off at the sibling";
  EXPECT_TRUE(active(1)) << "the deleted cut's entry leaves the root cut alone";
  move_to(a);
  EXPECT_TRUE(active(0));
  EXPECT_TRUE(active(1));
}

// Without a node to carry its entry a local cut is refused and leaves nothing in the pool.
TEST_F(LocalCutRows, ACutWithoutItsEntryIsNotKept) {
  ctx.tree.cur_node = static_cast<int>(ctx.tree.pool.nodes.size());
  EXPECT_EQ(add(1, 2, 2), -1);
  int count = 0;
  cutpool_get_status(model, &count, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(ctx.cuts.local_cuts.empty());
}

}  // namespace
