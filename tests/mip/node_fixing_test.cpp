// Reduced-cost fixing: on random box models, whose relaxation bound and reduced costs are known
// exactly (the bound is every column at its cheaper end, the reduced costs are the costs), no
// integer point that beats the cutoff leaves the new bounds, and columns do get fixed or
// shortened; a column fixed below the root is fixed in the node's record, not in the global
// bounds, while node fixing on the root's reduced costs fixes for the whole tree.
#include "mip/propagation/node_fixing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/context/node_propagation_seam.h"
#include "mip/nodes/tree_path.h"
#include "tests/mip/tree_fixture.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// Integer columns in [0, 3] (0-1 for the first two), costs of both signs, one loose row.
DenseLp random_box_model(uint32_t seed) {
  uint32_t state = seed * 2654435761u + 7u;
  const auto next = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  DenseLp lp;
  const int n = 5;
  lp.a = {std::vector<double>(n, 1)};
  lp.types = "L";
  lp.rhs = {100};
  for (int j = 0; j < n; ++j) lp.costs.push_back(double(next(21)) - 10);
  lp.lower.assign(n, 0);
  lp.upper = {1, 1, 3, 3, 3};
  lp.sense = next(2) == 0 ? 1 : -1;
  lp.var_types = "BBIII";
  return lp;
}

// The relaxation bound of a box model in the internal sense.
double box_bound(const DenseLp &lp) {
  double z = 0;
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    const double c = lp.costs[j] * lp.sense;
    z += std::min(c * lp.lower[j], c * lp.upper[j]);
  }
  return z;
}

// Every integer point of the original box whose internal objective is below `cutoff` lies in
// [lower, upper].
bool keeps_every_better_point(const DenseLp &lp, double cutoff, const std::vector<double> &lower,
                              const std::vector<double> &upper) {
  const int n = static_cast<int>(lp.costs.size());
  std::vector<double> x(lp.lower);
  for (;;) {
    double obj = 0;
    bool inside = true;
    for (int j = 0; j < n; ++j) {
      obj += lp.costs[j] * lp.sense * x[j];
      inside = inside && x[j] >= lower[j] && x[j] <= upper[j];
    }
    if (obj < cutoff - 1e-9 && !inside) return false;
    int j = 0;
    while (j < n && x[j] >= lp.upper[j]) x[j] = lp.lower[j], ++j;
    if (j == n) return true;
    x[j] += 1;
  }
}

// Reduced-cost fixing on a model that takes every change.
int fix_by_reduced_costs(MipBnbContext *ctx, double bound, const double *dj) {
  int error = -1;
  const int changed = bandb_reduced_cost_fixing(ctx, bound, dj, &error);
  EXPECT_EQ(error, 0);
  return changed;
}

void set_cutoff(TinyMip &mip, double cutoff) {
  mip.ctx.outcome.mip_status = 3;
  mip.ctx.incumbent.incumbent_obj = cutoff;
  mip.ctx.settings.redcost_fix_cutoff = 0.99;
}

TEST(ReducedCostFixing, KeepsEveryPointThatBeatsTheCutoff) {
  int fixed = 0, shortened = 0;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    const DenseLp lp = random_box_model(seed);
    const double z = box_bound(lp);
    const double cutoff = z + 1 + seed % 12;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    set_cutoff(mip, cutoff);
    ASSERT_GE(fix_by_reduced_costs(&mip.ctx, z, lp.costs.data()), 0);
    const std::vector<double> lower = mip.lower(), upper = mip.upper();
    EXPECT_TRUE(keeps_every_better_point(lp, cutoff, lower, upper)) << "seed " << seed;
    EXPECT_EQ(lower, mip.ctx.node.col_lower) << "the root's fixings are global, seed " << seed;
    for (int j = 0; j < mip.cols(); ++j) {
      fixed += lower[j] == upper[j];
      shortened += lower[j] < upper[j] && upper[j] - lower[j] < lp.upper[j] - lp.lower[j];
    }
  }
  EXPECT_GT(fixed, 50);
  EXPECT_GT(shortened, 10);
}

