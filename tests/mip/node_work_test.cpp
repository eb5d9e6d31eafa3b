// The node work's order: a node whose relaxation lies above the cutoff ends before any heuristic
// or cut routine runs; node preprocessing runs at the root node of the tree (below it when asked),
// and a node it proves infeasible ends as infeasible; pool cuts brought back into the relaxation
// are followed by a new solve and the work goes on from there; the tree cut pass leaves the nodes
// at or below the cut depth with few fractional columns to the quick cuts, and those left with a
// few unit-range columns and lone single-entry ones too, and runs only where the branching left
// the node's bound unmoved and a gap is left to close; with an integral
// objective the relaxation's objective rounded up to the open columns' common divisor above the
// fixed part cuts a node off that cannot reach a value below the incumbent; a node whose cuts
// found nothing enumerates its few fractional unit-range columns where its mode and place allow.
#include "mip/tree/node_work.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/branching/branch_children.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/nodes/tree_path.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/node_select.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/tree_setup.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip/heuristic_table.h"
#include "tests/mip/search_at_root.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

int g_rounding_calls = 0, g_activation_calls = 0, g_activations_left = 0;
int g_preprocess_calls = 0, g_preprocess_changes = 0;

int count_rounding(const MipView &, HeuristicCall &) {
  ++g_rounding_calls;
  return 0;
}

int count_activation(MipBnbContext *, MipCallPlace, int *, double) {
  ++g_activation_calls;
  if (g_activations_left == 0) return 0;
  --g_activations_left;
  return 1;
}

int count_preprocess(const MipView &, PropagatorCall &call) {
  ++g_preprocess_calls;
  call.outcome = NodePreprocessOutcome{};
  call.outcome.changes = g_preprocess_changes;
  return 0;
}

// A preprocessing pass that leaves one of its column marks behind.
int leave_mark(const MipView &view, PropagatorCall &call) {
  call.outcome = NodePreprocessOutcome{};
  view.records->work.work_i2[0] = 1;
  return 0;
}

struct NodeWork : ModelFixture {
  SearchContext ctx;
  HeuristicTable heuristics{HeuristicId::kRounding, count_rounding};
  void SetUp() override {
    ModelFixture::SetUp();
    g_rounding_calls = g_activation_calls = g_activations_left = 0;
    g_preprocess_calls = g_preprocess_changes = 0;
    // Two integer columns and a continuous one; the root relaxation is 1.5, fractional.
    load_dense_lp(model, {{{1, 1, 1}}, "G", {1.5}, {1, 1, 2}, {0, 0, 0}, {3, 3, 10}, 1, "IIC"});
    ASSERT_NO_FATAL_FAILURE(search_setup(ctx, model));
    ctx.settings.relaxation_rounding = 1;
    ctx.settings.heu_level = 1;
    ctx.heuristics.members = heuristics.entries;
    ctx.cuts.separation.activate_violated_cuts = count_activation;
    ctx.propagation.slot(PropagatorId::kNodePreprocess) = count_preprocess;
    // The cut passes would add turns of their own; these tests count the calls of the others.
    ctx.settings.cut_level_top = 0;
    ASSERT_NO_FATAL_FAILURE(search_start_at_root(ctx));
    ASSERT_EQ(ctx.tree.cur_node, ctx.tree.root_node);
  }
  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  int work(int *status) {
    NodeWorkResult out;
    *status = kRelaxOptimal;
    return bandb_node_work(&ctx, -1, 0, status, &out);
  }
};

TEST_F(NodeWork, ANodeAboveTheCutoffEndsBeforeAnyHeuristicOrCut) {
  struct Case {
    double cutoff;
    int status, rounding_calls, activation_calls;
  };
  for (const Case &c : {Case{1.4, kRelaxCutOff, 0, 0}, Case{1.6, kRelaxOptimal, 1, 1}}) {
    g_rounding_calls = g_activation_calls = 0;
    ctx.incumbent.incumbent_obj = c.cutoff;
    int status = 0;
    ASSERT_EQ(work(&status), 0);
    EXPECT_EQ(status, c.status) << "cutoff " << c.cutoff;
    EXPECT_EQ(g_rounding_calls, c.rounding_calls) << "cutoff " << c.cutoff;
    EXPECT_EQ(g_activation_calls, c.activation_calls) << "cutoff " << c.cutoff;
  }
}

