// The conflict graph of binary literals: pairs of literals that cannot both hold. For n
// variables it has 2n nodes: node j (0 <= j < n) is "variable j is 1", node n + j its complement
// "variable j is 0". The MIP presolve builds it (probing implications, duplicate columns,
// set-packing rows and cliques add and remove edges) and hands it to the branch-and-bound solve,
// whose node code propagates fixings through it and whose clique cuts read it; the solve frees
// it. It lives beside the LP presolve, the lowest of its users (the MIP presolve's shared layer
// removes a column's edges when it takes the column out).
//
// Each undirected edge {p, q} is two slots: one in p's list pointing to q, one in q's list
// pointing to p; a node's list is singly linked through `next`, newest first. Every operation
// adds or removes both slots of an edge. Removals give their slots to a free stack that later
// adds reuse; compaction numbers the live slots densely again once the graph stops changing.
#ifndef PRESOLVE_CONFLICT_GRAPH_H
#define PRESOLVE_CONFLICT_GRAPH_H

#include <vector>

struct ConflictGraph {
  int n = 0;                    // variables; nodes are 0 .. 2n - 1
  int capacity = 0;             // edges the slot arrays hold (two slots an edge)
  std::vector<int> target;      // [2 capacity + 1] per slot: the node it points to
  std::vector<int> next;        // [2 capacity + 1] per slot: the next slot of its list, -1 end
  std::vector<int> head;        // [2n] per node: its first slot, -1 none
  std::vector<int> free_slots;  // [2 capacity + 1] stack of slots given back by removals
  int free_top = 0;             // entries on the free stack
  int used = 0;                 // slots handed out so far; live slots are used - free_top
};

// The complement node of u: u + n below n, else u - n.
inline int bnbgraph_complement(const ConflictGraph *g, int u) {
  return u < g->n ? u + g->n : u - g->n;
}

// A new graph over n variables with room for m edges, or null when memory runs out.
ConflictGraph *bnbgraph_create(int n, int m);
// Frees *graph (null accepted) and empties the pointer.
void bnbgraph_free(ConflictGraph **graph);

// Adds the edge {u, v}. With check_duplicate, u's list is searched first (only u's). A slot
// limit L other than 0 refuses an edge that would bring the live slots to L or more. Returns 1
// added, 2 already present (with the check), 0 not added (a node outside 0 .. 2n - 1, the limit
// reached, or out of memory; the graph keeps every edge it had).
int bnbgraph_add_edge(ConflictGraph *g, int u, int v, int check_duplicate, int slot_limit);
// Removes one edge {u, v}; 1, or 0 when u has no edge to v.
int bnbgraph_remove_edge(ConflictGraph *g, int u, int v);
// Removes every edge of u; with `both` first every edge of its complement. Nodes must be valid.
void bnbgraph_remove_node_edges(ConflictGraph *g, int u, int both);
// The number of u's neighbours (also written to *count); `out`, when given, receives them newest
// edge first.
int bnbgraph_neighbors(const ConflictGraph *g, int u, int *count, int *out);
// u's raw list for callers that walk it themselves: its first slot (-1 none) and the graph's
// next and target arrays.
void bnbgraph_adjacency(const ConflictGraph *g, int u, int *first, const int **next,
                        const int **target);
// Adds to `dst` every edge of `src` whose ends are both usable: a node of source variable j is
// usable with a map when map[j] >= 0, without one when j < dst->n; its image is map[j] (with
// use_map) or j, plus dst->n on the complement side. Each source edge is copied once, without
// duplicate check or limit. Returns src->n, or 0 when an add fails.
int bnbgraph_copy_edges(ConflictGraph *dst, const ConflictGraph *src, const int *map, int use_map);
// Gives the free slots back: the live slots become 0 .. K - 1 (every list keeping its order),
// the free stack empty, and the arrays shrink to what K needs (a failed shrink keeps arrays that
// the capacity fits).
void bnbgraph_compact(ConflictGraph *g);
// Ascending order of two ints (-1, 0, 1), the order of the compaction; a general comparator.
int bnbgraph_compare_ints(const void *a, const void *b);

#endif
