// Random trees over a small MIP for the tests of the node store's path handling: every node
// holds a random change that only tightens its path's state (integer and real bounds, a
// right-hand side, none), some hold fixing entries of the binaries, and some get a change-only
// parent of the same depth. state_of computes the bounds a node's path gives from the records
// alone, expect_state compares the working model, the integer bounds and the activity sums with
// them.
#ifndef TESTS_MIP_RANDOM_TREE_FIXTURE_H
#define TESTS_MIP_RANDOM_TREE_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_path.h"
#include "tests/mip/tree_fixture.h"

// Columns of random_tree_mip: integers, binaries, then the continuous column.
constexpr int kTreeInts = 4, kTreeBins = 3, kTreeCont = 5;

// Integer columns x0..x3 in [0, 20], binaries x4..x6, continuous x7 in [0, 50].
//   r0: x0 + 2 x1 - x2 + x4 + x7 <= 40
//   r1: x1 + x3 + x5 + x6 >= 2
//   r2: 3 x0 - x3 + x6 - x7 <= 30
inline DenseLp random_tree_mip() {
  return DenseLp{{{1, 2, -1, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 0, 1, 1, 0}, {3, 0, 0, -1, 0, 0, 1, -1}},
                 "LGL",
                 {40, 2, 30},
                 {1, 1, 1, 1, 1, 1, 1, 1},
                 {0, 0, 0, 0, 0, 0, 0, 0},
                 {20, 20, 20, 20, 1, 1, 1, 50},
                 1,
                 "IIIIBBBC"};
}

// The bounds and right-hand side a node's path gives, computed from the root down.
struct PathState {
  std::vector<double> lower, upper;
  double rhs0;
};

struct RandomTreeFixture : TreeFixture {
  std::vector<int> live;  // nodes of the tree