// An incumbent's own value is the limit too: a relaxation between the cutoff (which may lie a
// step below the incumbent) and the incumbent goes on to the node outcome.
TEST_F(NodeWork, ANodeBetweenTheCutoffAndTheIncumbentIsLeftToTheOutcome) {
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_obj = 1.4;
  ctx.incumbent.incumbent_user_obj = 2;
  int status = 0;
  ASSERT_EQ(work(&status), 0);
  EXPECT_EQ(status, kRelaxOptimal);
}

TEST_F(NodeWork, PreprocessingRunsAtTheRootNodeAndBelowItWhenAskedWithItsBitOnly) {
  struct Case {
    int prelevel, at_root, below_too, calls;
  };
  for (const Case &c : {Case{686, 1, 0, 1}, Case{686 & ~0x4, 1, 0, 0}, Case{686, 0, 0, 0},
                        Case{686, 0, 1, 1}, Case{686 & ~0x4, 0, 1, 0}}) {
    g_preprocess_calls = 0;
    ctx.settings.prelevel_tree = c.prelevel;
    ctx.settings.node_probing = c.below_too;
    const int root = ctx.tree.root_node;
    if (!c.at_root) ctx.tree.root_node = root + 1;
    int status = 0;
    ASSERT_EQ(work(&status), 0);
    ctx.tree.root_node = root;
    EXPECT_EQ(g_preprocess_calls, c.calls) << c.prelevel << " " << c.at_root << c.below_too;
  }
}

// Debug builds stop at a preprocessing pass that leaves its column marks set.
TEST_F(NodeWork, PreprocessingMarksLeftBehindStopADebugBuild) {
  ctx.settings.prelevel_tree = 686;
  ctx.propagation.slot(PropagatorId::kNodePreprocess) = leave_mark;
  int status = 0;
  EXPECT_DEBUG_DEATH(work(&status), "mark == 0");
  ctx.work.work_i2[0] = 0;
}

TEST_F(NodeWork, ANodePreprocessingProvesInfeasibleEndsAsInfeasible) {
  ctx.settings.prelevel_tree = 686;
  g_preprocess_changes = -1;
  int status = 0;
  ASSERT_EQ(work(&status), 0);
  EXPECT_EQ(status, kRelaxInfeasible);
  EXPECT_EQ(g_rounding_calls, 0);
}

TEST_F(NodeWork, ReactivatedCutsAreFollowedByANewSolve) {
  g_activations_left = 1;
  const int solves = ctx.relax.relax_solves;
  int status = 0;
  ASSERT_EQ(work(&status), 0);
  EXPECT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal) << status;
  EXPECT_EQ(g_activation_calls, 2);
  EXPECT_EQ(g_rounding_calls, 2);
  EXPECT_EQ(ctx.relax.relax_solves, solves + 1);
}

// An unreliable relaxation that still has fractional columns is branched on as it is.
TEST_F(NodeWork, AnUnreliableRelaxationWithFractionalColumnsEndsTheWork) {
  int status = kRelaxUnreliable;
  NodeWorkResult out;
  ASSERT_EQ(bandb_node_work(&ctx, -1, 0, &status, &out), 0);
  EXPECT_EQ(status, kRelaxUnreliable);
  EXPECT_GT(out.frac_count, 0);
  EXPECT_EQ(g_activation_calls, 0);
}

// Integer columns fixed at 1 with the relaxation at 1.5 on one of them: the solve is doubted.
// After one more plain solve, the repair solves with the node's bound test failing at once
// (numerics mode 1), then once with the barrier (numerics mode 2), and a third doubt fails the
// node. With the node's bound and the best bound above the relaxation the first repair fails it
// already.
TEST_F(NodeWork, ADoubtfulRelaxationIsRepairedTwiceAndThenFails) {
  struct Case {
    double node_bound;
    int numerics_mode;
  };
  for (const Case &c : {Case{-1e30, 2}, Case{10, 1}}) {
    ctx.relax.numerics_mode = 0;
    ctx.tree.pool.nodes[ctx.tree.root_node].bound = c.node_bound;
    ctx.bounds.best_bound = c.node_bound;
    for (int p = 0; p < 2; ++p) ctx.ipdata.int_lower[p] = ctx.ipdata.int_upper[p] = 1;
    const int top = ctx.relax.topopt, re = ctx.relax.reopt;
    int status = kRelaxOptimal;
    NodeWorkResult out;
    ASSERT_EQ(bandb_node_work(&ctx, -1, 0, &status, &out), 0);
    EXPECT_EQ(status, kRelaxFailed) << c.node_bound;
    EXPECT_EQ(ctx.relax.numerics_mode, c.numerics_mode) << c.node_bound;
    EXPECT_EQ(ctx.relax.topopt, top);
    EXPECT_EQ(ctx.relax.reopt, re);
    EXPECT_EQ(out.frac_count, 0);
  }
}

