// The compaction of the integer positions: every array kept by integer position follows the
// new order of the positions, which only the positions fixed for the whole solve leave, and a
// search with the compaction on ends at the enumerated optimum with the nodes of a search
// without it.
#include "mip/propagation/int_compaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "mipdata/column_classes.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip/tree_fixture.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/model_fixture.h"

namespace {

// Three binaries and three general integers; the fixture fixes a column for the whole solve as
// the root's reduced costs do: the flag, the global bounds and the integer bounds.
struct Compaction : TreeFixture {
  const DenseLp lp{{{1, 1, 1, 1, 1, 1}}, "L", {20},    {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0},
                   {1, 1, 1, 3, 3, 3},   1,   "BBBIII"};

  void SetUp() override {
    TreeFixture::SetUp();
    build(lp);
    BbIpData &ip = ctx.ipdata;
    const int k = ip.int_col_count;
    ip.int_min_level.assign(k, 0);
    ctx.branch.pscost_up_last.assign(2 * k, -1);
    ctx.branch.pscost_down_last.assign(2 * k, -1);
  }

  void fix_for_the_solve(int column, int value) {
    const int p = int_pos(column);
    ctx.ipdata.int_lower[p] = ctx.ipdata.int_upper[p] = value;
    ctx.node.col_lower[column] = ctx.node.col_upper[column] = value;
    ctx.ipdata.int_stat_flags[p] |= kIntFixedByRedcost;
    ++ctx.node.fixed_count;
  }

  // Tags every per-position entry of position p with values derived from p (the flag byte keeps
  // its fixing flag beside the tag bits).
  void tag_positions() {
    BbIpData &ip = ctx.ipdata;
    for (int p = 0; p < ip.int_col_count; ++p) {
      ip.int_min_level[p] = 100 + p;
      ip.int_stats[0][p] = 200 + p, ip.int_stats[1][p] = 300 + p;
      for (int s = 0; s < 2; ++s) {
        ip.int_pair_stats[0][2 * p + s] = 400 + 10 * p + s;
        ip.int_pair_stats[1][2 * p + s] = 500 + 10 * p + s;
        ctx.branch.pscost_up_last[2 * p + s] = 600.0f + 10 * p + s;
        ctx.branch.pscost_down_last[2 * p + s] = 700.0f + 10 * p + s;
      }
      ip.int_obj_cost[p] = 800.0f + p, ip.int_obj_cost_copy[p] = 900.0f + p;
      ip.int_stat_flags[p] = static_cast<uint8_t>((ip.int_stat_flags[p] & kIntFixedByRedcost) | p);
    }
  }

  // Checks that new position q holds the entries tagged for old position p.
  void expect_tagged(int q, int p) {
    const BbIpData &ip = ctx.ipdata;
    EXPECT_EQ(ip.int_min_level[q], 100 + p) << q;
    EXPECT_EQ(ip.int_stats[0][q], 200 + p) << q;
    EXPECT_EQ(ip.int_stats[1][q], 300 + p) << q;
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(ip.int_pair_stats[0][2 * q + s], 400 + 10 * p + s) << q;
      EXPECT_EQ(ip.int_pair_stats[1][2 * q + s], 500 + 10 * p + s) << q;
      EXPECT_EQ(ctx.branch.pscost_up_last[2 * q + s], 600.0f + 10 * p + s) << q;
      EXPECT_EQ(ctx.branch.pscost_down_last[2 * q + s], 700.0f + 10 * p + s) << q;
    }
    EXPECT_EQ(ip.int_obj_cost[q], 800.0f + p) << q;
    EXPECT_EQ(ip.int_obj_cost_copy[q], 900.0f + p) << q;
    EXPECT_EQ(ip.int_stat_flags[q] & ~kIntFixedByRedcost, p) << q;
  }
};

