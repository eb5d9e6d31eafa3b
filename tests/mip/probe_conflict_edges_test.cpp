// Conflict edges from node probing: every edge a root probe records holds at every feasible
// point of the model (enumeration), a fixing that a shared set-packing row explains gets none, a
// probe under a node's branching fixing adds nothing, the orientation bits of the set-packing
// rows, and the edges between binaries whose states force disjoint ranges of a continuous column
// bounded by ten or more rows.
#include "mip/propagation/probe_conflict_edges.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/mip/probe_fixture.h"

namespace {

// Probes every free binary both ways from the start bounds and records the edges of each
// successful trial. Returns the edges added.
int probe_all_binaries(ProbeFixture *f) {
  MipBnbContext &ctx = f->ctx();
  int added = 0;
  for (int q = 0; q < ctx.ipdata.int_col_count; ++q) {
    const int p = ctx.ipdata.int_col_list[q];
    if (f->start_lower[q] != 0 || f->start_upper[q] != 1) continue;
    for (int v = 0; v < 2; ++v) {
      if (f->trial(p, v) >= 0) {
        bandb_mark_probe_rows(&ctx, f->row_marks.data(), f->col_marks.data(), nullptr, 0, p);
        added += bandb_record_probe_implications(&ctx, &f->graph, p, f->col_marks.data(),
                                                 f->row_marks.data(), f->start_lower.data(),
                                                 f->start_upper.data());
        bandb_clear_probe_marks(&ctx, f->row_marks.data(), f->col_marks.data(), nullptr, 0, p);
      }
      f->restore();
    }
  }
  return added;
}

void expect_edges_valid(const ProbeFixture &f, const DenseLp &lp, const char *what) {
  for (const OracleVerdict &v : oracle_check_cuts(lp, f.edge_cuts(), lp.lower, lp.upper)) {
    EXPECT_TRUE(v.error.empty()) << v.error;
    EXPECT_TRUE(v.valid) << what;
  }
}

TEST(ProbeConflictEdges, RootProbesRecordOnlyEdgesThatHoldEverywhere) {
  int edges = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 6, seed % 4 == 0 ? 1 : 0, 4);
    ProbeFixture f;
    f.build(lp);
    edges += probe_all_binaries(&f);
    expect_edges_valid(f, lp, "random MIP");
    for (int j = 0; j < f.mip.cols(); ++j) EXPECT_EQ(f.col_marks[j], 0);
    for (int i = 0; i < f.mip.rows(); ++i) EXPECT_EQ(f.row_marks[i], 0);
  }
  EXPECT_GT(edges, 10);
}

