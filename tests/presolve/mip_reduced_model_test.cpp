// The reduced model of the MIP presolve: bounds tightened in place on the caller's model under
// records that put them back (also when the record stack cannot grow), no model and no column
// map when every column went, integer columns of a unit range shifted to binaries, free rows kept
// free, and the forward map of points that the postsolve undoes.
#include "mippresolve/mip_reduced_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mippresolve/mip_point_map.h"
#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_records.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/row_conflict_graph.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

struct ReducedModel : DenseMipWork {
  // The context over `lp` and a stack that knows the model's columns.
  void load_model(const DenseLp &lp) {
    load(lp);
    stack().orig_ncols = stack().reduced_ncols = static_cast<int>(lp.costs.size());
  }
  void TearDown() override {
    if (reduced) ZKdeleteModel(&reduced);
    DenseMipWork::TearDown();
  }
  int build(int force, int *outcome) {
    return mippre_build_reduced_model(&reduced, model, &stack(), &ctx(), nullptr, nullptr, force,
                                      outcome);
  }
  std::vector<double> bounds(SolverModel *m, bool lower) {
    std::vector<double> b(m->num_cols);
    EXPECT_EQ(ZKgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, lower ? b.data() : nullptr, lower ? nullptr : b.data()),
              0);
    return b;
  }
  SolverModel *reduced = nullptr;
};

// Six columns in one loose row: 0 and 1 binaries with a cost, 2 a binary without, 3 an integer
// in [0, 3], 4 continuous in [0, 1], 5 a binary with a cost; the context's graph is over seven
// columns (one past the copy's) with an edge between every two columns at 1 and one between
// column 0 at 1 and column 1 at 0.
struct ReducedGraph : ReducedModel {
  void SetUp() override {
    ReducedModel::SetUp();
    load_model(DenseLp{{{1, 1, 1, 1, 1, 1}},
                       "L",
                       {100},
                       {1, 1, 0, 1, 1, 1},
                       {0, 0, 0, 0, 0, 0},
                       {1, 1, 1, 3, 1, 1},
                       1,
                       "BBBICB"});
    bnbgraph_free(&mip.graph);
    mip.graph = bnbgraph_create(kGraphCols, 30);
    ASSERT_NE(mip.graph, nullptr);
    for (int u = 0; u < kGraphCols; ++u)
      for (int v = u + 1; v < kGraphCols; ++v)
        ASSERT_EQ(bnbgraph_add_edge(mip.graph, u, v, 0, 0), 1);
    ASSERT_EQ(bnbgraph_add_edge(mip.graph, 0, kGraphCols + 1, 0, 0), 1);
    ctx().graph = mip.graph;
  }
  static constexpr int kGraphCols = 7;
};

// Before a reduced model is built: the columns that went, are not binaries of exactly 0 and 1,
// cost nothing or lie past the copy lose their edges.
TEST_F(ReducedGraph, OnlyTheCostedBinariesKeepTheirEdgesForTheReducedModel) {
  ctx().col_status[5] = -1;
  mippre_prune_graph(&ctx(), 1e-10);
  EXPECT_EQ(graph_edges(mip.graph), (std::set<GraphEdge>{{0, 1}, {0, kGraphCols + 1}}));
  EXPECT_EQ(mip.graph->free_top, 0);  // compacted
}

// For a search on the caller's model a column a record rewrote means something else: its edges
// go, every other column keeps its own.
TEST_F(ReducedGraph, ACallersGraphLosesTheEdgesOfTheColumnsRecordsRewrote) {
  mip.marks[1] |= kColRecorded;
  mip.marks[3] |= kColRecorded;
  mippre_prune_graph_for_caller(&ctx(), mip.marks.data());
  std::set<GraphEdge> expected;
  for (int u : {0, 2, 4, 5, 6})
    for (int v : {0, 2, 4, 5, 6})
      if (u < v) expected.insert({u, v});
  EXPECT_EQ(graph_edges(mip.graph), expected);
}

//   x0 + x1 + x2 <= 8, x0 integer in [0, 10], x1 in [0, 10], x2 in [0, 5]
DenseLp three_columns() {
  return DenseLp{{{1, 1, 1}}, "L", {8}, {1, 1, 1}, {0, 0, 0}, {10, 10, 5}, 1, "ICC"};
}

