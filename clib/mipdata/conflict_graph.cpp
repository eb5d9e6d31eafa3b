// The conflict graph's slot lists: edges added and removed in pairs, the free stack, copies
// under a column map and compaction.
#include "mipdata/conflict_graph.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kGrowthSlack = 1000;

bool is_node(const ConflictGraph *g, int u) {
  return u >= 0 && u < 2 * g->n;
}

void link_front(ConflictGraph *g, int u, int slot, int to) {
  g->target[slot] = to;
  g->next[slot] = g->head[u];
  g->head[u] = slot;
}

// Unlinks the slot of u's list that points to v and returns it, or -1 when there is none.
int unlink_slot_to(ConflictGraph *g, int u, int v) {
  int prev = -1;
  for (int s = g->head[u]; s >= 0; prev = s, s = g->next[s]) {
    if (g->target[s] != v) continue;
    (prev < 0 ? g->head[u] : g->next[prev]) = g->next[s];
    return s;
  }
  return -1;
}

void push_free(ConflictGraph *g, int slot) {
  g->free_slots[g->free_top++] = slot;
}

bool has_edge(const ConflictGraph *g, int u, int v) {
  for (int s = g->head[u]; s >= 0; s = g->next[s])
    if (g->target[s] == v) return true;
  return false;
}

