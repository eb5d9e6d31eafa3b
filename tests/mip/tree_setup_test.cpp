// Tree set-up, context release, row slack caps and the relaxation method choice: roots and heaps
// with and without blocks, the comparator of the selection rule, the basis store, the bounds a
// released context gives back, the slack caps, and the method rules of the root and the tree.
#include "mip/tree/tree_setup.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/analysis/row_data.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/node_order.h"
#include "mip/relaxation/relax_method.h"
#include "mip/tree/context_release.h"
#include "tests/mip/tree_fixture.h"

namespace {

constexpr double kInf = 1e30;

//   r0: x0 + x1 + x2 <= 10        x0, x1 integer in [0, 5], x2 continuous in [0, 2.9999995]
//   r1: x0 - x2 >= -4
DenseLp three_columns() {
  return DenseLp{{{1, 1, 1}, {1, 0, -1}}, "LG", {10, -4}, {1, 1, 1}, {0, 0, 0},
                 {5, 5, 2.9999995},       1,    "IIC"};
}

struct SetupTest : TreeFixture {
  void SetUp() override {
    TreeFixture::SetUp();
    build(three_columns());
    node_pool_free(&ctx.tree.pool);
  }
  void TearDown() override {
    for (NodeHeap &h : ctx.tree.block_heaps) heap_free(&h);
    TreeFixture::TearDown();
  }
};

TEST_F(SetupTest, OneRootInTheDiveList) {
  ctx.settings.nodeselrule = 2;
  ASSERT_EQ(bandb_tree_setup(&ctx, 0), 0);
  EXPECT_EQ(ctx.tree.node_cmp, node_cmp_worst_bound);
  EXPECT_EQ(ctx.tree.open_heap.cmp, node_cmp_worst_bound);
  ASSERT_GE(ctx.tree.root_node, 0);
  EXPECT_EQ(ctx.tree.dive_count[0], 1);
  EXPECT_EQ(ctx.tree.dive_list[0][0], ctx.tree.root_node);
  EXPECT_EQ(ctx.tree.pool.nodes[ctx.tree.root_node].flags, kNodeInDive);
  EXPECT_EQ(ctx.tree.pool.nodes[ctx.tree.root_node].bound, -kInf);
  EXPECT_EQ(ctx.tree.open_count, 1);
  EXPECT_EQ(ctx.tree.cur_node, -1);
  EXPECT_EQ(ctx.tree.pool.capacity, 32000);
  // Three columns with room for 400 cut rows: index lists are smaller than bit slots.
  EXPECT_EQ(ctx.tree.basis_store.bit_mode, 0);
  EXPECT_EQ(ctx.tree.basis_row_capacity, -1);
  EXPECT_GE(ctx.tree.basis_store.list_capacity, 100);
}

TEST_F(SetupTest, SubMipHalvesThePoolAndRuleNineOrdersByBoundAndDepth) {
  ctx.settings.nodeselrule = 9;
  ctx.settings.is_submip = 1;
  ASSERT_EQ(bandb_tree_setup(&ctx, 0), 0);
  EXPECT_EQ(ctx.tree.node_cmp, node_cmp_bound_depth);
  EXPECT_EQ(ctx.tree.pool.capacity, 16000);
}

TEST_F(SetupTest, EachBlockGetsARootAndAHeap) {
  ctx.blocks.block_count = 3;
  ctx.blocks.cur_block = 0;
  ctx.blocks.block_best_bound = {1, 2, 3};
  ASSERT_EQ(bandb_tree_setup(&ctx, 0), 0);
  ASSERT_EQ(ctx.blocks.block_root.size(), 3u);
  EXPECT_EQ(ctx.tree.open_count, 3);
  EXPECT_EQ(ctx.tree.dive_count[0], 1);
  EXPECT_EQ(ctx.tree.dive_list[0][0], ctx.blocks.block_root[0]);
  EXPECT_EQ(ctx.tree.block_heaps[0].count, 0);
  for (int b : {1, 2}) {
    EXPECT_EQ(ctx.tree.block_heaps[b].count, 1);
    EXPECT_EQ(ctx.tree.block_heaps[b].items[0], ctx.blocks.block_root[b]);
    EXPECT_EQ(ctx.tree.pool.nodes[ctx.blocks.block_root[b]].flags, kNodeInHeap);
  }
  EXPECT_EQ(ctx.tree.pool.ref_bound, 1);
}

TEST_F(SetupTest, RootBoundIsPublishedWhenAsked) {
  ASSERT_EQ(bnb_snapshot_create(&ctx.relax.snapshot, 3, 2, 0), 0);
  ctx.relax.snapshot.obj = 7.5;
  ASSERT_EQ(bandb_tree_setup(&ctx, 1), 0);
  EXPECT_EQ(ctx.bounds.best_bound, 7.5);
  EXPECT_EQ(ctx.tree.pool.ref_bound, 7.5);
}

TEST_F(SetupTest, ReleaseGivesTheModelItsBoundsBack) {
  ASSERT_EQ(bandb_tree_setup(&ctx, 0), 0);
  BnbChangeRecord rec = int_upper(0, 2, 5);
  ASSERT_EQ(node_apply_change(&rec, &ctx, 0, 0, nullptr), 0);
  const int j = 2;
  const double v = 1.5;
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &j, &v), 0);
  EXPECT_EQ(bandb_free_context(&ctx), 0);
  EXPECT_EQ(model->upper[0], 5);
  EXPECT_EQ(model->lower[2], 0);
  EXPECT_EQ(ctx.tree.pool.capacity, 0);
  EXPECT_TRUE(ctx.node.col_lower.empty());
  // Without a bound copy the model keeps its bounds.
  fresh();  // builds the context again
  ctx.lpdata.lower.clear();
  ctx.lpdata.upper.clear();
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &j, &v), 0);
  EXPECT_EQ(bandb_free_context(&ctx), 0);
  EXPECT_EQ(model->lower[2], 1.5);
}

