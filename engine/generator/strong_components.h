// SCCORDER: the strongly connected components of a directed graph in the order their searches
// close (Tarjan's algorithm without recursion, the stack kept in the high end of the component
// start array): every component comes after all components reachable from it. The structural
// analyzer of the generator orders the model's equations with it.
#ifndef ENGINE_GENERATOR_STRONG_COMPONENTS_H
#define ENGINE_GENERATOR_STRONG_COMPONENTS_H

#include <cstdint>

// Nodes 1 to *n; node i's arcs are arcs[arc_first[i]] to arcs[arc_last[i]] (none when last <
// first), each the number of a target node. All arrays are one-based (entry 0 unused) with n
// entries, arcs with as many as the arc lists use. Out: order[p] the node at position p,
// position[i] the position of node i, component_start[c] the first position of component c,
// *count the number of components. low and parent are work arrays of n entries.
void SCCORDER(const int32_t *n, const int32_t *arc_first, const int32_t *arc_last,
              const int32_t *arcs, int32_t *order, int32_t *position, int32_t *component_start,
              int32_t *low, int32_t *parent, int32_t *count);

// BTFORD: the block-triangular order of a dependency graph, as the structural analyzer asks for
// it: blocks are the strongly connected components, each after every block it has an arc to.
// Nodes 1 to *n; node i's neighbours are columns[node_first[i]] to columns[node_last[i]], all
// within 1..*entries. Out: order[p] the node at position p, block_start[b] the first position of
// block b, *blocks their count. work1..work3 are work arrays of *n entries (one-based). A
// neighbour outside 1..*n or an arc range beyond *entries is a malformed graph: *blocks is then
// -1 and nothing else is meaningful.
void BTFORD(const int32_t *n, const int32_t *entries, const int32_t *node_first,
            const int32_t *node_last, const int32_t *columns, int32_t *order, int32_t *block_start,
            int32_t *work1, int32_t *work2, int32_t *work3, int32_t *blocks);

#endif
