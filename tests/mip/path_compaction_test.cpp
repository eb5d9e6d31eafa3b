// Node path compaction: on random trees with chains of one-child nodes, compacting the path of a
// leaf leaves every leaf with the bounds it had, the working model in the leaf's state, and path
// switches in the target's state down to the root; between the leaf and its branching ancestor
// every integer bound record is real and alone of its direction on its column, and the marks
// name it. Then the single cases: a binary's branching becomes a fixing entry (or goes when the
// binary is fixed globally), two branchings on one column merge into the deeper one, a record of
// a continuous column outside its global bounds makes the node infeasible, depths follow the
// shortened chain, and a void ancestor with two children hands them to its parent. The root's
// chain of single children goes into the global bounds while every leaf keeps its bounds, up to
// the first node that is open or holds what no global bound can take.
#include "mip/propagation/path_compaction.h"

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

  // The node and its chain of single live children, down to the first split or open node.
  std::vector<int> chain_below(int node) {
    std::vector<int> out{node};
    for (;;) {
      const BnbNode &n = ctx.tree.pool.nodes[out.back()];
      const uint8_t live = n.flags & (kNodeChild0 | kNodeChild1);
      if (live != kNodeChild0 && live != kNodeChild1) return out;
      out.push_back(live == kNodeChild0 ? n.child0 : n.child1);
    }
  }

  // A binary of the tree's model that no fixing entry names, -1 when there is none.
  int untouched_binary() {
    std::vector<bool> named(kTreeInts + kTreeBins);
    for (int node : tree_nodes())
      for (int e = ctx.tree.pool.nodes[node].fix_head; e >= 0; e = ctx.tree.pool.bins[e].next) {
        const int code = ctx.tree.pool.bins[e].code;
        named[code >= 0 ? code : ~code] = true;
      }
    for (int b = kTreeInts; b < kTreeInts + kTreeBins; ++b)
      if (!named[b]) return b;
    return -1;
  }

  // Every leaf of the tree is one of `before` with the bounds it had, and switches between
  // random leaves leave the working model in each one's state.
  void expect_leaves_as_before(std::map<int, PathState> &before, std::mt19937 &rng,
                               unsigned seed) {
    const std::vector<int> after = leaves();
    ASSERT_EQ(after.size(), before.size()) << "seed " << seed;
    for (int leaf : after) {
      ASSERT_TRUE(before.count(leaf)) << "seed " << seed;
      EXPECT_EQ(state_of(leaf).lower, before[leaf].lower) << "leaf " << leaf << " seed " << seed;
      EXPECT_EQ(state_of(leaf).upper, before[leaf].upper) << "leaf " << leaf << " seed " << seed;
    }
    for (int step = 0; step < 20; ++step) {
      switch_to(after[rng() % after.size()], seed);
      expect_state(ctx.tree.cur_node, "switch", seed);
    }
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

// Random trees whose root keeps one side: its chain of branched single children (bound records
// of the integers, fixings of the binaries) goes into the global bounds, and every leaf and path
// switch gives the bounds it gave before.
TEST_F(PathCompaction, PromotingTheRootChainKeepsEveryLeafsBounds) {
  int promoted = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    fresh();
    live.clear();
    build(random_tree_mip(), 8);
    std::mt19937 rng(seed);
    grow_random_tree(16, rng);
    const int root = ctx.tree.root_node;
    const BnbNode &r = ctx.tree.pool.nodes[root];
    if (r.flags & kNodeChild1) {
      ASSERT_EQ(node_delete_subtree(r.child1, &ctx), 0);
    }
    if (!(r.flags & kNodeChild0)) continue;
    for (int node : tree_nodes())
      if (ctx.tree.pool.nodes[node].flags & (kNodeChild0 | kNodeChild1))
        ctx.tree.pool.nodes[node].flags |= kNodeAuxiliary;
    ctx.tree.cur_node = root;
    std::map<int, PathState> before;
    for (int leaf : leaves()) before[leaf] = state_of(leaf);
    const int count = bandb_promote_root_chain(&ctx);
    ASSERT_GE(count, 0) << "seed " << seed;
    promoted += count;
    expect_state(root, "promoted", seed);
    ASSERT_NO_FATAL_FAILURE(expect_leaves_as_before(before, rng, seed));
  }
  EXPECT_GT(promoted, 10);
}

