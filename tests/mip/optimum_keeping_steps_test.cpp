// The steps of the search that keep some optimum rather than every feasible point, acting
// together: the objective-based cuts (of a column's supply or demand row, the cardinality cuts,
// the objective cut), dual fixing, the single-row and set-row dual rules, the dual bounds, the
// presolve's dual reductions and the root tightening. Each keeps an optimum of its own choosing
// (a column of no cost at one bound, the cheaper of two literals), and two such choices may
// exclude each other, so that no optimum is left. Small random models built to give them all
// something to do (supply rows of a general integer, demand rows, cardinality rows, columns of no
// cost and ties of cost) are solved under several settings and checked against the enumerated
// optimum.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/mip/enumerated_optimum.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// A cost of 0 one time in three, else 1 to `most`; the cost of an earlier column of the same
// kind one time in four, so that ties between columns occur.
double draw_cost(std::mt19937 &gen, const std::vector<double> &earlier, int most) {
  if (gen() % 3 == 0) return 0;
  if (!earlier.empty() && gen() % 4 == 0) return earlier[gen() % earlier.size()];
  return 1 + static_cast<double>(gen() % static_cast<unsigned>(most));
}

// One or two general integers y of width 2 to 4 and a cost, and 3 to 7 binaries x of a profit
// (a column of no cost or profit one time in three, ties of cost between columns of a kind).
// Rows: each y the supply row sum a x <= W y of some binaries (raising y relaxes it); a
// cardinality row over the binaries (<=, >= or = k); a knapsack row sum a x <= cap; a short
// random row one time in two. Right-hand sides lie around the activity of a random point, so
// that most models are feasible. Either sense, the costs then negated.
DenseLp random_model(std::mt19937 &gen) {
  DenseLp lp;
  const int generals = 1 + static_cast<int>(gen() % 2),
            n = generals + 3 + static_cast<int>(gen() % 5);
  std::vector<double> costs, profits;
  for (int j = 0; j < n; ++j) {
    const bool general = j < generals;
    const double lo = general && gen() % 3 == 0 ? 1 : 0;
    lp.lower.push_back(lo);
    lp.upper.push_back(general ? lo + 2 + static_cast<double>(gen() % 3) : 1);
    lp.var_types += general ? 'I' : 'B';
    if (general) {
      costs.push_back(draw_cost(gen, costs, 6));
      lp.costs.push_back(costs.back());
    } else {
      profits.push_back(draw_cost(gen, profits, 5));
      lp.costs.push_back(gen() % 3 ? -profits.back() : profits.back());
    }
  }
  RowsThroughAPoint rows(lp, gen);
  for (int y = 0; y < generals; ++y) {
    std::vector<double> row(n, 0.0);
    for (int j = generals; j < n; ++j)
      if (gen() % 3) row[j] = 2 + static_cast<double>(gen() % 6);
    row[y] = -(3 + static_cast<double>(gen() % 6));
    rows.add(row, 'L', static_cast<int>(gen() % 4));
  }
  {
    std::vector<double> row(n, 0.0);
    for (int j = generals; j < n; ++j)
      if (gen() % 3) row[j] = 1;
    const int t = static_cast<int>(gen() % 3);
    rows.add(row, t == 0 ? 'L' : t == 1 ? 'G' : 'E', static_cast<int>(gen() % 2));
  }
  {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < n; ++j)
      if (gen() % 2) row[j] = 2 + static_cast<double>(gen() % 8);
    rows.add(row, 'L', static_cast<int>(gen() % 3));
  }
  if (gen() % 2) {
    std::vector<double> row(n, 0.0);
    for (int t = 0; t < 2; ++t) {
      const int c = static_cast<int>(gen() % 11) - 5;
      row[gen() % n] = c == 0 ? 1 : c;
    }
    rows.add(row, gen() % 2 ? 'L' : 'G', static_cast<int>(gen() % 3));
  }
  lp.sense = gen() % 2 ? 1 : -1;
  if (lp.sense < 0)
    for (double &c : lp.costs) c = -c;
  return lp;
}

