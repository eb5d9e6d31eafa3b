// Parallel columns switched by binaries: three or more alike merge into one column with a
// counting switch, and the postsolve hands the merged value back to the columns with their
// switches on; fewer columns, other costs or bounds, or too few switch rows leave the model.
#include "mippresolve/mip_switched_parallel_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mippresolve/mip_postsolve.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_replay.h"

namespace {

// `n` continuous columns x_i in [0, u_i] (columns 0 .. n-1, u_i 5 outside the group), each
// with a switch binary y_i (column n + i) in its switch row x_i <= u_i y_i, or x_i <= u_i (1 -
// y_i) for a complemented one (written x_i + u_i y_i <= u_i). The first `parallel` columns share
// the covering row x_0 + 2 x_1 + ... >= demand (coefficient ratio[i]); each other column has a row
// x_i >= 1.
struct SwitchedModel {
  int n = 12;
  int parallel = 3;
  std::vector<double> ratio = {1, 1, 1};
  std::vector<double> x_cost = {1, 1, 1};
  std::vector<double> upper = {5, 5, 5};
  std::vector<double> y_cost = {2, 2, 2};
  std::vector<bool> complemented = {false, false, false};
  double demand = 12;
  int sense = 1;

  DenseLp build() const {
    DenseLp lp;
    lp.sense = sense;
    const int cols = 2 * n;
    for (int i = 0; i < n; ++i) {
      const bool grouped = i < parallel;
      lp.costs.push_back(grouped ? x_cost[i] : 1);
      lp.lower.push_back(0);
      lp.upper.push_back(grouped ? upper[i] : 5);
      lp.var_types += 'C';
    }
    for (int i = 0; i < n; ++i) {
      lp.costs.push_back(i < parallel ? y_cost[i] : 2);
      lp.lower.push_back(0);
      lp.upper.push_back(1);
      lp.var_types += 'B';
    }
    for (int i = 0; i < n; ++i) {
      std::vector<double> row(cols, 0.0);
      const bool comp = i < parallel && complemented[i];
      const double u = i < parallel ? upper[i] : 5;
      row[i] = 1;
      row[n + i] = comp ? u : -u;
      lp.a.push_back(row);
      lp.types += 'L';
      lp.rhs.push_back(comp ? u : 0);
    }
    std::vector<double> cover(cols, 0.0);
    for (int i = 0; i < parallel; ++i) cover[i] = 1 / ratio[i];
    lp.a.push_back(cover);
    lp.types += 'G';
    lp.rhs.push_back(demand);
    for (int i = parallel; i < n; ++i) {
      std::vector<double> row(cols, 0.0);
      row[i] = 1;
      lp.a.push_back(row);
      lp.types += 'G';
      lp.rhs.push_back(1);
    }
    return lp;
  }
};

// `lp` with one more continuous column in [lower, upper] of cost `cost`, entry `value` in `row`.
DenseLp with_plain_column(DenseLp lp, int row, double value, double cost, double lower,
                          double upper) {
  for (size_t i = 0; i < lp.a.size(); ++i) lp.a[i].push_back(static_cast<int>(i) == row ? value : 0);
  lp.costs.push_back(cost);
  lp.lower.push_back(lower);
  lp.upper.push_back(upper);
  lp.var_types += 'C';
  return lp;
}

struct SwitchedParallelColumns : DenseMipWork {
  int run(const DenseLp &model) {
    fresh();
    load(model);
    return mipdup_pass_switched_columns(&ctx(), &stack(), nullptr, &counters());
  }
  // The library's postsolve of `reduced` (over the original numbering) into a point of the
  // original columns.
  std::vector<double> postsolve(std::vector<double> reduced) {
    PresolveStack columns = stack();
    columns.orig_ncols = columns.reduced_ncols = static_cast<int32_t>(reduced.size());
    columns.appended_count = 0;
    EXPECT_EQ(mippre_postsolve(columns, nullptr, reduced.data(), reduced.data()), 0);
    return reduced;
  }
};

TEST_F(SwitchedParallelColumns, ThreeAlikeColumnsMergeIntoOneWithACountingSwitch) {
  const SwitchedModel shape;
  const DenseLp model = shape.build();
  ASSERT_EQ(run(model), 1);
  EXPECT_DOUBLE_EQ(ctx().upper[0], 15);
  EXPECT_DOUBLE_EQ(ctx().upper[12], 3);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_LT(ctx().col_status[2], 0);
  EXPECT_LT(ctx().col_status[13], 0);
  EXPECT_LT(ctx().col_status[14], 0);
  EXPECT_EQ(ctx().binary_marks[12], 0);
  // The merged switches keep no edge (the fixture's graph joins every node to an anchor): they
  // left at 0 only in name, so an edge of theirs would state a falsehood.
  for (int y : {13, 14}) {
    EXPECT_EQ(bnbgraph_neighbors(ctx().graph, y, nullptr, nullptr), 0);
    EXPECT_EQ(bnbgraph_neighbors(ctx().graph, bnbgraph_complement(ctx().graph, y), nullptr, nullptr),
              0);
  }
  // The merged value 12 with three switches on goes out as 5, 5 and 2.
  std::vector<double> reduced(24, 0.0);
  reduced[0] = 12;
  reduced[12] = 3;
  for (int i = 3; i < 12; ++i) reduced[i] = reduced[12 + i] = 1;
  const std::vector<double> x = postsolve(reduced);
  EXPECT_EQ(mip_point_violation(model, x), "");
  EXPECT_DOUBLE_EQ(mip_objective(model, x), 12 + 3 * 2 + 9 * 3);
}

TEST_F(SwitchedParallelColumns, CountsFollowTheMerge) {
  const DenseLp model = SwitchedModel{}.build();
  load(model);
  const int cols = counters().cols, bins = counters().bin_cols, rows = counters().rows;
  ASSERT_EQ(mipdup_pass_switched_columns(&ctx(), &stack(), nullptr, &counters()), 1);
  EXPECT_EQ(counters().cols, cols - 4);
  EXPECT_EQ(counters().bin_cols, bins - 3);
  EXPECT_EQ(counters().rows, rows - 2);
}

TEST_F(SwitchedParallelColumns, OnlyAlikeColumnsOfEnoughSwitchRowsMerge) {
  struct Case {
    std::string name;
    SwitchedModel shape;
    bool merged;
    bool edges = false;  // switches of other costs give edges instead
  };
  std::vector<Case> cases;
  cases.push_back({"ratios 1, 2, 1/2 with costs and bounds scaled alike", {}, true});
  cases.back().shape.ratio = {1, 2, 0.5};
  cases.back().shape.x_cost = {1, 0.5, 2};
  cases.back().shape.upper = {5, 10, 2.5};
  cases.push_back({"a complemented switch of the same literal cost", {}, true});
  cases.back().shape.complemented = {true, false, true};
  cases.back().shape.y_cost = {-2, 2, -2};
  cases.push_back({"maximisation", {}, true});
  cases.back().shape.sense = -1;
  cases.push_back({"two columns only", {}, false});
  cases.back().shape.parallel = 2;
  cases.push_back({"another switch cost", {}, false, true});
  cases.back().shape.y_cost = {2, 3, 2};
  cases.push_back({"another column cost", {}, false});
  cases.back().shape.x_cost = {1, 1.5, 1};
  cases.push_back({"ten switch rows are too few", {}, false});
  cases.back().shape.n = 10;
  cases.push_back({"eleven are enough", {}, true});
  cases.back().shape.n = 11;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model = c.shape.build();
    EXPECT_EQ(run(model), c.merged || c.edges ? 1 : 0);
    EXPECT_EQ(ctx().col_status[1] < 0, c.merged);
  }
}

