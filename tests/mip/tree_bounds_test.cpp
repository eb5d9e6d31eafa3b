// Tree bounds: rounding of objective bounds to the grid and the lattice, propagation of node
// bounds up the tree and after a removal, the switch of flagged rows to equalities, and the
// relaxation snapshot's cleaning of reduced costs by the basis.
#include "mip/nodes/tree_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/mip/tree_fixture.h"

namespace {

DenseLp two_rows() {
  return DenseLp{{{1, 1}, {1, -1}}, "LG", {4, -2}, {-1, -2}, {0, 0}, {3, 3}, 1, "II"};
}

struct BoundsTest : TreeFixture {
  void SetUp() override {
    TreeFixture::SetUp();
    build(two_rows());
  }
};

TEST_F(BoundsTest, ObjectiveBoundsRoundToTheGrid) {
  ctx.bounds.obj_step = 1;
  const struct {
    double grid, x, expected;
  } cases[] = {{0.5, 3.2, 3.5},      {0.5, 3.0000001, 3.0000001}, {0.5, -3.2, -3.0},
               {1, 6.0004, 7},       {0.0003, 3.2, 3.2},          {0.5, 2e8, 2e8},
               {0.5, -1.5e8, -1.5e8}};
  for (const auto &c : cases) {
    ctx.bounds.obj_grid = c.grid;
    EXPECT_DOUBLE_EQ(node_round_objective_bound(&ctx, c.x), c.expected) << c.grid << " " << c.x;
  }
  ctx.bounds.obj_grid = 0.5;
  EXPECT_DOUBLE_EQ(node_round_to_granularity(&ctx, 3.2, 0.25), 3.25);
  EXPECT_DOUBLE_EQ(node_round_objective_bound_plain(&ctx, 3.0000001), 3.0000001);
  EXPECT_DOUBLE_EQ(node_round_objective_bound_plain(&ctx, 3.2), 3.5);
  ctx.bounds.obj_step = 0;
  EXPECT_DOUBLE_EQ(node_round_objective_bound(&ctx, 3.2), 3.2);
}

TEST_F(BoundsTest, ObjectiveBoundsRoundToTheLattice) {
  // Values 0 + 3i + 5j: 7.2 -> 8, 12.5 -> 13, 1 -> 3, 9 stays; a value a rounding error above
  // an attainable one stays too, it does not step up to the next one (3 to 5, 8 to 9).
  ctx.bounds.obj_lattice = 1;
  ctx.bounds.obj_lattice_steps[0] = 3;
  ctx.bounds.obj_lattice_steps[1] = 5;
  const double cases[][2] = {{7.2, 8},
                             {12.5, 13},
                             {1, 3},
                             {9, 9},
                             {-4, -4},
                             {3 + 1e-12, 3 + 1e-12},
                             {8.0000001, 8.0000001},
                             {3.01, 5}};
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(node_round_objective_bound(&ctx, c[0]), c[1]);
}

// A random model whose objective -3 x + 5 y takes the values of a lattice of steps 3 and 5: the
// root's objective cut held the relaxation at the optimum -5, which it reported as
// -4.9999999999999991, and the lattice rounding took that a hair above -5 for a value past it
// and raised the node bound to -3, the next lattice value, so the search stopped at -3 (top cut
// level 0xa00 with no node presolve; the default settings solve it).
TEST_F(ModelFixture, ARelaxationValueAtALatticeValueKeepsTheOptimum) {
  const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                           "/mps/random_mip/objective_lattice_noise_wrong_optimum.mps";
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0xa00), 0);
  int status = -1;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  ASSERT_EQ(status, 1);
  double objective = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
  EXPECT_NEAR(objective, -5, 1e-6);
}