// Below the root the tree cut pass runs above the cut depth; at or below it a node with five or
// fewer fractional columns gets the quick cuts only. The node work runs at a child of the root
// while the model keeps the root's relaxation, whose one fractional column is all it reads.
TEST_F(NodeWork, TheTreePassLeavesDeepNodesWithFewFractionalColumns) {
  const int root = ctx.tree.root_node;
  ASSERT_EQ(node_create_var_children(&ctx, root, 1, 0, 1, 0.5, nullptr, nullptr), 0);
  ctx.tree.cur_node = ctx.tree.pool.nodes[root].child0;
  ASSERT_EQ(ctx.tree.pool.nodes[ctx.tree.cur_node].depth, 1);
  // The child keeps its parent's relaxation: its bound is unmoved.
  ctx.tree.pool.nodes[ctx.tree.cur_node].bound = 1.5;
  ctx.settings.cut_level_tree = 0x7fff;
  ctx.settings.max_cut_pass_tree = 1;
  struct Case {
    int cut_depth, passes;
  };
  for (const Case &c : {Case{2, 1}, Case{1, 0}}) {
    ctx.settings.cut_depth = c.cut_depth;
    ctx.stats.tree_cut_passes = 0;
    int status = kRelaxOptimal;
    NodeWorkResult out;
    ASSERT_EQ(bandb_node_work(&ctx, -1, 0, &status, &out), 0);
    ASSERT_EQ(out.frac_count, 1);
    EXPECT_EQ(ctx.stats.tree_cut_passes, c.passes) << "cut depth " << c.cut_depth;
  }
}

// Where the tree pass runs at a shallow node, the child of the root at depth 1 whose relaxation
// (1.5) is the root's: only while its relaxation is still at the bound the node was stored with,
// while the node is clearly short of the incumbent or near the best bound, and, for being shallow,
// only in the search's first 100000 relaxation solves.
TEST_F(NodeWork, TheTreePassWantsAnUnmovedBoundAndAGapToClose) {
  const int root = ctx.tree.root_node;
  ASSERT_EQ(node_create_var_children(&ctx, root, 1, 0, 1, 0.5, nullptr, nullptr), 0);
  const int child = ctx.tree.pool.nodes[root].child0;
  ctx.tree.cur_node = child;
  ctx.settings.cut_level_tree = 0x7fff;
  ctx.settings.max_cut_pass_tree = 1;
  ctx.settings.cut_depth = 2;
  ctx.settings.cut_freq = 0;
  const int solves = ctx.relax.relax_solves;
  struct Case {
    const char *what;
    double stored_bound, incumbent, best_bound;
    int solves_before, passes;
  };
  for (const Case &c : {
           Case{"bound unmoved, no incumbent", 1.5, 1e30, 1.0, 0, 1},
           Case{"bound just within its margin", 1.5 - 2e-4, 1e30, 1.0, 0, 1},
           Case{"branching moved the bound", 1.0, 1e30, 1.0, 0, 0},
           Case{"incumbent far above", 1.5, 3.0, 1.0, 0, 1},
           Case{"incumbent near, best bound far", 1.5, 1.501, 1.0, 0, 0},
           Case{"incumbent near, best bound near", 1.5, 1.501, 1.4, 0, 1},
           Case{"past the shallow nodes' solves", 1.5, 1e30, 1.0, 100000, 0},
       }) {
    ctx.tree.pool.nodes[child].bound = c.stored_bound;
    ctx.incumbent.incumbent_obj = c.incumbent;
    ctx.bounds.best_bound = c.best_bound;
    ctx.relax.relax_solves = solves + c.solves_before;
    ctx.stats.tree_cut_passes = 0;
    // The cuts of the cases before count as the root's, so that the pool's growth in the tree
    // never holds a case back.
    cutpool_get_status(model, &ctx.cuts.root_pool_count, nullptr);
    int status = kRelaxOptimal;
    NodeWorkResult out;
    ASSERT_EQ(bandb_node_work(&ctx, -1, 0, &status, &out), 0) << c.what;
    ASSERT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal) << c.what;
    EXPECT_EQ(ctx.stats.tree_cut_passes, c.passes) << c.what;
  }
}

