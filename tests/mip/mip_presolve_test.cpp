// The MIP presolve driver and the integer solve on its presolved model: the room it reserves,
// random small MIPs whose presolved optimum and postsolved point are checked against
// enumeration of the original, level 0 building nothing, and ZKsolveMIP at a presolve level
// above 0 reaching the public optima with the reduced size in its log, the caller's MIP
// callback seeing points of the caller's columns, and the caller's bounds as they were.
#include "mippresolve/mip_presolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_reduced_model.h"
#include "mippresolve/pair_reductions.h"
#include "model/solver_model.h"
#include "tests/mip/parallel_integer_models.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/presolve/random_lifting_mip.h"
#include "tests/presolve/random_packing_mip.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/presolve/row_conflict_graph.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(MipPresolveRoom, ExtraColumnsAndRowsFollowTheRowCounts) {
  struct Case {
    int rows, inequalities, extra_cols, extra_rows;
  };
  const std::vector<Case> cases = {
      {1000, 400, 600, 100}, {0, 0, 0, 100}, {5000, 0, 200, 500}, {9, 9, 10, 100}};
  for (const Case &c : cases) {
    const MipPresolveRoom room = mippre_presolve_room(c.rows, c.inequalities);
    EXPECT_EQ(room.extra_cols, c.extra_cols) << c.rows;
    EXPECT_EQ(room.extra_rows, c.extra_rows) << c.rows;
  }
}

// The loaded data of a linear model as dense rows, with its objective constant.
DenseLp dense_of(SolverModel *model, double *constant) {
  int m = 0, n = 0, nz = 0;
  EXPECT_EQ(ZKgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  DenseLp lp;
  lp.rhs.resize(m);
  lp.costs.resize(n);
  lp.lower.resize(n);
  lp.upper.resize(n);
  lp.types.assign(m, ' ');
  lp.var_types.assign(n, ' ');
  std::vector<int> begins(n + 1), lengths(n), rows(nz + 1);
  std::vector<double> values(nz + 1);
  EXPECT_EQ(ZKgetLPData(model, &lp.sense, constant, lp.costs.data(), lp.rhs.data(), lp.types.data(),
                        begins.data(), lengths.data(), values.data(), rows.data(), lp.lower.data(),
                        lp.upper.data()),
            0);
  EXPECT_EQ(ZKgetVarType(model, lp.var_types.data()), 0);
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j)
    for (int p = begins[j]; p < begins[j] + lengths[j]; ++p) lp.a[rows[p]][j] += values[p];
  return lp;
}

// The optimum (in the minimising sense) of a pure integer dense MIP and a point that attains it.
double best_point(const DenseLp &lp, double constant, std::vector<double> *best) {
  const int n = static_cast<int>(lp.costs.size());
  std::vector<int> cols(n);
  for (int j = 0; j < n; ++j) cols[j] = j;
  double optimum = kInf;
  best->clear();
  enumerate_box(std::vector<double>(n, 0.0), cols, lp.lower, lp.upper,
                [&](const std::vector<double> &x) {
                  if (!mip_point_violation(lp, x).empty()) return;
                  const double v = lp.sense * (mip_objective(lp, x) + constant);
                  if (v < optimum - 1e-9) {
                    optimum = v;
                    *best = x;
                  }
                });
  return optimum;
}

// A random pure integer MIP of a few short rows (single entries, pairs, equations and longer
// rows), general integers and binaries, either sense.
DenseLp random_mip(std::mt19937 &gen) {
  return random_small_mip(gen, {});
}

struct MipPresolve : ModelFixture {
  int discard_small = 0;
  void TearDown() override {
    if (reduced) ZKdeleteModel(&reduced);
    mippresl_free_stack(&stack);
    bnbgraph_free(&graph);
    ModelFixture::TearDown();
  }
  // Every reduction is kept, however small, so that each one meets the oracle. With want_graph
  // the graph for the search goes to `graph`.
  int presolve(int level, int *status) {
    if (reduced) ZKdeleteModel(&reduced);
    mippresl_free_stack(&stack);
    bnbgraph_free(&graph);
    stack = PresolveStack{};
    MipPresolveArgs args;
    args.level = level;
    args.discard_small = discard_small;
    args.parent_graph = parent_graph;
    if (want_graph) args.graph_out = &graph;
    return mippre_presolve(model, &reduced, &stack, args, status);
  }
  // "" when the presolve of `original` (loaded) kept its optimum and the postsolved optimum of
  // what it left satisfies the original with that objective.
  std::string check_round_trip(const DenseLp &original, int status) {
    const double optimum = brute_force_minimum(original);
    std::vector<double> x(original.costs.size(), 0.0), point;
    if (status == kMipPresolveInfeasible)
      return optimum == kInf ? "" : "infeasible claimed for a model with an optimum";
    if (status == kMipPresolveNoModel) {
      double constant = 0;
      const DenseLp tightened_lp = dense_of(model, &constant);
      const double tightened = best_point(tightened_lp, constant, &point);
      if (tightened != optimum) return "optimum changed by the tightened bounds";
      if (mippre_postsolve(stack, model, x.data(), nullptr) != 0) return "bounds not put back";
      double back = 0;
      const DenseLp again = dense_of(model, &back);
      if (again.lower != original.lower || again.upper != original.upper)
        return "bounds not put back";
      return "";
    }
    if (status == kMipPresolveReduced) {
      double constant = 0;
      const DenseLp reduced_lp = dense_of(reduced, &constant);
      const double reduced_optimum = best_point(reduced_lp, constant, &point);
      if (std::fabs(reduced_optimum - optimum) > 1e-9 && reduced_optimum != optimum)
        return "reduced optimum " + std::to_string(reduced_optimum) + " against " +
               std::to_string(optimum);
      if (point.empty()) return "";
    }
    if (mippre_postsolve(stack, nullptr, x.data(), point.empty() ? nullptr : point.data()) != 0)
      return "postsolve met an invalid record";
    const std::string violation = mip_point_violation(original, x);
    if (!violation.empty()) return "postsolved point: " + violation;
    if (std::fabs(original.sense * mip_objective(original, x) - optimum) > 1e-9)
      return "postsolved objective differs";
    return "";
  }
  SolverModel *reduced = nullptr;
  PresolveStack stack{};
  bool want_graph = false;
  const ConflictGraph *parent_graph = nullptr;  // the calling search's, when set
  ConflictGraph *graph = nullptr;
};