TEST_F(ReducedModel, NothingRemovedTightensTheCallersBoundsUnderRecordsThatPutThemBack) {
  load_model(three_columns());
  ctx().upper[0] = 4.0000001;  // an integer column's bound is rounded inward
  ctx().lower[1] = 0.5;
  int outcome = -7;
  ASSERT_EQ(build(0, &outcome), 0);
  EXPECT_EQ(outcome, kMipReducedNothingRemoved);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_EQ(bounds(model, false), (std::vector<double>{4, 10, 5}));
  EXPECT_EQ(bounds(model, true), (std::vector<double>{0, 0.5, 0}));
  EXPECT_EQ(stack().int_top, 4);  // two kind 7 records
  std::vector<double> x(3, 0.0);
  ASSERT_EQ(mippre_postsolve(stack(), model, x.data(), nullptr), 0);
  EXPECT_EQ(bounds(model, false), (std::vector<double>{10, 10, 5}));
  EXPECT_EQ(bounds(model, true), (std::vector<double>{0, 0, 0}));
}

// Whichever allocation fails, the caller's bounds come back in full with the records pushed.
TEST_F(ReducedModel, ARefusedRecordLeavesTheCallersBoundAsItWas) {
  bool refused = false;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 50);
    fresh();
    load_model(three_columns());
    mippresl_free_stack(&stack());
    ASSERT_EQ(mippresl_create_stack(&stack(), 0), 1);
    stack().orig_ncols = stack().reduced_ncols = 3;
    ctx().upper[0] = 4;
    ctx().upper[2] = 3;
    int outcome = 0, rc = 0;
    {
      RefusingHeap heap(n, true);
      rc = build(0, &outcome);
    }
    std::vector<double> x(3, 0.0);
    EXPECT_EQ(mippre_postsolve(stack(), model, x.data(), nullptr), 0);
    EXPECT_EQ(bounds(model, false), (std::vector<double>{10, 10, 5}));
    if (rc == 0) break;
    EXPECT_EQ(rc, ZKERR_OUT_OF_MEMORY);
    refused = true;
  }
  EXPECT_TRUE(refused);
}

TEST_F(ReducedModel, EveryColumnRemovedBuildsNoModelAndNoColumnMap) {
  load_model(three_columns());
  for (int j = 0; j < 3; ++j) ctx().col_status[j] = -1;
  int outcome = -7;
  ASSERT_EQ(build(0, &outcome), 0);
  EXPECT_EQ(outcome, kMipReducedAllRemoved);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_EQ(stack().int_top, 0);
}