// A node whose open columns are unit-range integers and single-entry columns, no two of these in
// one row, gets the tree pass only with more than 13 unit-range columns open; another open
// column in two rows, or two single-entry columns sharing a row, let the pass run with fewer.
// Binaries x in 2 x_1 + ... + 2 x_k <= 3 (row 0), each of cost -1, so the relaxation leaves one
// of them at 0.5; the extra columns lie in row 0 and a row 1 of their own, at no cost. The node
// is a child of the root that keeps the root's relaxation, stored with its bound.
struct NodeWorkOpenColumns : ModelFixture {};

TEST_F(NodeWorkOpenColumns, TheTreePassSkipsANodeOfAFewUnitRangeColumnsAndLoneSingletons) {
  struct Extra {
    char type;     // 'I' an integer of range 3, 'C' a continuous column in [0, 10]
    bool in_row0;  // also in row 0 (with coefficient 1), else in row 1 only
  };
  struct Case {
    const char *what;
    int binaries;
    std::vector<Extra> extras;
    int passes;
  };
  const std::vector<Case> cases = {
      {"13 binaries alone", 13, {}, 0},
      {"14 binaries alone", 14, {}, 1},
      {"13 binaries and a continuous column of its own row", 13, {{'C', false}}, 0},
      {"13 binaries and a continuous column in two rows", 13, {{'C', true}}, 1},
      {"13 binaries and an integer of range 3 in two rows", 13, {{'I', true}}, 1},
      {"13 binaries and an integer of range 3 of its own row", 13, {{'I', false}}, 0},
      {"13 binaries and two single-entry columns in one row", 13, {{'C', false}, {'C', false}}, 1},
  };
  for (const Case &c : cases) {
    fresh();
    const int n = c.binaries + static_cast<int>(c.extras.size());
    DenseLp lp;
    lp.a.assign(2, std::vector<double>(n, 0));
    lp.types = "LL";
    lp.rhs = {3, 5};
    std::string var_types;
    for (int j = 0; j < c.binaries; ++j) {
      lp.a[0][j] = 2;
      lp.costs.push_back(-1);
      lp.lower.push_back(0);
      lp.upper.push_back(1);
      var_types += 'I';
    }
    for (size_t e = 0; e < c.extras.size(); ++e) {
      const int j = c.binaries + static_cast<int>(e);
      if (c.extras[e].in_row0) lp.a[0][j] = 1;
      lp.a[1][j] = 1;
      lp.costs.push_back(0);
      lp.lower.push_back(0);
      lp.upper.push_back(c.extras[e].type == 'I' ? 3 : 10);
      var_types += c.extras[e].type;
    }
    lp.var_types = var_types;
    ASSERT_NO_FATAL_FAILURE(load_dense_lp(model, lp)) << c.what;
    SearchContext ctx;
    ASSERT_NO_FATAL_FAILURE(search_setup(ctx, model)) << c.what;
    ctx.settings.cut_level_top = 0;
    ctx.settings.heu_level = 0;
    ASSERT_NO_FATAL_FAILURE(search_start_at_root(ctx)) << c.what;
    const int root = ctx.tree.root_node;
    int fractional = -1;
    for (int j = 0; j < c.binaries; ++j)
      if (std::fabs(ctx.relax.snapshot.x[j] - 0.5) < 1e-6) fractional = j;
    ASSERT_GE(fractional, 0) << c.what;
    ASSERT_EQ(node_create_var_children(&ctx, root, 1, fractional, 0, 0.5, nullptr, nullptr), 0);
    const int child = ctx.tree.pool.nodes[root].child0;
    ctx.tree.cur_node = child;
    ctx.tree.pool.nodes[child].bound = ctx.lpdata.obj_sign * ctx.relax.snapshot.obj;
    ctx.settings.cut_level_tree = 0x7fff;
    ctx.settings.max_cut_pass_tree = 1;
    ctx.settings.cut_depth = 2;
    ctx.stats.tree_cut_passes = 0;
    int status = kRelaxOptimal;
    NodeWorkResult out;
    ASSERT_EQ(bandb_node_work(&ctx, -1, 0, &status, &out), 0) << c.what;
    EXPECT_EQ(ctx.stats.tree_cut_passes, c.passes) << c.what;
    bandb_free_context(&ctx);
  }
}

