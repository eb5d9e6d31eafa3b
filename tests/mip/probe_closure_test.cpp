// The implication closure of node preprocessing: what the walk from a binary at a value fixes
// holds at every integer point of the box the graph was built in (and of any narrower box) that
// satisfies the rows with the binary at that value, and a contradiction leaves no such point
// (enumeration over random clique rows, complements, equations and ">=" rows); in a pass, a
// chain of implications longer than the rounds of the row propagation fixes the binary that
// starts it, and a binary whose two values each exclude another candidate is not probed.
#include "mip/propagation/probe_closure.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/propagation/node_preprocess.h"
#include "tests/mip/tree_fixture.h"
#include "tests/presolve/random_clique_rows.h"

namespace {

struct ProbeClosure : TreeFixture {
  SetRowGraph graph;

  void make(const DenseLp &lp) {
    build(lp, 64);
    classify_rows();
    ctx.settings.feas_tol = 1e-6;
    ASSERT_EQ(bandb_size_set_row_graph(&ctx, &graph), 0);
  }

  void fix(int j, int v) { bandb_set_int_bounds(&ctx, int_pos(j), v, v); }
  bool is_free(int j) const {
    return ctx.ipdata.int_lower[int_pos(j)] != ctx.ipdata.int_upper[int_pos(j)];
  }
};

// Clique rows (some written as ">=" rows of the negated literals) and a row of three binaries
// that leaves room for two of them, so that it becomes a clique once one of them is fixed on.
DenseLp random_closure_model(uint32_t seed) {
  std::mt19937 gen(seed);
  DenseLp d = random_clique_rows_model(gen, 7, 4, 5);
  for (size_t i = 0; i < d.a.size(); ++i) {
    if (d.types[i] != 'L' || gen() % 3 != 0) continue;
    for (double &v : d.a[i]) v = -v;
    d.rhs[i] = -d.rhs[i];
    d.types[i] = 'G';
  }
  std::vector<double> unit(7, 0);
  for (int t = 0; t < 3; ++t) unit[gen() % 7] = 1;
  d.a.push_back(unit);
  d.types += 'L';
  d.rhs.push_back(2);
  return d;
}

bool feasible(const DenseLp &lp, unsigned bits) {
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double activity = 0;
    for (size_t j = 0; j < lp.a[i].size(); ++j) activity += lp.a[i][j] * ((bits >> j) & 1);
    const char t = lp.types[i];
    if ((t == 'L' || t == 'E') && activity > lp.rhs[i] + 1e-9) return false;
    if ((t == 'G' || t == 'E') && activity < lp.rhs[i] - 1e-9) return false;
  }
  return true;
}

TEST_F(ProbeClosure, FixesOnlyWhatEveryPointOfTheBoxImplies) {
  int fixed = 0, contradictions = 0, walks = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    TearDown();
    SetUp();
    const DenseLp lp = random_closure_model(seed);
    make(lp);
    const int n = static_cast<int>(lp.costs.size());
    // The node's box: one binary fixed; the graph is built there.
    fix(static_cast<int>(seed % n), static_cast<int>(seed / n % 2));
    bandb_build_set_row_graph(&ctx, ctx.node.col_lower.data(), ctx.node.col_upper.data(), &graph);
    const std::vector<int> node_lower = ctx.ipdata.int_lower, node_upper = ctx.ipdata.int_upper;
    std::vector<int> list(n);
    for (int j = 0; j < n; ++j) {
      for (int v = 0; v < 2; ++v) {
        if (!is_free(j)) continue;
        // Every other walk starts in a narrower box: one more binary fixed after the build.
        const int narrowed = (j + 1 + static_cast<int>(seed)) % n;
        if ((seed + j + v) % 2 && narrowed != j && is_free(narrowed))
          fix(narrowed, static_cast<int>((seed + v) % 2));
        fix(j, v);
        const std::vector<int> box_lower = ctx.ipdata.int_lower, box_upper = ctx.ipdata.int_upper;
        int count = 0;
        ASSERT_EQ(bandb_collect_implications(&ctx, graph, j, list.data(), &count), 0);
        ++walks;
        const std::string what = "seed " + std::to_string(seed) + " x" + std::to_string(j) +
                                 " = " + std::to_string(v);
        if (count < 0) ++contradictions;
        if (count > 0) fixed += count;
        for (unsigned bits = 0; bits < (1u << n); ++bits) {
          bool in_box = true;
          for (int k = 0; k < n; ++k) {
            const int x = (bits >> k) & 1;
            in_box = in_box && x >= box_lower[int_pos(k)] && x <= box_upper[int_pos(k)];
          }
          if (!in_box || !feasible(lp, bits)) continue;
          ASSERT_GE(count, 0) << what << ": a contradiction, but point " << bits << " is feasible";
          for (int t = 1; t <= count; ++t) {
            const int k = list[t];
            EXPECT_EQ(static_cast<int>((bits >> k) & 1), ctx.ipdata.int_lower[int_pos(k)])
                << what << ": the walk fixed x" << k << " against point " << bits;
          }
        }
        for (int k = 0; k < n; ++k)
          bandb_set_int_bounds(&ctx, int_pos(k), node_lower[int_pos(k)], node_upper[int_pos(k)]);
      }
    }
  }
  EXPECT_GT(fixed, 200);
  EXPECT_GT(contradictions, 20);
  EXPECT_GT(walks, 1000);
}

