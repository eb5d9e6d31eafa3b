// Literal-set branching: the fixed child holds every literal at its bound and the row child gets
// the row "at least one literal leaves its bound", inactive until the search enters the row
// child's subtree; a set holding the branching column leaves both children open; and whole
// searches with the stage on end at the enumerated optimum.
#include "mip/branching/literal_set_branching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/param_blocks.h"
#include "mip/context/node_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/nodes/node_changes.h"
#include "model/cut_pool.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip/solved_root_fixture.h"

namespace {

struct LiteralSetTest : SolvedRootFixture {
  BnbNode &node(int k) { return ctx.tree.pool.nodes[k]; }
  std::vector<int> codes(int n) {
    std::vector<int> out;
    for (int e = node(n).fix_head; e >= 0; e = ctx.tree.pool.bins[e].next)
      out.push_back(ctx.tree.pool.bins[e].code);
    return out;
  }
  int pool_size() {
    int count = 0;
    cutpool_get_status(model, &count, nullptr);
    return count;
  }
};

// Five binaries under a knapsack row, and a general integer.
DenseLp five_binaries() {
  DenseLp lp{{{2, 3, 4, 5, 6, 1}}, "L", {9.5},   {-3, -4, -5, -6, -7, -1}, {0, 0, 0, 0, 0, 0},
             {1, 1, 1, 1, 1, 3},   1,   "BBBBBI"};
  return lp;
}

TEST_F(LiteralSetTest, TheRowChildHoldsTheRowInItsSubtreeAndTheFixedChildTheBounds) {
  ASSERT_NO_FATAL_FAILURE(start(five_binaries()));
  const int root = ctx.tree.root_node, open = ctx.tree.open_count, cuts = pool_size();
  LiteralSetCall call;
  call.node = root;
  call.column = 4;
  call.frac = 0.5;
  call.objective = ctx.relax.snapshot.obj;
  call.root = true;
  call.frac_count = 2;
  const std::vector<int> literals = {0, ~1, 5};  // x0 at 0, x1 at 1, x5 at 0
  LiteralSetChildren made;
  ASSERT_EQ(node_create_literal_set_children(&ctx, call, literals, -1e30, &made), 0);
  ASSERT_EQ(made.made, 1);
  EXPECT_EQ(made.cont, 1) << "the split on x4 follows inside the fixed child";
  ASSERT_EQ(pool_size(), cuts + 1);
  const int k = cuts;
  int length = 0, *cols = nullptr;
  double *coefs = nullptr, rhs = 0;
  char sense = 0;
  int8_t status = 0;
  cutpool_get_cut(model, k, &status, &sense, nullptr, &length, &cols, &coefs, &rhs);
  ASSERT_EQ(length, 3);
  EXPECT_EQ(sense, 'G');
  // x0 - x1 + x5 >= 1 + 0 - 1 + 0: one literal at least leaves its bound.
  EXPECT_NEAR(rhs, 0, 1e-12);
  EXPECT_EQ(std::vector<double>(coefs, coefs + 3), (std::vector<double>{1, -1, 1}));
  EXPECT_EQ(codes(made.row), std::vector<int>{node_local_cut_code(&ctx, k)});
  const int fixed = made.fixed;
  EXPECT_TRUE(node(fixed).flags & kNodeAuxiliary) << "consumed by the split that follows";
  EXPECT_TRUE(node(made.row).flags & kNodeInHeap);
  EXPECT_EQ(ctx.tree.open_count, open + 1);
  // The fixed child (with the node inserted above it for the general integer) holds x0 = 0,
  // x1 = 1, x5 = 0.
  EXPECT_EQ(node(fixed).change.kind, kChangeIntUpper);
  EXPECT_EQ(node(fixed).change.index, 0);
  EXPECT_EQ(codes(fixed), std::vector<int>{1});
  const int above = node(root).child0;
  ASSERT_NE(above, fixed);
  EXPECT_EQ(node(above).child0, fixed);
  EXPECT_EQ(node(above).change.kind, kChangeIntUpper);
  EXPECT_EQ(node(above).change.index, 5);
  EXPECT_EQ(node(above).change.value, 0);
}

// A conflict below the root (single mode): one child, consumed by the split that follows, holds
// the row in its subtree; its bound stays the node's and the relaxations carry the pool's rows.
TEST_F(LiteralSetTest, SingleModeMakesOnlyTheRowChild) {
  ASSERT_NO_FATAL_FAILURE(start(five_binaries()));
  const int root = ctx.tree.root_node, open = ctx.tree.open_count, cuts = pool_size();
  model->cut_rows_flag = 0;
  LiteralSetCall call;
  call.node = root;
  call.column = 4;
  call.frac = 0.5;
  call.objective = ctx.relax.snapshot.obj;
  call.frac_count = 2;
  call.single = true;
  const double before = node(root).bound;
  LiteralSetChildren made;
  ASSERT_EQ(node_create_literal_set_children(&ctx, call, {0, ~1}, before + 7, &made), 0);
  ASSERT_EQ(made.made, 1);
  EXPECT_EQ(made.cont, 1);
  EXPECT_EQ(made.fixed, -1);
  ASSERT_GE(made.row, 0);
  EXPECT_EQ(node(root).child0 == made.row || node(root).child1 == made.row, true);
  EXPECT_FALSE((node(root).flags & kNodeChild0) && (node(root).flags & kNodeChild1));
  EXPECT_TRUE(node(made.row).flags & kNodeAuxiliary);
  EXPECT_EQ(node(made.row).bound, before);
  EXPECT_EQ(ctx.tree.open_count, open);
  ASSERT_EQ(pool_size(), cuts + 1);
  EXPECT_EQ(codes(made.row), std::vector<int>{node_local_cut_code(&ctx, cuts)});
  EXPECT_EQ(model->cut_rows_flag, 1);
}

TEST_F(LiteralSetTest, ASetHoldingTheBranchingColumnLeavesBothChildrenOpen) {
  ASSERT_NO_FATAL_FAILURE(start(five_binaries()));
  const int root = ctx.tree.root_node, open = ctx.tree.open_count;
  LiteralSetCall call;
  call.node = root;
  call.column = 1;
  call.frac = 0.25;
  call.objective = ctx.relax.snapshot.obj;
  call.frac_count = 2;
  call.root = false;  // as below the root: the row child's bound rises
  const double bound = ctx.lpdata.obj_sign * ctx.relax.snapshot.obj + 1.5;
  LiteralSetChildren made;
  ASSERT_EQ(node_create_literal_set_children(&ctx, call, {0, 1}, bound, &made), 0);
  ASSERT_EQ(made.made, 1);
  EXPECT_EQ(made.cont, 0);
  EXPECT_EQ(ctx.tree.open_count, open + 2);
  EXPECT_FALSE(node(made.fixed).flags & kNodeAuxiliary);
  EXPECT_EQ(node(made.row).bound, bound);
  EXPECT_LT(node(made.fixed).bound, bound);
}

// Whole searches with the stage on (bit 0x10000 of the tree presolve level), random MIPs in both
// senses, against enumeration.
struct LiteralSetSearch : ModelFixture {
  int sets = 0;
  double search(const DenseLp &lp) {
    fresh();
    load_dense_lp(model, lp);
    return run_search(
        model, [](MipBnbContext &ctx) { ctx.settings.prelevel_tree |= 0x10000; },
        [this](const MipBnbContext &ctx) {
          sets += ctx.stats.literal_sets;
          return incumbent_objective(ctx);
        });
  }
};

TEST_F(LiteralSetSearch, RandomMipsReachTheEnumeratedOptimum) {
  for (int t = 0; t < 24; ++t) {
    DenseLp lp = search_test_mip(t + 70, 9, 5, 5, 7, 13);
    lp.sense = t % 2 ? -1 : 1;
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    const double best = optimum * lp.sense;
    EXPECT_NEAR(search(lp), best, 1e-6 * (1 + std::fabs(best))) << "case " << t;
  }
  EXPECT_GT(sets, 0);
}

TEST_F(LiteralSetSearch, PublicInstancesReachTheirOptimumWithTheStageOn) {
  zktest::TempFolder folder;
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"egout", 568.101}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    const double got = run_search(
        model, [](MipBnbContext &ctx) { ctx.settings.prelevel_tree |= 0x10000; },
        [this](const MipBnbContext &ctx) {
          sets += ctx.stats.literal_sets;
          return incumbent_objective(ctx);
        });
    EXPECT_NEAR(got, c.optimum, 1e-5 * c.optimum) << c.name;
  }
  EXPECT_GT(sets, 0);
}

}  // namespace