// What the node hands the rounding: min x0 + 2 x1 + 3 y with x0 + x1 + y >= rhs, x0, x1 integers in
// [0, 3]. The relaxation puts x0 at rhs and leaves x1 at 0, an integral unfixed column. A
// slightly fractional x0 goes to the rounding's tail; an unreliable relaxation without
// fractional columns is rounded over its integral columns; a point fractional only in a fixed
// column is rounded over none; an integral reliable point is not rounded.
HeuristicCall g_first_rounding;

int record_rounding(const MipView &, HeuristicCall &call) {
  if (g_rounding_calls++ == 0) g_first_rounding = call;
  return 0;
}

using NodeWorkRounding = ModelFixture;

TEST_F(NodeWorkRounding, TheNodeHandsItsCandidateGroupsToTheRounding) {
  struct Case {
    const char *name;
    double rhs;
    int status;
    bool fix_x0;  // the integer bounds of x0 fixed at 1 after the solve
    int heu_level;
    int calls;  // 0 none, else the first call's counts follow
    int candidates, tail, tail2;
  };
  // A point fractional only where fixed is rounded as a repair of its solve, whatever the
  // heuristic level; a fractional one only while the level asks for heuristics.
  const Case cases[] = {
      {"fractional", 1.5, kRelaxOptimal, false, 1, 1, 1, 0, 1},
      {"fractional, no heuristics", 1.5, kRelaxOptimal, false, 0, 0, 0, 0, 0},
      {"slightly fractional", 1.00005, kRelaxOptimal, false, 1, 1, 1, 1, 1},
      {"integral", 1, kRelaxOptimal, false, 1, 0, 0, 0, 0},
      {"integral and unreliable", 1, kRelaxUnreliable, false, 1, 1, 2, 0, 0},
      {"fractional only where fixed", 1.5, kRelaxOptimal, true, 1, 1, 0, 0, 1},
      {"fractional only where fixed, no heuristics", 1.5, kRelaxOptimal, true, 0, 1, 0, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load_dense_lp(model, {{{1, 1, 1}}, "G", {c.rhs}, {1, 2, 3}, {0, 0, 0}, {3, 3, 10}, 1, "IIC"});
    SearchContext ctx;
    HeuristicTable heuristics{HeuristicId::kRounding, record_rounding};
    ASSERT_NO_FATAL_FAILURE(search_setup(ctx, model));
    ctx.settings.relaxation_rounding = 1;
    ctx.settings.heu_level = c.heu_level;
    ctx.settings.cut_level_top = 0;
    ctx.heuristics.members = heuristics.entries;
    ASSERT_NO_FATAL_FAILURE(search_start_at_root(ctx));
    if (c.fix_x0) ctx.ipdata.int_lower[0] = ctx.ipdata.int_upper[0] = 1;
    g_rounding_calls = 0;
    g_first_rounding = HeuristicCall{};
    int status = c.status;
    NodeWorkResult out;
    EXPECT_EQ(bandb_node_work(&ctx, -1, 0, &status, &out), 0);
    EXPECT_EQ(g_rounding_calls > 0, c.calls > 0);
    if (c.calls > 0) {
      EXPECT_EQ(g_first_rounding.num_candidates, c.candidates);
      EXPECT_EQ(g_first_rounding.num_tail, c.tail);
      EXPECT_EQ(g_first_rounding.tail_count2, c.tail2);
    }
    bandb_free_context(&ctx);
  }
}

// When the rounding makes its point the incumbent, node fixing follows under the new cutoff: bounds
// it changed are followed by a new solve (and the work goes on from there), a proof that no point
// beats the incumbent cuts the node off, and a fixing that deleted the node's subtree (the model
// at another node) ends the work with the node gone. Without an incumbent nothing is fixed.
int g_fixing_calls = 0, g_fixing_first = 0;
bool g_rounding_finds = false, g_fixing_moves = false;

int rounding_that_finds(const MipView &, HeuristicCall &call) {
  ++g_rounding_calls;
  call.result = g_rounding_finds ? 1 : 0;
  return 0;
}

int scripted_fixing(const MipView &view, PropagatorCall &) {
  if (g_fixing_moves) view.records->tree.cur_node = -1;
  return g_fixing_calls++ == 0 ? g_fixing_first : 0;
}

TEST_F(NodeWork, AnIncumbentOfTheRoundingIsFollowedByNodeFixing) {
  struct Case {
    const char *name;
    bool finds;
    int first_fixing;
    bool moves;
    bool cut_off;
    int fixing_calls, rounding_calls, stop;
  };
  const Case cases[] = {
      {"nothing found", false, 0, false, false, 0, 1, 0},
      {"found, nothing fixed", true, 0, false, false, 1, 1, 0},
      {"found, bounds fixed", true, 2, false, false, 2, 2, 0},
      {"found, nothing beats it", true, -1, false, true, 1, 1, 0},
      {"found, the node's subtree deleted", true, 0, true, false, 1, 1, 1},
  };
  HeuristicTable finding{HeuristicId::kRounding, rounding_that_finds};
  ctx.heuristics.members = finding.entries;
  ctx.propagation.slot(PropagatorId::kNodeFixing) = scripted_fixing;
  const int root = ctx.tree.root_node;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    g_rounding_calls = g_fixing_calls = 0;
    g_rounding_finds = c.finds, g_fixing_first = c.first_fixing, g_fixing_moves = c.moves;
    ctx.tree.cur_node = root;
    const long long solves = ctx.stats.lp_count;
    int status = kRelaxOptimal;
    NodeWorkResult out;
    ASSERT_EQ(bandb_node_work(&ctx, -1, 0, &status, &out), 0);
    if (c.cut_off)
      EXPECT_EQ(status, kRelaxCutOff);
    else
      EXPECT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal) << status;
    EXPECT_EQ(g_fixing_calls, c.fixing_calls);
    EXPECT_EQ(g_rounding_calls, c.rounding_calls);
    EXPECT_EQ(out.stop, c.stop);
    EXPECT_EQ(ctx.stats.lp_count > solves, c.first_fixing > 0);
  }
  ctx.tree.cur_node = root;
}

