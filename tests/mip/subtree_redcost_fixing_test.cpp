// Subtree reduced-cost fixing. The rule on set reduced costs: a general integer's range is cut
// to floor(G / (f |r|)) steps (one more when the quotient lies just above a whole number), a
// column whose one step costs more than the widened gap is fixed, a set-packing row adds the
// reduced cost of the column holding its literal on, and a nearly full node pool leaves a node
// below the root alone. Then on random small MIPs at nodes down random paths, against
// enumeration: no point of the node's box better than the cutoff is removed, and leaving the
// node for the root gives back the root's bounds exactly; whole searches with the fixing end at
// the enumerated optimum.
#include "mip/propagation/subtree_redcost_fixing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/timestamp.h"
#include "mip/analysis/column_links.h"
#include "mip/analysis/objective_step.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/bound_change_nodes.h"
#include "mip/propagation/redcost_gap.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/node_select.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/tree_setup.h"
#include "mipdata/column_classes.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip/tree_fixture.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// x0 integer in [0, 10], binaries x1 .. x3; row 0: x1 + x2 <= 1 (set packing), row 1:
// x0 + x3 <= 12.
DenseLp rule_mip() {
  return DenseLp{{{0, 1, 1, 0}, {1, 0, 0, 1}},
                 "LL",
                 {1, 12},
                 {1, 1, 1, 1},
                 {0, 0, 0, 0},
                 {10, 1, 1, 1},
                 1,
                 "IBBB"};
}

struct RuleCases : TreeFixture {
  int root = -1;

  void SetUp() override {
    TreeFixture::SetUp();
    prepare();
  }

  void prepare() {
    build(rule_mip());
    classify_rows();
    root = add_node(-1);
    ctx.tree.root_node = ctx.tree.cur_node = root;
    ctx.work.work_i.assign(64, 0);
    ctx.work.work_d.assign(8, 0);
    ctx.outcome.mip_status = 3;
  }

  // Relaxation value 0, cutoff `gap` (relative gap above 1e-2: the factor is the setting),
  // reduced costs `dj`; runs the fixing at `node`.
  int fix(double gap, double setting, std::vector<double> dj, int node,
          std::vector<double> point = {}) {
    ctx.settings.redcost_fix_cutoff_tree = setting;
    ctx.incumbent.incumbent_obj = gap;
    ctx.relax.snapshot.obj = 0;
    // The point sits at the bound each reduced cost points at.
    ctx.relax.snapshot.x.assign(dj.size(), 0);
    for (size_t j = 0; j < dj.size(); ++j)
      if (dj[j] < 0) ctx.relax.snapshot.x[j] = model->upper[j];
    if (!point.empty()) ctx.relax.snapshot.x = point;
    int count = 0;
    EXPECT_EQ(bandb_subtree_fixing_from_costs(&ctx, dj.data(), &count, node), 0);
    return count;
  }

  int lower(int j) const { return ctx.ipdata.int_lower[ctx.ipdata.int_map[j]]; }
  int upper(int j) const { return ctx.ipdata.int_upper[ctx.ipdata.int_map[j]]; }
};

TEST_F(RuleCases, StepsAndFixingsOfTheReducedCostRule) {
  const struct {
    int column;
    double r, gap, setting;
    int lower, upper;
  } cases[] = {
      {0, 1, 2.5, 0.99, 0, 2},         // k = 2.525: two steps stay
      {0, 1, 2.97000099, 0.99, 0, 4},  // k = 3.000001 rounds up to 4
      {0, -1, 2.5, 0.99, 8, 10},       // held at its upper bound: the lower bound rises
      {0, 1, 12, 0.99, 0, 10},         // a gap wider than the range keeps it
      {3, 0.3, 0.2, 0.9, 0, 0},        // f |r| = 0.27 > T = 0.2001: fixed at 0
      {3, -0.3, 0.2, 0.9, 1, 1},       // fixed at 1
      {3, 0.2, 0.2, 0.9, 0, 1},        // f |r| = 0.18: kept
  };
  for (const auto &c : cases) {
    fresh();
    std::vector<double> dj(4, 0);
    dj[c.column] = c.r;
    fix(c.gap, c.setting, dj, root);
    EXPECT_EQ(lower(c.column), c.lower)
        << "column " << c.column << " r " << c.r << " gap " << c.gap;
    EXPECT_EQ(upper(c.column), c.upper)
        << "column " << c.column << " r " << c.r << " gap " << c.gap;
    EXPECT_EQ(ctx.node.col_upper[c.column], c.upper) << "at the root the bound is global";
    EXPECT_EQ(model->upper[c.column], c.upper);
  }
}

