// The clique separators on tiny MIPs: cuts over the conflict graph (pair cuts below depth 1, the
// growth and its fall-back above, complemented literals, CLIQUE2 cuts, sub-MIP levels), the
// growth to a maximal clique and the extension by rows, the row-triple search at the root, the
// capacity guards and the refusal of the pool. Every cut stored is checked by the validity
// oracle, and a seeded fuzzer checks every depth on random set-packing models whose graph holds
// exactly the conflicts that enumeration proves.
#include "mip/cuts/clique_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mip/context/cut_work_buffer.h"
#include "mip/cuts/clique_growth.h"
#include "mip/cuts/clique_row_triples.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mipdata/conflict_graph.h"
#include "mipdata/row_classes.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kMinViolation = 1e-4;

DenseLp binaries(int n, std::vector<std::vector<double>> a, std::string types,
                 std::vector<double> rhs) {
  return DenseLp{std::move(a),
                 std::move(types),
                 std::move(rhs),
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 1),
                 1,
                 std::string(n, 'B')};
}

// A tiny MIP with classified rows, a conflict graph over its columns and the separator's arrays.
struct CliqueFixture {
  TinyMip mip;
  ConflictGraph *graph = nullptr;
  std::vector<double> coefs, row_sums;
  std::vector<int> cols, neighbours, used, order, work, codes;
  CliqueCutBuffers buf;
  int cut_count = 0;

  ~CliqueFixture() { bnbgraph_free(&graph); }

  void build(const DenseLp &lp, const std::vector<std::pair<int, int>> &edges) {
    ASSERT_EQ(mip.build(lp), 0);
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
    const int n = mip.cols(), m = mip.rows();
    graph = bnbgraph_create(n, 256);
    ASSERT_NE(graph, nullptr);
    for (auto [u, v] : edges) ASSERT_EQ(bnbgraph_add_edge(graph, u, v, 0, 0), 1);
    coefs.assign(n, 0);
    cols.assign(n, 0);
    neighbours.assign(2 * n + 8, 0);
    used.assign(n + 2 * m, 0);
    order.assign(n, 0);
    work.assign(3 * n + m, 0);
    row_sums.assign(m, 0);
    codes.assign(n, 0);
    buf = CliqueCutBuffers{coefs.data(),      cols.data(),
                           neighbours.data(), static_cast<int>(neighbours.size()),
                           used.data(),       static_cast<int>(used.size()),
                           order.data(),      static_cast<int>(order.size()),
                           work.data(),       static_cast<int>(work.size()),
                           row_sums.data(),   m,
                           codes.data()};
  }

  int separate(const std::vector<double> &x, int depth, bool with_graph = true,
               CutCandidate *best = nullptr, int cut_limit = 100) {
    mip.at_node(depth, 1);
    const auto lower = mip.lower(), upper = mip.upper();
    return cutgen_clique_cuts(&mip.ctx, with_graph ? graph : nullptr, lower.data(), upper.data(),
                              &cut_count, cut_limit, kMinViolation, x.data(), best, buf);
  }

  std::vector<OracleCut> pool() { return oracle_pool_cuts(mip.model); }
  bool flagged(int j) { return mip.ctx.lpdata.col_flags[j] & kColCliqueMember; }
  void expect_pool_valid() { EXPECT_EQ(oracle_check_pool(mip, mip.lower(), mip.upper()), ""); }
};

// The cut sum coefs x <= rhs, as the pool holds it.
void expect_cut(const OracleCut &cut, std::vector<int> cols, std::vector<double> coefs,
                double rhs) {
  EXPECT_EQ(cut.cols, cols);
  EXPECT_EQ(cut.coefs, coefs);
  EXPECT_EQ(cut.sense, 'L');
  EXPECT_DOUBLE_EQ(cut.rhs, rhs);
}

