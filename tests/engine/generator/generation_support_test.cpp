// What the generator uses of the command unit: the snapshot of the generation-relevant
// parameters (PARSNAP, PARCHG) and the strong-component order of the structural analyzer
// (SCCORDER).
#include <gtest/gtest.h>

#include <vector>

#include "engine/generator/generation_snapshot.h"
#include "engine/generator/strong_components.h"
#include "tests/engine/engine_fixture.h"

namespace {

TEST(GenerationSnapshotTest, ListedParametersAndForceGenerationCount) {
  TestEngine e(1000);
  PARSNAP(e.tpo);
  EXPECT_EQ(PARCHG(e.tpo), 0);
  e.tpo->ITRLIM = 77;  // not generation-relevant
  EXPECT_EQ(PARCHG(e.tpo), 0);
  e.tpo->LNBIGM += 1e-9;  // reals compare exactly
  EXPECT_EQ(PARCHG(e.tpo), -1);
  PARSNAP(e.tpo);
  EXPECT_EQ(PARCHG(e.tpo), 0);
  e.tpo->LOOPOP = 1;
  EXPECT_EQ(PARCHG(e.tpo), -1);
  PARSNAP(e.tpo);
  e.tpo->FORCEGEN = 1;
  EXPECT_EQ(PARCHG(e.tpo), -1);
}

// One-based arrays for a graph given as arc lists per node.
struct Graph {
  explicit Graph(const std::vector<std::vector<int32_t>> &targets)
      : n(static_cast<int32_t>(targets.size())), first(n + 1), last(n + 1), arcs(1) {
    for (int32_t i = 1; i <= n; ++i) {
      first[i] = static_cast<int32_t>(arcs.size());
      arcs.insert(arcs.end(), targets[i - 1].begin(), targets[i - 1].end());
      last[i] = static_cast<int32_t>(arcs.size()) - 1;
    }
    arcs.push_back(0);
  }
  void order() {
    std::vector<int32_t> low(n + 1), parent(n + 1);
    position.assign(n + 1, 0);
    nodes.assign(n + 1, 0);
    starts.assign(n + 1, 0);
    SCCORDER(&n, first.data(), last.data(), arcs.data(), nodes.data(), position.data(),
             starts.data(), low.data(), parent.data(), &count);
  }
  int32_t n;
  std::vector<int32_t> first, last, arcs, nodes, position, starts;
  int32_t count = 0;
};

TEST(StrongComponentsTest, ComponentsComeAfterThoseTheyReach) {
  // 1 -> 2 -> 3 -> 1 is a cycle that reaches the cycle 4 <-> 5; node 6 stands alone.
  Graph g({{2}, {3}, {1, 4}, {5}, {4}, {}});
  g.order();
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(std::vector<int32_t>(g.nodes.begin() + 1, g.nodes.end()),
            (std::vector<int32_t>{5, 4, 3, 2, 1, 6}));
  EXPECT_EQ(std::vector<int32_t>(g.starts.begin() + 1, g.starts.begin() + 4),
            (std::vector<int32_t>{1, 3, 6}));
  for (int32_t i = 1; i <= g.n; ++i) EXPECT_EQ(g.nodes[g.position[i]], i);
}

TEST(StrongComponentsTest, AChainGivesOneComponentPerNodeFromItsEnd) {
  Graph g({{2}, {3}, {4}, {}});
  g.order();
  EXPECT_EQ(g.count, 4);
  EXPECT_EQ(std::vector<int32_t>(g.nodes.begin() + 1, g.nodes.end()),
            (std::vector<int32_t>{4, 3, 2, 1}));
  Graph empty({});
  empty.order();
  EXPECT_EQ(empty.count, 0);
}

}  // namespace