TEST_F(RuleCases, AReducedCostTheRelaxationPointDoesNotFitPricesNothing) {
  // Dual infeasible: x0 sits between its bounds, x3 at 1 with a cost that points at 0.
  EXPECT_EQ(fix(0.2, 0.99, {1, 0, 0, 0.3}, root, {5, 0, 0, 1}), 0);
  EXPECT_EQ(upper(0), 10);
  EXPECT_EQ(upper(3), 1);
}

TEST_F(RuleCases, ASetRowAddsTheCostOfTheColumnHoldingItsLiteralOn) {
  // x1 sits at 1 (r -0.15), x2 at 0 (r 0.1): x2 at 1 needs x1 at 0, 0.25 in all.
  EXPECT_EQ(fix(0.2, 0.9, {0, -0.15, 0.1, 0}, root), 1);
  EXPECT_EQ(upper(2), 0);
  EXPECT_EQ(lower(1), 0) << "x1's own step costs 0.15 only";
  EXPECT_EQ(upper(1), 1);
  fresh();
  ctx.lpdata.row_class[0] = kRowBinaryKnapsack;
  EXPECT_EQ(fix(0.2, 0.9, {0, -0.15, 0.1, 0}, root), 0) << "no set row, no addition";
}

TEST_F(RuleCases, ANearlyFullPoolLeavesANodeBelowTheRootAlone) {
  const int node = add_node(root, int_upper(3, 1, 1));
  ctx.tree.cur_node = node;
  const int capacity = ctx.tree.pool.capacity, free_count = ctx.tree.pool.free_count;
  ctx.tree.pool.capacity = 600000;
  ctx.tree.pool.free_count = 10;
  EXPECT_EQ(fix(2.5, 0.99, {1, 0, 0, 3}, node), 0);
  ctx.tree.pool.capacity = capacity;
  ctx.tree.pool.free_count = free_count;
  EXPECT_EQ(upper(0), 10);
  EXPECT_EQ(upper(3), 1);
  ctx.tree.cur_node = root;
  ctx.tree.pool.capacity = 600000;
  ctx.tree.pool.free_count = 10;
  EXPECT_EQ(fix(2.5, 0.99, {1, 0, 0, 2.6}, root), 2) << "at the root the guard changes nothing";
  ctx.tree.pool.capacity = capacity;
  ctx.tree.pool.free_count = free_count;
  EXPECT_EQ(upper(0), 2);
  EXPECT_EQ(upper(3), 0);
}

// x0 in [0, 10] semicontinuous with a level, or switched by x3 with a weight (x0 is 0 or at
// least the weight): an upper bound the reduced cost leaves below the level falls to 0, a lower
// bound below it rises to it; bounds at or beyond the level stand.
TEST_F(RuleCases, ASemicontinuousColumnReadsItsLevel) {
  const struct {
    int level;
    double r;
    int lower, upper;
  } cases[] = {
      {4, 1, 0, 0},    // x0 <= 2 but off 0 it takes at least 4: x0 = 0
      {2, 1, 0, 2},    // x0 <= 2 reaches the level
      {9, -1, 9, 10},  // x0 >= 8 leaves 0, so x0 >= 9
      {8, -1, 8, 10},  // x0 >= 8 is the level
  };
  for (const bool by_link : {false, true}) {
    for (const auto &c : cases) {
      fresh();
      if (by_link) {
        ctx.links.bin_links = {{3, 0, c.level - 0.4}};
        ctx.links.bin_link_of = {1, 0, 0, 1};
      } else {
        ctx.ipdata.int_min_level.assign(ctx.ipdata.int_lower.size(), 0);
        ctx.ipdata.int_min_level[ctx.ipdata.int_map[0]] = c.level;
      }
      fix(2.5, 0.99, {c.r, 0, 0, 0}, root);
      EXPECT_EQ(lower(0), c.lower) << "level " << c.level << " r " << c.r << " link " << by_link;
      EXPECT_EQ(upper(0), c.upper) << "level " << c.level << " r " << c.r << " link " << by_link;
    }
  }
}

