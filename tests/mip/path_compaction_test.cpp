// Node path compaction: on random trees with chains of one-child nodes, compacting the path of a
// leaf leaves every leaf with the bounds it had, the working model in the leaf's state, and path
// switches in the target's state down to the root; between the leaf and its branching ancestor
// every integer bound record is real and alone of its direction on its column, and the marks
// name it. Then the single cases: a binary's branching becomes a fixing entry (or goes when the
// binary is fixed globally), two branchings on one column merge into the deeper one, a record of
// a continuous column outside its global bounds makes the node infeasible, depths follow the
// shortened chain, and a void ancestor with two children hands them to its parent.
#include "mip/path_compaction.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "tests/mip/random_tree_fixture.h"

namespace {

struct PathCompaction : RandomTreeFixture {
  std::vector<int> low, up;

  // Every node of the tree below the root, parents first.
  std::vector<int> tree_nodes() {
    std::vector<int> out{ctx.tree.root_node};
    for (size_t k = 0; k < out.size(); ++k) {
      const BnbNode &n = ctx.tree.pool.nodes[out[k]];
      if (n.flags & kNodeChild0) out.push_back(n.child0);
      if (n.flags & kNodeChild1) out.push_back(n.child1);
    }
    return out;
  }

  std::vector<int> leaves() {
    std::vector<int> out;
    for (int n : tree_nodes())
      if (!(ctx.tree.pool.nodes[n].flags & (kNodeChild0 | kNodeChild1))) out.push_back(n);
    return out;
  }

  int path_length(int node) {
    int k = 0;
    for (int n = node; n >= 0; n = ctx.tree.pool.nodes[n].parent) ++k;
    return k;
  }

  // A chain of one-child nodes below `node`: branchings on the integers (often the same column
  // again), branchings x <= 0 and x >= 1 on the free binaries, empty changes.
  int grow_chain(int node, int length, std::mt19937 &rng) {
    for (int k = 0; k < length; ++k) {
      const PathState s = state_of(node);
      BnbChangeRecord c{0, 0, 0, 0, kChangeNone};
      const int pick = static_cast<int>(rng() % 4);
      if (pick <= 1) {
        const int j = static_cast<int>(rng() % 2);
        const int lo = static_cast<int>(s.lower[j]), hi = static_cast<int>(s.upper[j]);
        const int v = lo + static_cast<int>(rng() % (hi - lo + 1));
        c = rng() % 2 ? int_upper(j, v, hi) : int_lower(j, v, lo);
      } else if (pick == 2) {
        const int b = kTreeInts + static_cast<int>(rng() % kTreeBins);
        if (s.lower[b] != s.upper[b]) c = rng() % 2 ? int_upper(b, 0, 1) : int_lower(b, 1, 0);
      }
      node = add_node(node, c);
    }
    return node;
  }

  void compact(int node, int expected = 0) {
    low.assign(ctx.ipdata.int_col_count, -7);
    up.assign(ctx.ipdata.int_col_count, -7);
    ASSERT_EQ(bandb_compact_node_path(&ctx, node, low.data(), up.data(), 1), expected);
  }