// The model of random_model with a 0-1 column z of no cost (one time in two, else of cost -2 to
// 2) and a continuous column c in [0, 2 to 9] of cost -2 to 2 added, both only in a new row over
// some 0-1 columns, z and c (sum a x + a z + b c, L or G, b of either sign): a mixed row that c
// can fill and that z may fill alone.
DenseLp with_continuous_column(std::mt19937 &gen) {
  DenseLp lp = random_model(gen);
  for (std::vector<double> &row : lp.a) row.insert(row.end(), {0.0, 0.0});
  lp.costs.push_back(gen() % 2 ? 0 : static_cast<double>(static_cast<int>(gen() % 5) - 2));
  lp.lower.push_back(0);
  lp.upper.push_back(1);
  lp.var_types += 'B';
  lp.costs.push_back(static_cast<double>(static_cast<int>(gen() % 5) - 2));
  lp.lower.push_back(0);
  lp.upper.push_back(2 + static_cast<double>(gen() % 8));
  lp.var_types += 'C';
  const int n = static_cast<int>(lp.costs.size()) - 1;
  std::vector<double> row(n + 1, 0.0);
  double act = 0;
  for (int j = 0; j < n; ++j)
    if (lp.var_types[j] == 'B' && (j == n - 1 || gen() % 2)) {
      row[j] = 1 + static_cast<double>(gen() % 3);
      act += row[j] * static_cast<double>(gen() % 2);
    }
  row[n] = gen() % 2 ? 1 + static_cast<double>(gen() % 2) : -1 - static_cast<double>(gen() % 2);
  act += row[n] * static_cast<double>(gen() % static_cast<unsigned>(lp.upper[n] + 1));
  const bool less = gen() % 2;
  lp.a.push_back(row);
  lp.types += less ? 'L' : 'G';
  lp.rhs.push_back(less ? act + static_cast<double>(gen() % 2)
                        : act - static_cast<double>(gen() % 2));
  return lp;
}

// The optimum (minimising sense) of a model whose last column is continuous and in one row only:
// the integer columns are enumerated, the last one takes its best value in the interval its row
// and bounds leave. 1e30 when there is no point.
double optimum_with_continuous_column(const DenseLp &lp) {
  const int n = static_cast<int>(lp.costs.size()) - 1;
  DenseLp ints = lp;
  int row = -1;
  for (size_t i = 0; i < lp.a.size(); ++i)
    if (lp.a[i][n] != 0) row = static_cast<int>(i);
  ints.a.erase(ints.a.begin() + row);
  ints.types.erase(ints.types.begin() + row);
  ints.rhs.erase(ints.rhs.begin() + row);
  for (std::vector<double> &r : ints.a) r.pop_back();
  ints.costs.pop_back(), ints.lower.pop_back(), ints.upper.pop_back(), ints.var_types.pop_back();
  double best = 1e30;
  enumerate_feasible_points(ints, ints.lower, ints.upper,
                            [&](const std::vector<double> &x, double obj) {
                              double rest = 0;
                              for (int j = 0; j < n; ++j) rest += lp.a[row][j] * x[j];
                              const double b = lp.a[row][n], v = (lp.rhs[row] - rest) / b;
                              double lo = lp.lower[n], up = lp.upper[n];
                              if ((lp.types[row] == 'L') == (b > 0))
                                up = std::min(up, v);
                              else
                                lo = std::max(lo, v);
                              if (lo > up + 1e-9) return;
                              const double c = lp.costs[n] * lp.sense;
                              best = std::min(best, obj + c * (c > 0 ? lo : up));
                            });
  return best;
}

struct OptimumKeepingTest : ModelFixture {
  struct Setting {
    const char *what;
    int prelevel;  // -1 the default
    int tree_level;
    int cut_level_top;
    int heuristics;  // -1 the default
    int least_cut;   // models that got a cut at least
  };

