// The node pool: free lists before the array end, fixing entries returned with their node, the
// bin array size for models with few binaries, doubling with its log line, and node_init.
#include "mip/context/node_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// Each test initialises the fixture's pool with its own capacity and binary count, allocates from
// it and checks the indices and counters that result. Released nodes and fixing entries are reused
// before fresh ones are taken, and a full node array grows during an allocation. Log text reaches
// the growth test through this global list, which has to be cleared before each run.
std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

struct NodePoolTest : ModelFixture {
  BnbNodePool pool;
  void TearDown() override {
    // Tests that loop have already freed the pool by now, so node_pool_free must accept a second
    // call.
    node_pool_free(&pool);
    ModelFixture::TearDown();
  }
  int alloc() {
    int node = -1;
    // EXPECT is needed because the ASSERT macros work only in functions returning void; after a
    // failed call the index may still be -1.
    EXPECT_EQ(node_pool_alloc(&pool, &node), 0);
    return node;
  }
};

TEST_F(NodePoolTest, ReleasedNodesComeBackLastInFirstOut) {
  ASSERT_EQ(node_pool_init(&pool, 16, 0, 0, 10, nullptr), 0);
  for (int k = 0; k < 10; ++k) alloc();
  node_pool_release(&pool, 5);
  node_pool_release(&pool, 9);
  EXPECT_EQ(alloc(), 9);
  EXPECT_EQ(alloc(), 5);
  // With both released nodes taken again, the next index is 10, the first one never handed out.
  EXPECT_EQ(alloc(), 10);
  EXPECT_EQ(pool.free_count, 0);
}

TEST_F(NodePoolTest, ReleasingANodeReturnsItsFixingEntries) {
  ASSERT_EQ(node_pool_init(&pool, 4, 0, 0, 10, nullptr), 0);
  const int node = alloc();
  for (int k = 0; k < 3; ++k) {
    int entry = -1;
    ASSERT_EQ(node_pool_alloc_bin(&pool, &entry), 0);
    // The new entry must take the old head as its link before fix_head moves to it, or the rest of
    // the chain would be lost to the release.
    pool.bins[entry] = BnbBinNode{k, pool.nodes[node].fix_head};
    pool.nodes[node].fix_head = entry;
  }
  node_pool_release(&pool, node);
  EXPECT_EQ(pool.bin_free_count, 3);
  EXPECT_EQ(pool.nodes[node].fix_head, -1);
  int entry = -1;
  ASSERT_EQ(node_pool_alloc_bin(&pool, &entry), 0);
  EXPECT_EQ(pool.bin_free_count, 2);
  // Reusing a free entry lowers the free count from 3 to 2 but leaves the used mark at 3.
  EXPECT_EQ(pool.bin_used, 3);
}

TEST_F(NodePoolTest, BinArraySizeFollowsTheBinaryCount) {
  const struct {
    // Below 4 binaries the bin array has 100 entries whatever the capacity; from 4 on it matches
    // the node capacity.
    int capacity, binaries, bins;
  } cases[] = {{32000, 3, 100}, {32000, 0, 100}, {32000, 4, 32000}, {10, 50, 10}};
  for (const auto &c : cases) {
    ASSERT_EQ(node_pool_init(&pool, c.capacity, 0, 0, c.binaries, nullptr), 0);
    EXPECT_EQ(pool.bin_capacity, c.bins) << c.capacity << " " << c.binaries;
    node_pool_free(&pool);
  }
}

TEST_F(NodePoolTest, ZeroCapacityHasNoArraysAndStillGrows) {
  ASSERT_EQ(node_pool_init(&pool, 0, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(pool.capacity, 0);
  // Doubling 0 gives 0, so growth from an empty pool needs a starting size of its own.
  EXPECT_EQ(alloc(), 0);
  EXPECT_EQ(alloc(), 1);
}

TEST_F(NodePoolTest, GrowthIsLoggedFromPrintLevelTwo) {
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
  for (int level : {1, 2}) {
    g_lines.clear();
    ASSERT_EQ(node_pool_init(&pool, 32000, level, 0, 10, model), 0);
    // The loop makes 32001 allocations, one more than fits, so exactly one doubling happens.
    for (int k = 0; k <= 32000; ++k) alloc();
    EXPECT_EQ(pool.capacity, 64000);
    if (level < 2) {
      EXPECT_TRUE(g_lines.empty());
    } else {
      ASSERT_EQ(g_lines.size(), 1u);
      EXPECT_EQ(g_lines[0], "\nIncrease node pool size from =32000 to 64000 \n\n");
    }
    node_pool_free(&pool);
  }
}

TEST_F(NodePoolTest, InitCopiesBoundEstimateCountAndSlotButNotTreeLinks) {
  ASSERT_EQ(node_pool_init(&pool, 4, 0, 0, 10, nullptr), 0);
  const int parent = alloc(), child = alloc();
  // The reference is taken after both allocations, since one that grew the array could move the
  // nodes.
  BnbNode &p = pool.nodes[parent];
  node_init(&pool, parent, -1, 0);
  p.bound = 12.5;
  p.estimate = 3;
  p.frac_count = 7;
  p.basis_slot = 4;
  // These values differ from the defaults so that a link, flag or fixing list copied by mistake
  // would show in the child.
  p.child0 = 9;
  p.flags = kNodeChild0 | kNodeInHeap;
  p.fix_head = 2;
  node_init(&pool, child, parent, 1);
  const BnbNode &c = pool.nodes[child];
  EXPECT_EQ(c.parent, parent);
  EXPECT_EQ(c.bound, 12.5);
  EXPECT_EQ(c.estimate, 3);
  EXPECT_EQ(c.frac_count, 7);
  EXPECT_EQ(c.basis_slot, 4);
  EXPECT_EQ(c.child0, -1);
  EXPECT_EQ(c.flags, 0);
  EXPECT_EQ(c.fix_head, -1);
  EXPECT_EQ(c.depth, 1);
  EXPECT_EQ(c.branch_frac, 0);
  // Without a parent there is nothing to copy, so the slot, count and estimate set above go back
  // to -1, 1 and 0.
  node_init(&pool, parent, -1, 0);
  EXPECT_EQ(p.basis_slot, -1);
  EXPECT_EQ(p.frac_count, 1);
  EXPECT_EQ(p.estimate, 0);
}

}  // namespace
