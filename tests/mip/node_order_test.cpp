// Node order: the comparators' rules (benign last, the incumbent's sibling, the cutoff band,
// the depth preference around the reference bound), the comparator of each selection rule, the
// active-node switch and its way back, the end of long dives, and the score orders.
#include "mip/nodes/node_order.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/mip/tree_fixture.h"

namespace {

// Pairs of bare nodes, built by value, go to the comparators after a test has set the fields of
// ctx that its rule depends on. A comparator returns 1 when its left node goes first, and 0 when
// it does not, so several tests ask again with the nodes swapped. The switch and dive tests work
// on an initialised heap instead, and read back the comparator, counters, counts and flags the
// calls leave behind. In the switch tests the state carries over from one call to the next, so the
// order of the steps matters.
constexpr double kInf = 1e30;

// x0 integer in [0, 10], x1 binary.
DenseLp two_columns() {
  // The row x0 + x1 <= 20 cannot bind, because the bounds allow at most 10 + 1 = 11.
  return DenseLp{{{1, 1}}, "L", {20}, {1, 1}, {0, 0}, {10, 1}, 1, "IB"};
}

struct OrderTest : TreeFixture {
  void SetUp() override {
    TreeFixture::SetUp();
    build(two_columns());
  }
  // Every node gets parent 0, so any two made here are siblings. That is what lets the incumbent
  // rule apply to a pair that is never stored in the pool.
  BnbNode make(double bound, int depth = 1, uint8_t flags = 0) {
    BnbNode n{};
    n.parent = 0;
    n.bound = bound;
    n.depth = depth;
    n.flags = flags;
    n.frac_count = 1;
    return n;
  }
};

const NodeCmp kAll[] = {node_cmp_bound_depth, node_cmp_worst_bound, node_cmp_estimate,
                        node_cmp_worst_estimate, node_cmp_bound_shallow};

TEST_F(OrderTest, BenignNodesGoLastExceptUnderBoundAndDepth) {
  for (NodeCmp cmp : kAll) {
    // This comparator has no benign rule and goes by the bound, which the last check of the test
    // shows: -5 beats 0 although the node is benign.
    if (cmp == node_cmp_bound_depth) continue;
    // The benign bound lies below, at and above the plain node's 0, so neither a smallest-first
    // nor a largest-first order could give the same answers by itself.
    for (double benign_bound : {-5.0, 0.0, 5.0}) {
      const BnbNode benign = make(benign_bound, 1, kNodeBenign), plain = make(0);
      EXPECT_EQ(cmp(benign, plain, ctx.tree.pool), 0);
      EXPECT_EQ(cmp(plain, benign, ctx.tree.pool), 1);
    }
  }
  EXPECT_EQ(node_cmp_bound_depth(make(-5, 1, kNodeBenign), make(0), ctx.tree.pool), 1);
}

TEST_F(OrderTest, SiblingHoldingTheIncumbentGoesFirst) {
  ctx.tree.pool.branchdir = 3;
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_x = {5, 0};
  // Equal bounds and depths leave only the branching changes to tell the two apart. The incumbent
  // has x0 = 5, which x0 >= 4 admits and x0 <= 3 excludes, so the up node has to win from either
  // side.
  BnbNode down = make(7), up = make(7);
  down.change = int_upper(0, 3);
  up.change = int_lower(0, 4);
  for (NodeCmp cmp :
       {node_cmp_bound_depth, node_cmp_worst_bound, node_cmp_bound_shallow, node_cmp_estimate}) {
    EXPECT_EQ(cmp(up, down, ctx.tree.pool), 1);
    EXPECT_EQ(cmp(down, up, ctx.tree.pool), 0);
  }
}

TEST_F(OrderTest, WorstBoundKeepsNodesNearTheCutoffBack) {
  ctx.incumbent.incumbent_obj = 100;
  ctx.settings.relopttol = 1e-6;  // band from 100 - 1e-6 * 101 * 50 = 99.99495
  const struct {
    double left, right;
    // Outside the band the larger bound goes first: 99.99 is below 99.99495 and beats 80. A node
    // inside it loses that advantage, so 99.999 goes behind 80. With both inside, 99.996 does not
    // go ahead of 99.999.
    int first;
  } cases[] = {{99.999, 80, 0}, {80, 99.999, 1}, {99.99, 80, 1}, {99.996, 99.999, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(node_cmp_worst_bound(make(c.left, 2), make(c.right, 3), ctx.tree.pool), c.first)
        << c.left << " vs " << c.right;
  }
}

TEST_F(OrderTest, EqualBoundsPreferDepthByReferenceBound) {
  ctx.tree.pool.ref_bound = 10;
  const struct {
    double bound;
    // At or below the reference bound of 10 the shallower node goes first, so bounds 10 and 5 pick
    // depth 3; above it, bound 11 picks depth 8.
    int first_depth;
  } cases[] = {{10, 3}, {5, 3}, {11, 8}};
  for (const auto &c : cases) {
    const BnbNode shallow = make(c.bound, 3), deep = make(c.bound, 8);
    const int shallow_first = node_cmp_bound_depth(shallow, deep, ctx.tree.pool);
    const int deep_first = node_cmp_bound_depth(deep, shallow, ctx.tree.pool);
    // Asking in both directions proves that exactly one of the two nodes wins, which a comparator
    // that returned 0 for equal bounds would fail.
    EXPECT_EQ(shallow_first, c.first_depth == 3) << c.bound;
    EXPECT_EQ(deep_first, c.first_depth == 8) << c.bound;
  }
  // Depth only breaks ties: bound 1 goes before bound 2 whatever the depths are.
  EXPECT_EQ(node_cmp_bound_depth(make(1, 8), make(2, 3), ctx.tree.pool), 1);
}

TEST_F(OrderTest, EstimateOrdersBySumAndThenDepth) {
  BnbNode a = make(5, 2), b = make(4, 2);
  // The sums are 5 + 1 = 6 for a and 4 + 3 = 7 for b. The estimate order takes the smaller sum and
  // the worst-estimate order the larger, although b has the smaller bound.
  a.estimate = 1;
  b.estimate = 3;
  EXPECT_EQ(node_cmp_estimate(a, b, ctx.tree.pool), 1);
  EXPECT_EQ(node_cmp_worst_estimate(b, a, ctx.tree.pool), 1);
  b.estimate = 2;  // equal sums: the deeper first
  b.depth = 4;
  EXPECT_EQ(node_cmp_estimate(b, a, ctx.tree.pool), 1);
  // On the tie at 6 the worst-estimate order does not put the deeper node first, unlike the
  // estimate order.
  EXPECT_EQ(node_cmp_worst_estimate(b, a, ctx.tree.pool), 0);
}

TEST_F(OrderTest, SelectionRuleChoosesTheComparator) {
  const struct {
    int rule;
    NodeCmp cmp;
  } cases[] = {{0, node_cmp_bound_depth}, {1, node_cmp_bound_depth},    {2, node_cmp_worst_bound},
               {3, node_cmp_bound_depth}, {4, node_cmp_bound_depth},    {5, node_cmp_estimate},
               {6, node_cmp_estimate},    {7, node_cmp_worst_estimate}, {9, node_cmp_bound_depth},
               {-1, node_cmp_bound_depth}};
  // Rules 9 and -1 get the bound and depth order too, so a rule number outside the range still
  // yields a usable comparator.
  for (const auto &c : cases) EXPECT_EQ(node_cmp_for_rule(c.rule), c.cmp) << c.rule;
}

TEST_F(OrderTest, ActiveNodeSwitchAndBack) {
  ASSERT_EQ(heap_init(&ctx.tree.open_heap, node_cmp_bound_depth, nullptr, 0), 0);
  ctx.tree.node_cmp = node_cmp_bound_depth;
  ctx.settings.anodes_switch_df = 50000;
  NodeOrderCounters counters{3, 0, 0, 0, 0, 0, 0, 1, 0.1};
  const struct {
    int open;
    NodeCmp cmp;
    // The limits differ by direction: the order leaves at more than 50000 open nodes and returns
    // only below 45000, nine tenths of that. Between them the current order stays, which keeps a
    // count hovering near the limit from switching back and forth.
    int state;
  } steps[] = {{50000, node_cmp_bound_depth, 3},
               {50001, node_cmp_worst_bound, 1},
               {45000, node_cmp_worst_bound, 1},
               {44999, node_cmp_bound_depth, 3}};
  for (const auto &s : steps) {
    ctx.tree.open_count = s.open;
    // The call returns 0 even on the steps that change the comparator, so its result cannot be
    // used to detect this kind of switch.
    EXPECT_EQ(bandb_switch_node_order(&ctx, &counters), 0);
    EXPECT_EQ(ctx.tree.node_cmp, s.cmp) << s.open;
    EXPECT_EQ(counters.state, s.state) << s.open;
  }
}

// Under rule 4 a crowded tree leaves the bound order for the worst-bound order; once the
// counters restart, the next dive end keeps that order instead of measuring against the start
// of the search and turning straight back (which rebuilt the heap at every dive end).
TEST_F(OrderTest, APeriodicSwitchHoldsOnceItsCountersRestart) {
  ASSERT_EQ(heap_init(&ctx.tree.open_heap, node_cmp_bound_depth, nullptr, 0), 0);
  ctx.tree.node_cmp = node_cmp_bound_depth;
  ctx.settings.anodes_switch_df = -1;
  ctx.settings.nodeselrule = 4;
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_user_obj = 100;
  ctx.bounds.best_bound = 99;
  ctx.tree.open_count = 6000;
  ctx.stats.branch_count = 10000;
  ctx.stats.lp_count = 20000;
  NodeOrderCounters counters{3, 6000, 0, 0, 0, 0, 0, 1, 0.1};
  ASSERT_EQ(bandb_switch_node_order(&ctx, &counters), 1);
  EXPECT_EQ(ctx.tree.node_cmp, node_cmp_worst_bound);
  // State 5 sets this worst-bound order apart from the one the active-node limit brings, which is
  // state 1.
  EXPECT_EQ(counters.state, 5);

  // The restart follows a switch that returned 1, and moves the marks to the present counts of
  // 20000 LPs and 10000 branches.
  bandb_restart_order_counters(&ctx, &counters);
  EXPECT_EQ(counters.lp_at_switch, 20000);
  EXPECT_EQ(counters.branches_at_switch, 10000);
  EXPECT_EQ(counters.switch_count, 1);
  EXPECT_EQ(counters.prefer_depth, 1);  // toggled only when a bound order is back
  // The gap is 100 - 99 = 1 over 100 + 1, and a third of that is stored.
  EXPECT_DOUBLE_EQ(counters.gap_at_switch, 1.0 / (101 * 3));

  // Measured from the new marks only 10 branches and 10 LPs have passed; measured from zero it
  // would be 10010 and 20010.
  ctx.stats.branch_count += 10;
  ctx.stats.lp_count += 10;
  EXPECT_EQ(bandb_switch_node_order(&ctx, &counters), 0);
  EXPECT_EQ(ctx.tree.node_cmp, node_cmp_worst_bound);
  EXPECT_EQ(counters.state, 5);
}

TEST_F(OrderTest, LongDivesEndInTheHeap) {
  ASSERT_EQ(heap_init(&ctx.tree.open_heap, node_cmp_bound_depth, nullptr, 0), 0);
  const int root = add_node(-1);
  const int a = add_node(root), b = add_node(root);
  const struct {
    int steps, status, lps_since_incumbent;
    // With status 3 a dive ends only when both its steps and the LPs since the incumbent exceed
    // 100. With status 0 the LP count plays no part and the limit is 1000 steps.
    bool flushed;
  } cases[] = {{100, 3, 500, false}, {101, 0, 0, false},  {101, 3, 100, false},
               {101, 3, 101, true},  {1000, 0, 0, false}, {1001, 0, 0, true}};
  for (const auto &c : cases) {
    // A fresh heap for each case keeps nodes flushed by an earlier one out of the count.
    heap_free(&ctx.tree.open_heap);
    ASSERT_EQ(heap_init(&ctx.tree.open_heap, node_cmp_bound_depth, nullptr, 0), 0);
    ctx.tree.dive_list[0][0] = a;
    ctx.tree.dive_list[1][0] = b;
    ctx.tree.dive_count[0] = ctx.tree.dive_count[1] = 1;
    ctx.tree.pool.nodes[a].flags = ctx.tree.pool.nodes[b].flags = kNodeInDive;
    ctx.tree.dive_steps = c.steps;
    ctx.outcome.mip_status = c.status;
    ctx.stats.lp_count = 1000;
    ctx.incumbent.lp_at_incumbent = 1000 - c.lps_since_incumbent;
    ASSERT_EQ(bandb_flush_dive_lists(&ctx), 0);
    EXPECT_EQ(ctx.tree.open_heap.count, c.flushed ? 2 : 0) << c.steps;
    EXPECT_EQ(ctx.tree.dive_count[0] + ctx.tree.dive_count[1], c.flushed ? 0 : 2) << c.steps;
    EXPECT_EQ(ctx.tree.pool.nodes[a].flags, c.flushed ? kNodeInHeap : kNodeInDive) << c.steps;
  }
}

TEST(ScorePairOrder, LargerScoreFirstThenSmallerIndex) {
  std::vector<ScorePair> pairs = {{3, 0.5f}, {1, 0.9f}, {2, 0.5f}, {0, 0.1f}};
  // qsort is not stable, so equal scores need the index as a tie-break for a repeatable order: 2
  // comes before 3 at score 0.5.
  std::qsort(pairs.data(), pairs.size(), sizeof(ScorePair), score_pair_cmp_desc_index);
  const int expected[] = {1, 2, 3, 0};
  for (size_t k = 0; k < pairs.size(); ++k) EXPECT_EQ(pairs[k].index, expected[k]);
  const ScorePair a{7, 0.5f}, b{1, 0.5f};
  EXPECT_EQ(score_pair_cmp_desc(&a, &b), 0);
  // Here a positive result puts the left item last, as qsort expects, the opposite of the node
  // comparators.
  EXPECT_EQ(score_pair_cmp_desc_index(&a, &b), 1);
}

}  // namespace