// Continuous columns of a box model: a point that beats the cutoff F moves column j at most
// (F - z) / |c_j| away from its cheaper bound, so every new bound lies at least that far out,
// and bounds do move.
TEST(ReducedCostFixing, ContinuousBoundsKeepEveryPointThatBeatsTheCutoff) {
  int moved = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    DenseLp lp = random_box_model(seed);
    lp.var_types = "CCCCC";
    lp.upper.assign(5, 4);
    const double z = box_bound(lp), cutoff = z + 1 + seed % 12;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    set_cutoff(mip, cutoff);
    mip.ctx.relax.root_reduced_costs = lp.costs;
    mip.ctx.relax.root_reduced_costs_valid = 1;
    mip.ctx.relax.root_objective_for_fixing = z;
    std::vector<double> lower = lp.lower, upper = lp.upper;
    moved += bandb_redcost_tighten_continuous(&mip.ctx, lower.data(), upper.data());
    for (int j = 0; j < 5; ++j) {
      const double d = lp.costs[j] * lp.sense;
      const double reach = d > 0 ? upper[j] - lp.lower[j] : lp.upper[j] - lower[j];
      const double needed = d == 0 ? 0 : (cutoff - z) / std::fabs(d);
      EXPECT_GE(reach, std::min(needed, lp.upper[j] - lp.lower[j])) << "seed " << seed;
      EXPECT_TRUE(d > 0 ? lower[j] == lp.lower[j] : upper[j] == lp.upper[j]) << seed;
    }
  }
  EXPECT_GT(moved, 50);
}