// Random trees whose root keeps both sides, with a fixing of one binary that no other node
// touches put on a node of each side's chain of single children below the root (the same way, or
// the opposite way, which must stay): what both sides share goes into the global bounds, and
// every leaf and path switch gives the bounds it gave before.
TEST_F(PathCompaction, FixingsSharedByBothSidesOfTheRootBecomeGlobal) {
  int hoisted = 0, kept = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    fresh();
    live.clear();
    build(random_tree_mip(), 8);
    std::mt19937 rng(seed);
    grow_random_tree(10, rng);
    const int root = ctx.tree.root_node;
    const BnbNode &r = ctx.tree.pool.nodes[root];
    if (!(r.flags & kNodeChild0) || !(r.flags & kNodeChild1)) continue;
    const int b = untouched_binary();
    if (b < 0) continue;
    const int code = rng() % 2 ? b : ~b;
    const bool same = rng() % 3 != 0;
    const std::vector<int> first = chain_below(r.child0), second = chain_below(r.child1);
    add_fixing(first[rng() % first.size()], code);
    add_fixing(second[rng() % second.size()], same ? code : ~code);
    ctx.tree.cur_node = root;
    std::map<int, PathState> before;
    for (int leaf : leaves()) before[leaf] = state_of(leaf);
    ASSERT_EQ(bandb_promote_root_chain(&ctx), 0) << "seed " << seed;
    expect_state(root, "hoisted", seed);
    const bool global = ctx.node.col_lower[b] == ctx.node.col_upper[b];
    EXPECT_EQ(global, same) << "seed " << seed;
    if (global) {
      EXPECT_EQ(ctx.node.col_lower[b], code >= 0 ? 1 : 0) << "seed " << seed;
    }
    hoisted += global;
    kept += !same;
    ASSERT_NO_FATAL_FAILURE(expect_leaves_as_before(before, rng, seed));
  }
  EXPECT_GT(hoisted, 10);
  EXPECT_GT(kept, 3);
}

// Random chains on both sides of the root: a bound that the first side's chain and the other
// side's chain both branch goes into the global bounds at the looser of the two values, and
// every leaf and path switch gives the bounds it gave before.
TEST_F(PathCompaction, BranchingsOfBothSidesOfTheRootMergeIntoAGlobalBound) {
  int lowered = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    fresh();
    live.clear();
    build(random_tree_mip(), 8);
    std::mt19937 rng(seed);
    const int root = add_node(-1);
    ctx.tree.root_node = ctx.tree.cur_node = root;
    const int first = grow_chain(root, 1 + static_cast<int>(rng() % 4), rng);
    grow_chain(root, 1 + static_cast<int>(rng() % 4), rng);
    // The first side's chain may end in a split.
    if (rng() % 2) {
      grow_chain(first, 1 + static_cast<int>(rng() % 2), rng);
      grow_chain(first, 1 + static_cast<int>(rng() % 2), rng);
    }
    std::map<int, PathState> before;
    for (int leaf : leaves()) before[leaf] = state_of(leaf);
    // The loosest bound of each integer column over the leaves: no global bound passes it.
    std::vector<double> loosest_lower(kTreeInts, 20), loosest_upper(kTreeInts, 0);
    for (const auto &[leaf, state] : before)
      for (int j = 0; j < kTreeInts; ++j) {
        loosest_lower[j] = std::min(loosest_lower[j], state.lower[j]);
        loosest_upper[j] = std::max(loosest_upper[j], state.upper[j]);
      }
    ASSERT_EQ(bandb_promote_root_chain(&ctx), 0) << "seed " << seed;
    expect_state(root, "merged", seed);
    for (int j = 0; j < kTreeInts; ++j) {
      EXPECT_LE(ctx.node.col_lower[j], loosest_lower[j]) << "seed " << seed;
      EXPECT_GE(ctx.node.col_upper[j], loosest_upper[j]) << "seed " << seed;
      lowered += ctx.node.col_lower[j] > 0 || ctx.node.col_upper[j] < 20;
    }
    ASSERT_NO_FATAL_FAILURE(expect_leaves_as_before(before, rng, seed));
  }
  EXPECT_GT(lowered, 20);
}