// x3 switches x0 (x0 = 0 while x3 = 0, x0 >= 2 while x3 = 1): x3's step off its value moves x0
// by 2, so x0's reduced cost twice over prices it when x0 sits at the bound it points at.
TEST_F(RuleCases, ASwitchingBinaryIsPricedByTheColumnItSwitches) {
  const struct {
    const char *name;
    bool flagged;
    std::vector<double> dj, point;
    int lower3, upper3;
  } cases[] = {
      {"at 0, x0 at 0", true, {0.2, 0, 0, 0.05}, {0, 0, 0, 0}, 0, 0},
      {"at 1, x0 at 10", true, {-0.2, 0, 0, -0.05}, {10, 0, 0, 1}, 1, 1},
      {"x0 between its bounds", true, {0.2, 0, 0, 0.05}, {5, 0, 0, 0}, 0, 1},
      {"no switch flag", false, {0.2, 0, 0, 0.05}, {0, 0, 0, 0}, 0, 1},
  };
  for (const auto &c : cases) {
    fresh();
    ctx.links.bin_links = {{3, 0, 2}};
    ctx.links.bin_link_of = {1, 0, 0, 1};
    ctx.lpdata.col_flags[3] = c.flagged ? kColSwitch : 0;
    fix(0.3, 0.99, c.dj, root, c.point);
    EXPECT_EQ(lower(3), c.lower3) << c.name;
    EXPECT_EQ(upper(3), c.upper3) << c.name;
  }
}

// x0 integer in [0, 10], binaries x1 .. x3, x4 continuous in [0, 8] that x1 at 0 and x2 at 1
// switch off, and that x0 bounds: x4 <= 8 x1, x4 <= 8 (1 - x2), x4 <= 2 x0.
DenseLp switched_rule_mip() {
  return DenseLp{{{1, 0, 0, 1, 0}, {0, -8, 0, 0, 1}, {0, 0, 8, 0, 1}, {-2, 0, 0, 0, 1}},
                 "LLLL",
                 {12, 0, 8, 0},
                 {1, 1, 1, 1, 1},
                 {0, 0, 0, 0, 0},
                 {10, 1, 1, 1, 8},
                 1,
                 "IBBBC"};
}

struct SwitchedRuleCases : RuleCases {
  void SetUp() override {
    TreeFixture::SetUp();
    build(switched_rule_mip());
    classify_rows();
    root = add_node(-1);
    ctx.tree.root_node = ctx.tree.cur_node = root;
    ctx.work.work_i.assign(64, 0);
    ctx.work.work_d.assign(16, 0);
    ctx.outcome.mip_status = 3;
    // x4's switching literals: x1 (code 2) and the complement of x2 (code 5 + 2 + 1).
    ctx.branch.col_partner.assign(10, 0);
    ctx.branch.col_partner[4] = 2;
    ctx.branch.col_partner[5 + 4] = -8;
  }
};