TEST_F(SetupTest, SlackCapsOnlyShrinkAndRoundIntegralRows) {
  ctx.structure.row_slack_cap.assign(2, kInf);
  ctx.ipdata.int_map[ctx.lpdata.col_count + 1] = 0;  // r1's slack is integral
  bandb_update_row_slack_bounds(&ctx, ctx.node.col_lower.data(), ctx.node.col_upper.data(), 0);
  // r0 (L): 10 - min activity 0 = 10. r1 (G): max activity 5 - 0 = 5, + 4 = 9.
  EXPECT_EQ(ctx.structure.row_slack_cap[0], 10);
  EXPECT_EQ(ctx.structure.row_slack_cap[1], 9);
  // r1 with x2 down to -0.9999995: slack up to 9.9999995, rounded to 10, and the cap stays 9
  // (caps only shrink); so does r0's.
  ctx.node.col_lower[2] = -0.9999995;
  ctx.node.col_upper[2] = 0;
  reset_activity();
  bandb_update_row_slack_bounds(&ctx, ctx.node.col_lower.data(), ctx.node.col_upper.data(), 0);
  EXPECT_EQ(ctx.structure.row_slack_cap[1], 9);
  EXPECT_EQ(ctx.structure.row_slack_cap[0], 10);
  // An unbounded maximal activity keeps the cap; a row to become an equality gets 0.
  ctx.structure.row_slack_cap[1] = kInf;
  ctx.node.col_lower[2] = -kInf;
  reset_activity();
  bandb_update_row_slack_bounds(&ctx, ctx.node.col_lower.data(), ctx.node.col_upper.data(), 0);
  EXPECT_EQ(ctx.structure.row_slack_cap[1], kInf);
  ctx.lpdata.row_flags[1] |= kRowTight;
  bandb_update_row_slack_bounds(&ctx, ctx.node.col_lower.data(), ctx.node.col_upper.data(), 0);
  EXPECT_EQ(ctx.structure.row_slack_cap[1], 0);
}