// x0 + x1 <= 1 (set packing) and 2 x0 + 3 x2 <= 4: x0 = 1 fixes x1 through the shared packing
// row (no edge) and x2 through the knapsack row (edge {x0 = 1, x2 = 1}).
TEST(ProbeConflictEdges, AFixingThatASharedPackingRowExplainsGetsNoEdge) {
  const DenseLp lp{{{1, 1, 0}, {2, 0, 3}}, "LL", {1, 4}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  ProbeFixture f;
  f.build(lp);
  ASSERT_EQ(static_cast<unsigned char>(f.ctx().lpdata.row_class[0]), kRowSetPacking);
  ASSERT_GE(f.trial(0, 1), 0);
  bandb_mark_probe_rows(&f.ctx(), f.row_marks.data(), f.col_marks.data(), nullptr, 0, 0);
  EXPECT_EQ(f.row_marks[0], 1);
  EXPECT_EQ(
      bandb_record_probe_implications(&f.ctx(), &f.graph, 0, f.col_marks.data(), f.row_marks.data(),
                                      f.start_lower.data(), f.start_upper.data()),
      1);
  int count = 0;
  std::vector<int> out(6);
  bnbgraph_neighbors(f.graph, 0, &count, out.data());
  ASSERT_EQ(count, 1);
  EXPECT_EQ(out[0], 2);
  expect_edges_valid(f, lp, "packing and knapsack");
}

// x0 + x1 + x3 <= 2: under the branching fixing x3 = 1 of a node at depth 2, x0 = 1 forces
// x1 = 0, which the whole model does not. The probe there adds no edge, as the root probe adds
// none; a neighbour already listed for p's literal gets no second edge.
TEST(ProbeConflictEdges, AProbeUnderABranchingFixingAddsNoEdge) {
  const DenseLp lp{{{1, 1, 0, 1}, {1, 0, 1, 0}},
                   "LL",
                   {2, 1},
                   {0, 0, 0, 0},
                   {0, 0, 0, 0},
                   {1, 1, 1, 1},
                   1,
                   "BBBB"};
  ProbeFixture f;
  f.build(lp);
  EXPECT_EQ(probe_all_binaries(&f), 0);  // row 1 is a packing row: its fixings are explained
  f.mip.at_node(2, 1);
  f.set_int_bounds(3, 1, 1);
  f.keep_start();
  EXPECT_FALSE(bandb_probe_start_is_global(&f.ctx(), f.start_lower.data(), f.start_upper.data()));
  ASSERT_GE(f.trial(0, 1), 0);
  ASSERT_EQ(f.ctx().ipdata.int_upper[f.ctx().ipdata.int_map[1]], 0);  // forced at the node
  EXPECT_EQ(
      bandb_record_probe_implications(&f.ctx(), &f.graph, 0, f.col_marks.data(), f.row_marks.data(),
                                      f.start_lower.data(), f.start_upper.data()),
      0);
  f.restore();
  EXPECT_EQ(probe_all_binaries(&f), 0);
  expect_edges_valid(f, lp, "branching fixing");
}

// A knapsack row fixes x1 and x2 when x0 = 1; x1 is listed as a neighbour of x0 = 1 already, so
// only x2 gets an edge.
TEST(ProbeConflictEdges, AListedNeighbourGetsNoSecondEdge) {
  const DenseLp lp{{{3, 2, 2}}, "L", {4}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  ProbeFixture f;
  f.build(lp);
  ASSERT_GE(f.trial(0, 1), 0);
  const int adjacent[] = {1};
  bandb_mark_probe_rows(&f.ctx(), f.row_marks.data(), f.col_marks.data(), adjacent, 1, 0);
  EXPECT_EQ(f.col_marks[1], 1);
  EXPECT_EQ(
      bandb_record_probe_implications(&f.ctx(), &f.graph, 0, f.col_marks.data(), f.row_marks.data(),
                                      f.start_lower.data(), f.start_upper.data()),
      1);
  bandb_clear_probe_marks(&f.ctx(), f.row_marks.data(), f.col_marks.data(), adjacent, 1, 0);
  EXPECT_EQ(f.col_marks[1], 0);
  expect_edges_valid(f, lp, "listed neighbour");
}

TEST(ProbeConflictEdges, PackRowSidesTellTheOrientationInMarkedRows) {
  // r0: x0 + x1 <= 1 (class 3), r1: -x0 - x2 <= -1 read as a reversed packing row (class 15).
  const DenseLp lp{
      {{1, 1, 0}, {-1, 0, -1}}, "LL", {1, -1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  ProbeFixture f;
  f.build(lp);
  MipBnbContext &ctx = f.ctx();
  ctx.lpdata.row_class[0] = kRowSetPacking;
  ctx.lpdata.row_class[1] = kRowSetPackingReversed;
  struct Case {
    std::vector<int> marks;
    int expected;
  };
  const std::vector<Case> cases = {{{0, 0}, 0}, {{1, 0}, 4}, {{0, 1}, 4}, {{1, 1}, 4}};
  for (const Case &c : cases) EXPECT_EQ(bandb_pack_row_sides(&ctx, 0, c.marks.data()), c.expected);
  EXPECT_EQ(bandb_pack_row_sides(&ctx, 0, nullptr), 0);
  ctx.lpdata.row_class[1] = kRowSetPacking;  // -x0 in a packing row: negative orientation
  EXPECT_EQ(bandb_pack_row_sides(&ctx, 0, std::vector<int>{0, 1}.data()), 2);
  ctx.branch.col_pack_row.assign(3, 0);
  EXPECT_EQ(bandb_pack_row_sides(&ctx, 0, std::vector<int>{1, 1}.data()), 0);
}

// x in [0, 100] (column 0): x + 90 ya <= 100 (ya = 1 keeps x <= 10), x - 20 yb >= 0 (yb = 1
// keeps x >= 20), and `fillers` rows x + 50 yk <= 120 that bound x at 70 only.
DenseLp vub_model(int fillers) {
  const int n = 3 + fillers;
  DenseLp lp;
  lp.costs.assign(n, 0), lp.lower.assign(n, 0), lp.upper.assign(n, 1);
  lp.upper[0] = 100;
  lp.var_types = "C" + std::string(n - 1, 'B');
  auto row = [&](int k, double a, double b, char type, double rhs) {
    std::vector<double> r(n, 0);
    r[0] = a, r[k] = b;
    lp.a.push_back(r), lp.types += type, lp.rhs.push_back(rhs);
  };
  row(1, 1, 90, 'L', 100);
  row(2, 1, -20, 'G', 0);
  for (int k = 0; k < fillers; ++k) row(3 + k, 1, 50, 'L', 120);
  return lp;
}

TEST(ProbeConflictEdges, VariableBoundRowsGiveAnEdgeFromTenRowsOn) {
  for (int fillers : {7, 8}) {
    const DenseLp lp = vub_model(fillers);
    ProbeFixture f;
    f.build(lp);
    MipBnbContext &ctx = f.ctx();
    for (int i = 0; i < f.mip.rows(); ++i)
      ASSERT_EQ(static_cast<unsigned char>(ctx.lpdata.row_class[i]), kRowVariableBound) << i;
    const int m = ctx.ipdata.int_col_count;
    std::vector<int> listed(m);
    std::vector<double> r0(2 * m), r1(2 * m);
    std::vector<VubEdgeRecord> records(2 * m);
    const VubEdgeBuffers buf{listed.data(), r0.data(), r1.data(), records.data(), 2 * m};
    const int added = bandb_vub_conflict_edges(&ctx, &f.graph, 0, buf);
    for (int j = 0; j < f.mip.cols(); ++j) EXPECT_EQ(ctx.work.col_mark[j], 0);
    if (fillers + 2 < 10) {
      EXPECT_EQ(added, 0);
      continue;
    }
    ASSERT_EQ(added, 1);
    int count = 0;
    std::vector<int> out(2 * f.mip.cols());
    bnbgraph_neighbors(f.graph, 1, &count, out.data());
    ASSERT_EQ(count, 1);
    EXPECT_EQ(out[0], 2);  // ya = 1 and yb = 1 exclude each other
    expect_edges_valid(f, lp, "variable bounds");
  }
}

}  // namespace
