// The pair reductions from the conflict graph and the refresh that precedes them. Each case is a
// small binary MIP whose graph holds only conflicts its feasible points satisfy; after the pass
// the reduced model must keep the optimum and postsolve to a feasible optimal point (brute
// force), and both sparse copies must still be transposes of each other with activity data that
// a fresh computation confirms.
#include "mippresolve/pair_reductions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/gub_refresh.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve.h"
#include "tests/mip/gub_rows_fixture.h"

namespace {

// A literal: column j at 1, or ~j for column j at 0.
int node_of(const ConflictGraph *g, int literal) {
  return literal >= 0 ? literal : ~literal + g->n;
}

struct PairPassFixture : GubRowsFixture {
  void load_model(const DenseLp &model) {
    fresh();
    load(model);
    const int n = static_cast<int>(model.costs.size()), m = static_cast<int>(model.a.size());
    lp().col_class.assign(n + 1, 1);
    mip.ip.int_map.resize(static_cast<size_t>(n + m + 1), -1);
    bnbgraph_free(&mip.graph);
    mip.graph = bnbgraph_create(n, 4 * n * n + 4);
    ctx().graph = mip.graph;
  }
  void edge(int u, int v) {
    ASSERT_EQ(bnbgraph_add_edge(mip.graph, node_of(mip.graph, u), node_of(mip.graph, v), 1, 0), 1);
  }
  bool has_edge(int u, int v) {
    const ConflictGraph *g = mip.graph;
    int count = 0;
    std::vector<int> out(2 * static_cast<size_t>(g->n) + 1);
    bnbgraph_neighbors(g, node_of(g, u), &count, out.data());
    for (int k = 0; k < count; ++k)
      if (out[k] == node_of(g, v)) return true;
    return false;
  }
  // Every pair of literals of different binary columns that no feasible point makes both true.
  void add_all_conflicts(double share = 1.0, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const DenseLp &d = dense();
    const int n = static_cast<int>(d.costs.size());
    std::vector<std::vector<double>> points;
    std::vector<int> cols(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    enumerate_box(std::vector<double>(n, 0.0), cols, d.lower, d.upper,
                  [&](const std::vector<double> &x) {
                    if (mip_point_violation(d, x).empty()) points.push_back(x);
                  });
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        if (!mip.binary[i] || !mip.binary[j]) continue;
        for (int vi = 0; vi < 2; ++vi) {
          for (int vj = 0; vj < 2; ++vj) {
            bool seen = false;
            for (const auto &x : points) seen = seen || (x[i] == vi && x[j] == vj);
            if (!seen && u(rng) < share) edge(vi ? i : ~i, vj ? j : ~j);
          }
        }
      }
    }
  }
  int run() { return mipgub_pair_reductions(&ctx(), &stack(), nullptr, &counters(), 1); }
};

// ---- The refresh ----------------------------------------------------------------------------

TEST_F(PairPassFixture, RefreshTurnsAReversedForcingEquationIntoClassSix) {
  // -x1 - x2 - x3 - 2y = -2 and a second row with a free slot in its column.
  load_model(binaries({{-1, -1, -1, -2}, {1, 1, 0, 0}}, "EL", {-2, 1}, {1, 1, 1, 1}));
  SparseMatrix *cw = lp().col_matrix;
  cw->value[cw->start[1] + 1] = 0.0;  // x2's entry of row 1 becomes a free slot in both copies
  lp().row_matrix->value[lp().row_matrix->start[1] + 1] = 0.0;
  --ctx().col_status[1];
  --counters().nnz;
  bblpdata_mark_stale(&lp(), 1);
  std::vector<int> work(4);
  int status = 1;
  ASSERT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lp().row_class[0], kRowOddBinaryForcing);
  EXPECT_TRUE(lp().row_flags[0] & kRowStale);
  EXPECT_EQ(ctx().rhs[0], 2);
  EXPECT_EQ(row(0), (std::map<int, double>{{0, 1}, {1, 1}, {2, 1}, {3, 2}}));
  // The zero entry stayed a +0 free slot of the row-wise copy.
  const SparseMatrix *rw = lp().row_matrix;
  EXPECT_EQ(rw->value[rw->start[1] + 1], 0.0);
  EXPECT_FALSE(std::signbit(rw->value[rw->start[1] + 1]));
  EXPECT_EQ(consistency(), "");
}