// Fixed: binary x1 and general x4. The other four keep their order, binaries first; every array
// follows the columns, the removed columns follow the kept ones, and the counts shrink.
TEST_F(Compaction, EveryPerPositionArrayFollowsTheColumns) {
  fix_for_the_solve(1, 1);
  fix_for_the_solve(4, 2);
  ctx.ipdata.int_lower[int_pos(5)] = 1;  // a bound of the current node, to be carried along
  ctx.node.pend_flags[int_pos(3)] = kPendLower;
  tag_positions();
  ctx.lpdata.col_class.assign(7, kColRefinedUp);
  std::vector<int> old_position(6);
  for (int j = 0; j < 6; ++j) old_position[j] = int_pos(j);
  const int fixed_before = ctx.node.fixed_count;

  ASSERT_EQ(bandb_removable_int_count(&ctx), 2);
  int removed = -1;
  ASSERT_EQ(bandb_compact_int_columns(&ctx, &removed), 0);
  EXPECT_EQ(removed, 2);

  const BbIpData &ip = ctx.ipdata;
  EXPECT_EQ(ip.int_col_count, 4);
  EXPECT_EQ(ip.bin_count, 2);
  EXPECT_EQ(ctx.tree.pool.bin_count, 2);
  EXPECT_EQ(ctx.node.fixed_count, fixed_before - 2);
  EXPECT_EQ(ctx.structure.removed_int_count, 2);
  const std::vector<int> list(ip.int_col_list.begin(), ip.int_col_list.begin() + 6);
  EXPECT_EQ(list, (std::vector<int>{0, 2, 3, 5, 1, 4}));
  for (int q = 0; q < 6; ++q) {
    const int j = ip.int_col_list[q];
    EXPECT_EQ(ip.int_map[j], q < 4 ? q : -1) << "column " << j;
    EXPECT_EQ(ip.int_lower[q], j == 5 ? 1 : j == 1 ? 1 : j == 4 ? 2 : 0) << "column " << j;
    EXPECT_EQ(ip.int_upper[q], j < 3 ? 1 : j == 4 ? 2 : 3) << "column " << j;
    EXPECT_EQ(ctx.node.pend_flags[q], j == 3 ? kPendLower : 0) << "column " << j;
    EXPECT_EQ(ctx.lpdata.col_class[j], q < 4 ? kColRefinedUp : kColExcluded) << "column " << j;
    expect_tagged(q, old_position[j]);
  }
  EXPECT_EQ(ctx.tree.pool.int_index, ip.int_map.data()) << "the node store's alias holds";
  EXPECT_EQ(bandb_removable_int_count(&ctx), 0);
}

// Which positions leave the list: only those fixed for the whole solve with nothing pending,
// never the last one.
TEST_F(Compaction, OnlyPositionsFixedForTheWholeSolveLeave) {
  const struct {
    const char *what;
    int column;
    void (*spoil)(MipBnbContext *ctx, int column, int p);
    int removed;
  } cases[] = {
      {"fixed for the solve", 3, nullptr, 1},
      {"without the flag", 3,
       [](MipBnbContext *c, int, int p) { c->ipdata.int_stat_flags[p] &= ~kIntFixedByRedcost; }, 0},
      {"the global bounds leave it a range", 3,
       [](MipBnbContext *c, int j, int) { c->node.col_upper[j] = 3; }, 0},
      {"the current bounds disagree with the global ones", 3,
       [](MipBnbContext *c, int, int p) { c->ipdata.int_lower[p] = c->ipdata.int_upper[p] = 0; },
       0},
      {"a pending bound change", 3,
       [](MipBnbContext *c, int, int p) { c->node.pend_flags[p] = kPendUpper; }, 0},
  };
  bool first = true;
  for (const auto &c : cases) {
    if (!first) TearDown(), SetUp();
    first = false;
    fix_for_the_solve(c.column, 2);
    if (c.spoil) c.spoil(&ctx, c.column, int_pos(c.column));
    int removed = -1;
    ASSERT_EQ(bandb_compact_int_columns(&ctx, &removed), 0) << c.what;
    EXPECT_EQ(removed, c.removed) << c.what;
    EXPECT_EQ(ctx.ipdata.int_col_count, 6 - c.removed) << c.what;
    EXPECT_EQ(int_pos(c.column) < 0, c.removed == 1) << c.what;
  }
}

TEST_F(Compaction, TheLastPositionStays) {
  for (int j = 0; j < 6; ++j) fix_for_the_solve(j, j < 3 ? 0 : 1);
  int removed = -1;
  ASSERT_EQ(bandb_compact_int_columns(&ctx, &removed), 0);
  EXPECT_EQ(removed, 5);
  EXPECT_EQ(ctx.ipdata.int_col_count, 1);
  EXPECT_EQ(ctx.ipdata.int_col_list[0], 5);
  EXPECT_EQ(ctx.ipdata.bin_count, 0);
  EXPECT_EQ(int_pos(5), 0);
}

