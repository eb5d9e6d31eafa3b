// Branch-and-bound set-up: the cut limits, the settings it copies (node rule 0 read as 4, the
// pseudo-cost split), the objective state of both senses, rounded integer bounds brought into
// the model, the continuous model's class line, the equality rows whose slack is a
// free-standing continuous column, and the search steps switched by bits of the tree presolve
// level.
#include "mip/tree/bnb_setup.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_params.h"
#include "mip/entry/mip_view_services.h"
#include "mip/tree/context_release.h"
#include "mipdata/column_classes.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

TEST(BnbCutLimits, FollowTheModelsShape) {
  const struct {
    int m, n;
    double p;
    int root;
  } cases[] = {
      {100, 10000, 0.75, 310},  // fewer than 200 rows wins over the wide-model rule
      {300, 20000, 0.75, 682},  // wide: 1.5 times the base 455
      {300, 1000, 0.75, 455},
      {0, 0, 0.75, 20},  // the base is at least 10
  };
  for (const auto &c : cases) EXPECT_EQ(bandb_root_cut_limit(c.m, c.n, c.p), c.root) << c.m;
  EXPECT_EQ(bandb_cut_pool_limit(10, 10, 20, 0.75), 1000);
  EXPECT_EQ(bandb_cut_pool_limit(1000, 500, 1000, 0.75), 2250);
}

struct BnbSetupTest : ModelFixture {
  SearchContext ctx;
  MipParamBlock settings{};
  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  int setup(const DenseLp &lp, int print_level = 0) {
    load_dense_lp(model, lp);
    settings = *model->mip_params;
    return run(print_level);
  }
  ConflictGraph *graph = nullptr;  // handed to the set-up when set
  int run(int print_level) {
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.conflict_graph = graph;
    args.settings = &settings;
    args.start_time = tstamp_now();
    args.print_level = print_level;
    return bandb_setup(&ctx, model, nullptr, args);
  }
};

//   x0 + x1 <= 4, x0 integer in [0.9999999, 3], x1 continuous in [0, 10]
DenseLp small_mip(int sense) {
  return DenseLp{{{1, 1}}, "L", {4}, {1, 1}, {0.9999999, 0}, {3, 10}, sense, "IC"};
}

TEST_F(BnbSetupTest, IntegerModelGetsItsArraysAndRoundedBounds) {
  ASSERT_EQ(setup(small_mip(1)), 0);
  EXPECT_EQ(ctx.structure.int_count_at_setup, 1);
  double lower[2] = {0, 0};
  ASSERT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, lower, nullptr),
            0);
  EXPECT_EQ(lower[0], 1);
  EXPECT_EQ(ctx.node.col_lower[0], 1);
  EXPECT_EQ(ctx.settings.root_cut_limit, 2 * 10);
  EXPECT_EQ(ctx.settings.cut_pool_limit, 1000);
  EXPECT_GE(ctx.work.work_d_len, 2 + 2 + 3 * 2);
  EXPECT_GE(static_cast<int>(ctx.work.work_i.size()), ctx.work.work_i_len);
  EXPECT_EQ(ctx.structure.row_max_coef[0], 1);
  EXPECT_EQ(ctx.structure.slack_upper[0], kInf);
  EXPECT_EQ(ctx.incumbent.incumbent_user_obj, kInf);
  EXPECT_EQ(ctx.incumbent.incumbent_obj, kInf);
  EXPECT_EQ(ctx.bounds.best_bound, -kInf);
  EXPECT_EQ(ctx.outcome.stop_cause, -1);
  EXPECT_EQ(ctx.tree.root_node, -1);
}

// The context takes the presolve's graph over and releases it with itself (a leak fails under
// the leak checker).
TEST_F(BnbSetupTest, TheContextOwnsTheConflictGraphItIsHanded) {
  graph = bnbgraph_create(2, 4);
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(bnbgraph_add_edge(graph, 0, 1, 1, 4), 1);
  ASSERT_EQ(setup(small_mip(1)), 0);
  EXPECT_EQ(ctx.conflict_graph, graph);
  bandb_free_context(&ctx);
  EXPECT_EQ(ctx.conflict_graph, nullptr);
}

TEST_F(BnbSetupTest, MaximisingModelStartsFromMinusInfinity) {
  ASSERT_EQ(setup(small_mip(-1)), 0);
  EXPECT_EQ(ctx.incumbent.incumbent_user_obj, -kInf);
  EXPECT_EQ(ctx.incumbent.incumbent_obj, kInf);
  EXPECT_EQ(ctx.incumbent.preprocess_start_cutoff, kInf);
}

