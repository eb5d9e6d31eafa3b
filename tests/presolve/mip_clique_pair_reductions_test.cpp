// Clique pair reductions and near containment on one pivot clique row: the worked cases
// (complementary pairs, empty rows, equal rows, the substitution of a column of one equation,
// the limit on near-containing candidates, and the near containment's restricted mode, its
// opposite-sign candidates, the rows it checks against the grown pivot), and random models of
// clique rows, after which the reduced model must keep the optimum and postsolve feasibly
// (brute force), both sparse copies and the activity data in step.
#include "mippresolve/mip_clique_pair_reductions.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_clique_near_containment.h"
#include "mippresolve/mip_gub_support.h"
#include "tests/presolve/gub_pass_fixture.h"
#include "tests/presolve/random_clique_rows.h"

namespace {

struct CliquePairs : GubPassFixture {
  // Every other row is a candidate of pivot row 0.
  int run(int restricted = 0) {
    candidates.clear();
    for (int i = 1; i < lp().row_count; ++i) candidates.push_back(i);
    MipCliquePairArgs args;
    args.pivot = 0;
    args.count = static_cast<int>(candidates.size());
    args.candidates = candidates.data();
    args.restricted = restricted;
    return mipgub_clique_pair_reductions(&ctx(), &stack(), &counters(), args, &outcome);
  }
  void flag_all() {
    for (int j = 0; j < lp().col_count; ++j) lp().col_flags[j] |= kColGubBothLiterals;
  }
  bool removed_at(int j, double v) { return ctx().col_status[j] < 0 && ctx().upper[j] == v; }
  void add_row_edges(const DenseLp &d, std::mt19937 &gen);
  std::vector<int> candidates;
  MipCliquePairOutcome outcome;
};

std::vector<double> unit_costs(size_t n) {
  return std::vector<double>(n, -1.0);
}

TEST_F(CliquePairs, ComplementaryPairsMakeAnExactChoiceOrProveInfeasibility) {
  // Pivot x1 + x2 + x3 <= 1 against (1 - x1) + (1 - x2) + x4 <= 1: x3 and x4 go to 0, the pivot
  // becomes x1 + x2 = 1 and the other row goes.
  DenseLp d = binary_dense_lp({{1, 1, 1, 0}, {-1, -1, 0, 1}}, "LL", {1, -1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  flag_all();
  ASSERT_EQ(run(), 1);
  EXPECT_TRUE(removed_at(2, 0.0));
  EXPECT_TRUE(removed_at(3, 0.0));
  EXPECT_EQ(lp().row_sense[0], kSenseEqual);
  EXPECT_FALSE(live(1));
  EXPECT_EQ(checked(d, 1), "");
  // Three pairs: (1 - x1) + (1 - x2) + (1 - x3) <= 1 and x1 + x2 + x3 <= 1 cannot both hold.
  d = binary_dense_lp({{1, 1, 1}, {-1, -1, -1}}, "LL", {1, -2}, unit_costs(3));
  ASSERT_TRUE(load_model(d));
  flag_all();
  EXPECT_EQ(run(), kPassInfeasible);
  EXPECT_EQ(checked(d, kPassInfeasible), "");
}

TEST_F(CliquePairs, OneComplementaryPairJoinsTheRestOfBothRows) {
  // x1 + x2 + x3 <= 1 and (1 - x1) + x4 <= 1 share only x1: x2, x3 conflict with x4, and the
  // candidate x2 + x4 <= 1 inside the union goes.
  const DenseLp d =
      binary_dense_lp({{1, 1, 1, 0}, {-1, 0, 0, 1}, {0, 1, 0, 1}}, "LLL", {1, 0, 1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  flag_all();
  mip.graph = bnbgraph_create(4, 16);
  ctx().graph = mip.graph;
  ASSERT_EQ(run(), 1);
  EXPECT_FALSE(live(2));
  std::vector<int> out(8);
  int count = 0;
  bnbgraph_neighbors(mip.graph, 3, &count, out.data());
  EXPECT_EQ(count, 2);
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(CliquePairs, RowsInsideThePivotOrHoldingItGo) {
  struct Case {
    const char *name;
    DenseLp model;
    int result;
    bool pivot_live, other_live;
  };
  const std::vector<Case> cases = {
      {"an equal inequality", binary_dense_lp({{1, 1, 1}, {1, 1, 1}}, "LL", {1, 1}, unit_costs(3)),
       1, true, false},
      {"an equal equation", binary_dense_lp({{1, 1, 1}, {1, 1, 1}}, "EE", {1, 1}, unit_costs(3)), 2,
       false, true},
      {"an equation inside an inequality pivot",
       binary_dense_lp({{1, 1, 1}, {1, 1, 0}}, "LE", {1, 1}, unit_costs(3)), 2, false, true},
      {"a smaller inequality", binary_dense_lp({{1, 1, 1}, {1, 1, 0}}, "LL", {1, 1}, unit_costs(3)),
       1, true, false},
      // Sum of literals at most 0 with no live entry (x3 fixed at 0 in a row of its own).
      {"an empty row", binary_dense_lp({{1, 1, 0}, {0, 0, 0}}, "LL", {1, 1}, unit_costs(3)), 0,
       true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    const int r = run();
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(live(0), c.pivot_live);
    EXPECT_EQ(live(1), c.other_live);
    EXPECT_EQ(checked(c.model, r), "");
  }
}

TEST_F(CliquePairs, AColumnOfOnlyThePivotEquationIsSubstitutedOut) {
  // y + x1 + x2 = 1 with y in no other row, x1 + x2 + x3 <= 1: y = 1 - x1 - x2, its cost into
  // the objective constant and the other costs, the pivot gone.
  const DenseLp d = binary_dense_lp({{0, 1, 1, 1}, {1, 1, 1, 0}, {1, 0, 1, 0}}, "ELL", {1, 1, 1},
                                    {3, -1, -2, -1});
  ASSERT_TRUE(load_model(d));
  // Row 0 is the pivot {y = col 3, x1, x2}; row 1 a near-containing candidate.
  candidates = {1};
  MipCliquePairArgs args;
  args.pivot = 0;
  args.count = 1;
  args.candidates = candidates.data();
  const int r = mipgub_clique_pair_reductions(&ctx(), &stack(), &counters(), args, &outcome);
  EXPECT_EQ(r, 2);
  EXPECT_LT(ctx().col_status[3], 0);
  EXPECT_FALSE(live(0));
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(CliquePairs, MoreThanAHundredNearCandidatesAreLeftAlone) {
  // Pivot x1 + x2 + x3 <= 1; k copies of x1 + x2 + z <= 1 hold all of it but x3, and x3 + z <= 1
  // lets z join: with 100 copies the pivot grows, with 101 it is left as it is.
  for (int copies : {100, 101}) {
    SCOPED_TRACE(copies);
    std::vector<std::vector<double>> a = {{1, 1, 1, 0}};
    for (int k = 0; k < copies; ++k) a.push_back({1, 1, 0, 1});
    a.push_back({0, 0, 1, 1});
    const DenseLp d = binary_dense_lp(a, std::string(a.size(), 'L'),
                                      std::vector<double>(a.size(), 1.0), unit_costs(4));
    ASSERT_TRUE(load_model(d));
    run();
    EXPECT_EQ(row(0).size(), copies == 100 ? 4u : 3u);
    EXPECT_EQ(outcome.extended, copies == 100 ? 1 : 0);
    EXPECT_EQ(checked(d, 1), "");
  }
}

// A graph over n columns with one edge between the nodes of two literals (column, or column + n
// for its complement).
void one_edge(CliquePairs *f, int n, int a, int b) {
  f->mip.graph = bnbgraph_create(n, 16);
  f->ctx().graph = f->mip.graph;
  bnbgraph_add_edge(f->mip.graph, a, b, 1, 0);
}

TEST_F(CliquePairs, ARowWhoseOutsideLiteralImpliesAPivotLiteralBecomesAPair) {
  // Pivot x0 + x1 + x2 + x3 <= 1, R = x0 + x1 + w <= 1 (w = col 4); w <= v <= x2 through two
  // rows of their own (v = col 5), and the graph's edge between w and 1 - x2 says w implies x2.
  // With the pivot, w + (1 - x2) <= 1 says all R said, and R becomes that pair. Without the edge
  // nothing changes.
  for (bool edge : {true, false}) {
    SCOPED_TRACE(edge);
    const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 0, 0},
                                       {1, 1, 0, 0, 1, 0},
                                       {0, 0, 0, 0, 1, -1},
                                       {0, 0, -1, 0, 0, 1}},
                                      "LLLL", {1, 1, 0, 0}, {-1, -2, -1, -3, -2, 1});
    ASSERT_TRUE(load_model(d));
    if (edge) one_edge(this, 6, 4, 2 + 6);
    const int r = run();
    EXPECT_EQ(r, edge ? 1 : 0);
    EXPECT_EQ(row(1), edge ? (std::map<int, double>{{2, -1}, {4, 1}})
                           : (std::map<int, double>{{0, 1}, {1, 1}, {4, 1}}));
    EXPECT_EQ(ctx().rhs[1], edge ? 0 : 1);
    EXPECT_EQ(row(0).size(), 4u);
    EXPECT_EQ(checked(d, r), "");
  }
}

struct NearContainment : CliquePairs {
  int near(std::vector<MipNearCandidate> list, int restricted = 0) {
    MipNearContainmentArgs args;
    args.pivot = 0;
    args.candidates = list.data();
    args.count = static_cast<int>(list.size());
    args.restricted = restricted;
    extended = 0;
    const int r = mipgub_clique_near_containment(&ctx(), &stack(), &counters(), args, &extended);
    sorted = list;
    return r;
  }
  int extended = 0;
  std::vector<MipNearCandidate> sorted;
};

TEST_F(NearContainment, RestrictedModeOnlySortsTheCandidates) {
  const DenseLp d =
      binary_dense_lp({{1, 1, 1, 0}, {1, 1, 0, 1}, {0, 0, 1, 1}}, "LLL", {1, 1, 1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(near({{2, 1}, {1, -3}, {1, 4}}, 1), 0);
  EXPECT_EQ(sorted[0].key, -3);
  EXPECT_EQ(sorted[1].key, 4);
  EXPECT_EQ(sorted[2].key, 1);
  EXPECT_EQ(row(0).size(), 3u);
}

TEST_F(NearContainment, TheGrownPivotIsComparedWithTheRecordedRows) {
  struct Case {
    const char *name;
    DenseLp model;
    int result;
  };
  // Pivot x1 + x2 + x3 <= 1, candidate B = x1 + x2 + z <= 1 (z = col 3), rows of x3: x3 + z <= 1
  // records z, so the pivot grows to x1 + x2 + x3 + z <= 1 and B, inside it, goes.
  const std::vector<Case> cases = {
      {"B inside the grown pivot",
       binary_dense_lp({{1, 1, 1, 0}, {1, 1, 0, 1}, {0, 0, 1, 1}}, "LLL", {1, 1, 1}, unit_costs(4)),
       2},
      // B an equation: the grown pivot's x3 goes to 0 and the pivot goes.
      {"an equation B inside the grown pivot",
       binary_dense_lp({{1, 1, 1, 0}, {1, 1, 0, 1}, {0, 0, 1, 1}}, "LEL", {1, 1, 1}, unit_costs(4)),
       2},
      // A candidate holding the complement of a pivot literal is passed over.
      {"an opposite literal",
       binary_dense_lp({{1, 1, 1, 0}, {1, -1, 0, 1}, {0, 0, 1, 1}}, "LLL", {1, 0, 1},
                       unit_costs(4)),
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    const int r = near({{1, 2}});
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(checked(c.model, r), "");
  }
}

TEST_F(NearContainment, APivotWhoseMissingLiteralImpliesTheCandidatesBecomesAPair) {
  // Pivot x0 + x1 + x2 <= 1 and B = x0 + x1 + z <= 1 (z = col 3) miss x2 and z; x2 <= w <= z
  // through rows of their own (w = col 4), and the graph's edge between x2 and 1 - z says x2
  // implies z. With B, x2 + (1 - z) <= 1 says all the pivot said, and the pivot becomes that
  // pair (result 2, the pivot's literals changed). With the edge the other way round (z implies
  // x2, which proves nothing here) nothing changes.
  for (bool implies : {true, false}) {
    SCOPED_TRACE(implies);
    const DenseLp d =
        binary_dense_lp({{1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {0, 0, 1, 0, -1}, {0, 0, 0, -1, 1}},
                        "LLLL", {1, 1, 0, 0}, {-2, -1, -3, -1, 1});
    ASSERT_TRUE(load_model(d));
    if (implies)
      one_edge(this, 5, 2, 3 + 5);
    else
      one_edge(this, 5, 3, 2 + 5);
    const int r = near({{1, 2}});
    EXPECT_EQ(r, implies ? 2 : 0);
    EXPECT_EQ(extended, implies ? 1 : 0);
    EXPECT_EQ(row(0), implies ? (std::map<int, double>{{2, 1}, {3, -1}})
                              : (std::map<int, double>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(checked(d, r), "");
  }
}

TEST_F(NearContainment, RecordedRowsWithOppositeLiteralsStayOrProveInfeasibility) {
  // Pivot x1 + x2 + x3 + x4 <= 1 less x4 in B = x1 + x2 + x3 + z <= 1; x4 + z + Q-rest rows.
  // The recorded row (1 - x1) + (1 - x2) + x4 + z... is checked against the grown pivot
  // x1 + x2 + x3 + x4 + z: two opposite literals leave it, three prove infeasibility.
  struct Case {
    const char *name;
    std::vector<double> q;
    double rhs;
    int result;
  };
  const std::vector<Case> cases = {
      {"two opposite literals", {-1, -1, 0, 1, 1}, -1, 2},
      {"three opposite literals", {-1, -1, -1, 1, 1}, -2, kPassInfeasible},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 0}, {1, 1, 1, 0, 1}, c.q}, "LLL", {1, 1, c.rhs},
                                      unit_costs(5));
    ASSERT_TRUE(load_model(d));
    const int r = near({{1, 3}});
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(checked(d, r), "");
  }
}

// A graph whose edges join the first two literals of some of the model's rows (every row of
// random_clique_rows_model is a clique row, so each edge is a true conflict).
void CliquePairs::add_row_edges(const DenseLp &d, std::mt19937 &gen) {
  const int n = lp().col_count;
  mip.graph = bnbgraph_create(n, 64);
  ctx().graph = mip.graph;
  for (const std::vector<double> &r : d.a) {
    if (gen() % 2) continue;
    std::vector<int> nodes;
    for (int j = 0; j < n; ++j)
      if (r[j] != 0) nodes.push_back(r[j] > 0 ? j : j + n);
    if (nodes.size() >= 2) bnbgraph_add_edge(mip.graph, nodes[0], nodes[1], 1, 0);
  }
}

TEST_F(CliquePairs, RandomModelsKeepTheirOptimum) {
  std::mt19937 gen(31211);
  int changed = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const DenseLp d = random_clique_rows_model(gen);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d)) continue;
    for (int j = 0; j < lp().col_count; ++j)
      if (gen() % 2) lp().col_flags[j] |= kColGubBothLiterals;
    if (gen() % 2) add_row_edges(d, gen);
    const int r = run(gen() % 4 == 0);
    ASSERT_TRUE(r == 0 || r == 1 || r == 2 || r == kPassInfeasible) << r;
    changed += r != 0;
    ASSERT_EQ(checked(d, r == kPassInfeasible ? r : 1), "");
  }
  EXPECT_GT(changed, 300);
}

}  // namespace