// Whether literal u of a graph over n columns (u < n: column u at 1, else column u - n at 0)
// holds at x.
bool literal_holds(int n, int u, const std::vector<double> &x) {
  return u < n ? x[u] > 0.5 : x[u - n] < 0.5;
}

// "" when the graph handed over for the search on `lp` (the model the presolve left) is over its
// columns, joins binary columns only, and leaves at least one of its optimal points.
std::string check_graph(const DenseLp &lp, double constant, const ConflictGraph *g) {
  const int n = static_cast<int>(lp.costs.size());
  if (g->n != n)
    return "graph over " + std::to_string(g->n) + " columns, model " + std::to_string(n);
  const std::set<GraphEdge> edges = graph_edges(g);
  for (const auto &[u, v] : edges) {
    for (int j : {u % n, v % n})
      if (lp.lower[j] != 0 || lp.upper[j] != 1 || lp.var_types[j] == 'C')
        return "an edge at column " + std::to_string(j) + ", which is not binary";
  }
  std::vector<double> best;
  const double optimum = best_point(lp, constant, &best);
  bool kept = false;
  std::vector<int> all(n);
  for (int j = 0; j < n; ++j) all[j] = j;
  enumerate_box(std::vector<double>(n, 0.0), all, lp.lower, lp.upper,
                [&](const std::vector<double> &x) {
                  if (kept || !mip_point_violation(lp, x).empty()) return;
                  if (std::fabs(lp.sense * (mip_objective(lp, x) + constant) - optimum) > 1e-9)
                    return;
                  kept = std::none_of(edges.begin(), edges.end(), [&](const GraphEdge &e) {
                    return literal_holds(n, e.first, x) && literal_holds(n, e.second, x);
                  });
                });
  return kept || optimum == kInf ? "" : "every optimal point breaks an edge";
}

TEST_F(MipPresolve, RandomSmallMipsKeepTheirOptimumThroughPresolveAndPostsolve) {
  std::mt19937 gen(20261219);
  int statuses[5] = {};  // infeasible, no model, reduced, -, solved
  for (int trial = 0; trial < 300; ++trial) {
    fresh();
    const DenseLp original = random_mip(gen);
    load_dense_lp(model, original);
    int status = -9;
    // Every other trial without probing and the coefficient stage: with them hardly any of these
    // models comes through with its bounds tightened and nothing removed.
    ASSERT_EQ(presolve(trial % 2 ? 1022 : 1022 & ~0xc, &status), 0) << trial;
    ASSERT_GE(status, -1) << trial;
    ASSERT_LE(status, 3) << trial;
    ++statuses[status + 1];
    EXPECT_EQ(check_round_trip(original, status), "") << "trial " << trial;
  }
  // The mix reaches every outcome.
  EXPECT_GT(statuses[0], 0);
  EXPECT_GT(statuses[1], 0);
  EXPECT_GT(statuses[2], 0);
  EXPECT_GT(statuses[4], 0);
}

// The same oracle with groups of passes switched off: the basic passes alone, with probing, with
// the two-entry eliminations, with the set partitioning pair step, with the duplicate passes, the
// default without and with the coefficient stage (the coefficient tightening of integer columns),
// everything with the row divisors, and with the merge of opposite continuous columns too, and the
// default with the coefficient pass and the bound propagation.
TEST_F(MipPresolve, RandomSmallMipsKeepTheirOptimumAtEachLevel) {
  std::mt19937 gen(20261220);
  for (int level : {0x2, 0x6, 0x12, 0x92, 0xa2, 0x3f6, 0x3fe, 0xbfe, 0x1bfe, 0x1003fe}) {
    SCOPED_TRACE(level);
    for (int trial = 0; trial < 120; ++trial) {
      fresh();
      const DenseLp original = random_mip(gen);
      load_dense_lp(model, original);
      int status = -9;
      ASSERT_EQ(presolve(level, &status), 0) << trial;
      EXPECT_EQ(check_round_trip(original, status), "") << "trial " << trial;
    }
  }
}

// Models with parallel integer columns (copies scaled by -1, 1 or 2, packing rows over the
// binaries), at the default level and with the duplicate passes alone.
TEST_F(MipPresolve, RandomMipsWithParallelIntegersKeepTheirOptimum) {
  std::mt19937 gen(20261224);
  for (int level : {0x22, 0x3fe}) {
    SCOPED_TRACE(level);
    for (int trial = 0; trial < 100; ++trial) {
      fresh();
      const DenseLp original = random_parallel_integers(gen);
      load_dense_lp(model, original);
      int status = -9;
      ASSERT_EQ(presolve(level, &status), 0) << trial;
      EXPECT_EQ(check_round_trip(original, status), "") << "trial " << trial;
    }
  }
}