  // Between the node and its branching ancestor: no empty change, and every integer bound
  // record real, alone of its direction on its column, and named by the marks.
  void expect_compact_chain(int node, unsigned seed) {
    std::map<std::pair<int, int>, int> seen;
    const int top = bandb_branching_ancestor(&ctx, node);
    for (int n = node; n != top && n >= 0; n = ctx.tree.pool.nodes[n].parent) {
      const BnbChangeRecord &c = ctx.tree.pool.nodes[n].change;
      if (n != node) {
        EXPECT_NE(c.kind, kChangeNone) << "seed " << seed;
      }
      if (c.kind != kChangeIntUpper && c.kind != kChangeIntLower) continue;
      const int p = int_pos(c.index);
      EXPECT_TRUE(n == node || c.old != c.value) << "void record left, seed " << seed;
      const std::pair<int, int> key{p, c.kind};
      EXPECT_EQ(seen[key]++, 0) << "two records on one column, seed " << seed;
      EXPECT_EQ((c.kind == kChangeIntUpper ? up : low)[p], n + 1) << "seed " << seed;
    }
    for (int p = 0; p < ctx.ipdata.int_col_count; ++p) {
      EXPECT_EQ(low[p] != 0, seen.count({p, kChangeIntLower}) > 0) << "seed " << seed;
      EXPECT_EQ(up[p] != 0, seen.count({p, kChangeIntUpper}) > 0) << "seed " << seed;
    }
  }
};

TEST_F(PathCompaction, EveryLeafKeepsItsBoundsOnRandomTrees) {
  int shortened = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    fresh();
    live.clear();
    build(random_tree_mip(), 8);
    std::mt19937 rng(seed);
    grow_random_tree(20, rng);
    int target = -1;
    for (int t = 0; t < 4; ++t) {
      const std::vector<int> ends = leaves();
      target = grow_chain(ends[rng() % ends.size()], 2 + static_cast<int>(rng() % 6), rng);
    }
    ctx.tree.cur_node = ctx.tree.root_node;
    switch_to(target, seed);
    std::map<int, PathState> before;
    for (int leaf : leaves()) before[leaf] = state_of(leaf);
    const int length = path_length(target);
    ASSERT_NO_FATAL_FAILURE(compact(target));
    shortened += path_length(target) < length;
    expect_state(target, "compacted", seed);
    expect_compact_chain(target, seed);
    const std::vector<int> after = leaves();
    ASSERT_EQ(after.size(), before.size()) << "seed " << seed;
    for (int leaf : after) {
      ASSERT_TRUE(before.count(leaf)) << "seed " << seed;
      EXPECT_EQ(state_of(leaf).lower, before[leaf].lower) << "leaf " << leaf << " seed " << seed;
      EXPECT_EQ(state_of(leaf).upper, before[leaf].upper) << "leaf " << leaf << " seed " << seed;
      EXPECT_EQ(state_of(leaf).rhs0, before[leaf].rhs0) << "leaf " << leaf << " seed " << seed;
    }
    for (int step = 0; step < 30; ++step) {
      switch_to(after[rng() % after.size()], seed);
      expect_state(ctx.tree.cur_node, "switch", seed);
    }
    switch_to(ctx.tree.root_node, seed);
    expect_state(ctx.tree.root_node, "root", seed);
    EXPECT_EQ(std::vector<double>(model->lower, model->lower + model->num_cols),
              ctx.node.col_lower);
    EXPECT_EQ(std::vector<double>(model->upper, model->upper + model->num_cols),
              ctx.node.col_upper);
  }
  EXPECT_GT(shortened, 20) << "most chains shrink";
}

TEST_F(PathCompaction, ABinaryBranchingBecomesAFixingOfTheNodeBelow) {
  for (const bool fixed_globally : {false, true}) {
    fresh();
    build(random_tree_mip());
    if (fixed_globally) ctx.node.col_upper[4] = 0;
    const int root = add_node(-1);
    ctx.tree.root_node = root;
    const int other = add_node(root, int_lower(0, 3, 0));
    const int s = add_node(root, int_upper(4, 0, 1));
    const int a = add_node(s, int_upper(0, 2, 20));
    ctx.tree.cur_node = root;
    ASSERT_EQ(node_switch_path(root, a, &ctx, nullptr), 0);
    ctx.tree.cur_node = a;
    ASSERT_NO_FATAL_FAILURE(compact(a));
    const BnbNode &n = ctx.tree.pool.nodes[a];
    EXPECT_EQ(n.parent, root);
    EXPECT_EQ(ctx.tree.pool.nodes[root].child1, a);
    if (fixed_globally) {
      EXPECT_EQ(n.fix_head, -1) << "a void record just goes";
    } else {
      ASSERT_GE(n.fix_head, 0);
      EXPECT_EQ(ctx.tree.pool.bins[n.fix_head].code, ~4);
    }
    EXPECT_EQ(model->upper[4], 0);
    ASSERT_EQ(node_switch_path(a, other, &ctx, nullptr), 0);
    EXPECT_EQ(model->upper[4], fixed_globally ? 0 : 1);
    EXPECT_EQ(model->upper[0], 20);
  }
}