// One 0-1 column at its lower bound with reduced cost r: it is fixed exactly when f r exceeds the
// gap plus its margin (1e-5 times max(1, gap) here). The factor f is the setting 0.99, capped
// at 0.9 below a relative gap of 1e-4 unless the objective lies on a grid.
TEST(ReducedCostFixing, TheSafetyFactorFollowsTheRelativeGap) {
  const struct {
    const char *what;
    double cutoff, bound, step, r;
    bool fixed;
  } cases[] = {
      {"small gap: f 0.9, just above", 1000, 999.95, 0, 0.0556, true},
      {"small gap: f 0.9, just below", 1000, 999.95, 0, 0.0555, false},
      {"small gap on a grid: f 0.99", 1000, 999.95, 1, 0.0510, true},
      {"small gap off a grid: f 0.9", 1000, 999.95, 0, 0.0510, false},
      {"large gap: f 0.99, just above", 100, 90, 0, 10.11, true},
      {"large gap: f 0.99, just below", 100, 90, 0, 10.1, false},
  };
  for (const auto &c : cases) {
    const DenseLp lp{{{1}}, "L", {5}, {1}, {0}, {1}, 1, "B"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    set_cutoff(mip, c.cutoff);
    mip.ctx.bounds.obj_step = c.step;
    const double dj[] = {c.r};
    EXPECT_EQ(fix_by_reduced_costs(&mip.ctx, c.bound, dj), c.fixed ? 1 : 0) << c.what;
    EXPECT_EQ(mip.upper()[0], c.fixed ? 0 : 1) << c.what;
  }
}

// The factor table with the largest setting (0.99999), one 0-1 column at its lower bound: per
// band of the relative gap, a reduced cost just above T / f fixes the column and one just below
// does not (T = max(1, gap) 1e-5 + gap); the factors of the neighbouring bands would answer the
// other way.
TEST(ReducedCostFixing, TheFactorTableByRelativeGap) {
  const struct {
    double bound, step, f;
  } cases[] = {
      {999.95, 1, 0.99}, {999.95, 0, 0.9},   // rel 5e-5
      {999.5, 1, 0.999}, {999.5, 0, 0.99},   // rel 5e-4
      {995, 1, 0.9999},  {995, 0, 0.999},    // rel 5e-3
      {900, 1, 0.99999}, {900, 0, 0.99999},  // rel 0.1
  };
  const double cutoff = 1000;
  for (const auto &c : cases) {
    const double gap = cutoff - c.bound, t = std::max(1.0, gap) * 1e-5 + gap;
    for (const double side : {1 + 1e-6, 1 - 1e-6}) {
      const DenseLp lp{{{1}}, "L", {5}, {1}, {0}, {1}, 1, "B"};
      TinyMip mip;
      ASSERT_EQ(mip.build(lp), 0);
      set_cutoff(mip, cutoff);
      mip.ctx.settings.redcost_fix_cutoff = 0.99999;
      mip.ctx.bounds.obj_step = c.step;
      const double dj[] = {t / c.f * side};
      const int fixed = side > 1 ? 1 : 0;
      EXPECT_EQ(fix_by_reduced_costs(&mip.ctx, c.bound, dj), fixed)
          << "bound " << c.bound << " step " << c.step << " side " << side;
    }
  }
}

// Without an incumbent or a cutoff setting nothing is fixed, however large the reduced costs.
TEST(ReducedCostFixing, NeedsACutoff) {
  const DenseLp lp = random_box_model(3);
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  mip.ctx.settings.redcost_fix_cutoff = 0.99;
  const std::vector<double> big(lp.costs.size(), 1e6);
  EXPECT_EQ(fix_by_reduced_costs(&mip.ctx, 0, big.data()), 0);
  EXPECT_EQ(mip.upper(), lp.upper);
}

// A change the working model refuses (here: a column the model does not have) ends the fixing
// with 2015 instead of leaving the row data and the model apart unnoticed.
TEST(ReducedCostFixing, ARefusedChangeIsReported) {
  const DenseLp lp{{{1, 1}}, "L", {5}, {4, -4}, {0, 0}, {1, 1}, 1, "BB"};
  TinyMip mip, narrow;
  ASSERT_EQ(mip.build(lp), 0);
  ASSERT_EQ(narrow.build(DenseLp{{{1}}, "L", {5}, {4}, {0}, {1}, 1, "B"}), 0);
  set_cutoff(mip, -4 + 1);
  SolverModel *own = mip.ctx.model;
  mip.ctx.model = narrow.model;  // column 1, to be fixed at 1, is missing there
  int error = 0;
  EXPECT_EQ(bandb_reduced_cost_fixing(&mip.ctx, -4, lp.costs.data(), &error), 0);
  EXPECT_EQ(error, 2015);
  mip.ctx.model = own;
}

// A root and a child below it, the child current, with an incumbent one above the root's
// bound; x0 (cost 4) and x1 (cost -4) cannot move off their cheaper bounds, x2 (cost 0) can.
struct BelowTheRootFixing : TreeFixture {
  const DenseLp lp{{{1, 1, 1}}, "L", {5}, {4, -4, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  int root = -1, child = -1;
  void SetUp() override {
    TreeFixture::SetUp();
    build(lp);
    root = add_node(-1), child = add_node(root);
    ctx.tree.root_node = root;
    ctx.tree.cur_node = ctx.tree.last_node = child;
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = -4 + 1;
    ctx.settings.redcost_fix_cutoff = 0.99;
  }
};

// A node's own reduced costs fix through the node's record: the working model takes it, the
// global bounds do not.
TEST_F(BelowTheRootFixing, ANodesReducedCostsFixInItsRecord) {
  EXPECT_EQ(fix_by_reduced_costs(&ctx, -4, lp.costs.data()), 2);
  EXPECT_EQ(model->upper[0], 0);
  EXPECT_EQ(model->lower[1], 1);
  EXPECT_EQ(ctx.node.col_upper[0], 1);
  EXPECT_EQ(ctx.node.col_lower[1], 0);
  EXPECT_NE(ctx.tree.pool.nodes[child].fix_head, -1);
}

// The root's reduced costs fix for the whole tree: the global bounds take it, and the search
// finds the model back at its node.
TEST_F(BelowTheRootFixing, RootReducedCostsFixForTheWholeTree) {
  ctx.relax.root_reduced_costs = lp.costs;
  ctx.relax.root_reduced_costs_valid = 1;
  ctx.relax.root_objective_for_fixing = -4;
  int error = -1;
  EXPECT_EQ(bandb_node_fixing(&ctx, 1, &error), 2);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ctx.node.col_upper[0], 0);
  EXPECT_EQ(ctx.node.col_lower[1], 1);
  EXPECT_EQ(model->upper[0], 0);
  EXPECT_EQ(model->lower[1], 1);
  EXPECT_EQ(ctx.tree.pool.nodes[child].fix_head, -1);
  EXPECT_EQ(ctx.tree.cur_node, child);
}

// A root the current node cannot reach (a corrupt tree) makes the move to it fail: the pass
// reports the failure instead of fixing on a model in neither node's state.
TEST_F(BelowTheRootFixing, AFailedMoveToTheRootIsReported) {
  ctx.relax.root_reduced_costs = lp.costs;
  ctx.relax.root_reduced_costs_valid = 1;
  ctx.relax.root_objective_for_fixing = -4;
  ctx.tree.root_node = add_node(-1);
  int error = 0;
  EXPECT_EQ(bandb_node_fixing(&ctx, 1, &error), 0);
  EXPECT_EQ(error, 2015);
  EXPECT_EQ(ctx.node.col_upper[0], 1) << "nothing fixed";
  EXPECT_EQ(ctx.tree.cur_node, child);
}

// Below the child a node raises x0 to 1, which the root's fixing (x0 at 0) cuts off: in the
// tree's mode that node and its subtree, which holds the current node, are deleted and the model
// stands at the child, in the global bounds; the root passes' mode leaves the tree alone.
TEST_F(BelowTheRootFixing, APathTheFixingsCutOffIsDeletedInTheTreesMode) {
  const struct {
    const char *what;
    int mode;
    bool current_below;  // the current node lies one below the node cut off
  } cases[] = {
      {"tree mode, the node cut off current", 1, false},
      {"tree mode, a node below it current", 1, true},
      {"root passes' mode", 0, false},
  };
  bool first = true;
  for (const auto &c : cases) {
    if (!first) TearDown(), SetUp();  // a fresh tree for every case
    first = false;
    ctx.relax.root_reduced_costs = lp.costs;
    ctx.relax.root_reduced_costs_valid = 1;
    ctx.relax.root_objective_for_fixing = -4;
    const int raised = add_node(child, int_lower(0, 1, 0));
    const int current = c.current_below ? add_node(raised) : raised;
    ASSERT_EQ(node_switch_path(child, current, &ctx, nullptr), 0);
    ASSERT_EQ(model->lower[0], 1);
    ctx.tree.cur_node = ctx.tree.last_node = current;
    int error = -1;
    EXPECT_EQ(bandb_node_fixing(&ctx, c.mode, &error), 2) << c.what;
    EXPECT_EQ(error, 0) << c.what;
    EXPECT_EQ(ctx.node.col_upper[0], 0) << c.what;
    const bool deleted = c.mode == 1;
    EXPECT_EQ(ctx.tree.cur_node, deleted ? child : current) << c.what;
    EXPECT_EQ((ctx.tree.pool.nodes[child].flags & kNodeChild0) != 0, !deleted) << c.what;
    if (deleted) {
      EXPECT_EQ(model->lower[0], 0) << c.what;
      EXPECT_EQ(model->upper[0], 0) << c.what;
      EXPECT_EQ(model->lower[1], 1) << c.what;
    }
  }
}

int g_tightening_node = -2;
int g_tightening_verdict = 0;

int tightening_spy(const MipView &view, PropagatorCall &call) {
  call.error = 0;
  g_tightening_node = view.records->tree.cur_node;
  return g_tightening_verdict;
}

// In the tree's mode, with the root tightening on, the root bound tightening runs after the
// fixings with the model at the root; its verdict counts (a tightening one more, an infeasible
// root -1). The root passes' mode and a switched-off tightening do not run it, nor does a root
// node that holds a change of its own (it took over its single child's), which the tightening's
// write-back of the global bounds would drop from the model.
TEST_F(BelowTheRootFixing, TheTreesModeTightensAtTheRoot) {
  const struct {
    const char *what;
    int mode, on, verdict, result, node;
    bool root_change;
  } cases[] = {
      {"tree mode, tightening on", 1, 1, 1, 3, 0, false},
      {"an infeasible root", 1, 1, -1, -1, 0, false},
      {"root passes' mode", 0, 1, 1, 2, -2, false},
      {"tightening off", 1, 0, 1, 2, -2, false},
      {"a root node with a change of its own", 1, 1, 1, 2, -2, true},
  };
  bool first = true;
  for (const auto &c : cases) {
    if (!first) TearDown(), SetUp();  // a fresh tree for every case
    first = false;
    ctx.relax.root_reduced_costs = lp.costs;
    ctx.relax.root_reduced_costs_valid = 1;
    ctx.relax.root_objective_for_fixing = -4;
    ctx.settings.root_tightening = c.on;
    ctx.propagation.slot(PropagatorId::kRootTightening) = tightening_spy;
    g_tightening_node = -2, g_tightening_verdict = c.verdict;
    if (c.root_change) {
      // The third column, outside the fixings, narrowed in the model only.
      ctx.tree.cur_node = ctx.tree.last_node = root;
      model->upper[2] = 0;
    }
    int error = -1;
    EXPECT_EQ(bandb_node_fixing(&ctx, c.mode, &error), c.result) << c.what;
    EXPECT_EQ(error, 0) << c.what;
    EXPECT_EQ(g_tightening_node, c.node == 0 ? root : c.node) << c.what;
    EXPECT_EQ(ctx.tree.cur_node, c.root_change ? root : child) << c.what;
  }
}

// The reduced costs the last branched node saved fix for the whole tree after the root
// tightening, on the bound they give over the global box (its dual value plus each cost at the
// bound it points at: 0 - 4 = -4 here, below the cutoff -3). Nothing is fixed from a relaxation
// whose value does not hold globally (a local row carried a dual), from a bound at the cutoff,
// in the root passes' mode or with the tightening off. The root's own costs fix nothing here.
TEST_F(BelowTheRootFixing, TheLastBranchedNodesReducedCostsFixAfterTheTightening) {
  const struct {
    const char *what;
    int mode, on, global;
    double dual_value;
    int result;
  } cases[] = {
      {"held globally", 1, 1, 1, 0, 2},         {"a local row's dual", 1, 1, 0, 0, 0},
      {"a bound at the cutoff", 1, 1, 1, 1, 0}, {"root passes' mode", 0, 1, 1, 0, 0},
      {"tightening off", 1, 0, 1, 0, 0},
  };
  bool first = true;
  for (const auto &c : cases) {
    if (!first) TearDown(), SetUp();  // a fresh tree for every case
    first = false;
    ctx.relax.root_reduced_costs.assign(3, 0.0);
    ctx.relax.root_reduced_costs_valid = 1;
    ctx.relax.root_objective_for_fixing = -4;
    ctx.settings.root_tightening = c.on;
    ctx.propagation.slot(PropagatorId::kRootTightening) = tightening_spy;
    g_tightening_node = -2, g_tightening_verdict = 0;
    ctx.branch.saved_redcost = lp.costs;
    ctx.branch.saved_redcost_valid = 1;
    ctx.branch.saved_redcost_global = c.global;
    ctx.branch.saved_redcost_dual_value = c.dual_value;
    int error = -1;
    EXPECT_EQ(bandb_node_fixing(&ctx, c.mode, &error), c.result) << c.what;
    EXPECT_EQ(error, 0) << c.what;
    EXPECT_EQ(ctx.node.col_upper[0], c.result ? 0 : 1) << c.what;
    EXPECT_EQ(ctx.node.col_lower[1], c.result ? 1 : 0) << c.what;
    EXPECT_EQ(ctx.tree.cur_node, child) << c.what;
  }
}

// The fixture's model with its third column continuous.
struct BelowTheRootMixedFixing : TreeFixture {
  const DenseLp lp{{{1, 1, 1}}, "L", {5}, {4, -4, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBC"};
  int root = -1, child = -1;
  void SetUp() override {
    TreeFixture::SetUp();
    build(lp);
    root = add_node(-1), child = add_node(root);
    ctx.tree.root_node = root;
    ctx.tree.cur_node = ctx.tree.last_node = root;
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = -4 + 1;
    ctx.settings.redcost_fix_cutoff = 0.99;
    ctx.settings.root_tightening = 1;
    ctx.relax.root_reduced_costs = lp.costs;
    ctx.relax.root_reduced_costs_valid = 1;
    ctx.relax.root_objective_for_fixing = -4;
    ctx.propagation.slot(PropagatorId::kRootTightening) = tightening_spy;
    g_tightening_node = -2, g_tightening_verdict = 0;
  }
};

// A continuous bound narrowed in the global bounds only (the relaxation keeps the weaker one) is
// no change of the root node: the tree-mode tightening still runs. A model bound narrower than
// the global one is such a change, which the tightening's write-back would drop: it does not.
TEST_F(BelowTheRootMixedFixing, AContinuousBoundNarrowedGloballyOnlyKeepsTheTightening) {
  const struct {
    const char *what;
    double model_upper, global_upper;
    bool runs;
  } cases[] = {
      {"the same bound", 1, 1, true},
      {"narrower in the global bounds", 1, 0.5, true},
      {"narrower in the model", 0.5, 1, false},
  };
  bool first = true;
  for (const auto &c : cases) {
    if (!first) TearDown(), SetUp();  // a fresh tree for every case
    first = false;
    model->upper[2] = c.model_upper;
    ctx.node.col_upper[2] = c.global_upper;
    int error = -1;
    EXPECT_EQ(bandb_node_fixing(&ctx, 1, &error), 2) << c.what;
    EXPECT_EQ(error, 0) << c.what;
    EXPECT_EQ(g_tightening_node, c.runs ? root : -2) << c.what;
  }
}

// A random MIP at the root with its box bound and costs as the root's reduced costs, an
// incumbent `above` the bound, and the implied-range step on or off.
struct RootFixingRun {
  DenseLp lp;
  double cutoff = 0;
  std::vector<double> lower, upper;
  int result = 0, error = 0;
};

RootFixingRun run_root_fixing(uint32_t seed, double above, int prelevel_tree) {
  RootFixingRun run;
  run.lp = oracle_random_mip(seed, 4, 1, 3);
  DenseLp &lp = run.lp;
  for (size_t j = 0; j < lp.costs.size(); ++j) lp.costs[j] = double((seed + 3 * j) % 7) - 3;
  const double z = box_bound(lp);
  run.cutoff = z + above;
  TinyMip mip;
  EXPECT_EQ(mip.build(lp), 0);
  set_cutoff(mip, run.cutoff);
  mip.ctx.settings.prelevel_tree = prelevel_tree;
  mip.ctx.settings.root_tightening = 1;
  mip.ctx.relax.root_reduced_costs = lp.costs;
  mip.ctx.relax.root_reduced_costs_valid = 1;
  mip.ctx.relax.root_objective_for_fixing = z;
  run.result = bandb_node_fixing(&mip.ctx, 0, &run.error);
  run.lower = mip.lower(), run.upper = mip.upper();
  EXPECT_EQ(run.lower, mip.ctx.node.col_lower) << "the root's changes are global, seed " << seed;
  EXPECT_EQ(run.upper, mip.ctx.node.col_upper) << "the root's changes are global, seed " << seed;
  return run;
}

// The new bounds as one-column cuts.
std::vector<OracleCut> bound_cuts(const RootFixingRun &run) {
  std::vector<OracleCut> cuts;
  for (size_t j = 0; j < run.lower.size(); ++j) {
    cuts.push_back({{int(j)}, {1}, 'G', run.lower[j]});
    cuts.push_back({{int(j)}, {1}, 'L', run.upper[j]});
  }
  return cuts;
}

// With the implied-range step, the rows and the objective under the cutoff narrow the columns
// the reduced costs leave movable: every bound still keeps every feasible point that beats the
// cutoff (the oracle, with the objective as a row), never loses a bound of the reduced costs
// alone, and is narrower on some models.
TEST(NodeFixing, ImpliedRangesKeepEveryPointThatBeatsTheCutoff) {
  int narrower = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const double above = 1 + seed % 9;
    const RootFixingRun with = run_root_fixing(seed, above, 0x2);
    const RootFixingRun without = run_root_fixing(seed, above, 0);
    ASSERT_EQ(with.error, 0);
    ASSERT_GE(with.result, without.result) << "seed " << seed;
    DenseLp better = with.lp;
    std::vector<double> objective_row = better.costs;
    for (double &c : objective_row) c *= better.sense;
    better.a.push_back(objective_row);
    better.types.push_back('L');
    better.rhs.push_back(with.cutoff - 1e-7);
    for (const OracleVerdict &v :
         oracle_check_cuts(better, bound_cuts(with), with.lp.lower, with.lp.upper)) {
      EXPECT_TRUE(v.error.empty()) << v.error;
      EXPECT_TRUE(v.valid) << "seed " << seed;
    }
    bool tighter = false;
    for (size_t j = 0; j < with.lower.size(); ++j) {
      EXPECT_GE(with.lower[j], without.lower[j]) << "seed " << seed << " column " << j;
      EXPECT_LE(with.upper[j], without.upper[j]) << "seed " << seed << " column " << j;
      tighter = tighter || with.lower[j] > without.lower[j] || with.upper[j] < without.upper[j];
    }
    narrower += tighter;
  }
  EXPECT_GT(narrower, 5);
}

// x0, x1 integer in [0, 3] under 2 x0 + x1 <= 4, cost -1 on x0, the bound -3 and the incumbent
// at -0.02: the reduced cost (reach 2.98 of the range 3) leaves x0 its range, the objective under
// the cutoff gives x0 >= 1 and the row x0 <= 2; with x1 >= 2 the row gives x0 <= 1, so the step
// fixes x0 and counts the fixing. A pass without the step (its bit, or the root tightening,
// off), or one with a model that holds a change of the root node's own, leaves x0 alone.
TEST(NodeFixing, TheImpliedRangeStep) {
  const struct {
    const char *what;
    double x1_lower;
    int prelevel_tree, root_tightening;
    bool root_change;
    double x0_lower, x0_upper;
  } cases[] = {
      {"the row and the cutoff narrow x0", 0, 0x2, 1, false, 1, 2},
      {"the row and the cutoff fix x0", 2, 0x2, 1, false, 1, 1},
      {"the step's bit off", 0, 0, 1, false, 0, 3},
      {"the root tightening off", 0, 0x2, 0, false, 0, 3},
      {"a root change in the model", 0, 0x2, 1, true, 0, 3},
  };
  for (const auto &c : cases) {
    const DenseLp lp{{{2, 1}}, "L", {4}, {-1, 0}, {0, c.x1_lower}, {3, 3}, 1, "II"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    set_cutoff(mip, -0.02);
    mip.ctx.settings.prelevel_tree = c.prelevel_tree;
    mip.ctx.settings.root_tightening = c.root_tightening;
    mip.ctx.relax.root_reduced_costs = {-1, 0};
    mip.ctx.relax.root_reduced_costs_valid = 1;
    mip.ctx.relax.root_objective_for_fixing = -3;
    if (c.root_change) mip.model->upper[1] = 2;
    int error = -1;
    const bool moved = c.x0_lower > 0;
    EXPECT_EQ(bandb_node_fixing(&mip.ctx, 0, &error), moved ? 1 : 0) << c.what;
    EXPECT_EQ(error, 0) << c.what;
    EXPECT_EQ(mip.ctx.node.col_lower[0], c.x0_lower) << c.what;
    EXPECT_EQ(mip.ctx.node.col_upper[0], c.x0_upper) << c.what;
    EXPECT_EQ(mip.upper()[0], c.x0_upper) << c.what;
    const bool fixed = c.x0_lower == c.x0_upper;
    EXPECT_EQ((mip.ctx.ipdata.int_stat_flags[0] & kIntFixedByRedcost) != 0, fixed) << c.what;
  }
}

// Node fixing reads the root's reduced costs and is installed in the family with the reduced-cost
// fixing.
TEST(ReducedCostFixing, NodeFixingTakesTheRootsReducedCosts) {
  const DenseLp lp{{{1, 1}}, "L", {5}, {4, -4}, {0, 0}, {1, 1}, 1, "BB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  set_cutoff(mip, -4 + 1);
  int error = -1;
  const auto node_fixing = [&] {
    return propagator_run_mode(&mip.ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootRelaxation,
                               0, &error);
  };
  EXPECT_EQ(node_fixing(), 0) << "no root reduced costs";
  EXPECT_EQ(error, 0);
  mip.ctx.relax.root_reduced_costs = lp.costs;
  mip.ctx.relax.root_reduced_costs_valid = 1;
  mip.ctx.relax.root_objective_for_fixing = -4;
  EXPECT_EQ(node_fixing(), 2);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(mip.upper(), (std::vector<double>{0, 1}));
  EXPECT_EQ(mip.lower(), (std::vector<double>{0, 1}));
  EXPECT_EQ(mip.ctx.propagation.slot(PropagatorId::kReducedCostFixing),
            &bandb_reduced_cost_fixing_run);
}

}  // namespace