  int solve(const DenseLp &lp, const Setting &s, int *status) {
    fresh();
    load_dense_lp(model, lp);
    if (s.prelevel >= 0) {
      EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, s.prelevel), 0);
    }
    if (s.tree_level >= 0) {
      EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, s.tree_level), 0);
    }
    if (s.cut_level_top >= 0) {
      EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, s.cut_level_top), 0);
    }
    if (s.heuristics >= 0) {
      EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, s.heuristics), 0);
    }
    // The pump has a switch of its own, which the heuristic level leaves.
    if (s.heuristics == 0) {
      EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_FP_MODE, 0), 0);
    }
    // Branch and bound itself, not the few-row solver, which settles such small models whole.
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_SOLVERTYPE, 1), 0);
    return ZKsolveMIP(model, status);
  }

  // Solves `lp` under `s` and checks its end against the enumerated optimum (1e30: none): not
  // optimal when there is none, else optimal at the optimum with a point that holds the model.
  // Returns whether the model has an optimum.
  bool ends_at(const DenseLp &lp, const Setting &s, double optimum) {
    int status = 0;
    EXPECT_EQ(solve(lp, s, &status), 0);
    if (optimum >= 1e30) {
      EXPECT_NE(status, 1);
      return false;
    }
    EXPECT_EQ(status, 1);
    double objective = 0;
    std::vector<double> x(lp.costs.size());
    EXPECT_EQ(ZKgetMIPSolution(model, &objective, x.data()), 0);
    EXPECT_NEAR(objective * lp.sense, optimum, 1e-6);
    EXPECT_EQ(mip_point_violation(lp, x), "");
    return true;
  }
};

// Every model ends at its enumerated optimum, with a point that holds the model and a bound equal
// to its objective (an infeasible model ends infeasible), under each setting: the defaults, the
// root tightening among them; without the root tightening; the propagation and probing at the
// nodes on top of the defaults, with the objective cut at the root; the search reading the root
// structure analysis on top, whose rows made equations keep some optimum only (a covering row was
// made an equation while two of its columns wanted to stay at 1, and the optimum was lost); each of
// those without the presolve and without heuristics, so that the tree's own steps meet the models
// unreduced.
TEST_F(OptimumKeepingTest, RandomModelsEndAtTheEnumeratedOptimum) {
  constexpr int kNoTightening = 686 | ZK_MIP_TREE_NO_ROOT_TIGHTENING;
  constexpr int kAllTree = 686 | ZK_MIP_TREE_NODE_PROPAGATION | ZK_MIP_TREE_NODE_PROBING;
  constexpr int kStructure = kAllTree | ZK_MIP_TREE_ROOT_STRUCTURE;
  constexpr int kCuts = 22526 | 0x800;
  const Setting settings[] = {
      {"default", -1, -1, -1, -1, 0},
      {"without the root tightening", -1, kNoTightening, -1, -1, 0},
      {"every tree step and the objective cut", -1, kAllTree, kCuts, -1, 0},
      {"no presolve, the default tree level", 0, -1, -1, 0, 10},
      {"no presolve, without the root tightening", 0, kNoTightening, -1, 0, 10},
      {"no presolve, every tree step and the objective cut", 0, kAllTree, kCuts, 0, 10},
      {"every tree step, the objective cut and the root structure", -1, kStructure, kCuts, -1, 0},
      {"no presolve, every tree step, the objective cut and the root structure", 0, kStructure,
       kCuts, 0, 0},
  };
  for (const Setting &s : settings) {
    SCOPED_TRACE(s.what);
    std::mt19937 gen(3211);
    int feasible = 0, cut = 0;
    for (int round = 0; round < 1000; ++round) {
      SCOPED_TRACE(round);
      const DenseLp lp = random_model(gen);
      const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
      if (!ends_at(lp, s, optimum)) continue;
      ++feasible;
      double bound = 0;
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound), 0);
      EXPECT_NEAR(bound * lp.sense, optimum, 1e-6);
      int cuts = 0;
      ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_NUM_TOTAL_CUTS, &cuts), 0);
      cut += cuts > 0;
    }
    EXPECT_GE(feasible, 200);
    EXPECT_GE(cut, s.least_cut);
  }
}

