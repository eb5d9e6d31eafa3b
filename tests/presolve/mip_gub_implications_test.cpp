// Implications between GUB rows through one binary: the worked pairs of rows give their fixings,
// equations, deletions and conflict edges, and random models of set packing rows (complements
// included) go through the step for every column, after which the reduced model must keep the
// optimum and postsolve feasibly (brute force) and every edge added must hold at every feasible
// point.
#include "mippresolve/mip_gub_implications.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

int node(const ConflictGraph *g, int literal) {
  return literal >= 0 ? literal : ~literal + g->n;
}

struct GubImplications : DenseMipWork {
  void load_model(const DenseLp &d, std::vector<int> classes) {
    fresh();
    load(d);
    const size_t n = d.costs.size(), m = d.a.size();
    lp().col_class.assign(n + 1, 1);
    for (size_t i = 0; i < classes.size(); ++i) lp().row_class[i] = static_cast<char>(classes[i]);
    list.assign(n, -1);
    marks.assign(n, 0);
    row_marks.assign(m, 0);
    fixed = MipFixedColumns{list.data(), 0};
    bnbgraph_free(&mip.graph);
    mip.graph = bnbgraph_create(static_cast<int>(n), 4 * static_cast<int>(n * n) + 4);
    ctx().graph = mip.graph;
  }
  int run(int x, std::vector<int> rows, bool edges = false) {
    MipGubImplicationArgs args;
    args.x = x;
    args.row_count = static_cast<int>(rows.size());
    args.rows = rows.data();
    args.literal_marks = marks.data();
    args.row_marks = row_marks.data();
    args.record_edges = edges;
    const int r = mipgub_gub_implications(&ctx(), &stack(), nullptr, &counters(), args, &fixed);
    for (int v : marks) EXPECT_EQ(v, 0);
    return r;
  }
  bool has_edge(int u, int v) {
    const ConflictGraph *g = mip.graph;
    std::vector<int> out(2 * static_cast<size_t>(g->n) + 1);
    int count = 0;
    bnbgraph_neighbors(g, node(g, u), &count, out.data());
    for (int k = 0; k < count; ++k)
      if (out[k] == node(g, v)) return true;
    return false;
  }
  int edges() {
    const ConflictGraph *g = mip.graph;
    return (g->used - g->free_top) / 2;
  }
  bool deleted(int i) { return lp().row_flags[i] & kRowIgnored; }
  std::vector<int> list, marks, row_marks;
  MipFixedColumns fixed;
};

TEST_F(GubImplications, ASharedLiteralIsFixed) {
  // a: x + y + z <= 1, p: (1 - x) + y <= 1.
  const DenseLp d = binary_dense_lp({{1, 1, 1}, {-1, 1, 0}}, "LL", {1, 0}, {-1, -2, -1});
  load_model(d, {kRowSetPacking, kRowSetPacking});
  EXPECT_EQ(run(0, {0}), 1);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_EQ(ctx().upper[1], 0.0);
  EXPECT_EQ(fixed.count, 1);
  EXPECT_EQ(row_marks[0], 1);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), d, 0), "");
}

TEST_F(GubImplications, AnExactChoiceMakesAnEquationAndDeletesThePartner) {
  struct Case {
    const char *name;
    DenseLp model;
    std::vector<int> fixed_cols;
    int result;
  };
  const std::vector<Case> cases = {
      // a: x + y <= 1, p: (1 - x) + (1 - y) <= 1: nothing to fix, but the rows change.
      {"two literals", binary_dense_lp({{1, 1}, {-1, -1}}, "LL", {1, -1}, {1, 2}), {}, 1},
      // a: x + y + z <= 1, p: (1 - x) + (1 - y) + w <= 1: z and w go.
      {"with a literal beside in each row",
       binary_dense_lp({{1, 1, 1, 0}, {-1, -1, 0, 1}}, "LL", {1, -1}, {1, 2, -3, -1}),
       {2, 3},
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.model, {kRowSetPacking, kRowSetPacking});
    EXPECT_EQ(run(0, {0}), c.result);
    EXPECT_EQ(lp().row_sense[0], kSenseEqual);
    EXPECT_TRUE(deleted(1));
    EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + fixed.count), c.fixed_cols);
    for (int j : c.fixed_cols) EXPECT_EQ(ctx().upper[j], 0.0);
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.model, 0), "");
  }
}

TEST_F(GubImplications, MarkedRowsAndForcingRowsOfAUnitColumnArePassedOver) {
  // a: x + y <= 1 is marked; b: x1 + x2 - 2y <= 0 (class 6) read through x1, where x2 = 1 with
  // x1 = 1 is allowed: x2 must stay.
  const DenseLp d = binary_dense_lp({{1, 1, 0}, {1, -1, 0}}, "LL", {1, 0}, {1, 1, 1});
  load_model(d, {kRowSetPacking, kRowSetPacking});
  row_marks[0] = 1;
  EXPECT_EQ(run(0, {0}), 0);
  EXPECT_EQ(ctx().col_status[1], 2);
  const DenseLp f = binary_dense_lp({{1, 1, -2}, {-1, 1, 0}}, "LL", {0, 0}, {-1, -1, 1});
  load_model(f, {kRowOddBinaryForcing, kRowSetPacking});
  EXPECT_EQ(run(0, {0}), 0);
  EXPECT_GE(ctx().col_status[1], 0);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), f, 0), "");
}

