// The tree reordering after a pruned node: searches with it on reach the enumerated optimum of
// random small MIPs and the published optimum of public files, while it places opposite
// decisions in their trees; on a small tree its reduced-cost proofs delete the sibling a cutoff
// leaves nothing in and make the opposite decision global, and the bound those proofs rest on
// never passes the optimum of a box.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "mip/branching/tree_reorder.h"
#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/reduced_cost_data.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip/tree_fixture.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Integers x0, x1, x2 in [0, 3] with costs 1, 1, 2 under a row that never binds. The reduced
// costs recorded for the proofs are the costs with dual value 0 (the dual solution y = 0), so the
// bound of a box is x0 + x1 + 2 x2 at its lower bounds.
DenseLp reorder_mip() {
  return DenseLp{{{1, 1, 1}}, "L", {9}, {1, 1, 2}, {0, 0, 0}, {3, 3, 3}, 1, "III"};
}

// The tree root -> P (x0 >= 2, sibling x0 <= 1) -> N (x1 >= 2, sibling S: x1 <= 1), the working
// model at N, which the search has just pruned.
struct ReorderTree : TreeFixture {
  int root = -1, p = -1, n = -1, s = -1;

  void SetUp() override {
    TreeFixture::SetUp();
    build(reorder_mip());
    root = add_node(-1);
    p = add_node(root, int_lower(0, 2, 0));
    add_node(root, int_upper(0, 1, 3));
    n = add_node(p, int_lower(1, 2, 0));
    s = add_node(p, int_upper(1, 1, 3));
    for (const int node : {root, p, n, s}) ctx.tree.pool.nodes[node].bound = 0;
    ctx.tree.root_node = root;
    ASSERT_EQ(node_switch_path(root, n, &ctx, nullptr), 0);
    ctx.tree.cur_node = ctx.tree.last_node = n;
    ctx.tree.pool.nodes[n].flags |= kNodeAuxiliary;
    ctx.settings.tree_reorder_level = 1;
    ctx.outcome.mip_status = 3;
    ctx.rcdata.root_rc = {1, 1, 2};
    ctx.rcdata.root_dual_value = 0;
    ctx.rcdata.rc_data_valid = 1;
  }

  // The passes the node outcome makes on N against `cutoff`; the number with a result of 1.
  int reorder(double cutoff) {
    ctx.incumbent.incumbent_obj = cutoff;
    int again = 1, placed = 0;
    while (again) {
      int error = 0;
      placed += bandb_reorder_after_prune(&ctx, n, 0, &error, &again);
      EXPECT_EQ(error, 0);
    }
    return placed;
  }

  bool live_child(int node, int child) const {
    const BnbNode &x = ctx.tree.pool.nodes[node];
    return ((x.flags & kNodeChild0) && x.child0 == child) ||
           ((x.flags & kNodeChild1) && x.child1 == child);
  }
  int lower(int j) const { return ctx.ipdata.int_lower[int_pos(j)]; }
  int upper(int j) const { return ctx.ipdata.int_upper[int_pos(j)]; }
};

TEST_F(ReorderTree, ReducedCostsDeleteWhatTheCutoffLeavesNothingIn) {
  const struct {
    double cutoff;
    bool sibling_kept;    // P's box bounds at 2: below 2 S holds nothing better
    int global_x1_upper;  // x1 >= 2 bounds at 2 wherever it holds: below 2 it goes for good
    int placed;
  } cases[] = {
      {1.5, false, 1, 1},  // S deleted, then x1 <= 1 made global above P
      {1.9, false, 1, 1},
      {2.5, true, 3, 0},  // N's own box bounds at 4, but neither P's nor x1 >= 2 alone
      {3.5, true, 3, 0},
  };
  for (const auto &c : cases) {
    fresh();
    const int placed = reorder(c.cutoff);
    EXPECT_EQ(placed, c.placed) << "cutoff " << c.cutoff;
    EXPECT_EQ(live_child(p, s), c.sibling_kept) << "cutoff " << c.cutoff;
    EXPECT_EQ(ctx.node.col_upper[1], c.global_x1_upper) << "cutoff " << c.cutoff;
    EXPECT_EQ(ctx.stats.reorder_cost_deletions, c.sibling_kept ? 0 : 1);
    if (c.sibling_kept) {
      EXPECT_EQ(ctx.tree.cur_node, n) << "the model is back at N";
      EXPECT_EQ(lower(0), 2);
      EXPECT_EQ(lower(1), 2);
    } else {
      EXPECT_EQ(ctx.tree.cur_node, root) << "the model stands where the decision went global";
      EXPECT_EQ(lower(0), 0);
      EXPECT_EQ(upper(1), 1);
    }
  }
}