// 0/1 models whose probes lift binaries into set packing rows and class-6 rows, through the
// whole presolve at the default level.
TEST_F(MipPresolve, RandomMipsWhoseProbesLiftBinariesKeepTheirOptimum) {
  std::mt19937 gen(20261221);
  for (int trial = 0; trial < 400; ++trial) {
    fresh();
    const DenseLp original = random_lifting_mip(gen);
    load_dense_lp(model, original);
    int status = -9;
    ASSERT_EQ(presolve(1022, &status), 0) << trial;
    EXPECT_EQ(check_round_trip(original, status), "") << "trial " << trial;
  }
}

// Switch rows x - M y <= 0 whose M exceeds x's bound: probing tightens M to the bound and takes
// nothing out. The main solve's presolve, which drops reductions that remove too little, must
// still hand on the model with those rows (only a rebuilt model carries them), and its optimum
// is the original's.
TEST_F(MipPresolve, RowsTightenedInPlaceReachTheReducedModel) {
  DenseLp lp;
  lp.a = {{1, -10, 0, 0}, {0, 0, 1, -1000}, {0, 1, 0, 1}};
  lp.types = "LLL";
  lp.rhs = {0, 0, 1};
  lp.costs = {-5, 4, -3, 2};
  lp.lower = {0, 0, 0, 0};
  lp.upper = {2, 1, 3, 1};
  lp.var_types = "CBCB";
  load_dense_lp(model, lp);
  discard_small = 1;
  int status = -9;
  ASSERT_EQ(presolve(1022, &status), 0);
  ASSERT_EQ(status, kMipPresolveReduced);
  double constant = 0;
  const DenseLp out = dense_of(reduced, &constant);
  ASSERT_EQ(out.a.size(), 3u);
  // Each switch row now reads x <= u y with u the flow's bound.
  std::multiset<std::pair<double, double>> switches;
  for (const std::vector<double> &row : out.a) {
    const auto flow = std::find_if(row.begin(), row.end(), [](double v) { return v > 0; });
    const auto link = std::find_if(row.begin(), row.end(), [](double v) { return v < 0; });
    if (flow != row.end() && link != row.end()) switches.insert({*flow, *link});
  }
  EXPECT_EQ(switches, (std::multiset<std::pair<double, double>>{{1, -2}, {1, -3}}));
  int solve_status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &solve_status), 0);
  double objective = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
  EXPECT_NEAR(objective, -7, 1e-9);  // y3 = 1, x2 = 3
}

TEST_F(MipPresolve, LevelZeroReducesNothing) {
  //   x0 = 2 (a single-entry equation), x0 + x1 <= 3
  load_dense_lp(model, DenseLp{{{1, 0}, {1, 1}}, "EL", {2, 3}, {1, 1}, {0, 0}, {5, 5}, 1, "II"});
  int status = -9;
  ASSERT_EQ(presolve(0, &status), 0);
  EXPECT_EQ(status, kMipPresolveNoModel);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_EQ(stack.int_top, 0);
  ASSERT_EQ(presolve(1022, &status), 0);
  EXPECT_NE(status, kMipPresolveNoModel);
}