TEST_F(BnbSetupTest, SettingsAreCopiedWithTheirDerivedValues) {
  load_dense_lp(model, small_mip(1));
  settings = *model->mip_params;
  const struct {
    int node_rule, expected_rule, cost_rule;
    double weight, down, up;
    int tree_level;
  } cases[] = {
      {0, 4, 1, 1, 0, 6.25, 686},
      {2, 2, 2, 1, 6.25, 0, 0},
      {3, 3, 0, 4, 6.25 / 4, 6.25, 0x2},
      {3, 3, 0, 0.5, 6.25, 3.125, 0x80},
  };
  for (const auto &c : cases) {
    settings.mip_nodeselrule = c.node_rule;
    settings.mip_pseudocost_rule = c.cost_rule;
    settings.mip_pseudocost_weigt = c.weight;
    settings.mip_prelevel_tree = c.tree_level;
    ASSERT_EQ(run(0), 0);
    EXPECT_EQ(ctx.settings.nodeselrule, c.expected_rule);
    EXPECT_DOUBLE_EQ(ctx.settings.pseudo_cost_down, c.down);
    EXPECT_DOUBLE_EQ(ctx.settings.pseudo_cost_up, c.up);
    // The rule also picks the form of the branching score, not the weights alone.
    EXPECT_EQ(ctx.branch.pseudocost_rule, c.cost_rule);
    EXPECT_EQ(ctx.settings.prelevel_tree, c.tree_level);
    ASSERT_EQ(bandb_free_context(&ctx), 0);
  }
}

// Each switch bit of the tree presolve level sets its own step and no other; the default level
// leaves every step as it is by default, and no switch takes a bit of the tree presolve steps.
TEST_F(BnbSetupTest, EachSwitchBitOfTheTreeLevelSetsOnlyItsStep) {
  const struct {
    const char *name;
    int bit;
    int BnbSettings::*field;
    int by_default;
  } switches[] = {
      {"node_propagation", ZK_MIP_TREE_NODE_PROPAGATION, &BnbSettings::node_propagation, 0},
      {"node_probing", ZK_MIP_TREE_NODE_PROBING, &BnbSettings::node_probing, 0},
      {"root_tightening", ZK_MIP_TREE_NO_ROOT_TIGHTENING, &BnbSettings::root_tightening, 1},
      {"conflict_graph_walk", ZK_MIP_TREE_GRAPH_WALK, &BnbSettings::conflict_graph_walk, 0},
      {"compact_int_columns", ZK_MIP_TREE_INT_COMPACTION, &BnbSettings::compact_int_columns, 0},
      {"node_slack_cut_drop", ZK_MIP_TREE_SLACK_CUT_DROP, &BnbSettings::node_slack_cut_drop, 0},
      {"conflict_graph_cuts", ZK_MIP_TREE_GRAPH_CUTS, &BnbSettings::conflict_graph_cuts, 0},
      {"reduced_cost_search", ZK_MIP_TREE_REDCOST_SEARCH, &BnbSettings::reduced_cost_search, 0},
      {"fixing_implications", ZK_MIP_TREE_FIXING_IMPLICATIONS, &BnbSettings::fixing_implications,
       0},
      {"sb_hot_start", ZK_MIP_TREE_SB_HOT_START, &BnbSettings::sb_hot_start, 0},
      {"sb_dual_estimates", ZK_MIP_TREE_NO_SB_DUAL_ESTIMATES, &BnbSettings::sb_dual_estimates, 1},
      {"sb_fewest_fractional", ZK_MIP_TREE_SB_FEWEST_FRACTIONAL, &BnbSettings::sb_fewest_fractional,
       0},
      {"search_structure", ZK_MIP_TREE_ROOT_STRUCTURE, &BnbSettings::search_structure, 0},
      {"node_vub_rows", ZK_MIP_TREE_NO_NODE_VUB_ROWS, &BnbSettings::node_vub_rows, 1},
      {"subtree_redcost_fixing", ZK_MIP_TREE_NO_SUBTREE_REDCOST,
       &BnbSettings::subtree_redcost_fixing, 1},
      {"fixing_driver", ZK_MIP_TREE_NO_FIXING_DRIVER, &BnbSettings::fixing_driver, 1},
      {"relaxation_rounding", ZK_MIP_TREE_NO_RELAX_ROUNDING, &BnbSettings::relaxation_rounding, 1},
      {"tree_restart", ZK_MIP_TREE_NO_RESTART, &BnbSettings::tree_restart, 1},
  };
  constexpr int kTreePresolveSteps = ZK_MIP_TREE_INT_TIGHTENING | ZK_MIP_TREE_NODE_PREPROCESS |
                                     ZK_MIP_TREE_COEF_TIGHTENING | ZK_MIP_TREE_DUAL_REDUCTIONS |
                                     ZK_MIP_TREE_IMPLICATIONS | ZK_MIP_TREE_DISAGGREGATION |
                                     ZK_MIP_TREE_NO_PROBING_LIMITS;
  load_dense_lp(model, small_mip(1));
  settings = *model->mip_params;
  const int default_level = settings.mip_prelevel_tree;
  EXPECT_EQ(default_level, 686);
  // -1: the default level; otherwise the switch whose bit is added to it.
  for (int flipped = -1; flipped < static_cast<int>(std::size(switches)); ++flipped) {
    const int bit = flipped < 0 ? 0 : switches[flipped].bit;
    SCOPED_TRACE(flipped < 0 ? "default level" : switches[flipped].name);
    EXPECT_EQ(bit & kTreePresolveSteps, 0);
    settings.mip_prelevel_tree = default_level | bit;
    ASSERT_EQ(run(0), 0);
    EXPECT_EQ(ctx.settings.prelevel_tree, default_level | bit);
    for (int k = 0; k < static_cast<int>(std::size(switches)); ++k)
      EXPECT_EQ(ctx.settings.*switches[k].field,
                k == flipped ? 1 - switches[k].by_default : switches[k].by_default)
          << switches[k].name;
    ASSERT_EQ(bandb_free_context(&ctx), 0);
  }
}