TEST_F(BoundsTest, BoundsPropagateUpToTheFirstAncestorAlreadyThatHigh) {
  //        root(1)
  //       /       \.
  //    a(2)        b(5)
  //    /   \.
  //  c(4)  d(7)
  const int root = add_node(-1), a = add_node(root), b = add_node(root);
  const int c = add_node(a), d = add_node(a);
  const double bounds[] = {1, 2, 5, 4, 7};
  const int nodes[] = {root, a, b, c, d};
  for (int k = 0; k < 5; ++k) ctx.tree.pool.nodes[nodes[k]].bound = bounds[k];
  ctx.bounds.best_bound = 1;
  int prunable = -1;
  EXPECT_EQ(bandb_propagate_bound_up(&ctx, c, 4, &prunable), 1);
  EXPECT_EQ(ctx.tree.pool.nodes[a].bound, 4);
  EXPECT_EQ(ctx.tree.pool.nodes[root].bound, 4);
  EXPECT_EQ(ctx.bounds.best_bound, 4);
  EXPECT_EQ(prunable, -1);
  ctx.tree.pool.nodes[a].bound = 6;
  ctx.tree.pool.nodes[root].bound = 1;
  EXPECT_EQ(bandb_propagate_bound_up(&ctx, c, 4, &prunable), 0);  // a already holds more
  EXPECT_EQ(ctx.tree.pool.nodes[root].bound, 1);
  // With a cutoff at 5 the ancestors reaching it can be pruned.
  ctx.tree.pool.nodes[a].bound = 2;
  ctx.tree.pool.nodes[c].bound = 6;
  ctx.incumbent.incumbent_obj = 5;
  EXPECT_EQ(bandb_propagate_bound_up(&ctx, c, 6, &prunable), 1);
  EXPECT_EQ(prunable, root);
  EXPECT_EQ(ctx.bounds.best_bound, 5);
}

TEST_F(BoundsTest, RemovalLeavesTheSiblingsBound) {
  const int root = add_node(-1), a = add_node(root), b = add_node(root);
  const int c = add_node(a), d = add_node(a);
  const double bounds[] = {1, 2, 5, 4, 7};
  const int nodes[] = {root, a, b, c, d};
  for (int k = 0; k < 5; ++k) ctx.tree.pool.nodes[nodes[k]].bound = bounds[k];
  ctx.bounds.best_bound = 1;
  int prunable = -1;
  EXPECT_EQ(bandb_propagate_bound_after_removal(&ctx, c, &prunable), 1);
  EXPECT_EQ(ctx.tree.pool.nodes[a].bound, 7);
  EXPECT_EQ(ctx.tree.pool.nodes[root].bound, 5);
  EXPECT_EQ(ctx.bounds.best_bound, 5);
  EXPECT_EQ(prunable, -1);
  // A lone chain up to the root: nothing to raise.
  const int r2 = add_node(-1), only = add_node(r2);
  EXPECT_EQ(bandb_propagate_bound_after_removal(&ctx, only, &prunable), 0);
  EXPECT_EQ(prunable, r2);
}

TEST_F(BoundsTest, FlaggedRowsSwitchToEqualitiesAndBack) {
  ctx.lpdata.row_flags[1] |= kRowTight;
  ASSERT_EQ(bandb_rows_to_equality(&ctx), 0);
  EXPECT_EQ(model->con_types[0], 'L');
  EXPECT_EQ(model->con_types[1], 'E');
  int changed = 0;
  ASSERT_EQ(bandb_rows_from_equality(&ctx, &changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(model->con_types[1], 'G');
}

TEST_F(BoundsTest, SnapshotKeepsNoReducedCostOnBasicColumns) {
  // min -x - 2y: x + y <= 4, x - y >= -2, 0 <= x, y <= 3: optimum x = 1, y = 3.
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  ASSERT_EQ(bnb_snapshot_create(&ctx.relax.snapshot, 2, 2, 0), 0);
  std::vector<int> basis(2);
  ASSERT_EQ(bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, 1, basis.data()), 0);
  EXPECT_DOUBLE_EQ(ctx.relax.snapshot.obj, -7);
  EXPECT_NEAR(ctx.relax.snapshot.x[0], 1, 1e-9);
  EXPECT_NEAR(ctx.relax.snapshot.x[1], 3, 1e-9);
  for (int j = 0; j < 2; ++j) EXPECT_TRUE(basis[j] < 0 || ctx.relax.snapshot.dj[j] == 0) << j;
  EXPECT_GE(basis[0], 0);  // x lies between its bounds
  EXPECT_EQ(ctx.relax.snapshot.ipm_valid, 0);
  ASSERT_EQ(bnb_snapshot_refresh_duals(&ctx.relax.snapshot, &ctx, basis.data()), 0);
  for (int j = 0; j < 2; ++j) EXPECT_TRUE(basis[j] < 0 || ctx.relax.snapshot.dj[j] == 0) << j;
}

}  // namespace