// The walk leaves a column alone that is not fixed, and a member fixed when the graph was built
// is a constant of its row, not a literal: with x2 fixed on at the build, x0 = 1 puts only x1 to
// 0 (that x0 and x2 cannot both be on is the row propagation's to find).
TEST_F(ProbeClosure, WalksOnlyFromFixedColumnsOverLiteralsFreeAtTheBuild) {
  make(binary_dense_lp({{1, 1, 1}}, "L", {1}, {0, 0, 0}));
  std::vector<int> list(3);
  int count = 7;
  EXPECT_EQ(bandb_build_set_row_graph(&ctx, ctx.node.col_lower.data(), ctx.node.col_upper.data(),
                                      &graph),
            1);
  ASSERT_EQ(bandb_collect_implications(&ctx, graph, 0, list.data(), &count), 0);
  EXPECT_EQ(count, 0) << "x0 is not fixed";
  fix(0, 1);
  ASSERT_EQ(bandb_collect_implications(&ctx, graph, 0, list.data(), &count), 0);
  EXPECT_EQ(count, 2);
  for (int j = 0; j < 3; ++j) bandb_set_int_bounds(&ctx, int_pos(j), 0, 1);
  fix(2, 1);
  bandb_build_set_row_graph(&ctx, ctx.node.col_lower.data(), ctx.node.col_upper.data(), &graph);
  fix(0, 1);
  ASSERT_EQ(bandb_collect_implications(&ctx, graph, 0, list.data(), &count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[1], 1);
  EXPECT_EQ(ctx.ipdata.int_lower[int_pos(2)], 1);
}

struct ClosureInAPass : TreeFixture {
  // The model loaded, its point at `x`, every row slack by one half, the root current.
  void make(const DenseLp &lp, int level, double x) {
    build(lp, 64);
    classify_rows();
    ctx.settings.feas_tol = 1e-6;
    ctx.settings.inttol = 1e-6;
    ctx.settings.prelevel_tree = level;
    ctx.work.col_mark.assign(lp.costs.size(), 0);
    ctx.relax.snapshot.x.assign(lp.costs.size(), x);
    ctx.relax.snapshot.slack.assign(lp.rhs.size(), 0.5);
    const int root = add_node(-1);
    ctx.tree.root_node = ctx.tree.cur_node = ctx.tree.last_node = root;
  }
};

// x0 + x1 <= 1 and x2 - x0 <= 0: x0 = 1 excludes x1 and x0 = 0 excludes x2, both candidates, so
// with the graph x0 is left to their probes; x1 and x2 each have a value that excludes nothing.
TEST_F(ClosureInAPass, ABinaryWhoseTwoValuesExcludeOtherCandidatesIsNotProbed) {
  const DenseLp lp = binary_dense_lp({{1, 1, 0}, {-1, 0, 1}}, "LL", {1, 0}, {-1, -1, -1});
  int processed[2] = {0, 0};
  for (const int closure : {0, 1}) {
    TearDown();
    SetUp();
    make(lp, closure ? 686 : 686 & ~0x80, 0.5);
    NodePreprocessOutcome out;
    ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
    processed[closure] = out.processed;
  }
  EXPECT_EQ(processed[1], processed[0] - 1);
}

// x0 -> x1 -> ... -> x30 through the rows x(i) - x(i+1) <= 0, and x0 + x30 <= 1: x0 = 1 admits no
// point, but the row propagation meets the two ends of the chain only after fifteen rounds. The
// closure (bit 0x80) fixes x0 at 0 at the root; without it the pass does not.
TEST_F(ClosureInAPass, AChainLongerThanThePropagationFixesItsStart) {
  const int n = 31;
  std::vector<std::vector<double>> rows;
  for (int i = 0; i + 1 < n; ++i) {
    std::vector<double> r(n, 0);
    r[i] = 1, r[i + 1] = -1;
    rows.push_back(r);
  }
  std::vector<double> ends(n, 0);
  ends[0] = ends[n - 1] = 1;
  rows.push_back(ends);
  std::vector<double> rhs(n - 1, 0);
  rhs.push_back(1);
  const DenseLp lp = binary_dense_lp(rows, std::string(n, 'L'), rhs, std::vector<double>(n, -1));
  for (const int level : {686, 686 & ~0x80}) {
    TearDown();
    SetUp();
    make(lp, level, 0.5);
    NodePreprocessOutcome out;
    ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
    EXPECT_EQ(model->upper[0], level & 0x80 ? 0 : 1) << "level " << level;
    EXPECT_GE(out.changes, 0);
  }
}

}  // namespace
