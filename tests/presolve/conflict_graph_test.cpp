// The conflict graph of binary literals: literal and complement edges, the slot lists with their
// free stack, the slot limit, growth, removal of a node's edges, copies under a column map and
// compaction.
#include "mipdata/conflict_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

struct GraphPtr {
  explicit GraphPtr(ConflictGraph *g) : g(g) {}
  GraphPtr(const GraphPtr &) = delete;
  GraphPtr &operator=(const GraphPtr &) = delete;
  ~GraphPtr() { bnbgraph_free(&g); }
  ConflictGraph *operator->() const { return g; }
  ConflictGraph *get() const { return g; }
  ConflictGraph *g;
};

std::vector<int> neighbors(const ConflictGraph *g, int u) {
  std::vector<int> out(2 * g->capacity + 2);
  int count = 0;
  EXPECT_EQ(bnbgraph_neighbors(g, u, &count, out.data()), count);
  out.resize(count);
  return out;
}

// The edges as sorted pairs, each once (from the list of its smaller end).
std::multiset<std::pair<int, int>> edges(const ConflictGraph *g) {
  std::multiset<std::pair<int, int>> all;
  for (int u = 0; u < 2 * g->n; ++u)
    for (int v : neighbors(g, u))
      if (u <= v) all.insert({u, v});
  return all;
}

// Every edge has its two slots: u lists v as often as v lists u.
void expect_symmetric(const ConflictGraph *g) {
  for (int u = 0; u < 2 * g->n; ++u)
    for (int v : neighbors(g, u)) {
      const auto nu = neighbors(g, u), nv = neighbors(g, v);
      EXPECT_EQ(std::count(nu.begin(), nu.end(), v), std::count(nv.begin(), nv.end(), u))
          << u << " " << v;
    }
}

// x1 + x2 <= 1 forbids both at 1: an edge between the literals x1 and x2. x1 - x2 <= 0 forbids
// x1 = 1 with x2 = 0: an edge between x1 and the complement of x2. Both are checked against the
// rows by enumeration of the four points of each pair.
TEST(ConflictGraph, HoldsLiteralAndComplementEdges) {
  GraphPtr g(bnbgraph_create(3, 4));
  ASSERT_NE(g.get(), nullptr);
  EXPECT_EQ(bnbgraph_complement(g.get(), 1), 4);
  EXPECT_EQ(bnbgraph_complement(g.get(), 5), 2);
  const int x1 = 1, x2 = 2;
  ASSERT_EQ(bnbgraph_add_edge(g.get(), x1, x2, 1, 0), 1);
  ASSERT_EQ(bnbgraph_add_edge(g.get(), x1, bnbgraph_complement(g.get(), x2), 1, 0), 1);
  EXPECT_EQ(neighbors(g.get(), x1), (std::vector<int>{5, 2}));  // newest first
  EXPECT_EQ(neighbors(g.get(), x2), (std::vector<int>{1}));
  EXPECT_EQ(neighbors(g.get(), 5), (std::vector<int>{1}));
  EXPECT_TRUE(neighbors(g.get(), 0).empty());

  // A literal node u is "column u % n takes 1 when u < n, else 0"; an edge says the two never
  // hold together, which each row confirms.
  const auto holds = [&](int node, const int x[3]) {
    return node < 3 ? x[node] == 1 : x[node - 3] == 0;
  };
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      const int x[3] = {0, a, b};
      const bool feasible = a + b <= 1 && a - b <= 0;
      for (const auto &[u, v] : edges(g.get())) {
        if (holds(u, x) && holds(v, x)) {
          EXPECT_FALSE(feasible) << u << " " << v;
        }
      }
    }
  expect_symmetric(g.get());
}

