// A MIP presolve context over the working copy of a small loaded LP, for the tests of the MIP
// record pushers and of the matrix-layer routines that read the MIP presolve's state: the integer
// side is made by hand, and a conflict graph joins both nodes of every column to an anchor
// variable of its own, so that the columns whose edges the presolve removed can be read back.
#ifndef TESTS_PRESOLVE_MIP_CONTEXT_H
#define TESTS_PRESOLVE_MIP_CONTEXT_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "tests/presolve/work_copy.h"

struct MipWork {
  WorkCopy work;
  BbIpData ip;
  MipPresolveContext ctx{};
  std::vector<uint8_t> binary;
  std::vector<int32_t> marks;
  ConflictGraph *graph = nullptr;

  MipWork() = default;
  MipWork(const MipWork &) = delete;
  MipWork &operator=(const MipWork &) = delete;
  ~MipWork() { bnbgraph_free(&graph); }

  // Builds the copy of `model`; the columns in `integers` (with their integer bounds) are the
  // integer ones.
  void build(SolverModel *model, const std::vector<int> &integers = {}) {
    work.build(model);
    const int n = model->num_cols;
    ip.int_map.assign(n, -1);
    for (int j : integers) {
      ip.int_map[j] = ip.int_col_count++;
      ip.int_col_list.push_back(j);
      ip.int_lower.push_back(static_cast<int>(work.lower[j]));
      ip.int_upper.push_back(work.upper[j] >= 1e28 ? kIntPlusInfinity
                                                   : static_cast<int>(work.upper[j]));
    }
    binary.assign(n, 0);
    marks.assign(n, 0);
    work.stack.col_marks = marks.data();
    ctx.lower = work.lower.data();
    ctx.upper = work.upper.data();
    ctx.costs = work.costs.data();
    ctx.rhs = work.rhs.data();
    ctx.col_status = work.status.data();
    ctx.binary_marks = binary.data();
    ctx.lp = &work.ctx.lp;
    ctx.ip = &ip;
    build_graph(n);
    ctx.graph = graph;
    ctx.stack = &work.stack;
  }
  // Variables 0 .. n - 1 are the columns, n the anchor: nodes j and j + (n + 1) of column j each
  // have one edge to the anchor's node n.
  void build_graph(int n) {
    bnbgraph_free(&graph);
    graph = bnbgraph_create(n + 1, 2 * n);
    ASSERT_NE(graph, nullptr);
    for (int j = 0; j < n; ++j) {
      ASSERT_EQ(bnbgraph_add_edge(graph, j, n, 1, 0), 1);
      ASSERT_EQ(bnbgraph_add_edge(graph, bnbgraph_complement(graph, j), n, 1, 0), 1);
    }
  }
  // The columns both of whose nodes have lost their edges, in order.
  std::vector<int> dropped_columns() const {
    std::vector<int> dropped;
    for (int j = 0; j < graph->n - 1; ++j) {
      const int ones = bnbgraph_neighbors(graph, j, nullptr, nullptr);
      const int zeros = bnbgraph_neighbors(graph, bnbgraph_complement(graph, j), nullptr, nullptr);
      EXPECT_EQ(ones, zeros) << "only one node of column " << j << " lost its edges";
      if (ones == 0) dropped.push_back(j);
    }
    return dropped;
  }
};

#endif
