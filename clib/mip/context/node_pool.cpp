// Node and fixing-entry arrays of the branch-and-bound tree with their free lists.
#include "mip/context/node_pool.h"

#include <cstdio>
#include <new>

#include "model/log_callbacks.h"

namespace {

// Hands out and takes back slots for tree nodes and their fixing entries. An allocation pops the
// matching free list first, then uses the next unused slot, and doubles the array through
// grow_array when none is left. node_pool_release returns a whole fixing list with its node, and
// node_init fills in an allocated node from its parent.
constexpr int kSmallBinCapacity = 100;

// Doubles `items` to 2 * capacity slots (new slots are left as the vector makes them). Returns
// 0, or 2001 with the array and capacity unchanged.
template <class T>
int grow_array(BnbNodePool *pool, std::vector<T> &items, int32_t &capacity, const char *format) {
  if (capacity >= kNodePoolMaxCapacity) return 2001;
  // An empty array starts at one slot and then goes 2, 4, 8. Growth may move the records, so
  // references taken before an allocation must not be used after it.
  const int32_t next = capacity > 0 ? 2 * capacity : 1;
  try {
    items.resize(static_cast<size_t>(next));
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  if (pool->print_level > 1 && pool->model) {
    char line[256];
    std::snprintf(line, sizeof line, format, static_cast<unsigned>(capacity),
                  static_cast<unsigned>(next));
    model_forward_log_line(pool->model, line);
  }
  capacity = next;
  return 0;
}

}  // namespace

int node_pool_init(BnbNodePool *pool, int capacity, int print_level, int branchdir, int bin_count,
                   SolverModel *model) {
  *pool = BnbNodePool{};
  pool->print_level = print_level;
  pool->branchdir = branchdir;
  pool->bin_count = bin_count;
  pool->model = model;
  // An empty pool is valid: the first allocation grows it.
  if (capacity <= 0) return 0;
  const int bins = bin_count <= 3 ? kSmallBinCapacity : capacity;
  try {
    pool->nodes.resize(static_cast<size_t>(capacity));
    pool->bins.resize(static_cast<size_t>(bins));
  } catch (const std::bad_alloc &) {
    node_pool_free(pool);
    return 2001;
  }
  pool->capacity = capacity;
  pool->bin_capacity = bins;
  return 0;
}

void node_pool_free(BnbNodePool *pool) {
  *pool = BnbNodePool{};
}

int node_pool_alloc(BnbNodePool *pool, int *index) {
  if (pool->free_count > 0) {
    const int node = pool->free_head;
    // While free, a node's parent field is the list link. Releasing 4 and then 7 makes 7 the head
    // with parent 4, so 7 is handed out first. The slot's other old fields stay until node_init or
    // the caller overwrites them.
    pool->free_head = pool->nodes[node].parent;
    --pool->free_count;
    pool->nodes[node].fix_head = -1;
    *index = node;
    return 0;
  }
  if (pool->used >= pool->capacity) {
    const int rc = grow_array(pool, pool->nodes, pool->capacity,
                              "\nIncrease node pool size from =%u to %u \n\n");
    if (rc) return rc;
  }
  const int node = pool->used++;
  pool->nodes[node].fix_head = -1;
  *index = node;
  return 0;
}

// The entry's code and next are not cleared, so the caller must set both.
int node_pool_alloc_bin(BnbNodePool *pool, int *index) {
  if (pool->bin_free_count > 0) {
    const int entry = pool->bin_free_head;
    pool->bin_free_head = pool->bins[entry].next;
    --pool->bin_free_count;
    *index = entry;
    return 0;
  }
  if (pool->bin_used >= pool->bin_capacity) {
    const int rc = grow_array(pool, pool->bins, pool->bin_capacity,
                              "\nIncrease bin node pool size from =%u to %u \n\n");
    if (rc) return rc;
  }
  *index = pool->bin_used++;
  return 0;
}

int node_pool_release_bin(BnbNodePool *pool, int index) {
  const int previous = pool->bin_free_head;
  pool->bins[index].next = previous;
  pool->bin_free_head = index;
  ++pool->bin_free_count;
  return previous;
}

void node_pool_release(BnbNodePool *pool, int node) {
  BnbNode &n = pool->nodes[node];
  for (int entry = n.fix_head; entry >= 0;) {
    // The link must be read first, because releasing the entry overwrites its next.
    const int next = pool->bins[entry].next;
    node_pool_release_bin(pool, entry);
    entry = next;
  }
  n.fix_head = -1;
  // The real parent is lost here, so a caller that still needs it must read it before the release.
  n.parent = pool->free_head;
  pool->free_head = node;
  ++pool->free_count;
}

// The pointer holds until the node array next grows; the upper end of index is not checked.
BnbNode *node_pool_get(BnbNodePool *pool, int index) {
  return index < 0 ? nullptr : &pool->nodes[index];
}

// Leaves change and fix_head alone, and copies the basis slot number without raising its reference
// count. Clearing the flags also clears kNodeInHeap, so the node must not be waiting in a heap.
void node_init(BnbNodePool *pool, int node, int parent, int depth) {
  BnbNode &n = pool->nodes[node];
  if (parent >= 0) {
    const BnbNode &p = pool->nodes[parent];
    n.parent = parent;
    n.basis_slot = p.basis_slot;
    n.estimate = p.estimate;
    n.frac_count = p.frac_count;
    n.bound = p.bound;
  } else {
    n.parent = -1;
    n.basis_slot = -1;
    n.frac_count = 1;
    n.estimate = 0;
  }
  n.branch_frac = 0;
  n.depth = depth;
  n.child0 = n.child1 = -1;
  n.flags = n.flags2 = 0;
}