TEST_F(PairPassFixture, RefreshCompactsOnlyWhenARemovedColumnHoldsEntries) {
  load_model(binaries({{1, 1, 1}, {1, -1, 0}}, "LL", {1, 0}, {1, 1, 1}));
  SparseMatrix *cw = lp().col_matrix;
  cw->value[cw->start[0] + 1] = 0.0;  // a free slot that a compaction would squeeze out
  lp().row_matrix->value[lp().row_matrix->start[1]] = 0.0;
  --ctx().col_status[0];
  --counters().nnz;
  bblpdata_mark_stale(&lp(), 1);
  std::vector<int> work(3);
  int status = 0;
  const int used = cw->start[3];
  ASSERT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
  EXPECT_EQ(lp().col_matrix->start[3], used);
  ctx().col_status[2] = -1;  // a removed column that still holds its entry
  --counters().nnz;
  bblpdata_mark_stale(&lp(), 0);
  ASSERT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
  EXPECT_EQ(lp().col_matrix->start[3], used - 2);
  EXPECT_EQ(consistency(), "");
}

TEST_F(PairPassFixture, RefreshNegatesNothingAfterAnInfeasibleRow) {
  load_model(binaries({{-1, -1, -1, -2}, {1, 1, 0, 0}}, "EG", {-2, 3}, {1, 1, 1, 1}));
  std::vector<int> work(4);
  int status = 0;
  ASSERT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
  EXPECT_LT(status, 0);
  EXPECT_EQ(ctx().rhs[0], -2);
  EXPECT_EQ(row(0).at(3), -2);
  EXPECT_EQ(run(), kPassInfeasible);
}

// ---- The pass on worked cases ----------------------------------------------------------------

TEST_F(PairPassFixture, AColumnWithoutEdgesIsLeftAlone) {
  load_model(binaries({{1, 1, 0}, {0, 1, 1}}, "LL", {1, 1}, {-1, -1, -1}));
  EXPECT_EQ(run(), kPassNoChange);
  EXPECT_EQ(stack().int_top, 0);
}

TEST_F(PairPassFixture, ConflictingEdgesFixWithoutRows) {
  // x + y <= 1 and x <= y: the edges x = 1 with y = 1 and x = 1 with y = 0 fix x at 0.
  load_model(binaries({{1, 1}, {1, -1}}, "LL", {1, 0}, {-1, -1}));
  edge(0, 1);
  edge(0, ~1);
  EXPECT_EQ(run(), kPassChanged);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_EQ(ctx().lower[0], 0);
  EXPECT_EQ(round_trip(kPassChanged), "");
  EXPECT_EQ(consistency(), "");
}

TEST_F(PairPassFixture, ComplementaryEdgesSubstituteOneColumn) {
  // x + y = 1 as a cover and a packing row: y = 1 - x is substituted out.
  load_model(binaries({{1, 1, 1}, {1, 1, 0}}, "LG", {2, 1}, {2, 1, -1}));
  edge(0, 1);
  edge(~0, ~1);
  EXPECT_EQ(run(), kPassChanged);
  EXPECT_TRUE(ctx().col_status[0] < 0 || ctx().col_status[1] < 0);
  EXPECT_EQ(round_trip(kPassChanged), "");
  EXPECT_EQ(consistency(), "");
}

TEST_F(PairPassFixture, AnEdgeAPackingRowStatesLeavesTheGraph) {
  load_model(binaries({{1, 1, 0}, {1, 0, 1}}, "LL", {1, 1}, {-1, -2, -1}));
  edge(0, 1);
  EXPECT_EQ(run(), kPassNoChange);
  EXPECT_FALSE(has_edge(0, 1));
}

TEST_F(PairPassFixture, AnImplyingLiteralLeavesACoverRow) {
  // x + y + z >= 1 with x <= y (x = 1 with y = 0 is an edge): x leaves the row.
  load_model(binaries({{1, 1, 1}, {1, -1, 0}}, "GL", {1, 0}, {1, 2, 3}));
  edge(0, ~1);
  EXPECT_EQ(run(), kPassChanged);
  EXPECT_EQ(row(0), (std::map<int, double>{{1, 1}, {2, 1}}));
  EXPECT_EQ(round_trip(kPassChanged), "");
  EXPECT_EQ(consistency(), "");
}

TEST_F(PairPassFixture, ATwoLiteralCoverIsNotReducedToItsPair) {
  load_model(binaries({{1, 1}, {-1, -1}}, "GG", {1, -2}, {1, 1}));
  edge(~0, ~1);
  run();
  EXPECT_EQ(row(0), (std::map<int, double>{{0, 1}, {1, 1}}));
}

