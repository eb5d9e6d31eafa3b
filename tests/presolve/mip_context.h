// A MIP presolve context over the working copy of a small loaded LP, for the tests of the MIP
// record pushers and of the matrix-layer routines that read the MIP presolve's state: the integer
// side is made by hand, and a recording stand-in takes the conflict graph's edge removals.
#ifndef TESTS_PRESOLVE_MIP_CONTEXT_H
#define TESTS_PRESOLVE_MIP_CONTEXT_H

#include <vector>

#include "presolve/mip_presolve_context.h"
#include "tests/presolve/work_copy.h"

struct MipWork {
  WorkCopy work;
  BbIpData ip;
  MipPresolveContext ctx{};
  std::vector<uint8_t> binary;
  std::vector<int32_t> marks;
  std::vector<int> graph_calls;  // node, also-complement flag, ...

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
    ctx.graph = {&graph_calls, record_graph};
    ctx.stack = &work.stack;
  }
  static void record_graph(void *graph, int node, int also_complement) {
    auto *calls = static_cast<std::vector<int> *>(graph);
    calls->push_back(node);
    calls->push_back(also_complement);
  }
};

#endif