// Candidate x0 at 0.5 and partner x1 at 0.3 joined by an edge, no common neighbour, minimum
// violation 0.05: the pair (0.8) is not violated, but both lie in x0 + x1 + x2 <= 1, so the pair
// is extended by the row and the clique of three (violation 0.1) is added.
TEST(CliqueGrowth, AWeakPairIsExtendedByItsRowIntoAViolatedClique) {
  CliqueFixture f;
  f.build(binaries(3, {{1, 1, 1}}, "L", {1}), {{0, 1}});
  const std::vector<double> x = {0.5, 0.3, 0.3};
  std::vector<int> neighbours = {1}, scratch(3, 0), state = {0, 2, 0}, used(4, 0);
  EXPECT_EQ(cutgen_clique_grow(&f.mip.ctx, f.graph, 0, 0, 1, neighbours.data(), scratch.data(),
                               state.data(), x.data(), 0.05, &f.cut_count, 100, used.data(),
                               used.data() + 3, 0.01),
            1);
  const auto cuts = f.pool();
  ASSERT_EQ(cuts.size(), 1u);
  expect_cut(cuts[0], {0, 1, 2}, {1, 1, 1}, 1);
  EXPECT_EQ(state, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(scratch, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(used, (std::vector<int>{1, 1, 1, 0}));
  f.expect_pool_valid();
}

// R1: x1 + x2 <= 1, R2: x2 + x3 <= 1, R3: x1 + x3 <= 1 (set packings).
DenseLp triangle_rows() {
  return binaries(3, {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, "LLL", {1, 1, 1});
}

// 2 x0 + 2 x1 <= 3: the two binaries exclude each other, but no row reads as a set packing.
TEST(CliqueGraphCuts, AJoinedPairAtPointSixGivesThePairCutAtEveryDepth) {
  for (int depth : {2, 1}) {
    SCOPED_TRACE(depth);
    CliqueFixture f;
    f.build(binaries(2, {{2, 2}}, "L", {3}), {{0, 1}});
    EXPECT_EQ(f.separate({0.6, 0.6}, depth), 1);
    const auto cuts = f.pool();
    ASSERT_EQ(cuts.size(), 1u);
    expect_cut(cuts[0], {1, 0}, {1, 1}, 1);
    EXPECT_TRUE(f.flagged(0) && f.flagged(1));
    f.expect_pool_valid();
  }
}

// The separation round's own buffers give the separator its candidate order, so that only the
// binaries inside the window (0.1, 0.9) are candidates: a joined pair at 0.95 and 0.06 (violated
// by 0.01) has no candidate there. Without an order buffer every integer column is one, and the
// column at 0.95 finds the pair.
TEST(CliqueGraphCuts, TheRoundsBuffersKeepTheCandidatesInsideTheWindow) {
  for (bool round_buffers : {true, false}) {
    SCOPED_TRACE(round_buffers);
    CliqueFixture f;
    f.build(binaries(2, {{1, 1}}, "L", {1}), {{0, 1}});
    CutWorkBuffer work;
    ASSERT_EQ(cutgen_workbuf_init(&work, 4000, 4000), 1);
    SeparationScratch scratch;
    ASSERT_EQ(divbandb_separation_scratch_init(&scratch, &f.mip.ctx, &work), 1);
    if (!round_buffers) scratch.clique.order = nullptr;
    f.buf = scratch.clique;
    EXPECT_EQ(f.separate({0.95, 0.06}, 1), round_buffers ? 0 : 1);
    const auto cuts = f.pool();
    if (round_buffers) {
      EXPECT_TRUE(cuts.empty());
    } else {
      ASSERT_EQ(cuts.size(), 1u);
      expect_cut(cuts[0], {0, 1}, {1, 1}, 1);
      f.expect_pool_valid();
    }
    cutgen_workbuf_free(&work);
  }
}

// Edges to a complement node and to a general integer: x3 - x5 <= 0 (x5 at 0 conflicts with x3
// at 1); 5 xc + xk <= 5 (node k) and 5 xc - xk <= 0 (node k + n) with k in [0, 5].
TEST(CliqueGraphCuts, ComplementAndGeneralIntegerNeighboursGiveTheirCuts) {
  {
    CliqueFixture f;
    f.build(binaries(6, {{0, 0, 0, 1, 0, -1}}, "L", {0}), {{3, 5 + 6}});
    std::vector<double> x = {0, 0, 0, 0.7, 0, 0.2};
    EXPECT_EQ(f.separate(x, 2), 1);
    const auto cuts = f.pool();
    ASSERT_EQ(cuts.size(), 1u);
    expect_cut(cuts[0], {3, 5}, {1, -1}, 0);
    f.expect_pool_valid();
  }
  const struct {
    double sign, rhs, xk;
    int node;
  } cases[] = {{1, 5, 4.5, 1}, {-1, 0, 0.5, 1 + 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.node);
    CliqueFixture f;
    DenseLp lp{{{5, c.sign}}, "L", {c.rhs}, {0, 0}, {0, 0}, {1, 5}, 1, "BI"};
    f.build(lp, {{0, c.node}});
    EXPECT_EQ(f.separate({0.8, c.xk}, 2), 1);
    const auto cuts = f.pool();
    ASSERT_EQ(cuts.size(), 1u);
    expect_cut(cuts[0], {0, 1}, {5, c.sign}, c.rhs);
    EXPECT_FALSE(f.flagged(0));
    f.expect_pool_valid();
  }
}

// No conflict graph: x2 meets x0 and x1 in two rows, and the row x0 + x1 + x3 <= 1 holds both
// of them but not x2, so below the root's row-triple search the set-packing rows alone give the
// clique x0 + x1 + x2 <= 1 (0.5 over at the point) while the graph cuts are on; off, no cut.
TEST(CliqueGraphCuts, WithoutAGraphTheSetPackingRowsGiveTheGubRowCutWhenGraphCutsAreOn) {
  for (int on : {1, 0})
    for (int depth : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "graph cuts " << on << " depth " << depth);
      CliqueFixture f;
      f.build(binaries(4, {{1, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 1, 0}}, "LLL", {1, 1, 1}), {});
      f.mip.ctx.settings.conflict_graph_cuts = on;
      EXPECT_EQ(f.separate({0.5, 0.5, 0.5, 0}, depth, false), on);
      const auto cuts = f.pool();
      if (!on) {
        EXPECT_TRUE(cuts.empty());
        continue;
      }
      ASSERT_EQ(cuts.size(), 1u);
      expect_cut(cuts[0], {0, 1, 2}, {1, 1, 1}, 1);
      f.expect_pool_valid();
    }
}

TEST(CliqueGraphCuts, SubMipsSeparateOverTheGraphFromLevelTwoOnly) {
  for (int mode : {1, 2}) {
    CliqueFixture f;
    f.build(binaries(2, {{2, 2}}, "L", {3}), {{0, 1}});
    f.mip.ctx.settings.is_submip = 1;
    f.mip.ctx.settings.submip_mode = mode;
    EXPECT_EQ(f.separate({0.6, 0.6}, 2), mode == 2 ? 1 : 0);
    EXPECT_EQ(f.pool().size(), mode == 2 ? 1u : 0u);
  }
}

// Four binaries pairwise joined (2 x1 + ... + 2 x4 <= 3) at 0.4: the growth finds all four.
TEST(CliqueGraphCuts, GrowthReachesTheMaximalClique) {
  CliqueFixture f;
  f.build(binaries(4, {{2, 2, 2, 2}}, "L", {3}), {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}});
  EXPECT_EQ(f.separate({0.4, 0.4, 0.4, 0.4}, 1), 1);
  const auto cuts = f.pool();
  ASSERT_EQ(cuts.size(), 1u);
  std::vector<int> sorted = cuts[0].cols;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(cuts[0].coefs, std::vector<double>(4, 1));
  EXPECT_DOUBLE_EQ(cuts[0].rhs, 1);
  for (int j = 0; j < 4; ++j) EXPECT_TRUE(f.flagged(j) && f.used[j] == 1) << j;
  f.expect_pool_valid();
}

// x0 + x1 + x2 + x3 <= 1 (class 3) holds the clique {x0, x1, x2} and one more column.
TEST(CliqueGrowth, ExtensionByRowsAddsTheRowsFurtherColumn) {
  CliqueFixture f;
  f.build(binaries(4, {{1, 1, 1, 1}}, "L", {1}), {});
  std::vector<double> x = {0.4, 0.3, 0.2, 0.1};
  std::vector<int> nodes(kCliqueListCap, 0), level(4, 0), stamps(1, 0);
  nodes[0] = 0, nodes[1] = 1, nodes[2] = 2;
  int k = 3;
  EXPECT_EQ(cutgen_clique_extend_by_rows(&f.mip.ctx, &k, nodes.data(), level.data(), stamps.data(),
                                         x.data()),
            1);
  EXPECT_EQ(k, 4);
  EXPECT_EQ(nodes[3], 3);
  EXPECT_EQ(level, std::vector<int>(4, 0));
  EXPECT_EQ(stamps[0], 0);
}

TEST(CliqueRowTriples, ThreePairwiseRowsGiveTheTriangleCutWhenViolated) {
  {
    CliqueFixture f;
    f.build(triangle_rows(), {});
    EXPECT_EQ(f.separate({0.5, 0.5, 0.5}, 0, false), 1);
    const auto cuts = f.pool();
    ASSERT_EQ(cuts.size(), 1u);
    expect_cut(cuts[0], {0, 1, 2}, {1, 1, 1}, 1);
    EXPECT_EQ(std::vector<int>(f.work.begin(), f.work.begin() + 3), (std::vector<int>{2, 2, 2}));
    f.expect_pool_valid();
  }
  CliqueFixture f;
  f.build(triangle_rows(), {});
  EXPECT_EQ(f.separate({0.3, 0.3, 0.3}, 0, false), 0);
  EXPECT_TRUE(f.pool().empty());
  // Row states behind the exclusion list and the literal state: a failed attempt gives its rows
  // back, so every row served once as first row and none is taken.
  EXPECT_EQ(std::vector<int>(f.work.begin() + 6, f.work.begin() + 9), (std::vector<int>{2, 2, 2}));
}

// A tight unit row x0 + ... + x4 = 3 with x4 at 1 set aside and the group {x0, x1} of the
// set-packing row x0 + x1 <= 1 set aside; x2 and x3 meet through x2 + x5 <= 1 and
// x3 + x5 <= 1. The cut adds the set-aside literals to the clique of the three sources.
TEST(CliqueRowTriples, ATightUnitRowJoinsItsSetAsideLiteralsToTheClique) {
  CliqueFixture f;
  f.build(
      binaries(6, {{1, 1, 1, 1, 1, 0}, {1, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 1}, {0, 0, 0, 1, 0, 1}},
               "ELLL", {3, 1, 1, 1}),
      {});
  ASSERT_EQ(static_cast<unsigned char>(f.mip.ctx.lpdata.row_class[0]), kRowUnitBinary);
  f.mip.ctx.branch.col_pack_row = {2, 2, 0, 0, 0, 0};
  f.mip.ctx.branch.special_rows = {0};
  // The unit row is an equation: its slack is 0 in any relaxation solution.
  int status = 0;
  ASSERT_EQ(ZKoptimize(f.mip.model, 0, &status), 0);
  ASSERT_NE(f.mip.model->lp_solution, nullptr);
  EXPECT_EQ(f.separate({0.5, 0.5, 0.5, 0.5, 1, 0.5}, 0, false), 1);
  const auto cuts = f.pool();
  ASSERT_EQ(cuts.size(), 1u);
  expect_cut(cuts[0], {2, 3, 5, 4, 0, 1}, std::vector<double>(6, 1), 3);
  f.expect_pool_valid();
}

// A refused add (the caller's limit reached) is no success: the search reports no cut.
TEST(CliqueRowTriples, AnAddThePoolRefusesCountsAsNoCut) {
  CliqueFixture f;
  f.build(triangle_rows(), {});
  const auto lower = f.mip.lower(), upper = f.mip.upper();
  std::vector<double> x = {0.5, 0.5, 0.5};
  EXPECT_EQ(cutgen_clique_row_triples(&f.mip.ctx, lower.data(), upper.data(), &f.cut_count, 0,
                                      kMinViolation, x.data(), f.buf),
            0);
  EXPECT_EQ(f.separate(x, 0, false, nullptr, 0), 0);
  EXPECT_TRUE(f.pool().empty());
}

// A node whose degree plus n exceeds the neighbour list is skipped, never written past.
TEST(CliqueGraphCuts, ANeighbourListTooShortIsNeverWrittenPast) {
  CliqueFixture f;
  f.build(binaries(2, {{2, 2}}, "L", {3}), {{0, 1}, {0, 1}});
  f.buf.neighbour_capacity = 3;
  EXPECT_EQ(f.separate({0.6, 0.6}, 2), 0);
  EXPECT_TRUE(f.pool().empty());
  f.buf.neighbour_capacity = 4;
  EXPECT_EQ(f.separate({0.6, 0.6}, 2), 1);
  // The row-triple search keeps the first cut's literals in the list: it needs room for n.
  CliqueFixture t;
  t.build(triangle_rows(), {});
  t.buf.neighbour_capacity = 2;
  EXPECT_EQ(t.separate({0.5, 0.5, 0.5}, 0, false), 0);
  EXPECT_TRUE(t.pool().empty());
}

// A neighbour fixed at 1 forbids the candidate's literal: a bound candidate, no cut.
TEST(CliqueGraphCuts, ANeighbourFixedTrueRecordsTheCandidatesFixing) {
  CliqueFixture f;
  DenseLp lp = binaries(2, {{2, 2}}, "L", {3});
  lp.lower[1] = 1;
  f.build(lp, {{0, 1}});
  CutCandidate best;
  f.separate({0.6, 1}, 2, true, &best);
  ASSERT_EQ(best.bound_count, 1);
  EXPECT_EQ(best.bound_cols[0], 0);
  EXPECT_EQ(best.bound_values[0], 0);
}

// Literals that enumeration proves to conflict (at most 16 binaries).
std::vector<std::pair<int, int>> proved_conflicts(const DenseLp &lp) {
  const int n = static_cast<int>(lp.costs.size());
  std::vector<std::vector<int>> together(2 * n, std::vector<int>(2 * n, 0));
  for (int point = 0; point < (1 << n); ++point) {
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[j] = (point >> j) & 1;
    bool feasible = true;
    for (size_t i = 0; i < lp.a.size() && feasible; ++i) {
      double s = 0;
      for (int j = 0; j < n; ++j) s += lp.a[i][j] * x[j];
      feasible = lp.types[i] == 'L' ? s <= lp.rhs[i] + 1e-9 : s >= lp.rhs[i] - 1e-9;
    }
    if (!feasible) continue;
    for (int u = 0; u < 2 * n; ++u)
      for (int v = 0; v < 2 * n; ++v)
        if ((u < n ? x[u] : 1 - x[u - n]) == 1 && (v < n ? x[v] : 1 - x[v - n]) == 1)
          together[u][v] = 1;
  }
  std::vector<std::pair<int, int>> edges;
  for (int u = 0; u < 2 * n; ++u)
    for (int v = u + 1; v < 2 * n; ++v)
      if (v != u + n && !together[u][v]) edges.push_back({u, v});
  return edges;
}

// Random set-packing rows (some literals complemented) over 7 binaries and one knapsack row.
DenseLp random_packing_mip(std::mt19937 &rng) {
  const int n = 7;
  std::uniform_int_distribution<int> col(0, n - 1), coin(0, 3), weight(1, 4);
  DenseLp lp = binaries(n, {}, "", {});
  for (int r = 0; r < 5; ++r) {
    std::vector<double> row(n, 0);
    double rhs = 1;
    for (int t = 0; t < 3; ++t) {
      const int j = col(rng);
      if (row[j] != 0) continue;
      row[j] = coin(rng) == 0 ? -1 : 1;
      if (row[j] < 0) rhs -= 1;
    }
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(rhs);
  }
  std::vector<double> knap(n);
  for (double &a : knap) a = weight(rng);
  lp.a.push_back(knap);
  lp.types += 'L';
  lp.rhs.push_back(6);
  return lp;
}

TEST(CliqueCutsFuzz, EveryCutOnRandomPackingModelsHoldsForEveryFeasiblePoint) {
  size_t stored = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    const DenseLp lp = random_packing_mip(rng);
    std::uniform_real_distribution<double> value(0, 1);
    std::vector<double> x(lp.costs.size());
    for (double &v : x) v = value(rng);
    for (int depth : {0, 1, 2})
      for (bool with_graph : {true, false}) {
        CliqueFixture f;
        f.build(lp, proved_conflicts(lp));
        f.mip.ctx.settings.conflict_graph_cuts = 1;
        f.separate(x, depth, with_graph);
        stored += f.pool().size();
        EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "")
            << "seed " << seed << " depth " << depth << " graph " << with_graph;
      }
  }
  // The fuzzer checks something only when the models give cuts.
  EXPECT_GT(stored, 60u);
}