TEST_F(PathCompaction, TwoBranchingsOnOneColumnMergeIntoTheDeeper) {
  build(random_tree_mip());
  const int root = add_node(-1);
  ctx.tree.root_node = root;
  const int other = add_node(root, int_lower(1, 3, 0));
  const int older = add_node(root, int_upper(0, 7, 20));
  const int deeper = add_node(older, int_upper(0, 5, 7));
  const int a = add_node(deeper, int_lower(1, 2, 0));
  ctx.tree.cur_node = root;
  ASSERT_EQ(node_switch_path(root, a, &ctx, nullptr), 0);
  ctx.tree.cur_node = a;
  ASSERT_NO_FATAL_FAILURE(compact(a));
  const BnbChangeRecord &c = ctx.tree.pool.nodes[deeper].change;
  EXPECT_EQ(c.value, 5);
  EXPECT_EQ(c.old, 20);
  EXPECT_EQ(ctx.tree.pool.nodes[deeper].parent, root);
  EXPECT_EQ(up[int_pos(0)], deeper + 1);
  EXPECT_EQ(low[int_pos(1)], a + 1);
  EXPECT_EQ(ctx.tree.pool.nodes[a].depth, 1) << "the chain below the root takes depth 1";
  EXPECT_EQ(ctx.tree.pool.nodes[deeper].depth, 1);
  ASSERT_EQ(node_switch_path(a, other, &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[0], 20);
  EXPECT_EQ(model->lower[1], 3);
}

TEST_F(PathCompaction, AContinuousRecordOutsideTheGlobalBoundsMakesTheNodeInfeasible) {
  for (const auto &[global_lower, expected] : {std::pair{2.2, -1}, {2.05, 0}}) {
    fresh();
    build(random_tree_mip());
    ctx.node.col_lower[7] = global_lower;
    const int root = add_node(-1);
    ctx.tree.root_node = root;
    add_node(root);
    const int s = add_node(root, BnbChangeRecord{50, 2, 7, 0, kChangeIntUpper});
    const int a = add_node(s);
    ctx.tree.cur_node = a;
    ASSERT_NO_FATAL_FAILURE(compact(a, expected));
    EXPECT_EQ(ctx.tree.pool.nodes[a].parent, expected < 0 ? s : root) << global_lower;
  }
}

TEST_F(PathCompaction, AVoidAncestorWithTwoChildrenHandsThemToItsParent) {
  build(random_tree_mip());
  const int root = add_node(-1);
  ctx.tree.root_node = root;
  add_node(root, int_lower(2, 1, 0));
  const int top = add_node(root, int_upper(2, 9, 20));
  const int v = add_node(top);
  const int sibling = add_node(v, int_lower(3, 4, 0));
  const int a = add_node(v, int_upper(3, 3, 20));
  ctx.tree.cur_node = root;
  ASSERT_EQ(node_switch_path(root, a, &ctx, nullptr), 0);
  ctx.tree.cur_node = a;
  ASSERT_NO_FATAL_FAILURE(compact(a));
  const BnbNode &t = ctx.tree.pool.nodes[top];
  EXPECT_TRUE((t.flags & kNodeChild0) && (t.flags & kNodeChild1));
  EXPECT_EQ(t.child0, sibling);
  EXPECT_EQ(t.child1, a);
  EXPECT_EQ(ctx.tree.pool.nodes[sibling].parent, top);
  EXPECT_EQ(bandb_branching_ancestor(&ctx, a), top);
  ASSERT_EQ(node_switch_path(a, sibling, &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[2], 9);
  EXPECT_EQ(model->lower[3], 4);
  EXPECT_EQ(model->upper[3], 20);
}

}  // namespace