// The calling search's graph starts the presolve's: only its edges between binary columns that
// are not fixed and have a cost come back (here at level 0, where no pass changes the graph),
// over the model's columns; a graph of five edges or fewer is not handed over.
TEST_F(MipPresolve, AParentGraphComesBackBetweenItsCostedFreeBinaries) {
  // Columns 0-5 binaries with a cost, 6 a binary without, 7 a binary fixed at 1, 8 continuous
  // in [0, 1], 9 an integer in [0, 2]; one loose row.
  DenseLp lp{{std::vector<double>(10, 1.0)},
             "L",
             {100},
             {1, 1, 1, 1, 1, 1, 0, 1, 1, 1},
             {0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
             {1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
             1,
             "BBBBBBBBCI"};
  load_dense_lp(model, lp);
  // The parent is over two more columns than the model: every pair of columns at 1, and each
  // column at 1 against the next one at 0.
  const int pn = 12, n = 10;
  ConflictGraph *parent = bnbgraph_create(pn, 100);
  ASSERT_NE(parent, nullptr);
  for (int u = 0; u < pn; ++u) {
    for (int v = u + 1; v < pn; ++v) ASSERT_EQ(bnbgraph_add_edge(parent, u, v, 0, 0), 1);
    ASSERT_EQ(bnbgraph_add_edge(parent, u, pn + (u + 1) % pn, 0, 0), 1);
  }
  parent_graph = parent;
  want_graph = true;
  int status = -9;
  ASSERT_EQ(presolve(0, &status), 0);
  EXPECT_EQ(status, kMipPresolveNoModel);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->n, n);
  std::set<GraphEdge> expected;
  for (int u = 0; u < 6; ++u) {
    for (int v = u + 1; v < 6; ++v) expected.insert({u, v});
    if (u + 1 < 6) expected.insert({u, n + u + 1});
  }
  EXPECT_EQ(graph_edges(graph), expected);
  // Five edges between the costed binaries: ten slots, too few to hand over; six are enough.
  for (const int edges : {5, 6}) {
    ConflictGraph *small = bnbgraph_create(pn, 10);
    ASSERT_NE(small, nullptr);
    for (int e = 0; e < edges; ++e) ASSERT_EQ(bnbgraph_add_edge(small, e % 3, 3 + e / 3, 0, 0), 1);
    parent_graph = small;
    ASSERT_EQ(presolve(0, &status), 0);
    EXPECT_EQ(graph != nullptr, edges == 6) << edges;
    bnbgraph_free(&small);
  }
  parent_graph = nullptr;
  bnbgraph_free(&parent);
}

// Random models of many set packing rows, models whose probes lift binaries and random small
// MIPs, every other one with the graph of the literal pairs its rows exclude as the parent's, at
// the basic level (which leaves the edges of the columns it keeps), the default one and the
// default with the graph's pair pass (which acts on the edges and takes out those that rows
// state): the graph handed over lies over the columns of the model the presolve left, joins its
// binaries only, and leaves one of its optima.
class MipPresolveGraph : public MipPresolve, public ::testing::WithParamInterface<int> {};

TEST_P(MipPresolveGraph, TheGraphForTheSearchKeepsAnOptimumOfTheModelLeft) {
  std::mt19937 gen(20261229 + GetParam());
  int handed = 0, reduced_graphs = 0;
  want_graph = true;
  for (int trial = 0; trial < 200; ++trial) {
    fresh();
    const DenseLp original = trial % 3 == 0   ? random_small_mip(gen, {})
                             : trial % 3 == 1 ? random_lifting_mip(gen)
                                              : random_packing_mip(gen);
    load_dense_lp(model, original);
    ConflictGraph *parent = trial % 2 ? row_conflict_graph(original) : nullptr;
    parent_graph = parent;
    for (const int level : {0x2, 1022, 1022 | kMipLevelGraphPairs}) {
      int status = -9;
      ASSERT_EQ(presolve(level, &status), 0) << trial;
      EXPECT_TRUE(status != kMipPresolveSolved || graph == nullptr) << trial;
      if (graph && (status == kMipPresolveReduced || status == kMipPresolveNoModel)) {
        ++handed;
        reduced_graphs += status == kMipPresolveReduced;
        double constant = 0;
        const DenseLp left = dense_of(status == kMipPresolveReduced ? reduced : model, &constant);
        EXPECT_EQ(check_graph(left, constant, graph), "") << trial << " level " << level;
      }
      // Last: with the caller's model kept its bounds go back.
      EXPECT_EQ(check_round_trip(original, status), "") << "trial " << trial;
    }
    parent_graph = nullptr;
    bnbgraph_free(&parent);
  }
  EXPECT_GT(handed, 15);
  EXPECT_GT(reduced_graphs, 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MipPresolveGraph, ::testing::Range(0, 4));

// Whole solves of models of many set packing rows at the default level and with the graph's
// pair pass, where the presolve's graph reaches the search, against enumeration.
TEST_F(MipPresolve, SolveMipOnPackingModelsFindsTheEnumeratedOptimum) {
  std::mt19937 gen(29);
  for (int trial = 0; trial < 150; ++trial) {
    fresh();
    const DenseLp original = random_packing_mip(gen);
    load_dense_lp(model, original);
    const int level = trial % 2 ? 1022 : 1022 | kMipLevelGraphPairs;
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, level), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0) << trial;
    const double optimum = brute_force_minimum(original);
    if (optimum == kInf) {
      EXPECT_EQ(status, 3) << trial;
      continue;
    }
    ASSERT_EQ(status, 1) << trial;
    double objective = 0;
    std::vector<double> x(original.costs.size());
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    EXPECT_NEAR(original.sense * objective, optimum, 1e-9) << trial;
    EXPECT_EQ(mip_point_violation(original, x), "") << trial;
  }
}

// The reduced model would carry the linear data only, and the passes would fix or remove the
// columns of a quadratic term or a cone as if they were linear: such a model is left whole, even
// where its linear part alone would be reduced.
TEST_F(MipPresolve, AModelWithQuadraticTermsOrAConeIsLeftWhole) {
  //   x0 = 2 (a single-entry equation), x0 + x1 + x2 <= 4
  const DenseLp lp{{{1, 0, 0}, {1, 1, 1}}, "EL", {2, 4}, {1, 1, 0}, {0, 0, 0}, {5, 5, 5}, 1, "IIC"};
  for (const bool cone : {false, true}) {
    SCOPED_TRACE(cone ? "a cone" : "a quadratic objective");
    fresh();
    load_dense_lp(model, lp);
    if (cone) {
      const char type = 'Q';
      const int begins[] = {0, 2}, cols[] = {2, 1};
      ASSERT_EQ(ZKloadConeData(model, 1, &type, begins, cols), 0);
    } else {
      const int rows[] = {-1}, cols1[] = {0}, cols2[] = {1};
      const double values[] = {1};
      ASSERT_EQ(ZKloadQCData(model, 1, rows, cols1, cols2, values), 0);
    }
    int status = -9;
    ASSERT_EQ(presolve(1022, &status), 0);
    EXPECT_EQ(status, kMipPresolveNoModel);
    EXPECT_EQ(reduced, nullptr);
    EXPECT_EQ(stack.int_top, 0);
    double constant = 0;
    const DenseLp after = dense_of(model, &constant);
    EXPECT_EQ(after.lower, lp.lower);
    EXPECT_EQ(after.upper, lp.upper);
  }
}