  PathState state_of(int node) {
    std::vector<int> path;
    for (int n = node; n >= 0; n = ctx.tree.pool.nodes[n].parent) path.push_back(n);
    PathState s{ctx.node.col_lower, ctx.node.col_upper, ctx.node.row_rhs[0]};
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      const BnbNode &n = ctx.tree.pool.nodes[*it];
      for (int e = n.fix_head; e >= 0; e = ctx.tree.pool.bins[e].next) {
        const int code = ctx.tree.pool.bins[e].code;
        if (code < 0)
          s.upper[~code] = std::min(s.upper[~code], 0.0);
        else
          s.lower[code] = std::max(s.lower[code], 1.0);
      }
      if (n.parent < 0) continue;
      const BnbChangeRecord &c = n.change;
      switch (c.kind) {
        case kChangeIntUpper:
          s.upper[c.index] = std::min(s.upper[c.index], c.value);
          break;
        case kChangeIntLower:
          s.lower[c.index] = std::max(s.lower[c.index], c.value);
          break;
        case kChangeUpper:
          s.upper[c.index] = std::min(ctx.node.col_upper[c.index], c.value);
          break;
        case kChangeLower:
          s.lower[c.index] = std::max(ctx.node.col_lower[c.index], c.value);
          break;
        case kChangeRhs:
          s.rhs0 = std::min(ctx.node.row_rhs[0], c.value);
          break;
        default:
          break;
      }
    }
    return s;
  }

  void expect_state(int node, const char *what, unsigned seed) {
    const PathState s = state_of(node);
    for (int j = 0; j < model->num_cols; ++j) {
      ASSERT_EQ(model->lower[j], s.lower[j])
          << what << " node " << node << " column " << j << " seed " << seed;
      ASSERT_EQ(model->upper[j], s.upper[j])
          << what << " node " << node << " column " << j << " seed " << seed;
      const int p = int_pos(j);
      if (p < 0) continue;
      ASSERT_EQ(ctx.ipdata.int_lower[p], s.lower[j]) << what << " seed " << seed;
      ASSERT_EQ(ctx.ipdata.int_upper[p], s.upper[j]) << what << " seed " << seed;
    }
    ASSERT_EQ(model->rhs[0], s.rhs0) << what << " node " << node << " seed " << seed;
    BbLpData fresh;
    ASSERT_EQ(bblpdata_create(model, 1, 1, &fresh, 0, 0, 0, 1e-9, 0, 0), 0);
    recompute(&fresh);
    // The record keeps the set-up right-hand sides; the model may hold a node's.
    for (int i = 0; i < model->num_rows; ++i) {
      const double shift = model->rhs[i] - ctx.node.row_rhs[i];
      ASSERT_EQ(ctx.lpdata.min_residual[i] + shift, fresh.min_residual[i])
          << what << " row " << i << " seed " << seed;
      ASSERT_EQ(ctx.lpdata.max_residual[i] + shift, fresh.max_residual[i])
          << what << " row " << i << " seed " << seed;
      ASSERT_EQ(ctx.lpdata.min_finite[i], fresh.min_finite[i]) << what << " seed " << seed;
    }
    bblpdata_free(&fresh);
  }

  // A random change valid below `parent`: it only tightens the path's state.
  BnbChangeRecord random_change(int parent, std::mt19937 &rng) {
    const PathState s = state_of(parent);
    switch (rng() % 5) {
      case 0:
      case 1: {
        const int j = static_cast<int>(rng() % kTreeInts);
        const int lo = static_cast<int>(s.lower[j]), up = static_cast<int>(s.upper[j]);
        const int v = lo + static_cast<int>(rng() % (up - lo + 1));
        return rng() % 2 ? int_upper(j, v, up) : int_lower(j, v, lo);
      }
      case 2: {
        const double v = s.lower[kTreeBins + kTreeCont - 1 + 0] + (rng() % 100) / 8.0;
        const int j = 7;
        const double lo = s.lower[j], up = s.upper[j];
        if (rng() % 2) return {up, std::clamp(up - (rng() % 40) / 4.0, lo, up), j, 0, kChangeUpper};
        return {lo, std::clamp(v, lo, up), j, 0, kChangeLower};
      }
      case 3:
        return {s.rhs0, s.rhs0 - static_cast<double>(rng() % 3), 0, -1, kChangeRhs};
      default:
        return {0, 0, 0, 0, kChangeNone};
    }
  }

  void grow_random_tree(int nodes, std::mt19937 &rng) {
    live.push_back(add_node(-1));
    ctx.tree.root_node = live[0];
    while (static_cast<int>(live.size()) < nodes) {
      const int parent = live[rng() % live.size()];
      const BnbNode &p = ctx.tree.pool.nodes[parent];
      if ((p.flags & kNodeChild0) && (p.flags & kNodeChild1)) continue;
      const int child = add_node(parent, random_change(parent, rng));
      live.push_back(child);
      const PathState s = state_of(child);
      for (int b = kTreeInts; b < kTreeInts + kTreeBins; ++b)
        if (s.lower[b] != s.upper[b] && rng() % 4 == 0) add_fixing(child, rng() % 2 ? b : ~b);
      if (rng() % 6 == 0) insert_change_only_parent(child, rng);
    }
  }

  // A change-only parent of the same depth between `node` and its parent, implied by the node.
  void insert_change_only_parent(int node, std::mt19937 &rng) {
    const PathState below = state_of(node), above = state_of(ctx.tree.pool.nodes[node].parent);
    const int j = static_cast<int>(rng() % kTreeInts);
    const int v = static_cast<int>(above.upper[j]) -
                  static_cast<int>(rng() % static_cast<int>(above.upper[j] - below.upper[j] + 1));
    int np = -1;
    ASSERT_EQ(node_pool_alloc(&ctx.tree.pool, &np), 0);
    node_init(&ctx.tree.pool, np, ctx.tree.pool.nodes[node].parent,
              ctx.tree.pool.nodes[node].depth);
    ctx.tree.pool.nodes[np].change = int_upper(j, v, static_cast<int>(above.upper[j]));
    ctx.tree.pool.nodes[np].flags = kNodeAuxiliary;
    node_insert_parent(node, np, &ctx, 0);
    live.push_back(np);
  }

  void switch_to(int target, unsigned seed) {
    int out = -1;
    ASSERT_EQ(node_switch_path(ctx.tree.cur_node, target, &ctx, &out), 0) << "seed " << seed;
    EXPECT_EQ(out, -1);
    ctx.tree.cur_node = target;
  }
};

#endif