// A node deep below the level's reach (depth 51 > 5 x 10 at level 10, a few fractional columns)
// is walked only with the root's reduced costs, and then by them alone: they still delete S and
// make x1 <= 1 global; without them the tree stays as it was.
TEST_F(ReorderTree, ADeepNodeIsWalkedOnlyWithReducedCosts) {
  for (const bool costs : {true, false}) {
    fresh();
    ctx.settings.tree_reorder_level = 10;
    ctx.tree.pool.nodes[n].depth = 51;
    ctx.tree.pool.nodes[n].frac_count = 3;
    ctx.rcdata.rc_data_valid = costs;
    EXPECT_EQ(reorder(1.5), costs ? 1 : 0) << "costs " << costs;
    EXPECT_EQ(live_child(p, s), !costs) << "costs " << costs;
    EXPECT_EQ(ctx.node.col_upper[1], costs ? 1 : 3) << "costs " << costs;
    EXPECT_EQ(ctx.tree.cur_node, costs ? root : n) << "costs " << costs;
  }
}

// The random MIP of `seed` with every integer column moved up by 2 to 4 (rows and bounds alike),
// so that columns rest at positive lower bounds; `sense` -1 makes it the maximising twin.
DenseLp shifted_mip(uint32_t seed, int sense) {
  DenseLp lp = search_test_mip(seed, 8, 5, 3, 7, 11);
  const size_t n = lp.costs.size();
  for (size_t j = 0; j < n; ++j) {
    const double k = 2 + (seed + j) % 3;
    lp.lower[j] += k;
    lp.upper[j] += k;
    for (size_t i = 0; i < lp.a.size(); ++i) lp.rhs[i] += lp.a[i][j] * k;
    if (lp.var_types[j] == 'B') lp.var_types[j] = 'I';
  }
  if (sense < 0) {
    lp.sense = -1;
    for (double &c : lp.costs) c = -c;
  }
  return lp;
}

struct ReorderSearch : ModelFixture {
  zktest::TempFolder folder;
  int placements = 0;

  // Branch and bound with the reordering at `level` (0 off); the incumbent's objective.
  double solve(int level) {
    return run_search(
        model, [level](MipBnbContext &ctx) { ctx.settings.tree_reorder_level = level; },
        [this](const MipBnbContext &ctx) {
          placements += ctx.stats.reorder_placements;
          return incumbent_objective(ctx);
        });
  }
};

TEST_F(ReorderSearch, RandomMipsEndAtTheEnumeratedOptimum) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const DenseLp lp = search_test_mip(seed, 9, 6, 3, 7, 11);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    for (const int level : {1, 10}) {
      fresh();
      load_dense_lp(model, lp);
      EXPECT_NEAR(solve(level), optimum, 1e-6) << "seed " << seed << " level " << level;
    }
  }
  EXPECT_GT(placements, 0) << "the reordering placed opposite decisions";
}

// Columns resting at positive lower bounds, minimising and maximising.
TEST_F(ReorderSearch, ShiftedMipsAndTheirTwinsEndAtTheEnumeratedOptimum) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (const int sense : {1, -1}) {
      const DenseLp lp = shifted_mip(seed, sense);
      const double optimum = sense * enumerated_optimum(lp, lp.lower, lp.upper);
      fresh();
      load_dense_lp(model, lp);
      EXPECT_NEAR(solve(10), optimum, 1e-6) << "seed " << seed << " sense " << sense;
    }
  }
  EXPECT_GT(placements, 0);
}

// The Lagrangian bound of the root's reduced costs over random boxes of the root's box against
// the enumerated optimum of each box (in the minimising sense). With the relaxation's objective
// in place of the recorded dual value, the columns resting at positive lower bounds would count
// twice and lift the bound past the optimum.
TEST_F(ReorderSearch, CostBoundNeverPassesTheOptimumOfABox) {
  std::mt19937 gen(7);
  int boxes = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    for (const int sense : {1, -1}) {
      const DenseLp lp = shifted_mip(seed, sense);
      fresh();
      load_dense_lp(model, lp);
      run_search(
          model, [](MipBnbContext &) {},
          [&](MipBnbContext &ctx) {
            const BnbReducedCostData &d = ctx.rcdata;
            if (!d.rc_data_valid) return 0;
            BbIpData &ip = ctx.ipdata;
            for (int trial = 0; trial < 20; ++trial) {
              std::vector<double> lower(lp.lower), upper(lp.upper);
              for (int p = 0; p < ip.int_col_count; ++p) {
                const int j = ip.int_col_list[p];
                std::uniform_int_distribution<int> pick(int(lp.lower[j]), int(lp.upper[j]));
                const int a = pick(gen), b = pick(gen);
                lower[j] = std::min(a, b), upper[j] = std::max(a, b);
                ip.int_lower[p] = int(lower[j]), ip.int_upper[p] = int(upper[j]);
              }
              double bound = 0;
              if (!bandb_box_lagrangian_value(&ctx, d.root_rc.data(), d.root_dual_value,
                                              ctx.node.col_lower.data(), ctx.node.col_upper.data(),
                                              &bound))
                continue;
              ++boxes;
              EXPECT_LE(bound, enumerated_optimum(lp, lower, upper) + 1e-6)
                  << "seed " << seed << " sense " << sense << " box " << trial;
            }
            return 0;
          });
    }
  }
  EXPECT_GT(boxes, 500);
}

TEST_F(ReorderSearch, PublicInstancesReachTheirOptimum) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"stein27", 18}, {"egout", 568.101}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    EXPECT_NEAR(solve(10), c.optimum, 1e-5 * c.optimum) << c.name;
  }
  EXPECT_GT(placements, 0);
}

}  // namespace