// With its level bit a quadratic objective goes into the reduced model: a term of a fixed column
// leaves its share in the kept column's cost or in the constant, the kept terms are renumbered.
// Quadratic rows still keep the model whole.
TEST_F(MipPresolve, AQuadraticObjectiveIsCarriedWithItsLevelBit) {
  //   x0 = 2 (a single-entry equation), x0 + x1 + x2 <= 4; objective x0 + x1 plus
  //   3 x0 x1 + 2 x1^2 / 2 + 5 x0^2 / 2 + x1 x2
  const DenseLp lp{{{1, 0, 0}, {1, 1, 1}}, "EL", {2, 4}, {1, 1, 0}, {0, 0, 0}, {5, 5, 5}, 1, "IIC"};
  const int level = 1022 | kMipLevelQuadraticCones;
  load_dense_lp(model, lp);
  const int rows[] = {-1, -1, -1, -1}, cols1[] = {0, 1, 0, 1}, cols2[] = {1, 1, 0, 2};
  const double values[] = {3, 2, 5, 1};
  ASSERT_EQ(ZKloadQCData(model, 4, rows, cols1, cols2, values), 0);
  int status = -9;
  ASSERT_EQ(presolve(level, &status), 0);
  ASSERT_EQ(status, kMipPresolveReduced);
  double constant = 0;
  const DenseLp after = dense_of(reduced, &constant);
  ASSERT_EQ(after.costs.size(), 2u);
  EXPECT_EQ(after.costs, (std::vector<double>{1 + 3 * 2, 0}));
  EXPECT_DOUBLE_EQ(constant, 2 + 5 * 2 * 2 / 2.0);
  std::vector<int> q_rows(2), q1(2), q2(2);
  std::vector<double> q_values(2);
  ASSERT_EQ(reduced->qc_nz, 2);
  ASSERT_EQ(ZKgetQCData(reduced, q_rows.data(), q1.data(), q2.data(), q_values.data()), 0);
  EXPECT_EQ(q_rows, (std::vector<int>{-1, -1}));
  EXPECT_EQ(q1, (std::vector<int>{0, 0}));
  EXPECT_EQ(q2, (std::vector<int>{0, 1}));
  EXPECT_EQ(q_values, (std::vector<double>{2, 1}));

  // A quadratic row stays out of reach of the passes' linear view of rows.
  fresh();
  load_dense_lp(model, lp);
  const int row[] = {1};
  ASSERT_EQ(ZKloadQCData(model, 1, row, cols1, cols2, values), 0);
  ASSERT_EQ(presolve(level, &status), 0);
  EXPECT_EQ(status, kMipPresolveNoModel);
  EXPECT_EQ(stack.int_top, 0);
}

// With its level bit a free continuous column of one equation whose one objective term it shares
// with a column of that equation leaves through the equation when the square it leaves that
// column is convex: -x0 x1 with x0 = 10 - x1 - x2 becomes x1^2 + x1 x2 - 10 x1; the sign that
// would leave -x1^2 keeps x0.
TEST_F(MipPresolve, AQuadraticTermIsSubstitutedThroughItsEquation) {
  //   x0 + x1 + x2 = 10 with x0 free, x1 + x2 <= 8; objective x0 plus q x0 x1 + 2 x2^2 / 2
  const DenseLp lp{{{1, 1, 1}, {0, 1, 1}}, "EL",         {10, 8}, {1, 0, 0},
                   {-1e30, 0, 0},          {1e30, 9, 9}, 1,       "CCC"};
  const int level = 1022 | kMipLevelQuadraticCones;
  const int rows[] = {-1, -1}, cols1[] = {0, 2}, cols2[] = {1, 2};
  struct Triple {
    int a, b;
    double v;
    bool operator<(const Triple &o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Triple &o) const { return a == o.a && b == o.b && v == o.v; }
  };
  for (const double q : {-1.0, 1.0}) {
    SCOPED_TRACE(q);
    fresh();
    load_dense_lp(model, lp);
    const double values[] = {q, 2};
    ASSERT_EQ(ZKloadQCData(model, 2, rows, cols1, cols2, values), 0);
    int status = -9;
    ASSERT_EQ(presolve(level, &status), 0);
    if (q > 0) {
      EXPECT_TRUE(status != kMipPresolveReduced || reduced->num_cols == 3);
      continue;
    }
    ASSERT_EQ(status, kMipPresolveReduced);
    double constant = 0;
    const DenseLp after = dense_of(reduced, &constant);
    ASSERT_EQ(after.costs.size(), 2u);
    // x0's cost 1 moves onto x1 and x2 and the constant; x1 takes 10 q from the term.
    EXPECT_EQ(after.costs, (std::vector<double>{-1 - 10, -1}));
    EXPECT_DOUBLE_EQ(constant, 10);
    const int nz = reduced->qc_nz;
    std::vector<int> q_rows(nz), q1(nz), q2(nz);
    std::vector<double> q_values(nz);
    ASSERT_EQ(ZKgetQCData(reduced, q_rows.data(), q1.data(), q2.data(), q_values.data()), 0);
    std::vector<Triple> terms;
    for (int t = 0; t < nz; ++t) terms.push_back({q1[t], q2[t], q_values[t]});
    std::sort(terms.begin(), terms.end());
    EXPECT_EQ(terms, (std::vector<Triple>{{0, 0, 2}, {0, 1, 1}, {1, 1, 2}}));
  }
}