// root -> A (first side) -> A1 (open) and root -> B -> B1 (open): A and B branch one bound of x0
// or x1. The looser value becomes global; the record that equals it leaves the tree.
TEST_F(PathCompaction, TheLooserOfTwoSidesBranchingsBecomesGlobal) {
  const struct {
    const char *what;
    BnbChangeRecord a, b;
    int column;
    double lower, upper;
    bool a_left, b_left;
  } cases[] = {
      {"upper, first side looser", int_upper(0, 7, 20), int_upper(0, 5, 20), 0, 0, 7, false, true},
      {"upper, other side looser", int_upper(0, 5, 20), int_upper(0, 7, 20), 0, 0, 7, true, false},
      {"lower, first side looser", int_lower(1, 3, 0), int_lower(1, 6, 0), 1, 3, 20, false, true},
      {"equal values", int_lower(1, 4, 0), int_lower(1, 4, 0), 1, 4, 20, false, false},
      {"two directions", int_upper(0, 7, 20), int_lower(0, 2, 0), 0, 0, 20, true, true},
  };
  for (const auto &c : cases) {
    fresh();
    build(random_tree_mip());
    const int root = add_node(-1);
    ctx.tree.root_node = ctx.tree.cur_node = root;
    const int a = add_node(root, c.a), b = add_node(root, c.b);
    const int a1 = add_node(a, int_upper(3, 9, 20)), b1 = add_node(b, int_upper(2, 9, 20));
    std::map<int, PathState> before{{a1, state_of(a1)}, {b1, state_of(b1)}};
    EXPECT_EQ(bandb_promote_root_chain(&ctx), 0) << c.what;
    EXPECT_EQ(ctx.node.col_lower[c.column], c.lower) << c.what;
    EXPECT_EQ(ctx.node.col_upper[c.column], c.upper) << c.what;
    EXPECT_EQ(model->lower[c.column], c.lower) << c.what;
    EXPECT_EQ(model->upper[c.column], c.upper) << c.what;
    EXPECT_EQ(ctx.tree.pool.nodes[a1].parent == a, c.a_left) << c.what;
    EXPECT_EQ(ctx.tree.pool.nodes[b1].parent == b, c.b_left) << c.what;
    std::mt19937 rng(1);
    ASSERT_NO_FATAL_FAILURE(expect_leaves_as_before(before, rng, 0)) << c.what;
  }
}