// min 2 x0 + 4 x1 + 3 x2 with x2 fixed at 1 and 2 x0 + 4 x1 >= 6.4: the relaxation's 9.4 rounds
// up to 11 on the grid 3 + 2k, not to 10 on the even grid a base without the fixed part gives.
using NodeWorkDivisor = ModelFixture;

TEST_F(NodeWorkDivisor, TheObjectiveDivisorCutsOffANodeAboveTheFixedPart) {
  const struct {
    double incumbent;
    bool cut_off;
  } cases[] = {{11, true}, {13, false}};
  for (const auto &c : cases) {
    fresh();
    load_dense_lp(model, {{{2, 4, 0}}, "G", {6.4}, {2, 4, 3}, {0, 0, 1}, {9, 9, 1}, 1, "III"});
    SearchContext ctx;
    ASSERT_NO_FATAL_FAILURE(search_setup(ctx, model));
    ASSERT_NO_FATAL_FAILURE(search_start_at_root(ctx));
    ctx.bounds.obj_grid = 1;
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = ctx.incumbent.incumbent_user_obj = c.incumbent;
    NodeWorkResult out;
    int status = kRelaxOptimal;
    EXPECT_EQ(bandb_node_work(&ctx, -1, 0, &status, &out), 0);
    EXPECT_EQ(status == kRelaxCutOff, c.cut_off) << c.incumbent;
    bandb_free_context(&ctx);
  }
}

}  // namespace

// The enumeration of a node's few fractional unit-range columns, called after the node's cuts
// found nothing: only in enumeration modes 2 and 4 (4 at the top node's bounds, the model moved
// back to the node afterwards), with more than 10 unit-range columns, continuous columns a leaf
// can complete and a node above the cut depth. When it changes the model the node is solved
// again. Binaries x_1..x_k in 2 x_1 + ... + 2 x_k <= 3, each of cost -1: the relaxation leaves
// one at 0.5; the node is the child of the root that sets it to 1, whose own solve leaves another
// at 0.5 and k - 1 unit-range columns open.
int g_enumeration_calls = 0, g_enumeration_mode = -1, g_enumeration_result = 0;
double g_lower_at_enumeration = -1;
int g_branched = -1;

int record_enumeration(const MipView &view, HeuristicCall &call) {
  ++g_enumeration_calls;
  g_enumeration_mode = call.mode;
  g_lower_at_enumeration = view.records->ipdata.int_lower[g_branched];
  call.result = g_enumeration_result;
  return 0;
}