// An equation serves one substitution: of two free columns that could each leave through it, the
// first goes and the second keeps its term, written in the reduced columns.
TEST_F(MipPresolve, AnEquationServesOneQuadraticSubstitution) {
  //   x0 + x1 + x2 + x3 = 10 with x0 and x3 free, x1 + x2 <= 8; objective -x0 x1 - x3 x2
  //   + 2 x1^2 / 2 + 2 x2^2 / 2
  const DenseLp lp{{{1, 1, 1, 1}, {0, 1, 1, 0}}, "EL", {10, 8}, {0, 0, 0, 0}, {-1e30, 0, 0, -1e30},
                   {1e30, 9, 9, 1e30},           1,    "CCCC"};
  load_dense_lp(model, lp);
  const int rows[] = {-1, -1, -1, -1}, cols1[] = {0, 2, 1, 2}, cols2[] = {1, 3, 1, 2};
  const double values[] = {-1, -1, 2, 2};
  ASSERT_EQ(ZKloadQCData(model, 4, rows, cols1, cols2, values), 0);
  int status = -9;
  ASSERT_EQ(presolve(1022 | kMipLevelQuadraticCones, &status), 0);
  ASSERT_EQ(status, kMipPresolveReduced);
  double constant = 0;
  const DenseLp after = dense_of(reduced, &constant);
  ASSERT_EQ(after.costs.size(), 3u);
  // x0 = 10 - x1 - x2 - x3: -x0 x1 = x1^2 + x1 x2 + x1 x3 - 10 x1; the columns are x1, x2, x3.
  EXPECT_EQ(after.costs, (std::vector<double>{-10, 0, 0}));
  const int nz = reduced->qc_nz;
  std::vector<int> q_rows(nz), q1(nz), q2(nz);
  std::vector<double> q_values(nz);
  ASSERT_EQ(ZKgetQCData(reduced, q_rows.data(), q1.data(), q2.data(), q_values.data()), 0);
  std::vector<std::tuple<int, int, double>> terms;
  for (int t = 0; t < nz; ++t) terms.emplace_back(q1[t], q2[t], q_values[t]);
  std::sort(terms.begin(), terms.end());
  EXPECT_EQ(terms, (std::vector<std::tuple<int, int, double>>{
                       {0, 0, 4}, {0, 1, 1}, {0, 2, 1}, {1, 1, 2}, {1, 2, -1}}));
}

// A main solve keeps no presolve that took out less than a tenth of the model: the caller's own
// model is searched with its own bounds.
TEST_F(MipPresolve, ASmallReductionIsDiscarded) {
  //   x0 = 2 (a single-entry equation) and ten dense rows sum (1 + (i j + j^2 + i) % 11 % 3) x_j
  //   <= 40 over eleven columns, no two of them parallel: one row, one column and 11 of 111
  //   nonzeros go.
  DenseLp lp;
  const int n = 11;
  lp.a.assign(11, std::vector<double>(n, 0.0));
  lp.a[0][0] = 1;
  lp.types = "E";
  lp.rhs = {2};
  for (int i = 1; i <= 10; ++i) {
    for (int j = 0; j < n; ++j) lp.a[i][j] = 1 + (i * j + j * j + i) % 11 % 3;
    lp.types += 'L';
    lp.rhs.push_back(40);
  }
  lp.costs.assign(n, -1);
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 5);
  lp.var_types.assign(n, 'I');
  load_dense_lp(model, lp);
  MipPresolveArgs args;
  args.level = 1022;
  int status = -9;
  ASSERT_EQ(mippre_presolve(model, &reduced, &stack, args, &status), 0);
  EXPECT_EQ(status, kMipPresolveNoModel);
  EXPECT_EQ(stack.int_top, 0);
  double constant = 0;
  EXPECT_EQ(dense_of(model, &constant).upper, lp.upper);
  ASSERT_EQ(presolve(1022, &status), 0);
  EXPECT_EQ(status, kMipPresolveReduced);
}

int stop_progress(SolverModel *, int, void *) {
  return 1;
}

// A time-out of the rounds discards the presolve in a main solve (the caller's model is searched)
// and is reported otherwise; a stop asked by the progress callback is reported as an interrupt.
TEST_F(MipPresolve, ATimeOutOrAStopEndsThePresolve) {
  load_dense_lp(model, DenseLp{{{1, 0}, {1, 1}}, "EL", {2, 3}, {1, 1}, {0, 0}, {5, 5}, 1, "II"});
  MipPresolveArgs args;
  args.level = 1022;
  args.discard_small = 0;
  args.time_limit = 0;
  int status = -9;
  ASSERT_EQ(mippre_presolve(model, &reduced, &stack, args, &status), 0);
  EXPECT_EQ(status, kMipPresolveNoModel);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_EQ(stack.int_top, 0);
  mippresl_free_stack(&stack);
  stack = PresolveStack{};
  args.build_model = 0;
  EXPECT_EQ(mippre_presolve(model, &reduced, &stack, args, &status), ZKERR_TIME_LIMIT);
  mippresl_free_stack(&stack);
  stack = PresolveStack{};
  args.time_limit = -1;
  model->progress_cb = stop_progress;
  model->lp_params->callbackfreq = 0;
  EXPECT_EQ(mippre_presolve(model, &reduced, &stack, args, &status), ZKERR_USER_INTERRUPT);
}

// An empty column whose cost drives it to an infinite bound proves only "infeasible or
// unbounded": with an integer equation that no integer meets the model is infeasible.
TEST_F(MipPresolve, AnEmptyColumnDrivenToInfinityLeavesTheVerdictToTheWholeModel) {
  //   min -x0 + x1, x0 >= 0 in no row, 2 x1 = 3 with x1 integer in [0, 5].
  load_dense_lp(model, DenseLp{{{0, 2}}, "E", {3}, {-1, 1}, {0, 0}, {kInf, 5}, 1, "CI"});
  int status = -9;
  ASSERT_EQ(presolve(1022, &status), 0);
  EXPECT_TRUE(status == kMipPresolveUnbounded || status == kMipPresolveInfeasible) << status;
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 1022), 0);
  int solve_status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &solve_status), 0);
  EXPECT_EQ(solve_status, 3);
}

