// The heap of open branch-and-bound nodes: a binary heap of node indices in the order of an
// exchangeable comparator (node_order.h), with an optional overflow list that holds back nodes
// whose key (the local-branching distance from the incumbent) exceeds a moving threshold. Every
// node in a heap carries flag kNodeInHeap and its position in change.aux (`heap_pos`): p >= 0 a
// position in `items`, ~p a position in the overflow list; so any node leaves in log time.
//
// Results: 0, 2001 when an array cannot grow (the heap stays usable with its old arrays), and
// 2015 for a node whose recorded position does not hold it (a corrupt tree; nothing changes).
// An empty heap is no error: heap_pop then returns kHeapEmpty.
#ifndef MIP_NODE_HEAP_H
#define MIP_NODE_HEAP_H

#include <cstdint>
#include <vector>

#include "mip/context/node_pool.h"

// Non-zero when node `l` is to leave the heap before node `r`.
using NodeCmp = int (*)(const BnbNode &l, const BnbNode &r, const BnbNodePool &pool);
// The overflow key of a node.
using NodeKey = int (*)(MipBnbContext *ctx, int node, const BnbNodePool &pool);

struct NodeOverflowEntry {
  int32_t node;
  int32_t key;
};

struct NodeHeap {
  int32_t init_capacity = 0;
  int32_t count = 0;
  int32_t capacity = 0;
  std::vector<int32_t> items;
  NodeCmp cmp = nullptr;
  int32_t limit = 0;      // 0 or less: no overflow list
  int32_t threshold = 0;  // 0: overflow switched off
  int32_t ovf_count = 0;
  int32_t ovf_min_first = 0;  // entry 0 holds the smallest key
  int32_t ovf_capacity = 0;
  std::vector<NodeOverflowEntry> ovf;
  NodeKey key = nullptr;
};

constexpr int kHeapInitCapacity = 32001;
constexpr int kHeapEmpty = 1;

// A heap of 32001 slots with comparator `cmp`, overflow key `key` and local-branching limit.
int heap_init(NodeHeap *heap, NodeCmp cmp, NodeKey key, int limit);
int heap_insert(NodeHeap *heap, int node, BnbNodePool *pool);
// Takes a node out; 0 as well for a node that waits in no heap.
int heap_remove(NodeHeap *heap, int node, BnbNodePool *pool);
// The first node that is not benign (the last array entry when all are), refilling the array
// from the overflow list when it is empty. kHeapEmpty (with *out untouched) when nothing waits.
int heap_pop(NodeHeap *heap, int *out, BnbNodePool *pool);
int heap_is_empty(const NodeHeap *heap);
// Moves every overflow entry into the heap and resets the threshold to the limit.
int heap_flush_overflow(NodeHeap *heap, BnbNodePool *pool);
// Installs `cmp` and re-inserts every entry under it (the overflow list stays). On 2001 the
// heap keeps its old comparator.
int heap_rebuild(NodeHeap *heap, NodeCmp cmp, BnbNodePool *pool);
void heap_free(NodeHeap *heap);

#endif