TEST_F(GubImplications, AForcingRowThroughItsOddBinaryFixesTheSharedLiteral) {
  // a: x1 + x2 - 2y <= 0 (y = 0 forbids both), p: y + x1 <= 1: x1 = 0.
  const DenseLp d = binary_dense_lp({{1, 1, -2}, {1, 0, 1}}, "LL", {0, 1}, {-1, -1, -1});
  load_model(d, {kRowOddBinaryForcing, kRowSetPacking});
  EXPECT_EQ(run(2, {0}), 1);
  EXPECT_EQ(ctx().upper[0], 0.0);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), d, 0), "");
}

TEST_F(GubImplications, EdgesJoinTheOtherLiteralsOfBothRowsWhileAsked) {
  // a: x + y <= 1, p: (1 - x) + v <= 1: y and v cannot both be 1.
  const DenseLp d = binary_dense_lp({{1, 1, 0}, {-1, 0, 1}}, "LL", {1, 0}, {1, 1, 1});
  load_model(d, {kRowSetPacking, kRowSetPacking});
  EXPECT_EQ(run(0, {0}), 0);
  EXPECT_EQ(edges(), 0);
  row_marks[0] = 0;
  EXPECT_EQ(run(0, {0}, true), 0);
  EXPECT_TRUE(has_edge(1, 2));
  EXPECT_EQ(edges(), 1);
}

TEST_F(GubImplications, NoEdgesBeyondTheProductLimit) {
  // a: x + y <= 1 (two entries), p: (1 - x) + v1 + ... + v101 <= 1: (2 - 1)(102 - 1) = 101.
  const int n = 103;
  std::vector<double> a(n, 0.0), p(n, 1.0);
  a[0] = a[1] = 1;
  p[0] = -1;
  p[1] = 0;
  load_model(binary_dense_lp({a, p}, "LL", {1, 0}, std::vector<double>(n, 1.0)),
             {kRowSetPacking, kRowSetPacking});
  EXPECT_EQ(run(0, {0}, true), 0);
  EXPECT_EQ(edges(), 0);
}

// Random set packing rows over five binaries, each entry a literal or its complement.
DenseLp random_packing_model(std::mt19937 &gen) {
  const int n = 5, m = 2 + static_cast<int>(gen() % 4);
  DenseLp d = binary_dense_lp({}, "", {}, {});
  std::uniform_int_distribution<int> cost(-3, 3);
  for (int j = 0; j < n; ++j) d.costs.push_back(cost(gen));
  d.lower.assign(n, 0.0);
  d.upper.assign(n, 1.0);
  d.var_types.assign(n, 'B');
  d.sense = gen() % 2 ? 1 : -1;
  for (int i = 0; i < m; ++i) {
    std::vector<double> r(n, 0.0);
    double rhs = 1;
    for (int j = 0; j < n; ++j) {
      const unsigned u = gen() % 5;
      if (u < 2) r[j] = 1;
      if (u == 2) {
        r[j] = -1;
        rhs -= 1;
      }
    }
    d.a.push_back(r);
    d.rhs.push_back(rhs);
    d.types += gen() % 5 == 0 ? 'E' : 'L';
  }
  return d;
}

TEST_F(GubImplications, RandomPackingRowsKeepTheirOptimumAndEdgesHold) {
  std::mt19937 gen(115);
  for (int trial = 0; trial < 600; ++trial) {
    const DenseLp d = random_packing_model(gen);
    const int n = static_cast<int>(d.costs.size()), m = static_cast<int>(d.a.size());
    load_model(d, std::vector<int>(m, kRowSetPacking));
    int r = 0;
    for (int x = 0; x < n && r >= 0 && r <= 2; ++x) {
      std::vector<int> rows;
      for (int i = 0; i < m; ++i)
        if (d.a[i][x] != 0) rows.push_back(i);
      r = run(x, rows, true);
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(mip_round_trip(ctx(), stack(), d, r == kPassInfeasible ? -1 : 0), "");
    if (r == kPassInfeasible) continue;
    ASSERT_EQ(r == 0 || r == 1, true);
    ASSERT_EQ(copy_consistency(ctx(), counters()), "");
    std::vector<int> cols(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    const ConflictGraph *g = mip.graph;
    enumerate_box(std::vector<double>(n, 0.0), cols, d.lower, d.upper,
                  [&](const std::vector<double> &x) {
                    if (!mip_point_violation(d, x).empty()) return;
                    for (int u = 0; u < 2 * n; ++u) {
                      std::vector<int> out(2 * static_cast<size_t>(n) + 1);
                      int count = 0;
                      bnbgraph_neighbors(g, u, &count, out.data());
                      const bool tu = u < n ? x[u] == 1 : x[u - n] == 0;
                      for (int k = 0; k < count; ++k) {
                        const int v = out[k];
                        const bool tv = v < n ? x[v] == 1 : x[v - n] == 0;
                        ASSERT_FALSE(tu && tv) << "edge " << u << " " << v;
                      }
                    }
                  });
  }
}

}  // namespace
