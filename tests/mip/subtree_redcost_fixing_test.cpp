// Subtree reduced-cost fixing. The rule on set reduced costs: a general integer's range is cut
// to floor(G / (f |r|)) steps (one more when the quotient lies just above a whole number), a
// column whose one step costs more than the widened gap is fixed, a set-packing row adds the
// reduced cost of the column holding its literal on, and a nearly full node pool leaves a node
// below the root alone. Then on random small MIPs at nodes down random paths, against
// enumeration: no point of the node's box better than the cutoff is removed, and leaving the
// node for the root gives back the root's bounds exactly; whole searches with the fixing end at
// the enumerated optimum.
#include "mip/subtree_redcost_fixing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/timestamp.h"
#include "mip/bnb_context.h"
#include "mip/bnb_setup.h"
#include "mip/bound_change_nodes.h"
#include "mip/context_release.h"
#include "mip/node_select.h"
#include "mip/redcost_gap.h"
#include "mip/relax_solve.h"
#include "mip/root_bookkeeping.h"
#include "mip/tree_path.h"
#include "mip/tree_setup.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip/tree_fixture.h"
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
    ctx.relax.snapshot.x.assign(4, 0);
    for (int j = 0; j < 4; ++j)
      if (dj[j] < 0) ctx.relax.snapshot.x[j] = upper(j);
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

// x0 in [0, 10] semicontinuous with a level: an upper bound the reduced cost leaves below the
// level falls to 0, a lower bound below it rises to it; bounds at or beyond the level stand.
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
  for (const auto &c : cases) {
    fresh();
    ctx.ipdata.int_min_level.assign(ctx.ipdata.int_lower.size(), 0);
    ctx.ipdata.int_min_level[ctx.ipdata.int_map[0]] = c.level;
    fix(2.5, 0.99, {c.r, 0, 0, 0}, root);
    EXPECT_EQ(lower(0), c.lower) << "level " << c.level << " r " << c.r;
    EXPECT_EQ(upper(0), c.upper) << "level " << c.level << " r " << c.r;
  }
}

TEST(TreeRedcostFactor, FollowsTheGapTheDualsAndTheObjectiveStep) {
  MipBnbContext ctx;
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
  MipBnbContext ctx;
  int root = -1;

  void TearDown() override {
    bandb_free_context(&ctx);
    ctx = MipBnbContext{};
    ModelFixture::TearDown();
  }

  bool build(const DenseLp &lp) {
    load_dense_lp(model, lp);
    BnbSetupArgs args;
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

// Random small MIPs at nodes down random paths, against enumeration: no point of the node's box
// better than the cutoff is removed, and leaving the node for the root gives back the root's
// bounds exactly. With levels, one general integer column of lower bound 0 is semicontinuous
// (0 or at least 2 or 3), and the points of the enumeration are those of the semicontinuous
// model. Returns the tightenings of such columns that ended at 0 or at the level.
int check_random_nodes(SubtreeNodeFixing *t, bool with_levels) {
  MipBnbContext &ctx = t->ctx;
  const RandomMipShape shape{0, 1, 5, false, true, 2, 2};
  const double deltas[] = {0.25, 1, 2, 5};
  int tightened = 0, below_root = 0, level_bounds = 0;
  for (uint32_t seed = 1; seed <= 160; ++seed) {
    std::mt19937 gen(seed);
    const DenseLp lp = random_small_mip(gen, shape);
    std::vector<int> levels(lp.costs.size(), 0);
    if (with_levels) {
      for (size_t j = 0; j < levels.size(); ++j)
        if (lp.lower[j] == 0 && lp.upper[j] >= 3) {
          levels[j] = 2 + static_cast<int>(seed % 2);
          break;
        }
    }
    const double optimum = optimum_with_levels(lp, lp.lower, lp.upper, levels);
    if (optimum >= 1e30) continue;
    t->fresh();
    if (!t->build(lp)) continue;
    SolverModel *model = t->model;
    const int root = t->root;
    if (with_levels) {
      ctx.ipdata.int_min_level.assign(ctx.ipdata.int_lower.size(), 0);
      for (size_t j = 0; j < levels.size(); ++j)
        if (levels[j]) ctx.ipdata.int_min_level[ctx.ipdata.int_map[j]] = levels[j];
    }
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
        return level_bounds;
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
    // Every point of the box that the fixing removed lies in one of these slabs.
    for (int j = 0; j < model->num_cols; ++j) {
      EXPECT_GE(new_lower[j], lower[j]) << "seed " << seed;
      EXPECT_LE(new_upper[j], upper[j]) << "seed " << seed;
      std::vector<double> lo = lower, hi = upper;
      if (new_lower[j] > lower[j]) {
        hi[j] = new_lower[j] - 1;
        EXPECT_GE(optimum_with_levels(lp, lo, hi, levels), cutoff - 1e-9)
            << "seed " << seed << " col " << j;
        level_bounds += levels[j] > 0 && new_lower[j] == levels[j];
      }
      lo = lower, hi = upper;
      if (new_upper[j] < upper[j]) {
        lo[j] = new_upper[j] + 1;
        EXPECT_GE(optimum_with_levels(lp, lo, hi, levels), cutoff - 1e-9)
            << "seed " << seed << " col " << j;
        level_bounds += levels[j] > 0 && new_upper[j] == 0;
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
  return level_bounds;
}

TEST_F(SubtreeNodeFixing, NoPointBetterThanTheCutoffLeavesTheNodesBox) {
  check_random_nodes(this, false);
}

TEST_F(SubtreeNodeFixing, SemicontinuousLevelsKeepEveryPointBetterThanTheCutoff) {
  EXPECT_GT(check_random_nodes(this, true), 3) << "the levels moved some bounds";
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

TEST_F(SubtreeFixingSearch, PublicInstancesReachTheirOptimum) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"egout", 568.101}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    fixings = 0;
    EXPECT_NEAR(solve(), c.optimum, 1e-5 * c.optimum) << c.name;
    EXPECT_GT(fixings, 0) << c.name;
  }
}

}  // namespace
