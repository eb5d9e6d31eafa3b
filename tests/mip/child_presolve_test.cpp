// Child presolve: the node's reduced costs tighten a child's bounds before the child is ever
// solved, and the tightenings hold whenever the child is entered (a 0-1 column on its fixing
// list, the branching column's own bound merged into its record, another column in a node above
// it); without kept reduced costs nothing is recorded; an infeasible child is reported; the
// working model is back at the node every time.
#include "mip/branching/child_presolve.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/branching/branch_children.h"
#include "mip/nodes/tree_path.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "tests/mip/solved_root_fixture.h"

namespace {

// min x0 + 1.2 x1 + 3 y + 10 x2 over x0 + x1 >= 0.5 and x0 - x1 <= 0.75, y integer in [0, 3]:
// the root has x0 = 0.5 at 0.5, y and x2 at 0 with reduced costs 3 and 10.
DenseLp costed_columns() {
  return DenseLp{{{1, 1, 0, 0}, {1, -1, 0, 0}},
                 "GL",
                 {0.5, 0.75},
                 {1, 1.2, 3, 10},
                 {0, 0, 0, 0},
                 {1, 1, 3, 1},
                 1,
                 "BBIB"};
}

struct ChildPresolveTest : SolvedRootFixture {
  std::vector<int> work;
  int root() const { return ctx.tree.root_node; }
  BnbNode &node(int k) { return ctx.tree.pool.nodes[k]; }
  // The node's reduced costs kept as the branching decision keeps them, with an incumbent at
  // 4.5 (a gap of 4 above the root).
  void keep_costs() {
    ctx.branch.saved_redcost.assign(model->num_cols, 0);
    ASSERT_EQ(query_reduced_costs(model, ctx.branch.saved_redcost.data()), 0);
    ctx.branch.saved_redcost_obj = ctx.relax.snapshot.obj;
    ctx.branch.saved_redcost_valid = 1;
    ctx.incumbent.incumbent_obj = 4.5;
    ctx.outcome.mip_status = 3;
    ctx.settings.redcost_fix_cutoff_tree = 1;
    work.assign(8 * ctx.ipdata.int_col_count + 1, 0);
  }
  // The children of the root split on column c at floor f: up (child0) and down (child1).
  void split(int c, int f) {
    ASSERT_EQ(node_create_var_children(&ctx, root(), 1, c, f, 0.5, nullptr, nullptr), 0);
  }
  bool on_fixing_list(int n, int code) {
    for (int e = node(n).fix_head; e >= 0; e = ctx.tree.pool.bins[e].next)
      if (ctx.tree.pool.bins[e].code == code) return true;
    return false;
  }
};

TEST_F(ChildPresolveTest, TheNodesReducedCostsTightenAChildBeforeItIsSolved) {
  ASSERT_NO_FATAL_FAILURE(start(costed_columns()));
  ASSERT_NO_FATAL_FAILURE(keep_costs());
  ASSERT_NO_FATAL_FAILURE(split(0, 0));
  const int up = node(root()).child0;
  const int solves = ctx.relax.relax_solves;
  for (int passes : {0, 1}) {
    const int r = node_child_presolve(&ctx, up, passes, work.data());
    EXPECT_EQ(ctx.tree.cur_node, root());
    EXPECT_EQ(model->upper[2], 3) << "the node keeps y's range";
    EXPECT_EQ(model->upper[3], 1);
    if (passes == 0) {
      EXPECT_EQ(r, 2) << "y <= 1 and x2 = 0";
    }
  }
  EXPECT_EQ(ctx.relax.relax_solves, solves) << "nothing was solved";
  // x2 fixed to 0 on the child's list; y's bound in a node above the child (the child's own
  // record moves x0).
  EXPECT_TRUE(on_fixing_list(up, ~3));
  const int above = node(up).parent;
  ASSERT_NE(above, root());
  EXPECT_EQ(node(above).change.kind, kChangeIntUpper);
  EXPECT_EQ(node(above).change.index, 2);
  EXPECT_EQ(node(above).change.value, 1);
  // Entering the child gives the tightened bounds at once.
  ASSERT_EQ(node_switch_path(root(), up, &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[2], 1);
  EXPECT_EQ(model->upper[3], 0);
  ASSERT_EQ(node_switch_path(up, root(), &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[2], 3);
  EXPECT_EQ(model->upper[3], 1);
}

TEST_F(ChildPresolveTest, TheBranchingColumnsOwnBoundIsMergedIntoTheChildsRecord) {
  ASSERT_NO_FATAL_FAILURE(start(costed_columns()));
  ASSERT_NO_FATAL_FAILURE(keep_costs());
  ASSERT_NO_FATAL_FAILURE(split(2, 2));  // up: y >= 3, down: y <= 2
  const int down = node(root()).child1;
  EXPECT_GE(node_child_presolve(&ctx, down, 1, work.data()), 1);
  EXPECT_EQ(node(down).parent, root()) << "no node inserted for y";
  EXPECT_EQ(node(down).change.kind, kChangeIntUpper);
  EXPECT_EQ(node(down).change.value, 1);
  ASSERT_EQ(node_switch_path(root(), down, &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[2], 1);
  ASSERT_EQ(node_switch_path(down, root(), &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[2], 3) << "leaving the child restores the node's bound";
}

TEST_F(ChildPresolveTest, WithoutKeptCostsOnlyInfeasibilityIsFound) {
  ASSERT_NO_FATAL_FAILURE(start(costed_columns()));
  ASSERT_NO_FATAL_FAILURE(keep_costs());
  ctx.branch.saved_redcost_valid = 0;
  ASSERT_NO_FATAL_FAILURE(split(0, 0));
  const int up = node(root()).child0, down = node(root()).child1;
  EXPECT_EQ(node_child_presolve(&ctx, up, 1, work.data()), 0);
  EXPECT_EQ(node(up).fix_head, -1);
  EXPECT_EQ(node(up).parent, root());
  // x0 = 0 forces x1 >= 0.5 and so x1 = 1; x0 - x1 <= 0.75 holds: the down child is feasible.
  EXPECT_EQ(node_child_presolve(&ctx, down, 1, work.data()), 0);
  EXPECT_EQ(ctx.tree.cur_node, root());
}

// x0 + x1 >= 1.5 over binaries: the down child of x0 (x0 = 0) leaves x1 <= 1 short of 1.5.
TEST_F(ChildPresolveTest, AnInfeasibleChildIsReported) {
  ASSERT_NO_FATAL_FAILURE(start(DenseLp{{{1, 1, 0}, {0, 1, 1}},
                                        "GL",
                                        {1.5, 1.5},
                                        {1, 1, -1},
                                        {0, 0, 0},
                                        {1, 1, 1},
                                        1,
                                        "BBB"}));
  work.assign(8 * ctx.ipdata.int_col_count + 1, 0);
  ASSERT_NO_FATAL_FAILURE(split(0, 0));
  const int down = node(root()).child1;
  const std::vector<double> lower(model->lower, model->lower + model->num_cols);
  EXPECT_EQ(node_child_presolve(&ctx, down, 1, work.data()), -1);
  EXPECT_EQ(ctx.tree.cur_node, root());
  EXPECT_EQ(std::vector<double>(model->lower, model->lower + model->num_cols), lower);
  EXPECT_EQ(ctx.ipdata.int_lower, std::vector<int>({0, 0, 0}));
  EXPECT_EQ(ctx.ipdata.int_upper, std::vector<int>({1, 1, 1}));
}

}  // namespace