// A node below the root whose change raises a removed column past its fixed value is cut off
// when the search switches to it; one that keeps the value is not.
TEST_F(Compaction, ChangesOnARemovedColumnMeetItsFixedValue) {
  const int root = add_node(-1);
  ctx.tree.root_node = ctx.tree.cur_node = root;
  fix_for_the_solve(1, 0);
  ASSERT_EQ(bandb_compact_int_columns(&ctx, nullptr), 0);
  ASSERT_LT(int_pos(1), 0);
  const int raised = add_node(root, int_lower(1, 1, 0));
  int infeasible = 0;
  BnbChangeRecord change = ctx.tree.pool.nodes[raised].change;
  ASSERT_EQ(node_apply_change(&change, &ctx, 0, 0, &infeasible), 0);
  EXPECT_EQ(infeasible, 1);
  BnbChangeRecord kept = int_upper(1, 0, 1);
  infeasible = 0;
  ASSERT_EQ(node_apply_change(&kept, &ctx, 0, 0, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
}

struct CompactionSearch : ModelFixture {
  struct Result {
    double objective = 1e30;
    int relaxations = 0, branchings = 0;
    int removed = 0;
  };

  // Solves the loaded model by branch and bound, with the compaction and the rounding of
  // relaxations (which reads the column classes) on or off; without the root tightening, which
  // fixes many of these columns at the root, before the tree's fixings that the compaction takes.
  Result solve(int compact, int rounding) {
    return run_search(
        model,
        [&](MipBnbContext &ctx) {
          ctx.settings.compact_int_columns = compact;
          ctx.settings.relaxation_rounding = rounding;
          ctx.settings.root_tightening = 0;
        },
        [](const MipBnbContext &ctx) {
          return Result{incumbent_objective(ctx), ctx.stats.lp_count, ctx.stats.branch_count,
                        ctx.structure.removed_int_count};
        });
  }
};

TEST_F(CompactionSearch, RandomMipsEndAtTheOptimumWithTheSameNodes) {
  for (const int rounding : {0, 1}) {
    int compacted = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      const DenseLp lp = search_test_mip(seed, 10, 4, 7, 3, 11);
      const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
      fresh();
      load_dense_lp(model, lp);
      const Result off = solve(0, rounding);
      fresh();
      load_dense_lp(model, lp);
      const Result on = solve(1, rounding);
      const std::string what =
          "seed " + std::to_string(seed) + " rounding " + std::to_string(rounding);
      EXPECT_NEAR(on.objective, optimum, 1e-6) << what;
      EXPECT_NEAR(off.objective, optimum, 1e-6) << what;
      EXPECT_EQ(on.relaxations, off.relaxations) << what;
      EXPECT_EQ(on.branchings, off.branchings) << what;
      EXPECT_EQ(off.removed, 0) << what;
      compacted += on.removed > 0;
    }
    EXPECT_GT(compacted, 3) << "the compaction ran, rounding " << rounding;
  }
}

// The node propagation's arrays are made at its first call; when the compaction ran before it,
// the integer arrays still hold the removed positions beyond the count, and the propagation must
// copy only the positions in the list (the sanitizer build catches a copy of the whole array).
// Without presolve and top cuts this model compacts before the first node is propagated.
TEST_F(CompactionSearch, NodePropagationAfterTheCompactionKeepsTheOptimum) {
  const std::string path =
      std::string(ZK_TEST_FIXTURE_DIR) + "/mps/random_mip/node_compaction_heap_corruption.mps";
  const int propagation = ZK_MIP_TREE_INT_COMPACTION | ZK_MIP_TREE_NODE_PROPAGATION;
  for (const int tree_bits :
       {propagation | ZK_MIP_TREE_IMPLICATIONS,
        propagation | ZK_MIP_TREE_IMPLICATIONS | ZK_MIP_TREE_INT_TIGHTENING}) {
    SCOPED_TRACE("tree presolve bits " + std::to_string(tree_bits));
    fresh();
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, tree_bits), 0);
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, -109840, 1e-6);
  }
}

}  // namespace