TEST_F(PairPassFixture, AKnapsackRowWithSlackForEveryAllowedPairBecomesThePair) {
  const struct {
    double rhs;
    bool rewritten;
  } cases[] = {{4, true}, {3, false}};
  for (const auto &c : cases) {
    load_model(binaries({{1, 1, 0}, {2, 2, 1}}, "LL", {1, c.rhs}, {-1, -1, -1}));
    edge(0, 1);
    run();
    if (c.rewritten) {
      EXPECT_EQ(row(1), (std::map<int, double>{{0, 1}, {1, 1}}));
      EXPECT_EQ(lp().row_class[1], kRowSetPacking);
      EXPECT_EQ(lp().row_sense[1], kSenseLess);
      EXPECT_EQ(ctx().rhs[1], 1);
    } else {
      EXPECT_EQ(row(1), (std::map<int, double>{{0, 2}, {1, 2}, {2, 1}})) << c.rhs;
    }
    EXPECT_EQ(round_trip(1), "") << c.rhs;
    EXPECT_EQ(consistency(), "") << c.rhs;
  }
}

TEST_F(PairPassFixture, APackingRowOfNeighboursTakesTheirCommonConflict) {
  // y1 + y2 <= 1 (an equation in the second case); x = 1 forbids y1 and y2 (x + y1 <= 1 and
  // x + y2 <= 1 as rows of their own).
  for (const char *sense : {"LLL", "ELL"}) {
    load_model(binaries({{0, 1, 1}, {1, 1, 0}, {1, 0, 1}}, sense, {1, 1, 1}, {-2, -1, -1}));
    edge(0, 1);
    edge(0, 2);
    ASSERT_EQ(run(), kPassChanged) << sense;
    if (sense[0] == 'L')
      EXPECT_EQ(row(0), (std::map<int, double>{{0, 1}, {1, 1}, {2, 1}}));
    else
      EXPECT_TRUE(ctx().col_status[0] < 0 && ctx().lower[0] == 0) << sense;
    EXPECT_EQ(round_trip(kPassChanged), "") << sense;
    EXPECT_EQ(consistency(), "") << sense;
  }
}

TEST_F(PairPassFixture, APackingRowOfNeighboursFixesWhatTheValuesOfXForce) {
  // Row 0 is y1 + y2 + y3 <= 1 over columns 1 to 3 (in the last case y1 + y2 + z <= 1); the
  // other rows give x (column 0) its implications, and the graph holds their edges.
  const struct {
    const char *what;
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> rhs;
    std::vector<std::pair<int, int>> edges;
    int fixed_column, fixed_value;  // -1: row 0 is left as it was
  } cases[] = {
      {"x = 1 forces y1 and y2 true",
       {{0, 1, 1, 1}, {1, -1, 0, 0}, {1, 0, -1, 0}, {1, 0, 0, 1}},
       "LLLL",
       {1, 0, 0, 1},
       {{0, ~1}, {0, ~2}, {0, 3}},
       0,
       0},
      {"x = 1 forces y1, x = 0 forces y2: y3 goes",
       {{0, 1, 1, 1}, {1, -1, 0, 0}, {1, 0, 0, 1}, {1, 0, 1, 0}},
       "LLLG",
       {1, 0, 1, 1},
       {{0, ~1}, {0, 3}, {~0, ~2}},
       3,
       0},
      {"z is no neighbour of x",
       {{0, 1, 1, 1}, {1, 1, 0, 0}, {1, 0, 1, 0}},
       "LLL",
       {1, 1, 1},
       {{0, 1}, {0, 2}},
       -1,
       0},
  };
  for (const auto &c : cases) {
    load_model(binaries(c.a, c.types, c.rhs, {-1, -2, -2, -3}));
    for (auto [u, v] : c.edges) edge(u, v);
    run();
    if (c.fixed_column >= 0) {
      EXPECT_LT(ctx().col_status[c.fixed_column], 0) << c.what;
      EXPECT_EQ(ctx().lower[c.fixed_column], c.fixed_value) << c.what;
    } else {
      EXPECT_EQ(row(0), (std::map<int, double>{{1, 1}, {2, 1}, {3, 1}})) << c.what;
    }
    EXPECT_EQ(round_trip(kPassChanged), "") << c.what;
    EXPECT_EQ(consistency(), "") << c.what;
  }
}

TEST_F(PairPassFixture, AColumnWhoseValueForcesTooMuchIsFixed) {
  // x <= y as a row and an edge; with x = 1 the knapsack 2x + 2y + z <= 3 cannot hold.
  load_model(binaries({{1, -1, 0}, {2, 2, 1}}, "LL", {0, 3}, {-3, -2, -1}));
  edge(0, ~1);
  ASSERT_EQ(run(), kPassChanged);
  EXPECT_TRUE(ctx().col_status[0] < 0 && ctx().lower[0] == 0);
  EXPECT_EQ(round_trip(kPassChanged), "");
  EXPECT_EQ(consistency(), "");
}