TEST(ConflictGraph, DuplicateCheckAndSlotLimit) {
  GraphPtr g(bnbgraph_create(3, 10));
  EXPECT_EQ(bnbgraph_add_edge(g.get(), 0, 4, 0, 0), 1);
  EXPECT_EQ(bnbgraph_add_edge(g.get(), 0, 4, 0, 0), 1);  // a parallel edge without the check
  EXPECT_EQ(bnbgraph_add_edge(g.get(), 0, 4, 1, 0), 2);
  EXPECT_EQ(bnbgraph_add_edge(g.get(), 4, 0, 1, 0), 2);
  EXPECT_EQ(neighbors(g.get(), 0), (std::vector<int>{4, 4}));
  EXPECT_EQ(bnbgraph_add_edge(g.get(), 1, 2, 0, 0), 1);
  EXPECT_EQ(bnbgraph_add_edge(g.get(), 1, 3, 0, 0), 1);  // 4 live edges, 8 slots
  EXPECT_EQ(bnbgraph_add_edge(g.get(), 2, 3, 0, 10), 0);
  EXPECT_EQ(bnbgraph_add_edge(g.get(), 2, 3, 0, 11), 1);
  // Nodes out of range are refused.
  EXPECT_EQ(bnbgraph_add_edge(g.get(), -1, 3, 0, 0), 0);
  EXPECT_EQ(bnbgraph_add_edge(g.get(), 0, 6, 0, 0), 0);
}

// Removals feed the free stack; adds reuse its slots while it holds more than one (its bottom
// entry stays), and take new slots from the end otherwise.
TEST(ConflictGraph, FreedSlotsAreReused) {
  GraphPtr g(bnbgraph_create(4, 10));
  for (int v : {4, 5, 6}) ASSERT_EQ(bnbgraph_add_edge(g.get(), 0, v, 0, 0), 1);
  EXPECT_EQ(g->used, 6);
  EXPECT_EQ(bnbgraph_remove_edge(g.get(), 0, 4), 1);
  EXPECT_EQ(bnbgraph_remove_edge(g.get(), 5, 0), 1);
  EXPECT_EQ(bnbgraph_remove_edge(g.get(), 0, 4), 0);
  EXPECT_EQ(g->free_top, 4);
  ASSERT_EQ(bnbgraph_add_edge(g.get(), 1, 2, 0, 0), 1);
  EXPECT_EQ(g->free_top, 2);
  EXPECT_EQ(g->used, 6);
  ASSERT_EQ(bnbgraph_add_edge(g.get(), 1, 3, 0, 0), 1);  // one from the stack, one new
  EXPECT_EQ(g->free_top, 1);
  EXPECT_EQ(g->used, 7);
  ASSERT_EQ(bnbgraph_add_edge(g.get(), 2, 3, 0, 0), 1);  // the bottom entry stays
  EXPECT_EQ(g->free_top, 1);
  EXPECT_EQ(g->used, 9);
  EXPECT_EQ(edges(g.get()), (std::multiset<std::pair<int, int>>{{0, 6}, {1, 2}, {1, 3}, {2, 3}}));
  expect_symmetric(g.get());
}

TEST(ConflictGraph, CapacityGrowsFromZero) {
  GraphPtr g(bnbgraph_create(2, 0));
  ASSERT_NE(g.get(), nullptr);
  EXPECT_EQ(g->capacity, 0);
  ASSERT_EQ(bnbgraph_add_edge(g.get(), 0, 1, 0, 0), 1);
  EXPECT_EQ(g->capacity, 1000);
  EXPECT_EQ(g->target.size(), 2001u);
  EXPECT_EQ(neighbors(g.get(), 1), std::vector<int>{0});
}

// Removing the edges of node 2 with `both` also removes those of its complement 5; every node
// that pointed to them loses those neighbours and keeps the others.
TEST(ConflictGraph, RemovingANodesEdgesTakesBothSides) {
  GraphPtr g(bnbgraph_create(3, 10));
  const std::pair<int, int> list[] = {{2, 0}, {2, 4}, {5, 0}, {5, 1}, {0, 1}, {3, 4}};
  for (const auto &[u, v] : list) ASSERT_EQ(bnbgraph_add_edge(g.get(), u, v, 0, 0), 1);
  bnbgraph_remove_node_edges(g.get(), 2, 1);
  EXPECT_TRUE(neighbors(g.get(), 2).empty());
  EXPECT_TRUE(neighbors(g.get(), 5).empty());
  EXPECT_EQ(neighbors(g.get(), 0), std::vector<int>{1});
  EXPECT_EQ(neighbors(g.get(), 1), std::vector<int>{0});
  EXPECT_EQ(neighbors(g.get(), 4), std::vector<int>{3});
  EXPECT_EQ(g->free_top, 8);  // every slot of the four edges pushed once
  expect_symmetric(g.get());
  // Without `both` only the node's own edges go.
  ASSERT_EQ(bnbgraph_add_edge(g.get(), 2, 1, 0, 0), 1);
  ASSERT_EQ(bnbgraph_add_edge(g.get(), 5, 1, 0, 0), 1);
  bnbgraph_remove_node_edges(g.get(), 2, 0);
  EXPECT_EQ(neighbors(g.get(), 5), std::vector<int>{1});
  expect_symmetric(g.get());
}