// With every column removed a row that fails at 0 (0 <= -1) leaves no point: the outcome says
// so instead of a solved model whose records give a point that breaks the row.
TEST_F(ReducedModel, EveryColumnRemovedUnderARowThatFailsIsInfeasible) {
  load_model(
      DenseLp{{{1, 1, 0}, {0, 0, 1}}, "LL", {3, -1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBC"});
  for (int j = 0; j < 3; ++j) ctx().col_status[j] = -1;
  int outcome = -7;
  ASSERT_EQ(build(0, &outcome), 0);
  EXPECT_EQ(outcome, kMipReducedInfeasible);
  EXPECT_EQ(reduced, nullptr);
}

// Rows whose only column the presolve removed: an equation left at the rounding noise -2e-16 and
// an inequality 0 >= 1e-8 hold and stay out of the reduced model (the linear solver would call
// the equation infeasible); 0 <= -1 cannot hold and stays in, for the search to find it.
TEST_F(ReducedModel, EmptyRowsThatHoldStayOut) {
  DenseLp dense_lp{{{1, 1, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 1}},
                   "LEGL",
                   {3, -2.2e-16, 1e-8, -1},
                   {1, 1, 1},
                   {0, 0, 0},
                   {1, 1, 1},
                   1,
                   "BBC"};
  load_model(dense_lp);
  ctx().col_status[2] = -1;
  int outcome = -7;
  ASSERT_EQ(build(0, &outcome), 0);
  ASSERT_EQ(outcome, kMipReducedBuilt);
  ASSERT_NE(reduced, nullptr);
  ASSERT_EQ(reduced->num_rows, 2);
  std::string row_types(2, ' ');
  std::vector<double> rhs(2);
  ASSERT_EQ(ZKgetLPData(reduced, nullptr, nullptr, nullptr, rhs.data(), row_types.data(), nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(row_types, "LL");
  EXPECT_EQ(rhs, (std::vector<double>{3, -1}));
}

// Rows: r0 free, r1 <= 20, r2 deleted by the presolve; column 5 removed.
TEST_F(ReducedModel, UnitRangeIntegersBecomeBinariesAndFreeRowsStayFree) {
  struct Column {
    char type;
    double lower, upper;
    char reduced_type;
    double shift;
  };
  const std::vector<Column> columns = {
      {'I', 3, 4, 'B', 3}, {'I', 0, 1, 'B', 0}, {'I', -1, 0, 'B', -1},
      {'I', 0, 5, 'I', 0}, {'C', 3, 4, 'C', 0}, {'I', 2, 3, 'B', 0},
  };
  DenseLp dense_lp;
  dense_lp.a = {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {1, 0, 0, 0, 0, 1}};
  dense_lp.types = "NLG";
  dense_lp.rhs = {0, 20, 1};
  for (const Column &c : columns) {
    dense_lp.costs.push_back(1);
    dense_lp.lower.push_back(c.lower);
    dense_lp.upper.push_back(c.upper);
    dense_lp.var_types += c.type;
  }
  load_model(dense_lp);
  ctx().col_status[5] = -1;
  lp().row_flags[2] |= kRowIgnored;
  int outcome = -7;
  ASSERT_EQ(build(0, &outcome), 0);
  ASSERT_EQ(outcome, kMipReducedBuilt);
  ASSERT_NE(reduced, nullptr);
  ASSERT_EQ(reduced->num_cols, 5);
  ASSERT_EQ(reduced->num_rows, 2);
  std::string row_types(2, ' '), var_types(5, ' ');
  std::vector<double> rhs(2), lower(5), upper(5);
  double constant = 0;
  ASSERT_EQ(ZKgetLPData(reduced, nullptr, &constant, nullptr, rhs.data(), row_types.data(), nullptr,
                        nullptr, nullptr, nullptr, lower.data(), upper.data()),
            0);
  ASSERT_EQ(ZKgetVarType(reduced, var_types.data()), 0);
  EXPECT_EQ(row_types, "NL");
  double shifted = 0;
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const Column &c = columns[k];
    EXPECT_EQ(var_types[k], c.reduced_type);
    EXPECT_EQ(lower[k], c.lower - c.shift);
    EXPECT_EQ(upper[k], c.upper - c.shift);
    shifted += c.shift;
  }
  EXPECT_EQ(rhs[0], -shifted);
  EXPECT_EQ(rhs[1], 20 - 2 * shifted);
  EXPECT_EQ(constant, shifted);
  // Postsolve undoes the shift; the forward map takes the point back to the reduced one.
  const std::vector<double> point = {1, 0, 1, 4, 3.5};
  std::vector<double> full(6, -9.0), again(5, -9.0);
  ASSERT_EQ(mippre_postsolve(stack(), nullptr, full.data(), point.data()), 0);
  EXPECT_EQ(full, (std::vector<double>{4, 0, 0, 4, 3.5, 0}));
  ASSERT_EQ(mippre_map_point_forward(stack(), full.data(), again.data(), nullptr), 0);
  EXPECT_EQ(again, point);
}

std::vector<std::string> g_log;
int keep_line(void *, const char *text, void *) {
  g_log.emplace_back(text);
  return 0;
}

// Forward maps of hand-made stacks: scaled, transformed and merged columns take their new
// values, fixed ones drop out; a record that cannot be read is reported through the log.
TEST_F(ReducedModel, ForwardMapInvertsTheReplayOfEachRecord) {
  load_model(three_columns());
  PresolveStack &s = stack();
  s.orig_ncols = 4;
  auto push = [&](std::vector<int32_t> ints, std::vector<double> doubles) {
    int32_t *pi = nullptr;
    double *pd = nullptr;
    ASSERT_TRUE(presolve_push_record(&s, static_cast<int>(ints.size()),
                                     static_cast<int>(doubles.size()), &pi, &pd));
    std::copy(ints.begin(), ints.end(), pi);
    std::copy(doubles.begin(), doubles.end(), pd);
  };
  push({2, kMipRecFixed}, {7});                     // column 2 fixed at 7
  push({0, kMipRecScale}, {2});                     // x0 = 2 x0'
  push({1, kMipRecTransform}, {1, 3});              // x1 = 1 + 3 x1'
  push({3, 0, 0, kMipRecMerged}, {0, 9, 0, 9, 2});  // x0'' = 2 x3 + x0'
  push({0, 1, 2, kMipRecColumnMap}, {});
  s.reduced_ncols = 2;
  const std::vector<double> full = {4, 7, 7, 1};
  std::vector<double> reduced(2, -9.0), back(4, -9.0);
  ASSERT_EQ(mippre_map_point_forward(s, full.data(), reduced.data(), nullptr), 0);
  EXPECT_EQ(reduced, (std::vector<double>{2 * 1 + 4.0 / 2, (7.0 - 1) / 3}));
  ASSERT_EQ(mippre_postsolve(s, nullptr, back.data(), reduced.data()), 0);
  EXPECT_DOUBLE_EQ(back[1], 7);
  EXPECT_DOUBLE_EQ(back[2], 7);
  EXPECT_DOUBLE_EQ(back[0] / 2 + 2 * back[3], 4);  // the merged value; its split is free
  g_log.clear();
  ASSERT_EQ(ZKsetModelLogfunc(model, keep_line, nullptr), 0);
  s.int_items[s.int_top - 1] = 99;
  EXPECT_EQ(mippre_map_point_forward(s, full.data(), reduced.data(), model), ZKERR_INTERNAL_ERROR);
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].rfind("\n fault in mippre stack stack_num=", 0), 0u);
  EXPECT_EQ(g_log[1].rfind("\n nidata=", 0), 0u);
}

// Switched columns merged into one (kind 14): the forward map gives the aggregate column the sum
// of the columns over their ratios and the aggregate literal the number of literals on (a
// complemented one on at 0), from which the postsolve's split gives the point back.
TEST_F(ReducedModel, ForwardMapAggregatesWhatTheSplitHandsOut) {
  load_model(three_columns());
  PresolveStack &s = stack();
  s.orig_ncols = 4;
  int32_t *pi = nullptr;
  double *pd = nullptr;
  // Columns 0 and 1 with literals: not x2 (ratio 1, bound 2) and x3 (ratio 2, bound 4), the pair
  // nearest the top holding the aggregate.
  ASSERT_TRUE(presolve_push_record(&s, 6, 4, &pi, &pd));
  const int32_t ints[6] = {0, -3, 1, 4, 2, kMipRecAggregate};
  const double doubles[4] = {1, 2, 2, 4};
  std::copy(ints, ints + 6, pi);
  std::copy(doubles, doubles + 4, pd);
  ASSERT_TRUE(presolve_push_record(&s, 4, 0, &pi, &pd));
  pi[0] = 1, pi[1] = 3, pi[2] = 2, pi[3] = kMipRecColumnMap;
  s.reduced_ncols = 2;
  const std::vector<double> full = {1, 4, 0, 1};
  std::vector<double> reduced(2, -9.0), back(4, -9.0);
  ASSERT_EQ(mippre_map_point_forward(s, full.data(), reduced.data(), nullptr), 0);
  EXPECT_EQ(reduced, (std::vector<double>{1.0 / 1 + 4.0 / 2, 2}));
  ASSERT_EQ(mippre_postsolve(s, nullptr, back.data(), reduced.data()), 0);
  EXPECT_EQ(back, full);
}

// Kind 12 has no place in the MIP's records: met below the column map, the fault lines name it,
// the kind met before it, its int position and the double position, and the map fails.
TEST_F(ReducedModel, ForwardMapReportsARecordOfKindTwelve) {
  load_model(three_columns());
  PresolveStack &s = stack();
  s.orig_ncols = 3;
  int32_t *pi = nullptr;
  double *pd = nullptr;
  ASSERT_TRUE(presolve_push_record(&s, 2, 1, &pi, &pd));
  pi[0] = 2, pi[1] = kMipRecFixed, pd[0] = 7;
  ASSERT_TRUE(presolve_push_record(&s, 2, 0, &pi, &pd));
  pi[0] = 0, pi[1] = 12;
  ASSERT_TRUE(presolve_push_record(&s, 4, 0, &pi, &pd));
  pi[0] = 0, pi[1] = 1, pi[2] = 2, pi[3] = kMipRecColumnMap;
  s.reduced_ncols = 2;
  g_log.clear();
  ASSERT_EQ(ZKsetModelLogfunc(model, keep_line, nullptr), 0);
  const std::vector<double> full = {4, 5, 7};
  std::vector<double> reduced(2, -9.0);
  EXPECT_EQ(mippre_map_point_forward(s, full.data(), reduced.data(), model), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(g_log, (std::vector<std::string>{"\n fault in mippre stack stack_num=12 ostack_num=6 ",
                                             "\n nidata=4 nrdata=1"}));
}

}  // namespace
