// A fixing that a node's own reduced costs make holds only in the node's subtree: the search
// undoes it when it leaves the subtree, and the column stays one the node store tracks, so the
// flag of a fixing for the whole solve (which takes a column out of the store's tracking) goes
// only to the fixings of the root.
#include "mip/propagation/node_fixing.h"

#include <gtest/gtest.h>

#include "mip/nodes/tree_path.h"
#include "tests/mip/tree_fixture.h"

namespace {

// A root and a child below it, the child current, with an incumbent one above the bound -4:
// x0 (cost 4) and x1 (cost -4) cannot move off their cheaper bounds.
struct LocalFixing : TreeFixture {
  const DenseLp lp{{{1, 1, 1}}, "L", {5}, {4, -4, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  int root = -1, child = -1, sibling = -1;
  void SetUp() override {
    TreeFixture::SetUp();
    build(lp);
    root = add_node(-1), child = add_node(root), sibling = add_node(root);
    ctx.tree.root_node = root;
    ctx.tree.cur_node = ctx.tree.last_node = child;
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = -4 + 1;
    ctx.settings.redcost_fix_cutoff = 0.99;
  }
};

// The child's fixings leave no mark on the columns, and a move to its sibling gives the columns
// their whole range back, as the root's fixings do for a moment in the next case.
TEST_F(LocalFixing, ANodesFixingsAreUndoneInAnotherSubtree) {
  int error = -1;
  ASSERT_EQ(bandb_reduced_cost_fixing(&ctx, -4, lp.costs.data(), &error), 2);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(model->upper[0], 0);
  ASSERT_EQ(model->lower[1], 1);
  for (int j : {0, 1})
    EXPECT_EQ(ctx.ipdata.int_stat_flags[int_pos(j)] & kIntFixedByRedcost, 0) << "column " << j;
  ASSERT_EQ(node_switch_path(child, sibling, &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[0], 1) << "x0 back to its range";
  EXPECT_EQ(model->lower[1], 0) << "x1 back to its range";
}

// The root's fixings are for the whole solve: they carry the flag.
TEST_F(LocalFixing, TheRootsFixingsAreFlagged) {
  ctx.tree.cur_node = ctx.tree.last_node = root;
  int error = -1;
  ASSERT_EQ(bandb_reduced_cost_fixing(&ctx, -4, lp.costs.data(), &error), 2);
  ASSERT_EQ(error, 0);
  for (int j : {0, 1})
    EXPECT_NE(ctx.ipdata.int_stat_flags[int_pos(j)] & kIntFixedByRedcost, 0) << "column " << j;
  EXPECT_EQ(ctx.node.col_upper[0], 0);
  EXPECT_EQ(ctx.node.col_lower[1], 1);
}

}  // namespace
