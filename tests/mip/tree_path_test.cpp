// Path switching and node deletion: on random trees, moving between any two nodes through their
// common ancestor leaves the working model, the integer bounds and the activity sums exactly in
// the target's state; deleting the current node leaves the model at its parent. Then the
// single cases: a node and itself, parent to child, siblings with an infeasible side, a change-
// only parent of the same depth, nodes of different trees, parent insertion with merge, splicing
// and a deep subtree.
#include "mip/nodes/tree_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mip/nodes/node_changes.h"
#include "mip/nodes/node_order.h"
#include "tests/mip/random_tree_fixture.h"

namespace {

struct PathTest : RandomTreeFixture {};

TEST_F(PathTest, SwitchingRestoresTheTargetStateOnRandomTrees) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    fresh();
    live.clear();
    build(random_tree_mip(), 8);
    std::mt19937 rng(seed);
    grow_random_tree(40, rng);
    ctx.tree.cur_node = ctx.tree.root_node;
    for (int step = 0; step < 60; ++step) {
      switch_to(live[rng() % live.size()], seed);
      expect_state(ctx.tree.cur_node, "switch", seed);
    }
    // Deleting a subtree that holds the current node leaves the model at the subtree's parent.
    const bool held = ctx.tree.cur_node != ctx.tree.root_node;
    const int top = held ? ctx.tree.cur_node : live.back();
    const int above = ctx.tree.pool.nodes[top].parent;
    ASSERT_EQ(node_delete_subtree(top, &ctx), 0);
    ASSERT_EQ(node_switch_path(ctx.tree.cur_node, ctx.tree.cur_node, &ctx, nullptr), 0);
    if (held) {
      EXPECT_EQ(ctx.tree.cur_node, above) << "seed " << seed;
    }
    expect_state(ctx.tree.cur_node, "after deletion", seed);
  }
}

TEST_F(PathTest, SingleSwitches) {
  build(random_tree_mip());
  const int root = add_node(-1);
  ctx.tree.root_node = root;
  const int down = add_node(root, int_upper(0, 3, 20)), up = add_node(root, int_lower(0, 4, 0));
  ctx.tree.cur_node = root;
  int out = 5;
  // A node and itself, or -1, only flushes.
  for (auto [from, to] : {std::pair{root, root}, {-1, down}, {down, -1}}) {
    ASSERT_EQ(node_switch_path(from, to, &ctx, &out), 0);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(model->upper[0], 20);
  }
  ASSERT_EQ(node_switch_path(root, down, &ctx, &out), 0);
  EXPECT_EQ(model->upper[0], 3);
  ASSERT_EQ(node_switch_path(down, up, &ctx, &out), 0);
  EXPECT_EQ(model->upper[0], 20);
  EXPECT_EQ(model->lower[0], 4);
  EXPECT_EQ(out, -1);
  // A sibling whose upper bound falls below the lower bound the path holds is named.
  const int deep = add_node(up, int_lower(1, 5, 0));
  const int crossing = add_node(deep, int_upper(0, 2, 20));
  ASSERT_EQ(node_switch_path(up, crossing, &ctx, &out), 0);
  EXPECT_EQ(out, crossing);
}

TEST_F(PathTest, NodesOfDifferentTreesAreAnError) {
  build(random_tree_mip());
  const int a = add_node(-1), b = add_node(-1);
  const int under_a = add_node(a, int_upper(0, 3));
  int out = -1;
  EXPECT_EQ(node_switch_path(under_a, b, &ctx, &out), 2015);
}

TEST_F(PathTest, InsertParentMergesTheTwoChanges) {
  build(random_tree_mip());
  const int root = add_node(-1), node = add_node(root, int_upper(0, 7, 10));
  int np = -1;
  ASSERT_EQ(node_pool_alloc(&ctx.tree.pool, &np), 0);
  node_init(&ctx.tree.pool, np, root, 1);
  ctx.tree.pool.nodes[np].change = int_upper(0, 5, 9);
  ctx.tree.pool.nodes[node].bound = 42;
  node_insert_parent(node, np, &ctx, 1);
  const BnbNode &p = ctx.tree.pool.nodes[np], &n = ctx.tree.pool.nodes[node];
  EXPECT_EQ(p.change.old, 10);
  EXPECT_EQ(p.change.value, 5);
  EXPECT_EQ(n.change.old, 5);
  EXPECT_EQ(n.change.value, 5);
  EXPECT_EQ(n.parent, np);
  EXPECT_EQ(p.parent, root);
  EXPECT_EQ(ctx.tree.pool.nodes[root].child0, np);
  EXPECT_EQ(p.child0, node);
  EXPECT_TRUE(p.flags & kNodeChild0);
  EXPECT_EQ(p.bound, 42);
}