TEST_F(PairPassFixture, ImpliedZerosRaiseAKnapsackCoefficient) {
  // x = 1 forces y1 = y2 = 0 (two packing rows and their edges); no pair alone settles the
  // knapsack 3x + 2 y1 + 2 y2 + z <= 6, but together they leave x = 1 a slack of 2: x's
  // coefficient becomes 5.
  load_model(
      binaries({{1, 1, 0, 0}, {1, 0, 1, 0}, {3, 2, 2, 1}}, "LLL", {1, 1, 6}, {-3, -2, -2, -1}));
  edge(0, 1);
  edge(0, 2);
  ASSERT_EQ(run(), kPassChanged);
  EXPECT_EQ(row(2).at(0), 5);
  EXPECT_EQ(round_trip(kPassChanged), "");
  EXPECT_EQ(consistency(), "");
}

TEST_F(PairPassFixture, RelationsBeyondTheLimitOfACallAreNotSubstituted) {
  // 260 pairs x_k + y_k = 1, each with the edges that say y_k = 1 - x_k; a row over every column
  // keeps the columns out of the single-row reductions.
  const int pairs = kPairRelationLimit + 10;
  DenseLp model = binaries({std::vector<double>(2 * pairs, 1.0)}, "L", {pairs},
                           std::vector<double>(2 * pairs, 1.0));
  for (int k = 0; k < pairs; ++k) {
    std::vector<double> a(2 * pairs, 0.0);
    a[2 * k] = a[2 * k + 1] = 1;
    model.a.push_back(a);
    model.rhs.push_back(1);
    model.types += 'E';
  }
  load_model(model);
  for (int k = 0; k < pairs; ++k) {
    edge(2 * k, 2 * k + 1);
    edge(~(2 * k), ~(2 * k + 1));
  }
  EXPECT_EQ(run(), kPassChanged);
  int removed = 0;
  for (int j = 0; j < 2 * pairs; ++j) removed += ctx().col_status[j] < 0;
  EXPECT_EQ(removed, kPairRelationLimit);
  EXPECT_EQ(consistency(), "");
}

// ---- Random binary models against brute force ------------------------------------------------

DenseLp random_model(std::mt19937 *rng) {
  std::uniform_int_distribution<int> cols(4, 7), rows(2, 5), coef(-3, 3), kind(0, 5), cost(-5, 5);
  const int n = cols(*rng), m = rows(*rng);
  DenseLp lp = binaries({}, "", {}, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j) lp.costs[j] = cost(*rng);
  for (int i = 0; i < m; ++i) {
    std::vector<double> a(n, 0.0);
    const int k = kind(*rng);
    double rhs = 0;
    char type = 'L';
    if (k <= 1) {  // a packing (k = 0) or cover (k = 1) row over some literals
      int negatives = 0;
      for (int j = 0; j < n; ++j) {
        if ((*rng)() % 2) continue;
        a[j] = (*rng)() % 4 == 0 ? -1 : 1;
        negatives += a[j] < 0;
      }
      rhs = 1 - negatives;
      type = k == 0 ? ((*rng)() % 4 == 0 ? 'E' : 'L') : 'G';
    } else {  // a general row, with halves in every other one so that slacks fall between
      const double unit = (*rng)() % 2 ? 0.5 : 1.0;
      double lo = 0, hi = 0;
      for (int j = 0; j < n; ++j) {
        if ((*rng)() % 3 == 0) continue;
        a[j] = coef(*rng) * ((*rng)() % 3 == 0 ? unit : 1.0);
        (a[j] < 0 ? lo : hi) += a[j];
      }
      const int steps = static_cast<int>((hi - lo) / unit);
      rhs = lo + unit * (steps > 0 ? static_cast<int>((*rng)() % (steps + 1)) : 0);
      type = "LGGE"[k - 2];
    }
    lp.a.push_back(a);
    lp.rhs.push_back(rhs);
    lp.types += type;
  }
  return lp;
}

TEST_F(PairPassFixture, RandomBinaryModelsKeepTheirOptimum) {
  std::mt19937 rng(20261220);
  int changed = 0;
  // A graph with every conflict settles most pairs from its edges alone; sparser graphs leave
  // the rows to the row rules.
  const double shares[] = {1.0, 0.6, 0.3};
  for (int t = 0; t < 1500; ++t) {
    const DenseLp model = random_model(&rng);
    load_model(model);
    add_all_conflicts(shares[t % 3], t);
    const int r = run();
    ASSERT_TRUE(r == kPassNoChange || r == kPassChanged || r == kPassInfeasible)
        << "model " << t << " result " << r;
    changed += r == kPassChanged;
    EXPECT_EQ(round_trip(r), "") << "model " << t;
    if (r != kPassInfeasible) {
      EXPECT_EQ(consistency(), "") << "model " << t;
    }
  }
  EXPECT_GT(changed, 300);
}

}  // namespace