// Whether the context's conflict graph joins nodes u and v.
bool has_edge(const ConflictGraph *g, int u, int v) {
  std::vector<int> out(static_cast<size_t>(2 * g->n));
  int count = 0;
  bnbgraph_neighbors(g, u, &count, out.data());
  return std::find(out.begin(), out.begin() + count, v) != out.begin() + count;
}

TEST_F(SwitchedParallelColumns, TwoParallelSwitchedColumnsGetAnEdgeWhenSwappingAlwaysPays) {
  // x_0 and x_1 parallel over x_0 + x_1 >= 4; y_1 on with y_0 off is never optimal when moving
  // x_1 onto x_0 and swapping the switches lowers the cost at every value of x_1.
  struct Case {
    std::string name;
    std::vector<double> y_cost, x_cost, upper;
    bool complemented_first;
    bool edge;
  };
  const std::vector<Case> cases = {
      {"switches of cost 1 and 2", {1, 2}, {1, 1}, {5, 5}, false, true},
      {"a complemented cheaper switch", {-1, 2}, {1, 1}, {5, 5}, true, true},
      {"x_0 cannot take all of x_1", {1, 2}, {1, 1}, {3, 5}, false, false},
      {"x_1's cheaper units outweigh the switch", {1, 2}, {1, 0.5}, {5, 5}, false, false},
      {"switches of equal cost", {2, 2}, {1, 1}, {5, 5}, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SwitchedModel shape;
    shape.parallel = 2;
    shape.ratio = {1, 1};
    shape.y_cost = c.y_cost;
    shape.x_cost = c.x_cost;
    shape.upper = c.upper;
    shape.complemented = {c.complemented_first, false};
    shape.demand = 4;
    const DenseLp model = shape.build();
    EXPECT_EQ(run(model), c.edge ? 1 : 0);
    const ConflictGraph *g = ctx().graph;
    ASSERT_NE(g, nullptr);
    // y_1 on (node 13) and x_0's switch literal off: y_0 = 0 (node 12 + n), or y_0 = 1 when
    // x_0 is switched by 1 - y_0.
    const int first_off = c.complemented_first ? 12 : bnbgraph_complement(g, 12);
    EXPECT_EQ(has_edge(g, 13, first_off), c.edge);
    // No edge the other way round: turning x_0's switch off never pays here.
    EXPECT_FALSE(has_edge(g, c.complemented_first ? bnbgraph_complement(g, 12) : 12,
                          bnbgraph_complement(g, 13)));
  }
}

// Every point of the reduced model with its switch count and merged value at a vertex of
// X <= 5 Y postsolves into a point of the original of the same objective.
TEST_F(SwitchedParallelColumns, ReducedPointsPostsolveFeasibly) {
  SwitchedModel shape;
  shape.complemented = {false, true, true};
  shape.y_cost = {2, -2, -2};
  shape.demand = 3;
  const DenseLp model = shape.build();
  ASSERT_EQ(run(model), 1);
  double constant = 0;
  const DenseLp reduced_model = reduced_dense_model(ctx(), model, &constant);
  int checked = 0;
  for (int count = 0; count <= 3; ++count) {
    for (double merged : {0.0, 3.0, 5.0 * count}) {
      SCOPED_TRACE(std::to_string(count) + " " + std::to_string(merged));
      std::vector<double> reduced(24, 0.0);
      for (int i = 3; i < 12; ++i) reduced[i] = reduced[12 + i] = 1;
      reduced[0] = merged;
      reduced[12] = count;
      if (!mip_point_violation(reduced_model, reduced).empty()) continue;
      const std::vector<double> x = postsolve(reduced);
      ++checked;
      EXPECT_EQ(mip_point_violation(model, x), "");
      EXPECT_NEAR(mip_objective(model, x), mip_objective(reduced_model, reduced) + constant, 1e-9);
    }
  }
  EXPECT_EQ(checked, 6);
}

// x_0 in [0, 5] of cost 1, switched by y_0, alone with a plain column e in the row
// x_0 + e >= 3: e costs `e_cost` per unit in [e_lower, e_upper].
DenseLp dominance_model(double y_cost, double e_cost, double e_lower, double e_upper) {
  SwitchedModel shape;
  shape.parallel = 1;
  shape.y_cost = {y_cost};
  shape.demand = 3;
  return with_plain_column(shape.build(), shape.n, 1, e_cost, e_lower, e_upper);
}

TEST_F(SwitchedParallelColumns, ASwitchedColumnIsFixedWhenAParallelPlainColumnDominatesIt) {
  constexpr double kInf = 1e30;
  struct Case {
    std::string name;
    DenseLp lp;
    double fixed_at;  // -1: x_0 stays
  };
  const std::vector<Case> cases = {
      // Moving e's 3 onto x_0 saves 1.5 but turns y_0 on at 10: x_0 stays (the optimum is 4.5).
      {"a cheaper column whose switch costs more than the whole move saves",
       dominance_model(10, 1.5, -kInf, kInf), -1},
      {"a switch that costs no more than the move to 5 saves", dominance_model(2, 1.5, -kInf, kInf),
       5},
      {"e's lower bound 0 binds", dominance_model(2, 1.5, 0, kInf), -1},
      {"a costlier column", dominance_model(2, 0.5, 0, kInf), 0},
      {"a costlier column while e's upper bound binds", dominance_model(2, 0.5, 0, 1), -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.lp), c.fixed_at < 0 ? 0 : 1);
    if (c.fixed_at < 0) {
      EXPECT_GE(ctx().col_status[0], 0);
      continue;
    }
    EXPECT_LT(ctx().col_status[0], 0);
    EXPECT_DOUBLE_EQ(ctx().lower[0], c.fixed_at);
  }
}

}  // namespace
