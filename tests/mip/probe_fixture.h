// The aid of the node-probing tests: a tiny MIP with classified rows, the integer bounds a probe
// starts from, one trial of a binary (fixed in the integer arrays, followed by the row
// propagation) and the restore after it, and the edges of a conflict graph as oracle cuts.
#ifndef TESTS_MIP_PROBE_FIXTURE_H
#define TESTS_MIP_PROBE_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "mip/propagation/node_bound_propagation.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/conflict_graph.h"
#include "mipdata/row_classes.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

struct ProbeFixture {
  TinyMip mip;
  ConflictGraph *graph = nullptr;
  std::vector<int> start_lower, start_upper;  // integer bounds by position before the trials
  std::vector<int> row_marks, col_marks;

  ~ProbeFixture() { bnbgraph_free(&graph); }

  MipBnbContext &ctx() { return mip.ctx; }

  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    classify();
    mip.ctx.settings.feas_tol = 1e-6;
    mip.ctx.settings.inttol = 1e-6;
    mip.ctx.work.col_mark.assign(mip.cols(), 0);
    row_marks.assign(mip.rows(), 0);
    col_marks.assign(mip.cols(), 0);
    keep_start();
  }

  void classify() {
    BbLpData &d = mip.ctx.lpdata;
    BbRowClassInput in;
    in.model = mip.model;
    in.int_map = mip.ctx.ipdata.int_map.data();
    in.int_lower = mip.ctx.ipdata.int_lower.data();
    in.int_upper = mip.ctx.ipdata.int_upper.data();
    BbRowClassResult out;
    std::vector<double> bound_work(2 * d.col_count);
    in.bound_work = bound_work.data();
    ASSERT_EQ(bblpdata_classify_rows(&d, d.row_class.data(), in, &out), 0);
  }

  // The current integer bounds become the bounds the next trials start from.
  void keep_start() {
    start_lower = mip.ctx.ipdata.int_lower;
    start_upper = mip.ctx.ipdata.int_upper;
  }

  void set_int_bounds(int j, int lo, int up) {
    MipBnbContext &c = mip.ctx;
    const int p = c.ipdata.int_map[j];
    bblpdata_int_lower_changed(&c.lpdata, j, c.ipdata.int_lower[p], lo);
    c.ipdata.int_lower[p] = lo;
    bblpdata_int_upper_changed(&c.lpdata, j, c.ipdata.int_upper[p], up);
    c.ipdata.int_upper[p] = up;
  }

  // Fixes binary j at v and propagates through the rows: the propagation's result (negative:
  // the trial is infeasible).
  int trial(int j, int v) {
    set_int_bounds(j, v, v);
    BoundPropagationWork work;
    EXPECT_EQ(bandb_size_propagation_work(&mip.ctx, &work), 0);
    std::vector<double> lower = mip.ctx.node.col_lower, upper = mip.ctx.node.col_upper;
    std::vector<int> seeds = {j};
    BoundPropagationInput in;
    in.seed_cols = seeds.data();
    in.seed_count = 1;
    in.lower = lower.data(), in.upper = upper.data();
    int changes = 0;
    return bandb_propagate_bounds(&mip.ctx, in, &work, &changes);
  }

  // The integer arrays back at the start bounds.
  void restore() {
    const BbIpData &ip = mip.ctx.ipdata;
    for (int q = 0; q < ip.int_col_count; ++q)
      set_int_bounds(ip.int_col_list[q], start_lower[q], start_upper[q]);
  }

  // Every edge of the graph as the cut "literal u + literal v <= 1".
  std::vector<OracleCut> edge_cuts() const {
    std::vector<OracleCut> cuts;
    if (!graph) return cuts;
    const int n = graph->n;
    for (int u = 0; u < 2 * n; ++u) {
      std::vector<int> out(2 * n + 1);
      int count = 0;
      bnbgraph_neighbors(graph, u, &count, out.data());
      for (int k = 0; k < count; ++k) {
        const int v = out[k];
        if (v < u) continue;
        OracleCut cut;
        cut.sense = 'L';
        cut.rhs = 1;
        for (int lit : {u, v}) {
          const int j = lit < n ? lit : lit - n;
          cut.cols.push_back(j);
          cut.coefs.push_back(lit < n ? 1 : -1);
          if (lit >= n) cut.rhs -= 1;
        }
        cuts.push_back(cut);
      }
    }
    return cuts;
  }
};

#endif