// x4 can leave 0 only with x1 at 1 and x2 at 0: when moving both costs more than the gap, x4
// stays at 0.
TEST_F(SwitchedRuleCases, AColumnBothItsLiteralsHoldOffStaysAtZero) {
  const struct {
    const char *name;
    double r1, r2;
    double upper4;
  } cases[] = {
      {"0.15 + 0.1 pass the gap", 0.15, -0.1, 0},
      {"0.15 alone does not", 0.15, 0, 8},
      {"x2's cost points away from its value", 0.15, 0.1, 8},
  };
  for (const auto &c : cases) {
    fresh();
    fix(0.2, 0.9, {0, c.r1, c.r2, 0, 0.01}, root, {0, 0, 1, 0, 0});
    EXPECT_EQ(model->upper[4], c.upper4) << c.name;
    EXPECT_EQ(upper(1), 1) << c.name;
    EXPECT_EQ(lower(2), 0) << c.name;
  }
  // Below the root the bound lives in a node above the current one.
  fresh();
  const int node = add_node(root, int_upper(3, 1, 1));
  ctx.tree.cur_node = node;
  EXPECT_EQ(fix(0.2, 0.9, {0, 0.15, -0.1, 0, 0.01}, node, {0, 0, 1, 0, 0}), 1);
  EXPECT_EQ(model->upper[4], 0);
  EXPECT_EQ(ctx.node.col_upper[4], 8) << "not a global bound";
  EXPECT_EQ(node_switch_path(ctx.tree.pool.nodes[node].parent, root, &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[4], 8);
}

// x4 at its upper bound 8 with a cost that x4 at 0 would lose beyond the gap keeps x1, the
// literal that switches it off at 0, on. A general integer's literal (x4 <= 2 x0) only rises
// to 1: the column off 0 needs nothing more of it.
TEST_F(SwitchedRuleCases, AColumnHeldAtItsUpperBoundKeepsItsLiteralOn) {
  const struct {
    const char *name;
    int literal;
    double r4, x4;
    int column, lower, upper;
  } cases[] = {
      {"drop 0.4 passes the gap", 2, -0.05, 8, 1, 1, 1},
      {"drop 0.16 does not", 2, -0.02, 8, 1, 0, 1},
      {"x4 below its upper bound", 2, -0.05, 5, 1, 0, 1},
      {"the literal of a general integer", 1, -0.05, 8, 0, 1, 10},
  };
  for (const auto &c : cases) {
    fresh();
    ctx.branch.col_partner[4] = c.literal;
    fix(0.2, 0.9, {0, 0, 0, 0, c.r4}, root, {4, 1, 0, 0, c.x4});
    EXPECT_EQ(lower(c.column), c.lower) << c.name;
    EXPECT_EQ(upper(c.column), c.upper) << c.name;
  }
}

TEST(TreeRedcostFactor, FollowsTheGapTheDualsAndTheObjectiveStep) {
  SearchContext ctx;
  ctx.settings.redcost_fix_cutoff_tree = 0.95;
  const struct {
    double dinf, step, rel, factor;
  } cases[] = {{0, 0, 5e-5, 0.9},     {0, 1, 5e-5, 0.95},   {0, 1, 5e-7, 0.5},  {0, 0, 5e-7, 0.1},
               {1e-6, 0, 5e-5, 0.85}, {1e-6, 1, 0.5, 0.95}, {0, 0, 2e-3, 0.95}, {0, 0, 0.5, 0.95}};
  for (const auto &c : cases) {
    ctx.relax.relax_dual_infeas = c.dinf;
    ctx.bounds.obj_step = c.step;
    EXPECT_DOUBLE_EQ(bandb_tree_redcost_factor(&ctx, c.rel), c.factor)
        << "dinf " << c.dinf << " step " << c.step << " rel " << c.rel;
  }
  ctx.lpdata.has_nonlinear = 1;
  ctx.relax.relax_dual_infeas = 0;
  ctx.bounds.obj_step = 0;
  EXPECT_DOUBLE_EQ(bandb_tree_redcost_factor(&ctx, 5e-5), 0.7) << "nonlinear parts lower it";
}

// A search context over a random small MIP, its root relaxation solved and the root current.
struct SubtreeNodeFixing : ModelFixture {
  SearchContext ctx;
  int root = -1;

  void TearDown() override {
    bandb_free_context(&ctx);
    ctx = SearchContext{};
    ModelFixture::TearDown();
  }

  bool build(const DenseLp &lp) {
    load_dense_lp(model, lp);
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    if (bandb_setup(&ctx, model, nullptr, args) != 0 || bandb_refresh_row_data(&ctx) != 0 ||
        !solve_ok(1))
      return false;
    int error = 0;
    if (bandb_relaxation_outcome(&ctx, kRelaxOptimal, 1, &error) != kOutcomeUsable ||
        bandb_tree_setup(&ctx, 1) != 0)
      return false;
    int load = 0;
    if (bandb_select_next_node(&ctx, 0, &load) != 0) return false;
    root = ctx.tree.cur_node;
    return solve_ok(1);
  }

  // Solves the current node's relaxation and keeps it as the node work does: the snapshot of a
  // node below the root holds no reduced costs of its own.
  bool solve_ok(int with_duals = 0) {
    int status = 0, below = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallTree, ctx.work.work_i.data(), 0, &below,
                           0, -1e30, 1);
    return (status == kRelaxOptimal || status == kRelaxBasicOptimal) &&
           bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, with_duals, nullptr) == 0;
  }

  std::vector<double> box(bool lower) const {
    std::vector<double> b(lower ? model->lower : model->upper,
                          (lower ? model->lower : model->upper) + model->num_cols);
    return b;
  }
};

// The optimum over the box [lower, upper] of the points whose columns j with levels[j] > 0 are 0
// or at least levels[j] (1e30 without one).
double optimum_with_levels(const DenseLp &lp, const std::vector<double> &lower,
                           const std::vector<double> &upper, const std::vector<int> &levels) {
  double best = 1e30;
  enumerate_feasible_points(lp, lower, upper, [&](const std::vector<double> &x, double f) {
    for (size_t j = 0; j < levels.size(); ++j)
      if (levels[j] > 0 && x[j] > 0.5 && x[j] < levels[j] - 0.5) return;
    best = std::min(best, f);
  });
  return best;
}

