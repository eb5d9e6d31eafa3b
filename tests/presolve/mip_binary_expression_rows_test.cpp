// Rows of one binary over a common expression: of two rows bounding it from one side the one the
// other always makes redundant (at the value pairs of their binaries that packing rows leave)
// goes, two rows bounding it from opposite sides give the conflict
// edges of the binary values at which their bounds cross; random models of such rows keep their
// optimum, and every edge excludes only value pairs that no feasible point takes.
#include "mippresolve/mip_binary_expression_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_expression_rows.h"

namespace {

// A literal: column and value.
using Literal = std::pair<int, int>;

struct OneBinaryRows : DenseMipWork {
  int run(const DenseLp &model) {
    fresh();
    load(model);
    return mipdup_pass_one_binary_rows(&ctx(), nullptr, &counters());
  }
  bool row_live(int i) { return (lp().row_flags[i] & kRowIgnored) == 0; }
  // The edges between the columns' nodes (the anchor's left out), each once.
  std::vector<std::pair<Literal, Literal>> edges() {
    const ConflictGraph *g = mip.graph;
    const int n = g->n - 1;
    std::vector<std::pair<Literal, Literal>> out;
    for (int u = 0; u < 2 * g->n; ++u) {
      const int count = bnbgraph_neighbors(g, u, nullptr, nullptr);
      std::vector<int> next(count);
      bnbgraph_neighbors(g, u, nullptr, next.data());
      for (int v : next) {
        const Literal a{u % g->n, u < g->n}, b{v % g->n, v < g->n};
        if (u < v && a.first < n && b.first < n) out.push_back({a, b});
      }
    }
    return out;
  }
};

// Columns x1, x2 (integers in [0, 3]) and binaries y1, y2.
DenseLp pair_model(std::vector<double> p, std::vector<double> q, std::string types,
                   std::vector<double> rhs) {
  return {{std::move(p), std::move(q)},
          std::move(types),
          std::move(rhs),
          {1, 1, -1, -1},
          {0, 0, 0, 0},
          {3, 3, 1, 1},
          1,
          "IIBB"};
}

TEST_F(OneBinaryRows, ARowTheOtherAlwaysBoundsMoreTightlyGoes) {
  struct Case {
    std::string name;
    DenseLp model;
    bool p_live, q_live;
  };
  const std::vector<Case> cases = {
      {"x1 + x2 <= 2 + 5 y1 against 2 x1 + 2 x2 <= 2 + 2 y2: the first goes",
       pair_model({1, 1, -5, 0}, {2, 2, 0, -2}, "LL", {2, 2}), false, true},
      {"the same rows the other way round: the second goes",
       pair_model({2, 2, -2, 0}, {1, 1, 0, -5}, "LL", {2, 2}), true, false},
      {"bounds from below, written as greater-or-equal and negated",
       pair_model({1, 1, 3, 0}, {-1, -1, 0, 1}, "GL", {3, -4}), false, true},
      {"x1 + x2 <= 2 + 5 y1 against x1 + x2 <= 1 + 2 y2: neither always tighter",
       pair_model({1, 1, -5, 0}, {1, 1, 0, -2}, "LL", {2, 1}), true, true},
      {"an equation is kept beside a tighter row",
       pair_model({1, 1, -1, 0}, {1, 1, 0, -1}, "EL", {2, 1}), true, true},
      {"the expressions are no multiples", pair_model({1, 2, -5, 0}, {1, 1, 0, -1}, "LL", {2, 0}),
       true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int result = run(c.model);
    EXPECT_EQ(result, c.p_live && c.q_live ? 0 : 1);
    EXPECT_EQ(row_live(0), c.p_live);
    EXPECT_EQ(row_live(1), c.q_live);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.model, result), "");
  }
}

// x1 + x2 <= 2 + 3 y1 (p) and x1 + x2 <= 5 - 3 y2 (q): q is tighter only with both binaries at
// 1, p only with both at 0; a packing row over them may exclude either pair.
TEST_F(OneBinaryRows, APackingRowOverBothBinariesLeavesOnlyTheValuePairsItAllows) {
  struct Case {
    std::string name;
    std::vector<double> third;
    char type;
    double rhs;
    bool p_live, q_live;
  };
  const std::vector<Case> cases = {
      {"y1 + y2 <= 1 excludes both at 1: q goes", {0, 0, 1, 1}, 'L', 1, true, false},
      {"y1 + y2 >= 1 excludes both at 0: p goes", {0, 0, 1, 1}, 'G', 1, false, true},
      {"y1 + y2 = 1 excludes both: p goes first", {0, 0, 1, 1}, 'E', 1, false, true},
      {"-y1 - y2 = -1 as well", {0, 0, -1, -1}, 'E', -1, false, true},
      {"y1 - y2 <= 0 excludes y1 at 1 with y2 at 0 only: both stay",
       {0, 0, 1, -1},
       'L',
       0,
       true,
       true},
      {"y1 + y2 <= 2 is no packing row", {0, 0, 1, 1}, 'L', 2, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DenseLp model = pair_model({1, 1, -3, 0}, {1, 1, 0, 3}, "LL", {2, 5});
    model.a.push_back(c.third);
    model.types += c.type;
    model.rhs.push_back(c.rhs);
    const int result = run(model);
    EXPECT_EQ(row_live(0), c.p_live);
    EXPECT_EQ(row_live(1), c.q_live);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

TEST_F(OneBinaryRows, OppositeBoundsThatCrossGiveConflictEdges) {
  // x1 + x2 <= 2 + 5 y1 and x1 + x2 >= 4 - 4 y2: y1 = y2 = 0 cannot hold.
  run(pair_model({1, 1, -5, 0}, {-1, -1, 0, -4}, "LL", {2, -4}));
  const std::vector<std::pair<Literal, Literal>> expected = {{{2, 0}, {3, 0}}};
  EXPECT_EQ(edges(), expected);
  // x1 + x2 <= 5 - 5 y1 and x1 + x2 >= 3 + 3 y2: y2 = 1 never holds, a fixing and no edge.
  EXPECT_EQ(run(pair_model({1, 1, 5, 0}, {-1, -1, 0, 3}, "LL", {5, -3})), 0);
  EXPECT_TRUE(edges().empty());
  // Two rows of the same binary are never paired.
  DenseLp same = pair_model({1, 1, -5, 0}, {-1, -1, -4, 0}, "LL", {2, -4});
  EXPECT_EQ(run(same), 0);
  EXPECT_TRUE(edges().empty());
}

TEST_F(OneBinaryRows, RandomModelsKeepTheirOptimumAndTheirFeasiblePoints) {
  std::mt19937 gen(20261228);
  int deleted = 0, with_edges = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_expression_rows(gen);
    const int result = run(model);
    ASSERT_TRUE(result == 0 || result == 1) << result;
    for (int i = 0; i < static_cast<int>(model.a.size()); ++i) deleted += !row_live(i);
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
    const auto found = edges();
    with_edges += !found.empty();
    for (const auto &e : found) {
      const std::vector<int> cols{0, 1, 2, 3, 4};
      enumerate_box(
          std::vector<double>(5, 0.0), cols, model.lower, model.upper,
          [&](const std::vector<double> &x) {
            if (x[e.first.first] != e.first.second || x[e.second.first] != e.second.second) return;
            EXPECT_NE(mip_point_violation(model, x), "") << "an edge excludes a feasible point";
          });
    }
  }
  EXPECT_GT(deleted, 100);
  EXPECT_GT(with_edges, 50);
}

}  // namespace