TEST(ConflictGraph, CopyUnderAMapSkipsUnmappedVariables) {
  GraphPtr src(bnbgraph_create(3, 10));
  const std::pair<int, int> list[] = {{0, 1}, {0, 5}, {2, 3}, {1, 4}, {4, 5}};
  for (const auto &[u, v] : list) ASSERT_EQ(bnbgraph_add_edge(src.get(), u, v, 0, 0), 1);
  // Variable 1 is gone; 0 -> 1 and 2 -> 0 in a graph of two variables.
  GraphPtr dst(bnbgraph_create(2, 2));
  const int map[] = {1, -1, 0};
  EXPECT_EQ(bnbgraph_copy_edges(dst.get(), src.get(), map, 1), 3);
  // Source edges {0, 5} (x0, not x2) -> {1, 2}, {2, 3} (x2, not x0) -> {0, 3}; every edge
  // touching node 1 or 4 (variable 1) is skipped.
  EXPECT_EQ(edges(dst.get()), (std::multiset<std::pair<int, int>>{{1, 2}, {0, 3}}));
  // Without a map the variables below the destination's n are kept as they are.
  GraphPtr same(bnbgraph_create(3, 1));
  EXPECT_EQ(bnbgraph_copy_edges(same.get(), src.get(), nullptr, 0), 3);
  EXPECT_EQ(edges(same.get()), edges(src.get()));
  expect_symmetric(dst.get());
}

// After compaction the live slots are 0 .. K - 1, every list keeps its neighbours in order, the
// free stack is empty and the arrays are cut to 2h + 3 entries.
TEST(ConflictGraph, CompactionNumbersSlotsDenselyAndKeepsTheLists) {
  GraphPtr g(bnbgraph_create(5, 20));
  std::srand(3);
  for (int k = 0; k < 18; ++k) {
    const int u = std::rand() % 10, v = std::rand() % 10;
    ASSERT_EQ(bnbgraph_add_edge(g.get(), u, v == u ? (v + 1) % 10 : v, 0, 0), 1);
  }
  for (int k = 0; k < 6; ++k) {
    const auto nb = neighbors(g.get(), k);
    if (!nb.empty()) bnbgraph_remove_edge(g.get(), k, nb.back());
  }
  bnbgraph_remove_node_edges(g.get(), 7, 0);
  std::vector<std::vector<int>> before;
  for (int u = 0; u < 10; ++u) before.push_back(neighbors(g.get(), u));
  const int live = g->used - g->free_top;
  bnbgraph_compact(g.get());
  EXPECT_EQ(g->free_top, 0);
  EXPECT_EQ(g->used, live);
  for (int u = 0; u < 10; ++u) {
    EXPECT_EQ(neighbors(g.get(), u), before[u]) << u;
    for (int s = g->head[u]; s >= 0; s = g->next[s]) EXPECT_LT(s, live);
  }
  const int h = (live + 1) / 2;
  EXPECT_EQ(g->capacity, h + 1);
  EXPECT_EQ(g->target.size(), static_cast<size_t>(2 * h + 3));
  expect_symmetric(g.get());
  // The compacted graph takes new edges again.
  bnbgraph_remove_node_edges(g.get(), 0, 0);
  ASSERT_EQ(bnbgraph_add_edge(g.get(), 0, 9, 1, 0), 1);
  EXPECT_EQ(neighbors(g.get(), 0), std::vector<int>{9});
  expect_symmetric(g.get());
}

TEST(ConflictGraph, CompareIntsOrdersAscending) {
  std::vector<int> v = {5, -3, 2147483647, -2147483647 - 1, 0};
  std::qsort(v.data(), v.size(), sizeof(int), bnbgraph_compare_ints);
  EXPECT_EQ(v, (std::vector<int>{-2147483647 - 1, -3, 0, 5, 2147483647}));
}

TEST(ConflictGraph, FreeAcceptsNull) {
  ConflictGraph *g = nullptr;
  bnbgraph_free(&g);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(bnbgraph_create(-1, 0), nullptr);
}

}  // namespace