// A one-entry tableau cut at the root, 7 y >= 25 on the general integer y in [1, 4], fixes y at
// 4 through its integer bounds. The supply-row cuts of y read y's row 7 y >= 23 + 7 x2 + 7 x3 +
// 2 x5 from the root's bounds and right-hand sides: with y taken off the right-hand side but
// still free in the bounds, y counted twice and the cut -11 y + 7 x3 >= -31 removed every point
// (the optimum 4 at y = 4, x1 = 2, x4 = x5 = 1). Maximise -2 y + 5 x2 + x3 + 4 x4 under each
// setting that separates.
TEST_F(OptimumKeepingTest, AColumnFixedByAOneEntryCutIsFixedForTheRowCutsToo) {
  const DenseLp lp{{{-7, 0, 7, 7, 0, 2},
                    {0, -8, 0, 0, 2, 4},
                    {0, 0, 1, 1, 0, 1},
                    {0, 0, 0, 3, 0, 0},
                    {0, -5, 0, 0, 0, -3}},
                   "LLGLL",
                   {-23, 7, 1, 1, -3},
                   {-2, 0, 5, 1, 4, 0},
                   {1, 0, 0, 0, 0, 0},
                   {4, 2, 1, 1, 1, 1},
                   -1,
                   "IIBBBB"};
  constexpr int kNoTightening = 686 | ZK_MIP_TREE_NO_ROOT_TIGHTENING;
  const Setting settings[] = {
      {"default", -1, -1, -1, -1, 0},
      {"without the root tightening", -1, kNoTightening, -1, -1, 0},
      {"no presolve, the default tree level", 0, -1, -1, 0, 0},
      {"no presolve, without the root tightening", 0, kNoTightening, -1, 0, 0},
  };
  ASSERT_DOUBLE_EQ(enumerated_optimum(lp, lp.lower, lp.upper), 4);
  for (const Setting &s : settings) {
    SCOPED_TRACE(s.what);
    int status = 0;
    ASSERT_EQ(solve(lp, s, &status), 0);
    EXPECT_EQ(status, 1);
    if (status != 1) continue;
    double objective = 0;
    std::vector<double> x(lp.costs.size());
    ASSERT_EQ(ZKgetMIPSolution(model, &objective, x.data()), 0);
    EXPECT_NEAR(objective, -4, 1e-6);
    EXPECT_EQ(mip_point_violation(lp, x), "");
  }
}

// The same with a continuous column that fills a mixed row of its own, which the root structure
// may make an equation: the enumerated optimum under the defaults and with the root structure.
// (A row that a 0-1 column of no cost could fill alone was made an equation, which its continuous
// column of cost 1 then had to fill instead, and the optimum was lost.)
TEST_F(OptimumKeepingTest, ModelsWithAContinuousColumnEndAtTheOptimum) {
  constexpr int kStructure = 686 | ZK_MIP_TREE_ROOT_STRUCTURE;
  const Setting settings[] = {
      {"default", -1, -1, -1, -1, 0},
      {"root structure", -1, kStructure, -1, -1, 0},
      {"no presolve, root structure", 0, kStructure, -1, 0, 0},
  };
  for (const Setting &s : settings) {
    SCOPED_TRACE(s.what);
    std::mt19937 gen(1);
    int feasible = 0;
    for (int round = 0; round < 1000; ++round) {
      SCOPED_TRACE(round);
      const DenseLp lp = with_continuous_column(gen);
      const double optimum = optimum_with_continuous_column(lp);
      feasible += ends_at(lp, s, optimum);
    }
    EXPECT_GE(feasible, 200);
  }
}

}  // namespace
