// Memory and speed of the branch-and-bound node store on a large tree: a best-bound search grows
// a tree of 10^6 nodes by popping the best open node from the heap and giving it two children
// (an integer bound change each, every fourth child with one binary fixing entry), so that about
// half of the nodes are open at the end.
//
// Counters: bytes_per_open_node (node array, fixing entries and heap array over the open nodes),
// bytes_per_node (the same over all nodes), and the time of one pop with its two inserts.
//
// Run: build/bench/node_store_bench
#include <benchmark/benchmark.h>

#include <cstdint>

#include "mip/context/bnb_context.h"
#include "mip/context/node_heap.h"
#include "mip/context/node_pool.h"
#include "mip/nodes/node_order.h"

namespace {

constexpr int kTreeNodes = 1000000;

void BM_GrowTree(benchmark::State &state) {
  double open = 0, total = 0, bytes = 0;
  for (auto _ : state) {
    MipBnbContext ctx;
    BnbNodePool &pool = ctx.tree.pool;
    node_pool_init(&pool, 32000, 0, 0, 1000, nullptr);
    pool.ctx = &ctx;
    heap_init(&ctx.tree.open_heap, node_cmp_bound_depth, nullptr, 0);
    int root = -1;
    node_pool_alloc(&pool, &root);
    node_init(&pool, root, -1, 0);
    pool.nodes[root].bound = 0;
    heap_insert(&ctx.tree.open_heap, root, &pool);
    int made = 1;
    uint32_t mix = 12345;
    while (made < kTreeNodes) {
      int node = -1;
      heap_pop(&ctx.tree.open_heap, &node, &pool);
      for (int side = 0; side < 2; ++side) {
        int child = -1;
        node_pool_alloc(&pool, &child);
        node_init(&pool, child, node, pool.nodes[node].depth + 1);
        mix = mix * 1103515245u + 12345u;
        BnbNode &c = pool.nodes[child];
        c.bound = pool.nodes[node].bound + (mix >> 16) % 100 / 10.0;
        c.change = BnbChangeRecord{0, static_cast<double>(side), static_cast<int>(mix % 1000), 0,
                                   side ? kChangeIntLower : kChangeIntUpper};
        if (made % 4 == 0) {
          int entry = -1;
          node_pool_alloc_bin(&pool, &entry);
          pool.bins[entry] = BnbBinNode{static_cast<int>(mix % 1000), -1};
          c.fix_head = entry;
        }
        BnbNode &parent = pool.nodes[node];
        if (side == 0) {
          parent.child0 = child;
          parent.flags |= kNodeChild0;
        } else {
          parent.child1 = child;
          parent.flags |= kNodeChild1;
        }
        heap_insert(&ctx.tree.open_heap, child, &pool);
        ++made;
      }
    }
    open = ctx.tree.open_heap.count;
    total = made;
    bytes = static_cast<double>(pool.capacity) * sizeof(BnbNode) +
            static_cast<double>(pool.bin_capacity) * sizeof(BnbBinNode) +
            static_cast<double>(ctx.tree.open_heap.capacity) * sizeof(int32_t);
    heap_free(&ctx.tree.open_heap);
    node_pool_free(&pool);
  }
  state.counters["open_nodes"] = open;
  state.counters["bytes_per_open_node"] = bytes / open;
  state.counters["bytes_per_node"] = bytes / total;
  state.counters["us_per_branching"] = benchmark::Counter(
      total / 2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GrowTree)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