// What a check at random nodes draws and how it judges: the model of a seed, the best objective
// over a box of it (1e30 without a point), what the fixing reads besides the model, and which
// moved bounds count as the kind's own.
struct NodeCheckKind {
  std::function<DenseLp(std::mt19937 &, uint32_t)> model;
  std::function<double(const DenseLp &, uint32_t, const std::vector<double> &,
                       const std::vector<double> &)>
      optimum;
  std::function<void(MipBnbContext &, const DenseLp &, uint32_t)> install;
  // Column j's bound moved from old to now (a lower bound when lower).
  std::function<bool(const DenseLp &, uint32_t, int j, bool lower, double old, double now)> counted;
  uint32_t seeds = 160;
};

// Random small MIPs at nodes down random paths, against the kind's optimum: no point of the
// node's box better than the cutoff is removed, and leaving the node for the root gives back the
// root's bounds exactly. Returns the moved bounds the kind counts.
int check_random_nodes(SubtreeNodeFixing *t, const NodeCheckKind &kind) {
  MipBnbContext &ctx = t->ctx;
  const double deltas[] = {0.25, 1, 2, 5};
  int tightened = 0, below_root = 0, own_bounds = 0;
  for (uint32_t seed = 1; seed <= kind.seeds; ++seed) {
    std::mt19937 gen(seed);
    const DenseLp lp = kind.model(gen, seed);
    auto optimum_over = [&](const std::vector<double> &lo, const std::vector<double> &hi) {
      return kind.optimum(lp, seed, lo, hi);
    };
    const double optimum = optimum_over(lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    t->fresh();
    if (!t->build(lp)) continue;
    SolverModel *model = t->model;
    const int root = t->root;
    kind.install(ctx, lp, seed);
    const std::vector<double> root_lower = t->box(true), root_upper = t->box(false);
    const double cutoff = optimum + deltas[seed % 4];
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = cutoff;
    int node = root;
    const int depth = static_cast<int>(gen() % 4);
    bool solved = true;
    for (int d = 0; d < depth && solved; ++d) {
      const int p = static_cast<int>(gen() % ctx.ipdata.int_col_count);
      const int lo = ctx.ipdata.int_lower[p], hi = ctx.ipdata.int_upper[p];
      if (lo == hi) continue;
      const int side = static_cast<int>(gen() % 2);
      const int v = lo + static_cast<int>(gen() % (hi - lo));
      int made = -1;
      if (node_new_bound_change(&ctx, node, side, ctx.ipdata.int_col_list[p], side == 1 ? v : v + 1,
                                &made, 1, 1, 1, 0, -1e30) != 0) {
        ADD_FAILURE() << "seed " << seed << ": no branching";
        return own_bounds;
      }
      node = made;
      solved = t->solve_ok();
    }
    if (!solved) continue;
    const std::vector<double> lower = t->box(true), upper = t->box(false);
    int count = 0;
    EXPECT_EQ(bandb_subtree_reduced_cost_fixing(&ctx, &count, node), 0) << "seed " << seed;
    tightened += count;
    below_root += node != root && count > 0;
    const std::vector<double> new_lower = t->box(true), new_upper = t->box(false);
    // Every point of the box that the fixing removed lies in one of these slabs; a continuous
    // column's slab starts just past its new bound.
    for (int j = 0; j < model->num_cols; ++j) {
      EXPECT_GE(new_lower[j], lower[j]) << "seed " << seed;
      EXPECT_LE(new_upper[j], upper[j]) << "seed " << seed;
      const double step = lp.var_types[j] == 'C' ? 1e-6 : 1;
      std::vector<double> lo = lower, hi = upper;
      if (new_lower[j] > lower[j]) {
        hi[j] = new_lower[j] - step;
        EXPECT_GE(optimum_over(lo, hi), cutoff - 1e-9) << "seed " << seed << " col " << j;
        own_bounds += kind.counted(lp, seed, j, true, lower[j], new_lower[j]);
      }
      lo = lower, hi = upper;
      if (new_upper[j] < upper[j]) {
        lo[j] = new_upper[j] + step;
        EXPECT_GE(optimum_over(lo, hi), cutoff - 1e-9) << "seed " << seed << " col " << j;
        own_bounds += kind.counted(lp, seed, j, false, upper[j], new_upper[j]);
      }
    }
    if (node == root) continue;
    EXPECT_EQ(node_switch_path(node, root, &ctx, nullptr), 0);
    EXPECT_EQ(t->box(true), root_lower) << "seed " << seed;
    EXPECT_EQ(t->box(false), root_upper) << "seed " << seed;
    EXPECT_EQ(node_switch_path(root, node, &ctx, nullptr), 0);
    EXPECT_EQ(t->box(true), new_lower) << "seed " << seed;
    EXPECT_EQ(t->box(false), new_upper) << "seed " << seed;
    ctx.tree.cur_node = node;
  }
  EXPECT_GT(tightened, 40);
  EXPECT_GT(below_root, 10);
  return own_bounds;
}

DenseLp plain_random_mip(std::mt19937 &gen, uint32_t) {
  return random_small_mip(gen, RandomMipShape{0, 1, 5, false, true, 2, 2});
}

// The semicontinuous columns of a plain random MIP: one general integer column of lower bound
// 0 takes 0 or at least 2 or 3.
std::vector<int> levels_of(const DenseLp &lp, uint32_t seed) {
  std::vector<int> levels(lp.costs.size(), 0);
  for (size_t j = 0; j < levels.size(); ++j)
    if (lp.lower[j] == 0 && lp.upper[j] >= 3) {
      levels[j] = 2 + static_cast<int>(seed % 2);
      break;
    }
  return levels;
}

TEST_F(SubtreeNodeFixing, NoPointBetterThanTheCutoffLeavesTheNodesBox) {
  const NodeCheckKind plain{
      plain_random_mip,
      [](const DenseLp &lp, uint32_t, const std::vector<double> &lo,
         const std::vector<double> &hi) { return enumerated_optimum(lp, lo, hi); },
      [](MipBnbContext &, const DenseLp &, uint32_t) {},
      [](const DenseLp &, uint32_t, int, bool, double, double) { return false; }};
  check_random_nodes(this, plain);
}

// The first general integer column (range 2 or more) of seed's plain random MIP, which the
// whole-valued kind below hands to the search as a continuous column proven whole-valued; -1
// without one.
int whole_valued_column(uint32_t seed) {
  std::mt19937 gen(seed);
  const DenseLp lp = plain_random_mip(gen, seed);
  for (size_t j = 0; j < lp.costs.size(); ++j)
    if (lp.var_types[j] == 'I' && lp.upper[j] - lp.lower[j] >= 2) return static_cast<int>(j);
  return -1;
}

// A continuous column whose values are whole at every feasible point: its reduced cost cuts its
// far bound to the last whole value the gap reaches, and no whole point better than the cutoff
// leaves the box.
TEST_F(SubtreeNodeFixing, AWholeValuedContinuousColumnKeepsEveryPointBetterThanTheCutoff) {
  const NodeCheckKind whole_valued{
      [](std::mt19937 &gen, uint32_t seed) {
        DenseLp lp = plain_random_mip(gen, seed);
        if (const int j = whole_valued_column(seed); j >= 0) lp.var_types[j] = 'C';
        return lp;
      },
      [](const DenseLp &lp, uint32_t seed, const std::vector<double> &lo,
         const std::vector<double> &hi) {
        // The column's whole values in the box (the check's slabs end a hair past a bound).
        DenseLp whole = lp;
        std::vector<double> whole_lo = lo, whole_hi = hi;
        if (const int j = whole_valued_column(seed); j >= 0) {
          whole.var_types[j] = 'I';
          whole_lo[j] = std::ceil(lo[j] - 1e-9);
          whole_hi[j] = std::floor(hi[j] + 1e-9);
          if (whole_lo[j] > whole_hi[j]) return 1e30;
        }
        return enumerated_optimum(whole, whole_lo, whole_hi);
      },
      [](MipBnbContext &ctx, const DenseLp &, uint32_t seed) {
        if (const int j = whole_valued_column(seed); j >= 0)
          ctx.lpdata.col_flags[j] |= kColIntegralValued;
      },
      [](const DenseLp &, uint32_t seed, int j, bool, double, double now) {
        return j == whole_valued_column(seed) && now == std::floor(now);
      }};
  EXPECT_GT(check_random_nodes(this, whole_valued), 3) << "the whole-valued bounds moved";
}

TEST_F(SubtreeNodeFixing, SemicontinuousLevelsKeepEveryPointBetterThanTheCutoff) {
  const NodeCheckKind with_levels{
      plain_random_mip,
      [](const DenseLp &lp, uint32_t seed, const std::vector<double> &lo,
         const std::vector<double> &hi) {
        return optimum_with_levels(lp, lo, hi, levels_of(lp, seed));
      },
      [](MipBnbContext &ctx, const DenseLp &lp, uint32_t seed) {
        const std::vector<int> levels = levels_of(lp, seed);
        ctx.ipdata.int_min_level.assign(ctx.ipdata.int_lower.size(), 0);
        for (size_t j = 0; j < levels.size(); ++j)
          if (levels[j]) ctx.ipdata.int_min_level[ctx.ipdata.int_map[j]] = levels[j];
      },
      [](const DenseLp &lp, uint32_t seed, int j, bool lower, double, double now) {
        const int level = levels_of(lp, seed)[j];
        return level > 0 && now == (lower ? level : 0);
      }};
  EXPECT_GT(check_random_nodes(this, with_levels), 3) << "the levels moved some bounds";
}

// A random MIP with columns 0 to 2 made binaries and two continuous columns after its integer
// columns, each with lower bound 0: the first (x) switched by column 0 (x <= 6 z0, x >= w z0)
// and switched off by column 2 at 0 too (x <= 6 z2), the second (x') switched by column 1
// (x' <= 4 z1, x' >= w z1) and off by column 2 at 1 (x' <= 4 (1 - z2)); w is 1.5, 2 or 2.5 by
// the seed. Every row holds at most one continuous column, so the best continuous values of an
// integer point lie at the ends of their ranges.
constexpr double kSwitchedUpper[2] = {6, 4};

double switched_weight(uint32_t seed) {
  return 1.5 + 0.5 * (seed % 3);
}

DenseLp with_switched_columns(DenseLp lp, std::mt19937 &gen, uint32_t seed) {
  const int ints = static_cast<int>(lp.costs.size());
  for (int j = 0; j < 3; ++j) {
    lp.lower[j] = 0, lp.upper[j] = 1;
    lp.var_types[j] = 'B';
  }
  for (std::vector<double> &row : lp.a) row.resize(ints + 2, 0);
  const double w = switched_weight(seed);
  auto add_row = [&](std::vector<std::pair<int, double>> terms, char type, double rhs) {
    std::vector<double> row(ints + 2, 0);
    for (const auto &[j, a] : terms) row[j] = a;
    lp.a.push_back(row);
    lp.types += type;
    lp.rhs.push_back(rhs);
  };
  for (int k = 0; k < 2; ++k) {
    const int x = ints + k;
    const double u = kSwitchedUpper[k];
    lp.costs.push_back(static_cast<double>(static_cast<int>(gen() % 7) - 3) + 0.5);
    lp.lower.push_back(0);
    lp.upper.push_back(u);
    lp.var_types += 'C';
    add_row({{x, 1}, {k, -u}}, 'L', 0);
    add_row({{x, 1}, {k, -w}}, 'G', 0);
    if (k == 0)
      add_row({{x, 1}, {2, -u}}, 'L', 0);
    else
      add_row({{x, 1}, {2, u}}, 'L', u);
  }
  return lp;
}

DenseLp switched_random_mip(std::mt19937 &gen, uint32_t seed) {
  return with_switched_columns(random_small_mip(gen, RandomMipShape{0, 1, 5, false, true, 2, 2}),
                               gen, seed);
}

// The best objective of a switched random MIP over [lower, upper]: the integer points by
// enumeration, each continuous column at the cheaper end of the range its rows leave it.
double switched_optimum(const DenseLp &lp, uint32_t, const std::vector<double> &lower,
                        const std::vector<double> &upper) {
  const int ints = static_cast<int>(lp.costs.size()) - 2;
  DenseLp int_part = lp;
  int_part.costs.resize(ints);
  int_part.var_types.resize(ints);
  int_part.a.clear(), int_part.types.clear(), int_part.rhs.clear();
  for (size_t i = 0; i < lp.a.size(); ++i) {
    if (lp.a[i][ints] != 0 || lp.a[i][ints + 1] != 0) continue;
    int_part.a.push_back(std::vector<double>(lp.a[i].begin(), lp.a[i].begin() + ints));
    int_part.types += lp.types[i];
    int_part.rhs.push_back(lp.rhs[i]);
  }
  const std::vector<double> int_lower(lower.begin(), lower.begin() + ints),
      int_upper(upper.begin(), upper.begin() + ints);
  double best = 1e30;
  enumerate_feasible_points(int_part, int_lower, int_upper, [&](const std::vector<double> &z,
                                                                double f) {
    for (int x = ints; x < ints + 2; ++x) {
      double lo = lower[x], hi = upper[x];
      for (size_t i = 0; i < lp.a.size(); ++i) {
        const double a = lp.a[i][x];
        if (a == 0) continue;
        double rest = lp.rhs[i];
        for (int j = 0; j < ints; ++j) rest -= lp.a[i][j] * z[j];
        const bool caps = (lp.types[i] == 'L') == (a > 0);
        if (lp.types[i] == 'E' || caps) hi = std::min(hi, rest / a);
        if (lp.types[i] == 'E' || !caps) lo = std::max(lo, rest / a);
      }
      if (lo > hi + 1e-9) return;
      const double c = lp.sense * lp.costs[x];
      f += c * (c > 0 ? lo : hi);
    }
    best = std::min(best, f);
  });
  return best;
}

// The link data the root would keep for a switched random MIP: the two variable-bound pairs and
// both switching literals of each continuous column.
void install_switched_links(MipBnbContext &ctx, const DenseLp &lp, uint32_t seed) {
  const int n = static_cast<int>(lp.costs.size()), x = n - 2;
  ctx.links.bin_links = {{0, x, switched_weight(seed)}, {1, x + 1, switched_weight(seed)}};
  ctx.links.bin_link_of.assign(n, 0);
  ctx.links.bin_link_of[0] = ctx.links.bin_link_of[x] = 1;
  ctx.links.bin_link_of[1] = ctx.links.bin_link_of[x + 1] = 2;
  ctx.lpdata.col_flags[0] |= kColSwitch;
  ctx.lpdata.col_flags[1] |= kColSwitch;
  ctx.branch.col_partner.assign(2 * n, 0);
  ctx.branch.col_partner[x] = 0 + 1;
  ctx.branch.col_partner[n + x] = 2 + 1;
  ctx.branch.col_partner[x + 1] = 1 + 1;
  ctx.branch.col_partner[n + x + 1] = n + 2 + 1;
}

TEST_F(SubtreeNodeFixing, LinkedColumnsKeepEveryPointBetterThanTheCutoff) {
  const NodeCheckKind switched{
      switched_random_mip, switched_optimum, install_switched_links,
      [](const DenseLp &lp, uint32_t, int j, bool lower, double, double) {
        // A continuous column's bound, or the lower bound of a switching literal.
        return lp.var_types[j] == 'C' || (lower && j <= 2);
      },
      480};
  EXPECT_GT(check_random_nodes(this, switched), 5) << "the links moved some bounds";
}

struct SubtreeFixingSearch : ModelFixture {
  zktest::TempFolder folder;
  int fixings = 0;

  // Branch and bound over the loaded model (the fixing is on by default); the incumbent's
  // objective in the model's sense.
  double solve() {
    return run_search(
        model, [](MipBnbContext &) {},
        [this](const MipBnbContext &ctx) {
          fixings += ctx.stats.subtree_fixings;
          return incumbent_objective(ctx);
        });
  }
};

TEST_F(SubtreeFixingSearch, RandomMipsEndAtTheEnumeratedOptimum) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    EXPECT_NEAR(solve(), optimum, 1e-6) << "seed " << seed;
  }
  EXPECT_GT(fixings, 0) << "the fixing tightened bounds at nodes";
}