TEST_F(BnbSetupTest, ContinuousModelLogsItsClassAndAllocatesNoWorkArrays) {
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
  g_lines.clear();
  ASSERT_EQ(setup(DenseLp{{{1, 1}}, "L", {4}, {1, 1}, {0, 0}, {3, 10}, 1}, 1), 0);
  EXPECT_EQ(ctx.structure.int_count_at_setup, 0);
  EXPECT_TRUE(ctx.work.work_d.empty());
  EXPECT_TRUE(ctx.node.col_lower.empty());
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "\n\nThe problem is an LP.\n\n");
}

//   r0: x + s = 5   s >= 0 only in r0, no cost: the row acts as x <= 5
//   r1: x - t = 1   t <= 0 only in r1: x = 1 + t, so the row acts as x <= 1
//   r2: x + y = 3   y also in r3: no direction
//   r3: y <= 2
TEST_F(BnbSetupTest, EqualityRowsWithAFreeStandingSlackGetADirection) {
  const DenseLp lp{{{1, 1, 0, 0}, {1, 0, -1, 0}, {1, 0, 0, 1}, {0, 0, 0, 1}},
                   "EEEL",
                   {5, 1, 3, 2},
                   {1, 0, 0, 0},
                   {0, 0, -kInf, 0},
                   {9, kInf, 0, 5},
                   1,
                   "ICCC"};
  ASSERT_EQ(setup(lp), 0);
  const auto &flags = ctx.lpdata.row_flags;
  EXPECT_NE(flags[0] & kRowActsLess, 0);
  EXPECT_NE(flags[1] & kRowActsLess, 0);
  EXPECT_EQ(flags[2] & (kRowActsLess | kRowActsGreater), 0);
  EXPECT_NE(ctx.lpdata.col_flags[1] & kColSingletonSlack, 0);
  EXPECT_NE(ctx.lpdata.col_flags[2] & kColSingletonSlack, 0);
  EXPECT_EQ(ctx.lpdata.col_flags[3] & kColSingletonSlack, 0);
  EXPECT_EQ(ctx.work.work_i[0], 1);
  EXPECT_EQ(ctx.work.work_i[1], 0);
}

//   x0, x1, x3 identical columns (x3 twice as large is only parallel), x2 different:
//   r0: x0 + x1 + x2 + 2 x3 <= 4
//   r1: 3 x0 + 3 x1 - x2 + 6 x3 <= 6
TEST_F(BnbSetupTest, IdenticalColumnsAreChained) {
  const DenseLp lp{{{1, 1, 1, 2}, {3, 3, -1, 6}},
                   "LL",
                   {4, 6},
                   {1, 1, 1, 1},
                   {0, 0, 0, 0},
                   {1, 1, 1, 1},
                   1,
                   "BBBB"};
  ASSERT_EQ(setup(lp), 0);
  const std::vector<int> expected = {0, 2, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(ctx.structure.dup_column_links, expected);
  ASSERT_EQ(bandb_free_context(&ctx), 0);
  fresh();
  ASSERT_EQ(setup(DenseLp{{{1, 2}}, "L", {4}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"}), 0);
  EXPECT_TRUE(ctx.structure.dup_column_links.empty());  // parallel only: no link, no array
}

}  // namespace
