// SCCORDER (see strong_components.h).
//
// While the search runs, position[i] holds node i's depth on the stack (0: not visited), low[i]
// its low link (n + 1 once its component is closed), and order[i] the next arc of node i to
// scan; the stack fills component_start from entry n downwards while the components' starts fill
// it from entry 1 up (they never meet: a closed node leaves the stack before its start is
// written).
#include "engine/generator/strong_components.h"

#include <algorithm>

namespace {

struct Search {
  int32_t n;
  const int32_t *arc_last;
  const int32_t *arcs;
  int32_t *next_arc;
  int32_t *position;
  int32_t *stack;
  int32_t *low;
  int32_t *parent;
  int32_t height = 0;
  int32_t placed = 0;
  int32_t components = 0;

  void visit(int32_t v, int32_t from) {
    ++height;
    stack[n + 1 - height] = v;
    position[v] = height;
    low[v] = height;
    parent[v] = from;
  }

  // The next unvisited target of v's remaining arcs (0 when none); on the way, targets still on
  // the stack lower v's low link.
  int32_t nextUnvisited(int32_t v) {
    while (next_arc[v] <= arc_last[v]) {
      const int32_t w = arcs[next_arc[v]++];
      if (position[w] == 0) return w;
      if (low[w] <= n) low[v] = std::min(low[v], low[w]);
    }
    return 0;
  }

  // v roots a component: the nodes above it on the stack and v itself take the next positions.
  void closeComponent(int32_t v) {
    const int32_t start = placed + 1;
    int32_t w = 0;
    do {
      w = stack[n + 1 - height];
      --height;
      position[w] = ++placed;
      low[w] = n + 1;
    } while (w != v);
    stack[++components] = start;
  }

  void searchFrom(int32_t root) {
    visit(root, 0);
    int32_t v = root;
    while (v != 0) {
      const int32_t w = nextUnvisited(v);
      if (w != 0) {
        visit(w, v);
        v = w;
        continue;
      }
      if (low[v] == position[v]) closeComponent(v);
      const int32_t up = parent[v];
      if (up != 0) low[up] = std::min(low[up], low[v]);
      v = up;
    }
  }
};

}  // namespace

void SCCORDER(const int32_t *n, const int32_t *arc_first, const int32_t *arc_last,
              const int32_t *arcs, int32_t *order, int32_t *position, int32_t *component_start,
              int32_t *low, int32_t *parent, int32_t *count) {
  const int32_t nodes = std::max(*n, 0);
  for (int32_t i = 1; i <= nodes; ++i) {
    position[i] = 0;
    low[i] = nodes + 1;
    order[i] = arc_first[i];
  }
  Search search{nodes, arc_last, arcs, order, position, component_start, low, parent};
  for (int32_t root = 1; root <= nodes; ++root) {
    if (position[root] == 0) search.searchFrom(root);
  }
  for (int32_t i = 1; i <= nodes; ++i) order[position[i]] = i;
  *count = search.components;
}

void BTFORD(const int32_t *n, const int32_t *entries, const int32_t *node_first,
            const int32_t *node_last, const int32_t *columns, int32_t *order, int32_t *block_start,
            int32_t *work1, int32_t *work2, int32_t *work3, int32_t *blocks) {
  for (int32_t i = 1; i <= *n; ++i) {
    if (node_last[i] < node_first[i]) continue;
    if (node_first[i] < 1 || node_last[i] > *entries) {
      *blocks = -1;
      return;
    }
    for (int32_t k = node_first[i]; k <= node_last[i]; ++k) {
      if (columns[k] < 1 || columns[k] > *n) {
        *blocks = -1;
        return;
      }
    }
  }
  SCCORDER(n, node_first, node_last, columns, order, work1, block_start, work2, work3, blocks);
}