using NodeWorkEnumeration = ModelFixture;

TEST_F(NodeWorkEnumeration, TheNodeEnumeratesItsFewFractionalColumnsInItsModesAndPlaces) {
  struct Case {
    const char *what;
    int mode, binaries, determined, cut_depth, result;
    int calls, mode_seen;
    double lower_seen;
  };
  const Case cases[] = {
      {"mode 4: at the top node's bounds", 4, 12, 1, 2, 0, 1, 1, 0},
      {"mode 2: at the node's bounds", 2, 12, 1, 2, 0, 1, 0, 1},
      {"mode 1", 1, 12, 1, 2, 0, 0, -1, -1},
      {"mode 3", 3, 12, 1, 2, 0, 0, -1, -1},
      {"only 10 unit-range columns open", 4, 11, 1, 2, 0, 0, -1, -1},
      {"continuous columns no leaf completes", 4, 12, 0, 2, 0, 0, -1, -1},
      {"a node at the cut depth", 4, 12, 1, 1, 0, 0, -1, -1},
      {"an enumeration that changed the model", 4, 12, 1, 2, 1, 1, 1, 0},
  };
  int solves_without_change = -1;  // the node's solves when the enumeration changes nothing
  for (const Case &c : cases) {
    fresh();
    DenseLp lp;
    lp.a.assign(1, std::vector<double>(c.binaries, 2));
    lp.types = "L";
    lp.rhs = {3};
    lp.costs.assign(c.binaries, -1);
    lp.lower.assign(c.binaries, 0);
    lp.upper.assign(c.binaries, 1);
    lp.var_types = std::string(c.binaries, 'I');
    ASSERT_NO_FATAL_FAILURE(load_dense_lp(model, lp)) << c.what;
    SearchContext ctx;
    ASSERT_NO_FATAL_FAILURE(search_setup(ctx, model)) << c.what;
    ctx.settings.cut_level_top = ctx.settings.cut_level_tree = 0;
    ctx.settings.heu_level = 0;
    HeuristicTable enumeration{HeuristicId::kFractionalEnumeration, record_enumeration};
    ctx.heuristics.members = enumeration.entries;
    ASSERT_NO_FATAL_FAILURE(search_start_at_root(ctx)) << c.what;
    const int root = ctx.tree.root_node;
    g_branched = -1;
    for (int j = 0; j < c.binaries; ++j)
      if (std::fabs(ctx.relax.snapshot.x[j] - 0.5) < 1e-6) g_branched = j;
    ASSERT_GE(g_branched, 0) << c.what;
    ASSERT_EQ(node_create_var_children(&ctx, root, 1, g_branched, 0, 0.5, nullptr, nullptr), 0);
    const int child = ctx.tree.pool.nodes[root].child0;
    ASSERT_EQ(node_switch_path(root, child, &ctx, nullptr), 0) << c.what;
    ctx.tree.cur_node = child;
    // Every column is an integer one: column j is integer j.
    ASSERT_EQ(ctx.ipdata.int_lower[g_branched], 1) << c.what;
    ctx.settings.enum_heu_mode = c.mode;
    ctx.settings.cut_depth = c.cut_depth;
    ctx.settings.cut_freq = 0;
    ctx.tree.continuous_determined = c.determined;
    g_enumeration_calls = 0;
    g_enumeration_mode = -1;
    g_lower_at_enumeration = -1;
    g_enumeration_result = c.result;
    const int solves = ctx.relax.relax_solves;
    int status = kRelaxOptimal;
    NodeWorkResult out;
    ASSERT_EQ(bandb_node_work(&ctx, -1, 0, &status, &out), 0) << c.what;
    ASSERT_EQ(out.frac_count, 1) << c.what;
    EXPECT_EQ(g_enumeration_calls, c.calls) << c.what;
    EXPECT_EQ(g_enumeration_mode, c.mode_seen) << c.what;
    EXPECT_EQ(g_lower_at_enumeration, c.lower_seen) << c.what;
    EXPECT_EQ(ctx.ipdata.int_lower[g_branched], 1) << c.what << ": the model is back at the node";
    if (solves_without_change < 0) solves_without_change = ctx.relax.relax_solves - solves;
    EXPECT_EQ(ctx.relax.relax_solves - solves, solves_without_change + c.result) << c.what;
    bandb_free_context(&ctx);
  }
}