// The switched random MIPs, each as it is and as its maximising twin, searched with the links
// the root finds: the search ends at the optimum.
TEST_F(SubtreeFixingSearch, SwitchedMipsEndAtTheirOptimum) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 gen(seed);
    DenseLp lp = with_switched_columns(search_test_mip(seed, 8, 5, 3, 5, 9), gen, seed);
    const double optimum = switched_optimum(lp, seed, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    for (int twin = 0; twin < 2; ++twin) {
      if (twin) {
        lp.sense = -lp.sense;
        for (double &c : lp.costs) c = -c;
      }
      fresh();
      load_dense_lp(model, lp);
      EXPECT_NEAR(solve(), lp.sense * optimum, 1e-6) << "seed " << seed << " twin " << twin;
    }
  }
  EXPECT_GT(fixings, 0);
}

TEST_F(SubtreeFixingSearch, PublicInstancesReachTheirOptimum) {
  // egout's root probing closes its gap, so no subtree is searched there.
  const struct {
    const char *name;
    double optimum;
    bool searched;
  } cases[] = {{"p0033", 3089, true}, {"egout", 568.101, false}, {"flugpl", 1201500, true}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    fixings = 0;
    EXPECT_NEAR(solve(), c.optimum, 1e-5 * c.optimum) << c.name;
    if (c.searched) {
      EXPECT_GT(fixings, 0) << c.name;
    }
  }
}

}  // namespace