// Random unit equations of literal sum 2 over five of seven binaries with a set-packing group of
// their columns and random set-packing rows: the root's unit-row phase keeps every cut valid.
TEST(CliqueCutsFuzz, UnitRowCutsOnRandomModelsHoldForEveryFeasiblePoint) {
  size_t stored = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    std::mt19937 rng(seed);
    const int n = 7;
    std::uniform_int_distribution<int> col(0, n - 1), coin(0, 3);
    DenseLp lp = binaries(n, {}, "", {});
    std::vector<double> unit(n, 0);
    double rhs = 2;
    for (int t = 0; t < 5;) {
      const int j = col(rng);
      if (unit[j] != 0) continue;
      unit[j] = coin(rng) == 0 ? -1 : 1;
      if (unit[j] < 0) rhs -= 1;
      ++t;
    }
    lp.a.push_back(unit);
    lp.types += 'E';
    lp.rhs.push_back(rhs);
    DenseLp packs = random_packing_mip(rng);
    for (int r = 0; r < 4; ++r) {
      lp.a.push_back(packs.a[r]);
      lp.types += 'L';
      lp.rhs.push_back(packs.rhs[r]);
    }
    std::uniform_real_distribution<double> value(0, 1);
    std::vector<double> x(n);
    for (double &v : x) v = coin(rng) == 0 ? 1 : value(rng);
    CliqueFixture f;
    f.build(lp, {});
    // The group of each column: the first set-packing row holding it, signed by its polarity.
    std::vector<int> pack(n, 0);
    for (int r = 1; r < f.mip.rows(); ++r) {
      const int cls = static_cast<unsigned char>(f.mip.ctx.lpdata.row_class[r]);
      if (cls != kRowSetPacking) continue;
      for (int j = 0; j < n; ++j)
        if (lp.a[r][j] != 0 && pack[j] == 0) pack[j] = lp.a[r][j] > 0 ? r + 1 : -(r + 1);
    }
    f.mip.ctx.branch.col_pack_row = pack;
    f.mip.ctx.branch.special_rows = {0};
    // The relaxation's slacks: 0 on the unit equation whenever the relaxation is feasible.
    int status = 0;
    if (ZKoptimize(f.mip.model, 0, &status) != 0) continue;
    f.separate(x, 0, false);
    stored += f.pool().size();
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "") << "seed " << seed;
  }
  EXPECT_GT(stored, 0u);
}

}  // namespace