// Bound passes that feed each other end. Over integers x, y >= 0 the rows x - y >= 1 and
// y - x >= 1 raise both lower bounds by one a pass for ever; 2x + 4y = 1 with x free and y >= 0
// lowers x and raises y a step a pass, though no integer point meets it, which is seen at once.
TEST_F(MipPresolve, BoundPassesThatFeedEachOtherEnd) {
  struct Case {
    const char *what;
    DenseLp lp;
  } cases[] = {
      {"lower bounds raising each other",
       {{{1, -1}, {-1, 1}}, "GG", {1, 1}, {1, 1}, {0, 0}, {kInf, kInf}, 1, "II"}},
      {"equation of no integer point",
       {{{2, 4}}, "E", {1}, {1, 1}, {-kInf, 0}, {kInf, kInf}, 1, "II"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    load_dense_lp(model, c.lp);
    int status = -9;
    ASSERT_EQ(presolve(1022, &status), 0);
    EXPECT_EQ(status, kMipPresolveInfeasible);
    int solve_status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &solve_status), 0);
    EXPECT_EQ(solve_status, 3);
  }
}

// A reduction whose allocation failed may be half made: the presolve ends with out of memory and
// leaves no record to replay.
TEST_F(MipPresolve, AFailedAllocationEndsThePresolveWithoutRecords) {
  //   x0 = 2, x0 + x1 <= 3, x1 + x2 + x3 = 1, x2 - x3 >= 0, 2 x3 + x4 <= 2 over small integers.
  const DenseLp lp{
      {{1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 0, 1, -1, 0}, {0, 0, 0, 2, 1}},
      "ELEGL",
      {2, 3, 1, 0, 2},
      {1, -1, 2, 1, -1},
      {0, 0, 0, 0, 0},
      {5, 1, 1, 1, 2},
      1,
      "IBBBI"};
  load_dense_lp(model, lp);
  int refused = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 2000);
    mippresl_free_stack(&stack);
    stack = PresolveStack{};
    MipPresolveArgs args;
    args.level = 1022;
    args.discard_small = 0;
    int status = -9, rc;
    {
      RefusingHeap heap(n, true);
      rc = mippre_presolve(model, &reduced, &stack, args, &status);
    }
    if (rc == 0) break;
    ++refused;
    EXPECT_EQ(rc, ZKERR_OUT_OF_MEMORY);
    EXPECT_EQ(stack.int_items, nullptr);
    EXPECT_EQ(stack.int_top, 0);
    EXPECT_EQ(reduced, nullptr);
  }
  EXPECT_GT(refused, 0);
}

// A huge cost does not fix a column the rows keep away from its cheap bound, and an integer
// column with huge bounds stays integer.
TEST_F(MipPresolve, HugeCostsAndHugeIntegerBoundsKeepTheOptimum) {
  //   min 1e38 x0 + x1, x0 + x1 >= 1, x0 integer in [0, 5], x1 in [0, 0].
  const DenseLp huge_cost{{{1, 1}}, "G", {1}, {1e38, 1}, {0, 0}, {5, 0}, 1, "II"};
  load_dense_lp(model, huge_cost);
  int status = -9;
  ASSERT_EQ(presolve(1022, &status), 0);
  EXPECT_NE(status, kMipPresolveInfeasible);
  EXPECT_EQ(check_round_trip(huge_cost, status), "");
  //   min x, 2 x >= 2e8 + 1, x integer in [1e8, 1e9]: 100000001, not 1e8 + 0.5.
  fresh();
  load_dense_lp(model, DenseLp{{{2}}, "G", {2e8 + 1}, {1}, {1e8}, {1e9}, 1, "I"});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 1022), 0);
  int solve_status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &solve_status), 0);
  ASSERT_EQ(solve_status, 1);
  double objective = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
  EXPECT_EQ(objective, 100000001);
}

// The same random models through ZKsolveMIP with and without presolve: the same status and
// optimum, and a solution that satisfies the caller's model.
TEST_F(MipPresolve, SolveMipOnThePresolvedModelFindsTheEnumeratedOptimum) {
  std::mt19937 gen(7);
  for (int trial = 0; trial < 120; ++trial) {
    fresh();
    const DenseLp original = random_mip(gen);
    load_dense_lp(model, original);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 1022), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0) << trial;
    const double optimum = brute_force_minimum(original);
    if (optimum == kInf) {
      EXPECT_EQ(status, 3) << trial;
      continue;
    }
    ASSERT_EQ(status, 1) << trial;
    double objective = 0;
    std::vector<double> x(original.costs.size());
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    EXPECT_NEAR(original.sense * objective, optimum, 1e-9) << trial;
    EXPECT_EQ(mip_point_violation(original, x), "") << trial;
    double constant = 0;
    const DenseLp after = dense_of(model, &constant);
    EXPECT_EQ(after.lower, original.lower) << trial;
    EXPECT_EQ(after.upper, original.upper) << trial;
  }
}

std::vector<std::string> g_lines;
int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

struct SeenPoints {
  int count = 0;
  std::string violation;
  DenseLp lp;
};