// Random trees with a split d (often below the root) and the working model at a leaf a of d's
// first side: after the compaction of a's path, the other side's chain starts with a copy of one
// of the path's branchings (often) and holds a fixing the path holds (often). The lift moves what both
// sides share up to d: the model stays in a's state, every leaf keeps its bounds, and path
// switches give each node's state.
TEST_F(PathCompaction, WhatBothSidesOfABranchingAncestorShareMovesUpToIt) {
  int lifted_branchings = 0, lifted_fixings = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    fresh();
    live.clear();
    build(random_tree_mip(), 8);
    std::mt19937 rng(seed);
    const int root = add_node(-1);
    ctx.tree.root_node = ctx.tree.cur_node = root;
    const int top_chain = grow_chain(root, static_cast<int>(rng() % 3), rng);
    const int a = grow_chain(top_chain, 2 + static_cast<int>(rng() % 4), rng);
    // The other side's first node, its change set once a's path is compacted.
    const int b0 = add_node(top_chain);
    // A binary free at a that no entry names, fixed on both sides (often).
    int b = -1;
    const PathState free_at_a = state_of(a);
    for (int j = kTreeInts; j < kTreeInts + kTreeBins && b < 0; ++j)
      if (free_at_a.lower[j] != free_at_a.upper[j] && j == untouched_binary()) b = j;
    const bool shared = b >= 0 && rng() % 2;
    if (shared) {
      const std::vector<int> a_chain = chain_below(ctx.tree.pool.nodes[top_chain].child0);
      add_fixing(a_chain[rng() % a_chain.size()], b);
    }
    switch_to(a, seed);
    compact(a);
    const int d = ctx.tree.pool.nodes[b0].parent;
    // A branching of the compacted path other than a's own, copied to the other side's top.
    std::vector<int> marked;
    for (int p = 0; p < ctx.ipdata.int_col_count; ++p)
      for (int mark : {low[p], up[p]})
        if (mark > 0 && mark - 1 != a) marked.push_back(mark - 1);
    int copied = -1;
    BnbChangeRecord top{0, 0, 0, 0, kChangeNone};
    if (!marked.empty() && rng() % 4 != 0) {
      copied = marked[rng() % marked.size()];
      top = ctx.tree.pool.nodes[copied].change;
    }
    ctx.tree.pool.nodes[b0].change = top;
    if (shared) add_fixing(b0, b);
    const int b_end = grow_chain(b0, 1 + static_cast<int>(rng() % 3), rng);
    if (rng() % 2) {
      grow_chain(b_end, 1, rng);
      grow_chain(b_end, 1, rng);
    }
    std::map<int, PathState> before;
    for (int leaf : leaves()) before[leaf] = state_of(leaf);
    const PathState at_a = state_of(a);
    std::vector<int> fix_low(ctx.ipdata.int_col_count), fix_up(ctx.ipdata.int_col_count);
    ASSERT_EQ(bandb_lift_to_branching_ancestor(&ctx, a, low.data(), up.data(), fix_low.data(),
                                                fix_up.data()),
              0)
        << "seed " << seed;
    EXPECT_EQ(state_of(a).lower, at_a.lower) << "seed " << seed;
    EXPECT_EQ(state_of(a).upper, at_a.upper) << "seed " << seed;
    expect_state(a, "lifted", seed);
    if (copied >= 0 && d != root) lifted_branchings += ctx.tree.pool.nodes[d].parent == copied;
    if (shared && d != root)
      for (int e = ctx.tree.pool.nodes[d].fix_head; e >= 0; e = ctx.tree.pool.bins[e].next)
        lifted_fixings += ctx.tree.pool.bins[e].code == b;
    ASSERT_NO_FATAL_FAILURE(expect_leaves_as_before(before, rng, seed));
  }
  EXPECT_GT(lifted_branchings, 20);
  EXPECT_GT(lifted_fixings, 20);
}

// A split node is promoted too (the root takes both its children); an open node or one whose
// fixing list names a row stops the promotion.
TEST_F(PathCompaction, PromotionStopsAtAnOpenOrRowBoundNode) {
  const struct {
    const char *what;
    int kind;  // 0: a branched chain node, 1: an open one, 2: a split one, 3: one with a row entry
    int promoted;
  } cases[] = {{"branched", 0, 1}, {"open", 1, 0}, {"split", 2, 1}, {"row entry", 3, 0}};
  for (const auto &c : cases) {
    fresh();
    build(random_tree_mip());
    const int root = add_node(-1);
    ctx.tree.root_node = ctx.tree.cur_node = root;
    const int r = add_node(root, int_lower(1, 3, 0));
    add_fixing(r, 4);
    ctx.tree.pool.nodes[r].flags |= kNodeAuxiliary;
    if (c.kind != 1) add_node(r, int_upper(0, 5, 20));
    if (c.kind == 2) add_node(r, int_lower(0, 6, 0));
    if (c.kind == 3) add_fixing(r, ctx.lpdata.col_count + 1);
    EXPECT_EQ(bandb_promote_root_chain(&ctx), c.promoted) << c.what;
    EXPECT_EQ(ctx.node.col_lower[1], c.promoted ? 3 : 0) << c.what;
    EXPECT_EQ(ctx.node.col_lower[4], c.promoted ? 1 : 0) << c.what;
    EXPECT_EQ(model->lower[1], c.promoted ? 3 : 0) << c.what;
    EXPECT_EQ(model->lower[4], c.promoted ? 1 : 0) << c.what;
    EXPECT_EQ(ctx.tree.pool.nodes[root].child0 == r, !c.promoted) << c.what;
    if (c.kind == 2) {
      EXPECT_TRUE(ctx.tree.pool.nodes[root].flags & kNodeChild1) << c.what;
    }
  }
}

}  // namespace