TEST_F(SetupTest, IntegralSlackJustBelowAWholeNumberRoundsUp) {
  // r1 (G) as x0 - x2 >= 5 with x0 <= 5 and x2 >= -2.9999995: the slack reaches 2.9999995,
  // which an integral slack rounds to 3.
  ctx.structure.row_slack_cap.assign(2, kInf);
  ctx.ipdata.int_map[ctx.lpdata.col_count + 1] = 0;
  ctx.settings.inttol = 1e-6;
  ctx.node.col_lower[2] = -2.9999995;
  ctx.node.col_upper[2] = 0;
  ctx.node.row_rhs[1] = 5;
  const int row = 1;
  const double rhs = 5;
  ASSERT_EQ(ZKmodifyRHS(model, 1, &row, &rhs), 0);
  reset_activity();
  bandb_update_row_slack_bounds(&ctx, ctx.node.col_lower.data(), ctx.node.col_upper.data(), 0);
  EXPECT_EQ(ctx.structure.row_slack_cap[1], 3);
}

struct MethodCase {
  const char *name;
  int phase, topopt, reopt, barrier_ok, n, m, cones;
  int wide;  // the simplex found the scaled costs of a wide span
  int use_dual, use_barrier;
};

TEST_F(SetupTest, MethodChoiceFollowsPhaseSettingAndShape) {
  const MethodCase cases[] = {
      {"tree default: dual", 3, 0, 0, 1, 10, 5, 0, 0, 1, 0},
      {"tree primal", 3, 0, 1, 1, 10, 5, 0, 0, 0, 0},
      {"tree barrier", 3, 0, 3, 1, 10, 5, 0, 0, 1, 1},
      {"root automatic, many rows: dual", 0, 0, 0, 1, 10, 200, 0, 0, 1, 0},
      {"root automatic, no barrier allowed", 0, 0, 0, 0, 10, 200, 0, 0, 1, 0},
      {"root automatic, wide (mod008 shape): dual", 0, 0, 0, 1, 319, 6, 0, 0, 1, 0},
      {"root automatic, square", 0, 0, 0, 1, 50, 40, 0, 0, 1, 0},
      {"root primal", 0, 1, 0, 1, 319, 6, 0, 0, 0, 0},
      {"root dual", 0, 2, 0, 1, 319, 6, 0, 0, 1, 0},
      {"root barrier", 0, 3, 0, 1, 50, 40, 0, 0, 1, 1},
      {"phase 1 keeps the simplex", 1, 0, 0, 1, 319, 6, 0, 0, 1, 0},
      {"cones take the barrier", 3, 0, 1, 0, 10, 5, 2, 0, 0, 1},
      {"tree default, wide costs: primal", 3, 0, 0, 1, 10, 5, 0, 1, 0, 0},
      {"tree dual", 3, 0, 2, 1, 10, 5, 0, 0, 1, 0},
      {"tree dual, wide costs: dual", 3, 0, 2, 1, 10, 5, 0, 1, 1, 0},
      {"tree primal, wide costs", 3, 0, 1, 1, 10, 5, 0, 1, 0, 0},
  };
  for (const MethodCase &c : cases) {
    ctx.relax.solve_phase = c.phase;
    ctx.relax.topopt = c.topopt;
    ctx.relax.reopt = c.reopt;
    ctx.lpdata.col_count = c.n;
    ctx.lpdata.row_count = c.m;
    ctx.lpdata.cone_count = c.cones;
    ctx.model->wide_objective = c.wide;
    ctx.relax.nnz_count = 2 * c.n;
    RelaxMethodChoice choice;
    bandb_choose_relaxation_method(&ctx, c.barrier_ok, &choice);
    EXPECT_EQ(choice.use_dual, c.use_dual) << c.name;
    EXPECT_EQ(choice.use_barrier, c.use_barrier) << c.name;
    EXPECT_EQ(choice.barrier_copy, c.use_barrier) << c.name;
    EXPECT_EQ(choice.solver_class, 1) << c.name;  // a linear model
  }
  ctx.model->wide_objective = 0;
  ctx.lpdata.col_count = 3;
  ctx.lpdata.row_count = 2;
}