// Slot arrays for `capacity` edges, keeping their contents; false when memory runs out (the
// arrays then keep at least their old size).
bool resize_slots(ConflictGraph *g, int capacity) {
  const size_t slots = 2 * static_cast<size_t>(capacity) + 1;
  try {
    for (auto *v : {&g->target, &g->next, &g->free_slots}) {
      if (slots >= v->size()) {
        v->resize(slots, 0);
      } else {
        std::vector<int> smaller(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(slots));
        v->swap(smaller);
      }
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The edges that every slot array still has room for (after a shrink that may have stopped
// part way).
int fitted_capacity(const ConflictGraph *g) {
  const size_t slots = std::min({g->target.size(), g->next.size(), g->free_slots.size()});
  return static_cast<int>((slots - 1) / 2);
}

// Room for `fresh` more slots taken from the end.
bool reserve_fresh_slots(ConflictGraph *g, int fresh) {
  if (2 * g->capacity - g->used >= fresh) return true;
  const int capacity = g->capacity + g->capacity / 2 + kGrowthSlack;
  if (!resize_slots(g, capacity)) return false;
  g->capacity = capacity;
  return true;
}

// A usable image of source node a in dst, or -1.
int image_of(const ConflictGraph *dst, const ConflictGraph *src, int a, const int *map,
             int use_map) {
  const bool complement = a >= src->n;
  const int j = complement ? a - src->n : a;
  const bool usable = map ? map[j] >= 0 : j < dst->n;
  if (!usable) return -1;
  return (use_map && map ? map[j] : j) + (complement ? dst->n : 0);
}

// Moves every live slot numbered K or above into the free slots below K, keeping each list's
// order; afterwards the slots 0 .. K - 1 are exactly the live ones.
void renumber_live_slots(ConflictGraph *g, int live) {
  std::vector<int> holes;
  for (int k = 0; k < g->free_top; ++k)
    if (g->free_slots[k] < live) holes.push_back(g->free_slots[k]);
  std::sort(holes.begin(), holes.end());
  size_t taken = 0;
  for (int u = 0; u < 2 * g->n; ++u) {
    int prev = -1;
    for (int s = g->head[u]; s >= 0; prev = s, s = g->next[s]) {
      if (s < live) continue;
      const int t = holes[taken++];
      g->target[t] = g->target[s];
      g->next[t] = g->next[s];
      (prev < 0 ? g->head[u] : g->next[prev]) = t;
      s = t;
    }
  }
  g->used = live;
  g->free_top = 0;
}

}  // namespace

ConflictGraph *bnbgraph_create(int n, int m) {
  if (n < 0 || m < 0) return nullptr;
  auto *g = new (std::nothrow) ConflictGraph;
  if (!g) return nullptr;
  try {
    g->head.assign(2 * static_cast<size_t>(n), -1);
  } catch (const std::bad_alloc &) {
    delete g;
    return nullptr;
  }
  if (!resize_slots(g, m)) {
    delete g;
    return nullptr;
  }
  g->n = n;
  g->capacity = m;
  return g;
}

void bnbgraph_free(ConflictGraph **graph) {
  delete *graph;
  *graph = nullptr;
}

int bnbgraph_add_edge(ConflictGraph *g, int u, int v, int check_duplicate, int slot_limit) {
  if (!is_node(g, u) || !is_node(g, v)) return 0;
  if (check_duplicate && has_edge(g, u, v)) return 2;
  if (slot_limit != 0 && (g->used - g->free_top) + 2 >= slot_limit) return 0;
  // Freed slots are taken while the stack holds more than one; its bottom entry stays. The room
  // for fresh slots is made before either side is linked, so that a failure leaves no half edge.
  const bool reuse_u = g->free_top > 1, reuse_v = g->free_top > 2;
  if (!reserve_fresh_slots(g, (reuse_u ? 0 : 1) + (reuse_v ? 0 : 1))) return 0;
  link_front(g, u, reuse_u ? g->free_slots[--g->free_top] : g->used++, v);
  link_front(g, v, reuse_v ? g->free_slots[--g->free_top] : g->used++, u);
  return 1;
}

int bnbgraph_remove_edge(ConflictGraph *g, int u, int v) {
  const int s = unlink_slot_to(g, u, v);
  if (s < 0) return 0;
  push_free(g, s);
  const int t = unlink_slot_to(g, v, u);
  if (t >= 0) push_free(g, t);
  return 1;
}

void bnbgraph_remove_node_edges(ConflictGraph *g, int u, int both) {
  if (both) bnbgraph_remove_node_edges(g, bnbgraph_complement(g, u), 0);
  int s = g->head[u];
  g->head[u] = -1;
  while (s >= 0) {
    const int next = g->next[s], w = g->target[s];
    // A loop's partner slot is in this same list and is pushed when the walk reaches it.
    if (w != u) {
      const int back = unlink_slot_to(g, w, u);
      if (back >= 0) push_free(g, back);
    }
    push_free(g, s);
    s = next;
  }
}

int bnbgraph_neighbors(const ConflictGraph *g, int u, int *count, int *out) {
  int c = 0;
  for (int s = g->head[u]; s >= 0; s = g->next[s]) {
    if (out) out[c] = g->target[s];
    ++c;
  }
  if (count) *count = c;
  return c;
}

void bnbgraph_adjacency(const ConflictGraph *g, int u, int *first, const int **next,
                        const int **target) {
  *first = g->head[u];
  *next = g->next.data();
  *target = g->target.data();
}

int bnbgraph_copy_edges(ConflictGraph *dst, const ConflictGraph *src, const int *map, int use_map) {
  for (int a = 0; a < 2 * src->n; ++a) {
    const int ia = image_of(dst, src, a, map, use_map);
    if (ia < 0) continue;
    for (int s = src->head[a]; s >= 0; s = src->next[s]) {
      const int b = src->target[s];
      if (a >= b) continue;
      const int ib = image_of(dst, src, b, map, use_map);
      if (ib >= 0 && bnbgraph_add_edge(dst, ia, ib, 0, 0) != 1) return 0;
    }
  }
  return src->n;
}

void bnbgraph_compact(ConflictGraph *g) {
  const int live = g->used - g->free_top;
  if (g->free_top > 0) {
    std::sort(g->free_slots.begin(), g->free_slots.begin() + g->free_top);
    while (g->free_top > 0 && g->free_slots[g->free_top - 1] == g->used - 1) {
      --g->free_top;
      --g->used;
    }
  }
  if (g->free_top > 0) renumber_live_slots(g, live);
  const int h = (g->used + 1) / 2;
  resize_slots(g, h + 1);
  g->capacity = fitted_capacity(g);
}

int bnbgraph_compare_ints(const void *a, const void *b) {
  const int p = *static_cast<const int *>(a), q = *static_cast<const int *>(b);
  return p < q ? -1 : (p > q ? 1 : 0);
}
