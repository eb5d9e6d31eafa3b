// The open-node heap: order and positions against a sorted reference under random inserts,
// removals and pops; the local-branching overflow list with its threshold and refills; benign
// nodes taken last; rebuild under a new comparator.
#include "mip/context/node_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "mip/context/bnb_context.h"

namespace {

// Strict order for the reference: smaller bound first, then smaller index.
int by_bound(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool) {
  // Nonzero means l goes first. Equal bounds fall back to the pool index, taken by pointer
  // subtraction, so both references must point into pool.nodes; a copied node would make that
  // difference meaningless.
  if (l.bound != r.bound) return l.bound < r.bound;
  return &l - pool.nodes.data() < &r - pool.nodes.data();
}

int by_larger_bound(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool) {
  // Swapping the arguments reverses the tie-break too: among equal bounds the larger index goes
  // first.
  return by_bound(r, l, pool);
}

// The key of a node is its estimate, so a test sets keys directly.
int estimate_key(MipBnbContext *, int node, const BnbNodePool &pool) {
  // The keys set by these tests are small whole numbers, so the trip through the float estimate is
  // exact.
  return static_cast<int>(pool.nodes[node].estimate);
}

// Only the pool is ready after SetUp. Each test calls heap_init itself, because the comparator,
// the key function and the overflow limit differ from test to test.
struct HeapTest : ::testing::Test {
  BnbNodePool pool;
  NodeHeap heap;
  void SetUp() override { ASSERT_EQ(node_pool_init(&pool, 64, 0, 0, 10, nullptr), 0); }
  void TearDown() override {
    heap_free(&heap);
    node_pool_free(&pool);
  }
  // Returns the pool index of a new node that is not yet in the heap. The flags are overwritten as
  // a whole, so a test passes them here, before heap_insert, and not afterwards.
  int node(double bound, int key = 0, uint8_t flags = 0) {
    int n = -1;
    EXPECT_EQ(node_pool_alloc(&pool, &n), 0);
    node_init(&pool, n, -1, 0);
    pool.nodes[n].bound = bound;
    pool.nodes[n].estimate = static_cast<float>(key);
    pool.nodes[n].flags = flags;
    return n;
  }
  // Every node's recorded position holds it.
  void expect_positions() {
    // The sign of change.aux tells the two arrays apart: heap position p is stored as p, overflow
    // position p as ~p, so overflow entry 0 reads -1 and cannot be mistaken for heap position 0.
    for (int p = 0; p < heap.count; ++p) EXPECT_EQ(pool.nodes[heap.items[p]].change.aux, p);
    for (int p = 0; p < heap.ovf_count; ++p) EXPECT_EQ(pool.nodes[heap.ovf[p].node].change.aux, ~p);
  }
  // Expects a node to be there; a test of the empty heap has to call heap_pop directly.
  int pop() {
    int out = -1;
    EXPECT_EQ(heap_pop(&heap, &out, &pool), 0);
    return out;
  }
};

TEST_F(HeapTest, RandomOperationsMatchASortedReference) {
  const unsigned seed = 20261218;
  std::mt19937 rng(seed);
  ASSERT_EQ(heap_init(&heap, by_bound, nullptr, 0), 0);
  std::set<std::pair<double, int>> reference;
  std::vector<int> nodes;
  // 64 nodes share 20 possible bounds, so ties are certain and the index tie-break is exercised.
  // The reference's (bound, index) pairs sort the same way as by_bound.
  for (int k = 0; k < 64; ++k) nodes.push_back(node(static_cast<double>(rng() % 20)));
  for (int step = 0; step < 2000; ++step) {
    const int n = nodes[rng() % nodes.size()];
    const bool waiting = pool.nodes[n].flags & kNodeInHeap;
    switch (rng() % 3) {
      case 0:
        if (!waiting) {
          ASSERT_EQ(heap_insert(&heap, n, &pool), 0);
          reference.insert({pool.nodes[n].bound, n});
        }
        break;
      case 1:
        // Also runs for nodes that are not waiting: the removal must then succeed without effect,
        // just as the set's erase does.
        ASSERT_EQ(heap_remove(&heap, n, &pool), 0);
        reference.erase({pool.nodes[n].bound, n});
        break;
      default:
        if (reference.empty()) break;
        ASSERT_EQ(pop(), reference.begin()->second) << "seed " << seed << " step " << step;
        reference.erase(reference.begin());
    }
    ASSERT_EQ(heap.count, static_cast<int>(reference.size())) << "seed " << seed;
    expect_positions();
  }
}

TEST_F(HeapTest, EmptyHeapReportsEmptyAndLeavesTheOutputAlone) {
  ASSERT_EQ(heap_init(&heap, by_bound, nullptr, 0), 0);
  int out = 77;
  EXPECT_EQ(heap_pop(&heap, &out, &pool), kHeapEmpty);
  EXPECT_EQ(out, 77);
  EXPECT_EQ(heap_is_empty(&heap), 1);
}

TEST_F(HeapTest, StalePositionIsAnErrorAndChangesNothing) {
  ASSERT_EQ(heap_init(&heap, by_bound, nullptr, 0), 0);
  const int a = node(1), b = node(2);
  ASSERT_EQ(heap_insert(&heap, a, &pool), 0);
  ASSERT_EQ(heap_insert(&heap, b, &pool), 0);
  pool.nodes[b].change.aux = 0;  // claims a's position
  // Position 0 is within the heap but holds a, so a range check alone would not catch this.
  EXPECT_EQ(heap_remove(&heap, b, &pool), 2015);
  pool.nodes[b].change.aux = 7;  // beyond the heap
  EXPECT_EQ(heap_remove(&heap, b, &pool), 2015);
  EXPECT_EQ(heap.count, 2);
  const int outside = node(3);
  // A node that was never inserted is no error, unlike one whose recorded position is wrong.
  EXPECT_EQ(heap_remove(&heap, outside, &pool), 0);
}

TEST_F(HeapTest, OverflowHoldsBackFarNodesAndRefillsByThreshold) {
  // Limit 3: keys 2, 9 and 5 at threshold 3.
  ASSERT_EQ(heap_init(&heap, by_bound, estimate_key, 3), 0);
  // Bounds and keys disagree on purpose: k9 has the better bound (2 against 3), yet k5 leaves
  // first because its smaller key brings it out of the overflow earlier.
  const int k2 = node(1, 2), k9 = node(2, 9), k5 = node(3, 5);
  for (int n : {k2, k9, k5}) ASSERT_EQ(heap_insert(&heap, n, &pool), 0);
  EXPECT_EQ(heap.count, 1);
  ASSERT_EQ(heap.ovf_count, 2);
  EXPECT_EQ(heap.ovf[0].node, k5);
  EXPECT_EQ(heap.ovf_min_first, 1);
  expect_positions();
  EXPECT_EQ(pop(), k2);
  EXPECT_EQ(pop(), k5);  // the refill moves key 5 (threshold 8); key 9 stays
  EXPECT_EQ(heap.threshold, 8);
  ASSERT_EQ(heap.ovf_count, 1);
  EXPECT_EQ(heap.ovf[0].node, k9);
  expect_positions();
  EXPECT_EQ(pop(), k9);
  EXPECT_EQ(heap_is_empty(&heap), 1);
}

TEST_F(HeapTest, RefillBeyondTheLimitSwitchesTheOverflowOff) {
  ASSERT_EQ(heap_init(&heap, by_bound, estimate_key, 3), 0);
  // Both keys are at least 3, so both nodes start in the overflow and the first pop has to refill.
  const int a = node(1, 18), b = node(2, 30);
  ASSERT_EQ(heap_insert(&heap, a, &pool), 0);
  ASSERT_EQ(heap_insert(&heap, b, &pool), 0);
  EXPECT_EQ(pop(), a);  // smallest key 18: t = 21 > 20
  EXPECT_EQ(heap.threshold, 0);
  EXPECT_EQ(heap.ovf_count, 0);
  EXPECT_EQ(heap.count, 1);
  const int c = node(0, 99);
  // With the threshold at 0, even key 99 goes straight into the heap.
  ASSERT_EQ(heap_insert(&heap, c, &pool), 0);  // no overflow any more
  EXPECT_EQ(heap.count, 2);
}

TEST_F(HeapTest, RemovingOverflowEntriesKeepsTheMinimumMark) {
  ASSERT_EQ(heap_init(&heap, by_bound, estimate_key, 3), 0);
  const int only = node(1, 10);
  ASSERT_EQ(heap_insert(&heap, only, &pool), 0);
  ASSERT_EQ(heap_remove(&heap, only, &pool), 0);
  // An emptied list counts as having its minimum first.
  EXPECT_EQ(heap.ovf_min_first, 1);
  const int a = node(1, 10), b = node(1, 12);
  ASSERT_EQ(heap_insert(&heap, a, &pool), 0);
  ASSERT_EQ(heap_insert(&heap, b, &pool), 0);
  ASSERT_EQ(heap_remove(&heap, a, &pool), 0);
  // Taking out the front entry clears the mark, even though the single entry left is trivially the
  // smallest.
  EXPECT_EQ(heap.ovf_min_first, 0);
  EXPECT_EQ(heap.ovf[0].node, b);
  expect_positions();
  ASSERT_EQ(heap_flush_overflow(&heap, &pool), 0);
  EXPECT_EQ(heap.ovf_count, 0);
  // Flushing empties the list but keeps the threshold, unlike the refill beyond the limit, which
  // sets it to 0.
  EXPECT_EQ(heap.threshold, 3);
  EXPECT_EQ(pop(), b);
}

TEST_F(HeapTest, BenignNodesAreTakenLast) {
  ASSERT_EQ(heap_init(&heap, by_bound, nullptr, 0), 0);
  // By bound alone the benign node (1) would come before the plain one (5).
  const int benign = node(1, 0, kNodeBenign), plain = node(5);
  ASSERT_EQ(heap_insert(&heap, benign, &pool), 0);
  ASSERT_EQ(heap_insert(&heap, plain, &pool), 0);
  EXPECT_EQ(pop(), plain);
  const int other = node(0, 0, kNodeBenign);
  ASSERT_EQ(heap_insert(&heap, other, &pool), 0);
  // All benign: the last array position.
  const int last = heap.items[heap.count - 1];
  EXPECT_EQ(pop(), last);
}

TEST_F(HeapTest, RebuildReordersUnderTheNewComparator) {
  ASSERT_EQ(heap_init(&heap, by_bound, nullptr, 0), 0);
  ASSERT_EQ(heap_rebuild(&heap, by_larger_bound, &pool), 0);  // empty: still installed
  const int a = node(1), b = node(3), c = node(2);
  for (int n : {a, b, c}) ASSERT_EQ(heap_insert(&heap, n, &pool), 0);
  // Bound 3 on top shows that the rebuild of the empty heap did install the larger-bound order.
  EXPECT_EQ(heap.items[0], b);
  ASSERT_EQ(heap_rebuild(&heap, by_bound, &pool), 0);
  expect_positions();
  EXPECT_EQ(pop(), a);
  EXPECT_EQ(pop(), c);
  EXPECT_EQ(pop(), b);
}

}  // namespace