TEST_F(SetupTest, RelaxationParametersFollowTheChoice) {
  const struct {
    int phase, use_dual, use_barrier, flagged, solves;
    int method, not_root, scale, dpricing;
  } cases[] = {
      {0, 1, 0, 0, 0, 2, 0, 1, -1},   {3, 0, 0, 0, 0, 1, 1, 1, 0},    {3, 1, 1, 0, 0, 3, 1, 1, -1},
      {3, 1, 0, 12, 20, 2, 1, 0, -1}, {3, 1, 0, 10, 20, 2, 1, 1, -1},
  };
  for (const auto &c : cases) {
    ctx.relax.solve_phase = c.phase;
    ctx.relax.scale_state = 0;
    ctx.relax.relax_flagged = c.flagged;
    ctx.relax.relax_solves = c.solves;
    ctx.relax.request.dual_pricing = 0;
    int method = 0, not_root = -1;
    ASSERT_EQ(
        bandb_set_relaxation_params(&ctx, c.use_dual, c.use_barrier, 1, &method, &not_root, 0), 0);
    EXPECT_EQ(method, c.method);
    EXPECT_EQ(not_root, c.not_root);
    const SolveRequest &request = ctx.relax.request;
    EXPECT_EQ(request.lp_scale, c.scale) << c.flagged;
    EXPECT_EQ(request.dual_pricing, c.dpricing);
    EXPECT_EQ(request.lp_presolve, 0);
    EXPECT_EQ(ctx.relax.scale_state, c.scale == 0 ? 2 : 0);  // off for the rest of the solve
  }
  // The wide model asks the dual for pricing 2.
  ctx.lpdata.col_count = 319;
  ctx.lpdata.row_count = 6;
  ctx.relax.scale_state = 0;
  ctx.relax.relax_flagged = 0;
  int method = 0, not_root = 0;
  ASSERT_EQ(bandb_set_relaxation_params(&ctx, 1, 0, 1, &method, &not_root, 0), 0);
  EXPECT_EQ(ctx.relax.request.dual_pricing, 2);
  ctx.lpdata.col_count = 3;
  ctx.lpdata.row_count = 2;
}

}  // namespace

// x0, x1 integer in [0, 5]; the incumbent (4.6, 0) against integer boxes of the node.
TEST_F(SetupTest, IncumbentBoxDistanceCountsWholeUnitsOutsideTheBox) {
  ctx.incumbent.incumbent_x = {4.6, 0, 0};
  ctx.settings.inttol = 1e-6;
  const struct {
    int status, lower0, upper0, lower1, upper1, distance;
  } cases[] = {
      {3, 0, 5, 0, 5, 0},  // inside
      {3, 0, 2, 0, 5, 2},  // 4.6 above 2: 2.6 counts 2
      {3, 0, 5, 3, 5, 3},  // 0 below 3
      {3, 0, 2, 3, 5, 5},  // both
      {0, 0, 2, 3, 5, 0},  // no incumbent
  };
  for (const auto &c : cases) {
    ctx.outcome.mip_status = c.status;
    ctx.ipdata.int_lower = {c.lower0, c.lower1};
    ctx.ipdata.int_upper = {c.upper0, c.upper1};
    EXPECT_EQ(bandb_incumbent_box_distance(&ctx, 0, ctx.tree.pool), c.distance) << c.upper0;
  }
  ctx.outcome.mip_status = 3;
  ctx.blocks.col_block = {1, 2, 0};  // x0 in block 0, x1 in block 1
  ctx.blocks.cur_block = 1;
  EXPECT_EQ(bandb_incumbent_block_box_distance(&ctx, 0, ctx.tree.pool), 3);
  ctx.node.col_upper[0] = 3;  // the incumbent's value is taken inside the column's bounds first
  ctx.blocks.cur_block = 0;
  EXPECT_EQ(bandb_incumbent_block_box_distance(&ctx, 0, ctx.tree.pool), 1);
}