TEST_F(PathTest, SpliceOutMovesBothChildrenIntoTheParent) {
  build(random_tree_mip());
  const int root = add_node(-1), mid = add_node(root);
  const int a = add_node(mid), b = add_node(mid);
  EXPECT_EQ(node_splice_out(mid, &ctx), 1);
  const BnbNode &r = ctx.tree.pool.nodes[root];
  EXPECT_EQ(r.flags & (kNodeChild0 | kNodeChild1), kNodeChild0 | kNodeChild1);
  EXPECT_EQ(std::min(r.child0, r.child1), std::min(a, b));
  EXPECT_EQ(std::max(r.child0, r.child1), std::max(a, b));
  EXPECT_EQ(ctx.tree.pool.nodes[a].parent, root);
  EXPECT_EQ(ctx.tree.pool.nodes[b].parent, root);
  EXPECT_EQ(ctx.tree.pool.nodes[mid].parent, -1);
  // A root, and a node with two children under a full parent, stay.
  EXPECT_EQ(node_splice_out(root, &ctx), 0);
  add_node(a);
  add_node(a);
  EXPECT_EQ(node_splice_out(a, &ctx), 0);
}

TEST_F(PathTest, ChildrenAndFixingsMoveToAnotherNode) {
  build(random_tree_mip());
  const int root = add_node(-1), from = add_node(root), to = add_node(root);
  const int only = add_node(from);
  ctx.tree.pool.nodes[to].child1 = 77;  // a stale link that is not live
  node_move_children(from, to, &ctx);
  const BnbNode &t = ctx.tree.pool.nodes[to], &f = ctx.tree.pool.nodes[from];
  EXPECT_EQ(t.child0, only);
  EXPECT_EQ(t.flags & (kNodeChild0 | kNodeChild1), kNodeChild0);
  EXPECT_EQ(ctx.tree.pool.nodes[only].parent, to);
  EXPECT_EQ(f.flags & (kNodeChild0 | kNodeChild1), 0);
  EXPECT_EQ(f.child0, -1);
  add_fixing(to, 4);
  add_fixing(from, ~5);
  add_fixing(from, 6);
  node_move_fixings(from, to, &ctx);
  EXPECT_EQ(f.fix_head, -1);
  std::vector<int> codes;
  for (int e = t.fix_head; e >= 0; e = ctx.tree.pool.bins[e].next)
    codes.push_back(ctx.tree.pool.bins[e].code);
  EXPECT_EQ(codes, (std::vector<int>{4, 6, ~5}));
}

TEST_F(PathTest, DeepSubtreeIsDeletedWithoutRecursion) {
  build(random_tree_mip(), 1024);
  const int root = add_node(-1);
  int last = root;
  for (int k = 0; k < 200000; ++k) last = add_node(last);
  const int first = ctx.tree.pool.nodes[root].child0;
  const int used = ctx.tree.pool.used;
  ASSERT_EQ(node_delete_subtree(first, &ctx), 0);
  EXPECT_EQ(ctx.tree.pool.free_count, used - 1);
  EXPECT_FALSE(ctx.tree.pool.nodes[root].flags & kNodeChild0);
}

TEST_F(PathTest, RemovingOpenNodesKeepsCountsAndBasisReferences) {
  build(random_tree_mip());
  ASSERT_EQ(heap_init(&ctx.tree.open_heap, node_cmp_bound_depth, nullptr, 0), 0);
  ASSERT_EQ(node_basis_store_init(&ctx.tree.basis_store, 4, 8, 3, 0), 0);
  const int slot = node_basis_store_alloc_slot(&ctx.tree.basis_store, 10, 0);
  ASSERT_GE(slot, 0);
  const int root = add_node(-1), a = add_node(root), b = add_node(root);
  ctx.tree.root_node = root;
  for (int n : {a, b}) {
    ctx.tree.pool.nodes[n].basis_slot = slot;
    node_basis_store_addref(&ctx.tree.basis_store, slot);
  }
  ASSERT_EQ(heap_insert(&ctx.tree.open_heap, a, &ctx.tree.pool), 0);
  ctx.tree.dive_list[0][0] = b;
  ctx.tree.dive_count[0] = 1;
  ctx.tree.pool.nodes[b].flags |= kNodeInDive;
  ctx.tree.open_count = 2;
  ASSERT_EQ(node_prune_path(a, &ctx), 0);
  EXPECT_EQ(ctx.tree.open_count, 1);
  EXPECT_EQ(node_basis_store_refcount(&ctx.tree.basis_store, slot), 1);
  ASSERT_EQ(node_prune_path(b, &ctx), 0);
  EXPECT_EQ(ctx.tree.open_count, 0);
  EXPECT_EQ(ctx.tree.dive_count[0], 0);
  EXPECT_EQ(ctx.tree.basis_store.free_top, 1);  // the slot went back when its last user left
  EXPECT_EQ(ctx.tree.pool.free_count, 2);       // the root stays
}

}  // namespace
