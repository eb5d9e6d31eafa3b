// The branching step's richer children: a fixing chain gives one child with every fixing and one
// reversing child per fixing whose reversal is not proven infeasible, reversing children keep the
// node's bound (their estimates were measured with more fixings than they hold), a full dive list
// sends every child to the heap, a row split makes an inequality an equation only through its
// marker; and whole solves of random set-packing models, where fixing sets and row dives are
// tried, reach the optimum enumeration finds.
#include "mip/branching/branch_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "mip/branching/fixing_chain.h"
#include "mip/branching/row_dive.h"
#include "mip/branching/tentative_child.h"
#include "mip/context/node_pool.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/random_packing_mip.h"
#include "tests/mip/search_run.h"
#include "tests/mip/solved_root_fixture.h"

namespace {

struct FixingChainTest : SolvedRootFixture {
  int root() const { return ctx.tree.root_node; }
  BnbNode &node(int k) { return ctx.tree.pool.nodes[k]; }
  std::vector<int> codes(int n) {
    std::vector<int> out;
    for (int e = node(n).fix_head; e >= 0; e = ctx.tree.pool.bins[e].next)
      out.push_back(ctx.tree.pool.bins[e].code);
    return out;
  }
};

// Three binaries in one packing row, and an equation of two more.
DenseLp packing_model() {
  return DenseLp{{{1, 1, 1, 0, 0}, {0, 0, 0, 1, 1}},
                 "LE",
                 {1, 1},
                 {-1, -1, -1, 1, 2},
                 {0, 0, 0, 0, 0},
                 {1, 1, 1, 1, 1},
                 1,
                 "BBBBB"};
}

TEST_F(FixingChainTest, AnInfeasibleSecondReversalLeavesOneReversingChild) {
  ASSERT_NO_FATAL_FAILURE(start(packing_model()));
  const int open = ctx.tree.open_count;
  std::vector<int> list = {~0, 1};
  std::vector<double> est = {-0.5, 1e30};
  ASSERT_EQ(node_create_fixing_chain(&ctx, root(), 2, 2, list.data(), -0.8, est.data(), -1), 0);
  const int d = node(root()).child0, b = node(root()).child1;
  EXPECT_EQ(ctx.tree.open_count, open + 2);
  EXPECT_EQ(node(d).change.kind, kChangeIntLower);  // x0 = 1
  EXPECT_EQ(node(d).change.index, 0);
  EXPECT_EQ(codes(d), std::vector<int>{~1});  // x1 = 0
  EXPECT_FALSE(node(b).flags & kNodeAuxiliary);
  EXPECT_EQ(node(b).change.kind, kChangeIntUpper);  // x0 = 0
  EXPECT_EQ(node(b).change.index, 0);
  EXPECT_FALSE(node(b).flags & (kNodeChild0 | kNodeChild1));
}

TEST_F(FixingChainTest, ReversingChildrenKeepTheNodesBoundAndAFullDiveListSendsAllToTheHeap) {
  ASSERT_NO_FATAL_FAILURE(start(packing_model()));
  ctx.tree.dive_count[0] = 3;
  const double bound = node(root()).bound;
  std::vector<int> list = {0, 1, 2};
  std::vector<double> est = {5, 6, 7};
  ASSERT_EQ(node_create_fixing_chain(&ctx, root(), 2, 3, list.data(), -0.5, est.data(), -1), 0);
  const int d = node(root()).child0, b = node(root()).child1;
  EXPECT_TRUE(node(d).flags & kNodeInHeap);
  EXPECT_TRUE(node(b).flags & kNodeAuxiliary);
  // B holds R0 (x0 back to 1) and a placeholder holding R1 and R2.
  const int r0 = node(b).child0, p0 = node(b).child1;
  EXPECT_EQ(node(r0).change.kind, kChangeIntLower);
  EXPECT_EQ(node(r0).change.index, 0);
  EXPECT_TRUE(node(p0).flags & kNodeAuxiliary);
  const int r1 = node(p0).child0, r2 = node(p0).child1;
  EXPECT_EQ(node(r1).change.index, 1);
  EXPECT_EQ(node(r2).change.index, 2);
  for (int r : {r0, r1, r2}) {
    EXPECT_TRUE(node(r).flags & kNodeInHeap);
    EXPECT_EQ(node(r).bound, bound) << "a reversing child's bound stays the node's";
  }
  EXPECT_FLOAT_EQ(node(r2).estimate, 8);
  EXPECT_EQ(ctx.tree.dive_count[0], 3);
}

TEST_F(FixingChainTest, ARowSplitMakesOnlyAnInequalityAnEquation) {
  ASSERT_NO_FATAL_FAILURE(start(packing_model()));
  const int n = model->num_cols;
  for (int row : {0, 1}) {
    const int node_before = ctx.tree.pool.used;
    const int parent = root();
    node(parent).flags &= static_cast<uint8_t>(~(kNodeChild0 | kNodeChild1));
    std::vector<int> list1 = row == 0 ? std::vector<int>{0, 1} : std::vector<int>{3};
    std::vector<int> list2 = row == 0 ? std::vector<int>{2, n + 0} : std::vector<int>{4, n + 1};
    ASSERT_EQ(node_create_row_split(&ctx, parent, 1, static_cast<int>(list1.size()),
                                    static_cast<int>(list2.size()), list1.data(), list2.data(),
                                    -1, row),
              0);
    EXPECT_GT(ctx.tree.pool.used, node_before);
    const int s = node(parent).child0, t = node(parent).child1;
    EXPECT_EQ(node(s).change.kind, kChangeFixingsOnly);
    bool marker = false;
    for (int code : codes(s)) marker |= code == n + row;
    EXPECT_EQ(marker, row == 0) << "row " << row;
    EXPECT_FALSE(codes(t).empty());
  }
}

// A dive along a packing row of six binaries, two covering rows keeping two of them at 1/3: the
// dive's fixing of x0 leaves them fractional, the trial of x1 at 1 empties the second covering
// row, so x1 = 0 is appended with an infeasible reversal and the dive ends. Every fixing lies in
// the row and moves its column to 0, no column twice; the node's bounds are back afterwards. A
// row of two free binaries is never dived.
DenseLp covered_packing_model() {
  return DenseLp{{{1, 1, 1, 1, 1, 1}, {0, 3, 3, 0, 0, 0}, {0, 0, 0, 3, 3, 0}},
                 "LGG",
                 {1, 1, 1},
                 {1, 1, 1, 1, 1, 1},
                 {0, 0, 0, 0, 0, 0},
                 {1, 1, 1, 1, 1, 1},
                 1,
                 "BBBBBB"};
}

TEST_F(FixingChainTest, ADiveAddsFixingsOfItsRowInTheDiveDirection) {
  ASSERT_NO_FATAL_FAILURE(start(covered_packing_model()));
  TentativeScratch s;
  ASSERT_EQ(node_tentative_size_scratch(&ctx, &s), 0);
  const std::vector<int> lower = ctx.ipdata.int_lower, upper = ctx.ipdata.int_upper;
  const std::vector<double> model_upper(model->upper, model->upper + model->num_cols);
  std::vector<int> list(8, 0);
  std::vector<double> est(8, 0);
  list[0] = 0;
  int len = 1, frac = 0, solved = 0, err = 0;
  double obj = 0;
  node_row_dive(&ctx, 0, ctx.relax.snapshot.obj, 0, &len, list.data(), est.data(), &obj, &frac,
                &solved, &err, &s);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(solved, 1);
  ASSERT_EQ(len, 2) << "the dive added one fixing";
  EXPECT_EQ(est[1], 1e30) << "its reversal is infeasible";
  std::vector<int> seen;
  for (int k = 0; k < len; ++k) {
    EXPECT_GE(list[k], 0) << "a column of the row dives to 0";
    EXPECT_LT(list[k], 6) << "only columns of the row";
    for (int c : seen) EXPECT_NE(c, list[k]);
    seen.push_back(list[k]);
  }
  EXPECT_EQ(ctx.ipdata.int_lower, lower);
  EXPECT_EQ(ctx.ipdata.int_upper, upper);
  EXPECT_EQ(std::vector<double>(model->upper, model->upper + model->num_cols), model_upper);
  // Row 1 holds two free binaries: no dive, no solve.
  const int solves = ctx.relax.relax_solves;
  len = 1;
  list[0] = 1;
  node_row_dive(&ctx, 1, ctx.relax.snapshot.obj, 0, &len, list.data(), est.data(), &obj, &frac,
                &solved, &err, &s);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(solved, 0);
  EXPECT_EQ(ctx.relax.relax_solves, solves);
}

// Branch-and-bound searches of random models (set-packing rows with nearly equal costs and a
// knapsack row, where the plain split's children seldom decide anything, and general small MIPs)
// with each stage on, against enumeration; on public files the stages' counters show that
// they ran.
struct BranchStepSearch : ModelFixture {
  BnbSearchStats stats;
  double search(const DenseLp &lp, int bits) {
    fresh();
    load_dense_lp(model, lp);
    return run_search(
        model, [bits](MipBnbContext &ctx) { ctx.settings.prelevel_tree |= bits; },
        [this](const MipBnbContext &ctx) {
          const BnbSearchStats &s = ctx.stats;
          stats.fixing_sets += s.fixing_sets;
          stats.fixing_set_conflicts += s.fixing_set_conflicts;
          stats.row_dive_branchings += s.row_dive_branchings;
          stats.presolved_children += s.presolved_children;
          return incumbent_objective(ctx);
        });
  }
};


// The bits of the tree presolve level that switch the stages on: child presolve, fixing sets,
// row dives.
constexpr int kStageBits[] = {0x1000, 0x2000, 0x4000, 0x7000};

TEST_F(BranchStepSearch, RandomMipsReachTheEnumeratedOptimumWithEachStage) {
  std::mt19937 gen(20261229);
  for (int t = 0; t < 24; ++t) {
    const DenseLp lp = t % 2 ? random_packing_mip(gen) : search_test_mip(t + 1, 8, 5, 3, 5, 9);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    const double best = optimum * lp.sense;
    for (int bits : kStageBits)
      EXPECT_NEAR(search(lp, bits), best, 1e-6 * (1 + std::fabs(best)))
          << "case " << t << " bits " << bits;
  }
}

TEST_F(BranchStepSearch, PublicInstancesReachTheirOptimumWithTheStagesOn) {
  zktest::TempFolder folder;
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"egout", 568.101}, {"bell5", 8966406.49}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    const double got = run_search(
        model, [](MipBnbContext &ctx) { ctx.settings.prelevel_tree |= 0x7000; },
        [this](const MipBnbContext &ctx) {
          stats.fixing_sets += ctx.stats.fixing_sets;
          stats.presolved_children += ctx.stats.presolved_children;
          return incumbent_objective(ctx);
        });
    EXPECT_NEAR(got, c.optimum, 1e-5 * c.optimum) << c.name;
  }
  EXPECT_GT(stats.fixing_sets, 0);
}

}  // namespace
