// Binary heap of open nodes with positions kept in the nodes and the local-branching overflow.
#include "mip/context/node_heap.h"

#include <algorithm>
#include <new>

namespace {

// Keeps open nodes in a binary heap array and, when a positive limit is set, parks nodes with
// large keys in an unsorted overflow list. heap_insert chooses between the two by comparing the
// node's key with the threshold, and refill moves parked nodes over once heap_pop finds the array
// empty. place and set_ovf write a slot and the node's change.aux together, so a recorded position
// matches its slot, which heap_remove checks before it changes anything. Growth failures come back
// as 2001 with the waiting entries still held.
BnbNode &node_at(BnbNodePool *pool, int node) {
  return pool->nodes[node];
}

void place(NodeHeap *heap, BnbNodePool *pool, int pos, int node) {
  heap->items[pos] = node;
  node_at(pool, node).change.aux = pos;
}

// Holds the node in hand while parents that should leave later move down a level, then writes it
// once at its final position.
void sift_up(NodeHeap *heap, BnbNodePool *pool, int pos) {
  const int node = heap->items[pos];
  while (pos > 0) {
    const int up = (pos - 1) / 2;
    if (!heap->cmp(node_at(pool, node), node_at(pool, heap->items[up]), *pool)) break;
    place(heap, pool, pos, heap->items[up]);
    pos = up;
  }
  place(heap, pool, pos, node);
}

// Swaps the node with the better of its children until neither should leave before it. It writes
// nothing when the node is already in order, so the caller must have placed it at pos first.
void sift_down(NodeHeap *heap, BnbNodePool *pool, int pos) {
  for (;;) {
    int best = pos;
    const int left = 2 * pos + 1, right = left + 1;
    if (left < heap->count &&
        heap->cmp(node_at(pool, heap->items[left]), node_at(pool, heap->items[best]), *pool))
      best = left;
    if (right < heap->count &&
        heap->cmp(node_at(pool, heap->items[right]), node_at(pool, heap->items[best]), *pool))
      best = right;
    if (best == pos) return;
    const int moved = heap->items[best];
    place(heap, pool, best, heap->items[pos]);
    place(heap, pool, pos, moved);
    pos = best;
  }
}

int grow_items(NodeHeap *heap, int at_least) {
  if (heap->capacity >= at_least) return 0;
  // The + 1 lets an empty array grow as well: capacity 0 gives 1, and 32001 gives 64003.
  const int next = std::max(at_least, 2 * heap->capacity + 1);
  try {
    heap->items.resize(static_cast<size_t>(next));
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  heap->capacity = next;
  return 0;
}

int push(NodeHeap *heap, int node, BnbNodePool *pool) {
  // Growth comes before the count, flag or position changes, so on failure the node is simply not
  // in the heap.
  if (heap->count == heap->capacity && grow_items(heap, heap->count + 1)) return 2001;
  const int pos = heap->count++;
  heap->items[pos] = node;
  node_at(pool, node).flags |= kNodeInHeap;
  sift_up(heap, pool, pos);
  return 0;
}

void set_ovf(NodeHeap *heap, BnbNodePool *pool, int pos, NodeOverflowEntry e) {
  heap->ovf[pos] = e;
  // The complement is negative even for position 0, which tells list positions from array
  // positions: 0 is stored as -1 and 5 as -6.
  node_at(pool, e.node).change.aux = ~pos;
}

int push_overflow(NodeHeap *heap, int node, int key, BnbNodePool *pool) {
  if (heap->ovf_count == heap->ovf_capacity) {
    const int next = heap->ovf_capacity == 0 ? std::max(heap->init_capacity, heap->capacity) / 2
                                             : 2 * heap->ovf_capacity + 1;
    try {
      heap->ovf.resize(static_cast<size_t>(next));
    } catch (const std::bad_alloc &) {
      // With no list at all, a negative limit makes later inserts go straight to the heap array.
      // The node of this call is still not stored.
      if (heap->ovf_capacity == 0) heap->limit = -1;
      return 2001;
    }
    heap->ovf_capacity = next;
  }
  const NodeOverflowEntry entry{node, key};
  if (heap->ovf_count == 0) {
    set_ovf(heap, pool, 0, entry);
    heap->ovf_min_first = 1;
  } else if (heap->ovf_min_first && key < heap->ovf[0].key) {
    // A smaller key takes the front and the old first entry moves to the end, so the smallest key
    // stays first without sorting.
    set_ovf(heap, pool, heap->ovf_count, heap->ovf[0]);
    set_ovf(heap, pool, 0, entry);
  } else {
    set_ovf(heap, pool, heap->ovf_count, entry);
  }
  node_at(pool, node).flags |= kNodeInHeap;
  ++heap->ovf_count;
  return 0;
}

// After a failed move at entry `from`, keeps the entries not yet moved at the list front.
void keep_rest(NodeHeap *heap, BnbNodePool *pool, int kept, int from) {
  // kept is at most from, so the entries slide down over slots that have already been read.
  for (int k = from; k < heap->ovf_count; ++k) set_ovf(heap, pool, kept++, heap->ovf[k]);
  heap->ovf_count = kept;
  heap->ovf_min_first = 0;
}

// Refills the empty heap array from the overflow list (see heap_pop).
int refill(NodeHeap *heap, BnbNodePool *pool) {
  int smallest = heap->ovf[0].key;
  if (!heap->ovf_min_first)
    for (int i = 1; i < heap->ovf_count; ++i) smallest = std::min(smallest, heap->ovf[i].key);
  // With limit 10 and smallest key 12, t is 22: keys up to 22 move and 22 becomes the threshold.
  // With smallest key 31, t is 41, above 40, so all entries move and threshold 0 stops further
  // diversion until a flush. Entries exist only under a positive limit, so the smallest key always
  // passes.
  const int t = smallest + heap->limit;
  const bool all = t > std::max(4 * heap->limit, 20);
  heap->threshold = all ? 0 : t;
  int kept = 0;
  for (int i = 0; i < heap->ovf_count; ++i) {
    const NodeOverflowEntry e = heap->ovf[i];
    if (all || e.key <= t) {
      const int rc = push(heap, e.node, pool);
      if (rc) {
        keep_rest(heap, pool, kept, i);
        return rc;
      }
    } else {
      set_ovf(heap, pool, kept++, e);
    }
  }
  heap->ovf_min_first = 1;
  heap->ovf_count = kept;
  return 0;
}

void take(NodeHeap *heap, BnbNodePool *pool, int pos) {
  node_at(pool, heap->items[pos]).flags &= static_cast<uint8_t>(~kNodeInHeap);
  --heap->count;
  if (pos != heap->count) {
    place(heap, pool, pos, heap->items[heap->count]);
    sift_down(heap, pool, pos);
  }
}

}  // namespace

int heap_init(NodeHeap *heap, NodeCmp cmp, NodeKey key, int limit) {
  *heap = NodeHeap{};
  heap->limit = heap->threshold = limit;
  heap->init_capacity = kHeapInitCapacity;
  heap->key = key;
  heap->cmp = cmp;
  try {
    heap->items.assign(kHeapInitCapacity, 0);
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  heap->capacity = kHeapInitCapacity;
  return 0;
}

int heap_insert(NodeHeap *heap, int node, BnbNodePool *pool) {
  // A key equal to the threshold still goes to the heap array.
  if (heap->limit > 0 && heap->threshold > 0 && heap->key) {
    const int k = heap->key(pool->ctx, node, *pool);
    if (k > heap->threshold) return push_overflow(heap, node, k, pool);
  }
  return push(heap, node, pool);
}

int heap_remove(NodeHeap *heap, int node, BnbNodePool *pool) {
  BnbNode &n = node_at(pool, node);
  if (!(n.flags & kNodeInHeap)) return 0;
  if (n.change.aux < 0) {
    const int pos = ~n.change.aux;
    if (pos >= heap->ovf_count || heap->ovf[pos].node != node) return 2015;
    n.flags &= static_cast<uint8_t>(~kNodeInHeap);
    --heap->ovf_count;
    if (pos != heap->ovf_count) set_ovf(heap, pool, pos, heap->ovf[heap->ovf_count]);
    // The front entry may have held the smallest key, so refill must search the whole list next
    // time.
    if (pos == 0 && heap->ovf_count > 0) heap->ovf_min_first = 0;
    return 0;
  }
  const int pos = n.change.aux;
  if (pos >= heap->count || heap->items[pos] != node) return 2015;
  take(heap, pool, pos);
  return 0;
}

int heap_pop(NodeHeap *heap, int *out, BnbNodePool *pool) {
  if (heap->count + std::max(heap->ovf_count, 0) < 1) return kHeapEmpty;
  if (heap->count == 0) {
    const int rc = refill(heap, pool);
    if (rc) return rc;
  }
  // Scans in array order, so the pick need not be the best-ranked node that is not benign. When
  // all are benign the last slot goes, which take drops without sifting.
  int pos = heap->count - 1;
  for (int i = 0; i < heap->count; ++i) {
    if (!(node_at(pool, heap->items[i]).flags & kNodeBenign)) {
      pos = i;
      break;
    }
  }
  *out = heap->items[pos];
  take(heap, pool, pos);
  return 0;
}

int heap_is_empty(const NodeHeap *heap) {
  return heap->count == 0 && heap->ovf_count <= 0;
}

int heap_flush_overflow(NodeHeap *heap, BnbNodePool *pool) {
  heap->threshold = heap->limit;
  for (int i = 0; i < heap->ovf_count; ++i) {
    const int rc = push(heap, heap->ovf[i].node, pool);
    if (rc) {
      keep_rest(heap, pool, 0, i);
      return rc;
    }
  }
  heap->ovf_count = 0;
  return 0;
}

int heap_rebuild(NodeHeap *heap, NodeCmp cmp, BnbNodePool *pool) {
  std::vector<int32_t> old;
  try {
    old.assign(heap->items.begin(), heap->items.begin() + heap->count);
  } catch (const std::bad_alloc &) {
    return 2001;  // the heap keeps its comparator and its order
  }
  heap->cmp = cmp;
  heap->count = 0;
  // The count cannot pass its old value here, so push needs no growth and its result can be
  // ignored.
  for (int node : old) push(heap, node, pool);
  return 0;
}

// The nodes themselves keep their flags and recorded positions.
void heap_free(NodeHeap *heap) {
  *heap = NodeHeap{};
}
