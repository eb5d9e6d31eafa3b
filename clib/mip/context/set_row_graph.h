// The graph of the set rows at a node: for each row, whether it is a clique side at the node's
// bounds, and a stamp per column for the free binaries of the last build (probe_closure.h builds
// and reads it).
#ifndef MIP_SET_ROW_GRAPH_H
#define MIP_SET_ROW_GRAPH_H

#include <vector>

// Bits of SetRowGraph::sides.
constexpr unsigned char kCliqueSideLess = 0x1;     // the row as "<=" is a clique side
constexpr unsigned char kCliqueSideGreater = 0x2;  // the row as ">=" is a clique side

// The pass-local graph; sized once for the context's rows and columns, rebuilt by every pass.
struct SetRowGraph {
  std::vector<unsigned char> sides;  // per row: its clique sides at the node
  std::vector<int> member_stamp;     // per column: `stamp` for a free binary at the build
  int stamp = 0;
  int clique_sides = 0;  // the clique sides of the last build
};

#endif