int check_incumbent(SolverModel *model, void *data, double, const double *x) {
  auto *seen = static_cast<SeenPoints *>(data);
  ++seen->count;
  int n = 0;
  ZKgetDimensions(model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  const std::vector<double> point(x, x + n);
  if (seen->violation.empty()) seen->violation = mip_point_violation(seen->lp, point);
  return 0;
}

// What the solve logs and reports for each outcome of the presolve.
TEST_F(MipPresolve, SolveMipLogsThePresolveOutcome) {
  struct Case {
    const char *name;
    DenseLp lp;
    const char *line;  // a line of the log from the presolve stage
    int status;
    double objective;
  };
  const std::vector<Case> cases = {
      // 2 x0 + 2 x1 = 3 has no integer point.
      {"infeasible",
       {{{2, 2}}, "E", {3}, {1, 1}, {0, 0}, {5, 5}, 1, "II"},
       "Problem found infeasible in MIP presolving.\n",
       3,
       0},
      // x0 = 2 and 2 x0 + x1 = 5 fix both columns.
      {"solved",
       {{{1, 0}, {2, 1}}, "EE", {2, 5}, {3, -1}, {0, 0}, {5, 5}, 1, "II"},
       "Model solved to optimality in MIP presolve.\n",
       1,
       5},
      // 3 x0 + 5 x1 + x2 <= 37, 5 x0 + 3 x1 <= 37: the single-row x2 goes.
      {"reduced",
       {{{3, 5, 1}, {5, 3, 0}}, "LL", {37, 37}, {-1, -1, 1}, {0, 0, 0}, {20, 20, 9}, 1, "III"},
       "New  size (m, n, nz,  nip):      2,      2,        4,       2\n",
       1,
       -9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    g_lines.clear();
    load_dense_lp(model, c.lp);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 1), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, c.status);
    EXPECT_NE(std::find(g_lines.begin(), g_lines.end(), c.line), g_lines.end());
    if (status != 1) continue;
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_DOUBLE_EQ(objective, c.objective);
  }
}

// Whether a line of the presolve log is the line of a pass that reduced: "\n tag   counts".
bool pass_line(const std::string &text) {
  return text.size() > 6 && text.compare(0, 2, "\n ") == 0 &&
         std::all_of(text.begin() + 2, text.begin() + 5,
                     [](char c) { return c >= 'a' && c <= 'z'; }) &&
         text[5] == ' ';
}

// Every presolve bit on sample files with semicontinuous and big-M columns. The bound
// propagation's switch rows reported the bounds they kept as a change on every call and, with the
// stall limit lifted, the rounds never ended: tens of thousands of pass lines in ten seconds.
TEST_F(MipPresolve, EveryLevelBitEndsThePresolveOfTheSampleFiles) {
  const struct {
    const char *file;
    int heuristic_level;  // -1 the default
    double optimum;
  } cases[] = {
      {"mip_noheur_sc_wrong_optimum.mps", 0, -279.252898551},
      {"mip_bigm_inttol_exploit.mps", -1, -49.6222222222},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    fresh();
    g_lines.clear();
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) + "/mps/samples/" + c.file;
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 1), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PREPRINTLEVEL, 1), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0x1FFFFFFE), 0);
    if (c.heuristic_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, c.heuristic_level), 0);
    }
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-8 * (1 + std::fabs(c.optimum)));
    const auto passes = std::count_if(g_lines.begin(), g_lines.end(), pass_line);
    EXPECT_GT(passes, 0);
    EXPECT_LT(passes, 100);
  }
}

// Random models the presolve once called infeasible. Probing with free continuous columns: two
// rows make C0000001 + C0000003 = 0.5 with C0000003 free. Row divisors: a pair of equations gives
// 5 C0000000 - 5 C0000001 = -5, divided to C0000000 - C0000001 = -1, which a later round must
// still read with its right-hand side -1. Probing and elimination on two SOS2 sets: the last
// substitution leaves an equation with no entry and the right-hand side -2.2e-16, which the
// linear solver called infeasible and the verdict check refused (error 2019) unless the reduced
// model leaves it out. A set cover under duplicates, cliques, the clique pass and dual fixing:
// the two-row rule read the coefficient of column 0 in row 0 from a removed entry (value 0) and
// took the move to 0 as one that only loosens the row C0 + C3 + C5 >= 2, fixing C0 at 0 (15, not
// the optimum 14).
TEST_F(MipPresolve, RandomModelsCalledInfeasibleOrWorseReachTheirOptima) {
  const struct {
    const char *file;
    int level;  // -1 the default
    double optimum;
  } cases[] = {
      {"probing_free_columns_false_infeasible.mps", -1, -23.5},
      {"probing_free_columns_false_infeasible.mps", 6, -23.5},
      {"row_divisors_false_infeasible.mps", 0x802, 15},
      {"empty_row_noise_false_numeric_error.mps", 0x14, -2},
      {"set_cover_dual_fixing_wrong_optimum.mps", 0x110000A0, 14},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at level " + std::to_string(c.level));
    fresh();
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) + "/mps/random_mip/" + c.file;
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    if (c.level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.level), 0);
    }
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-8 * (1 + std::fabs(c.optimum)));
  }
}

TEST_F(MipPresolve, PublicFilesReachTheirOptimaOnThePresolvedModel) {
  struct Case {
    const char *name;
    double optimum;
  };
  const std::vector<Case> cases = {{"p0033", 3089}, {"flugpl", 1201500}, {"stein27", 18}};
  const zktest::TempFolder folder;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    g_lines.clear();
    const std::string file = std::string(c.name) + ".mps";
    const std::string path = folder.write(file, mpstest::fixture_text("miplib3/" + file + ".gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
    double constant = 0;
    SeenPoints seen;
    seen.lp = dense_of(model, &constant);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 1), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 1022), 0);
    ASSERT_EQ(ZKsetMIPCallback(model, check_incumbent, &seen), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-6 * c.optimum);
    EXPECT_GT(seen.count, 0);
    EXPECT_EQ(seen.violation, "");
    std::vector<double> x(seen.lp.costs.size());
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    EXPECT_EQ(mip_point_violation(seen.lp, x), "");
    const DenseLp after = dense_of(model, &constant);
    EXPECT_EQ(after.lower, seen.lp.lower);
    EXPECT_EQ(after.upper, seen.lp.upper);
    bool sizes = false;
    for (const std::string &line : g_lines)
      sizes = sizes || line.rfind("New  size (m, n, nz,  nip): ", 0) == 0 ||
              line == "Model not changed.\n";
    EXPECT_TRUE(sizes);
  }
}

}  // namespace
