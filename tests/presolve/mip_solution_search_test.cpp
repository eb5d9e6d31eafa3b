// The presolve's bound and repair search: the examples, the models it does not search, and random
// one-way-locked models whose candidate is always a feasible point of the model with the objective
// it claims (checked against the dense model, independently of the working copy).
#include "mippresolve/mip_solution_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

// Hands models to mippre_find_solution, which returns 1 with a point in x and its value in
// objective, or 0. SolutionSearch runs a model with the row classes as loaded; PartitionSearch
// first sets every row's class to set packing, under which equations can be searched too. The
// small cases expect an exact point, while the long and the random models are checked by what must
// hold for it: feasibility, a matching objective and, in the long one, no column that could drop
// to 0.
struct SolutionSearch : DenseMipWork {
  int run(const DenseLp &model) {
    fresh();
    load(model);
    // Cleared so that a point left by an earlier model cannot pass for this one's.
    x.clear();
    objective = 0;
    return mippre_find_solution(&ctx(), MipPresolveTolerances{}, &x, &objective);
  }
  std::vector<double> x;
  double objective = 0;
};

TEST_F(SolutionSearch, OneWayLockedModelsGetAPoint) {
  struct Case {
    std::string name;
    DenseLp lp;
    std::vector<double> x;
    double objective;
  };
  // The point is feasible but need not be optimal: in x + y >= 3 with y free, x = 3, y = 0 costs 3
  // although x = 0, y = 3 would cost 0. In the whole-step case 7 / 2 = 3.5 lets x reach 3, and the
  // remaining 7 - 6 = 1 is less than the 3 that one step of y needs.
  const std::vector<Case> cases = {
      {"covering min 2 x1 + 3 x2, x1 + x2 >= 1: x2 moves first, x1 stays",
       binary_dense_lp({{1, 1}}, "G", {1}, {2, 3}),
       {1, 0},
       2},
      {"packing max 2 x1 + 3 x2, x1 + x2 <= 1: x2 moves up first",
       [] {
         DenseLp d = binary_dense_lp({{1, 1}}, "L", {1}, {2, 3});
         d.sense = -1;
         return d;
       }(),
       {0, 1},
       3},
      {"a general integer moves in whole steps: max x + y, 2x + 3y <= 7, x, y in [0, 5]",
       {{{2, 3}}, "L", {7}, {1, 1}, {0, 0}, {5, 5}, -1, "II"},
       {3, 0},
       3},
      {"ties move the column in more rows first when moving up",
       {{{1, 1}, {0, 1}}, "LL", {1, 1}, {-1, -1}, {0, 0}, {1, 1}, 1, "BB"},
       {0, 1},
       -1},
      {"a continuous column goes as far as its rows allow: min -y - 2x, x + y <= 2.5",
       {{{1, 1}}, "L", {2.5}, {-2, -1}, {0, 0}, {1, 5}, 1, "IC"},
       {1, 1.5},
       -3.5},
      {"a column without a finite safe bound and no cost is placed as near 0 as its rows allow",
       {{{1, 1}}, "G", {3}, {1, 0}, {0, -1e30}, {5, 1e30}, 1, "IC"},
       {3, 0},
       3},
      {"... and when they need it elsewhere, there: x + y >= 3 with x fixed at 1",
       {{{1, 1}}, "G", {3}, {1, 0}, {1, -1e30}, {1, 1e30}, 1, "IC"},
       {1, 2},
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(c.lp), 1);
    EXPECT_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(objective, c.objective);
    EXPECT_EQ(mip_point_violation(c.lp, x), "");
  }
}

TEST_F(SolutionSearch, ModelsItCannotSearchGiveNoPoint) {
  struct Case {
    std::string name;
    DenseLp lp;
  };
  // In the locked case x1 + x2 >= 1 limits how far x1 can fall and x1 <= 1 how far it can rise; an
  // equation does both to each of its columns. Bounds of 1e30 and -1e30 count as infinite, so a
  // cost that favours them leaves no finite value to take.
  const std::vector<Case> cases = {
      {"no integer column", {{{1, 1}}, "G", {1}, {2, 3}, {0, 0}, {1, 1}, 1, "CC"}},
      {"a lower-bound-safe column at -1e30 with a positive cost",
       {{{1, 1}}, "L", {1}, {1, -1}, {-1e30, 0}, {1, 1}, 1, "CB"}},
      {"an upper-bound-safe column at 1e30 with a negative cost",
       {{{1, 1}}, "G", {1}, {-1, 1}, {0, 0}, {1e30, 1}, 1, "CB"}},
      {"a column locked both ways",
       {{{1, 1}, {1, 0}}, "GL", {1, 1}, {2, 3}, {0, 0}, {1, 1}, 1, "BB"}},
      {"an equation", binary_dense_lp({{1, 1}}, "E", {1}, {2, 3})},
      {"a column pushed to an infinite bound: min -y, y in no row",
       {{{1, 0}}, "G", {0}, {0, -1}, {0, 0}, {1, 1e30}, 1, "BC"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.lp), 0);
  }
}

struct PartitionSearch : SolutionSearch {
  // The model with every row read as a set packing row (class 3) of its sign.
  int run_partition(const DenseLp &model) {
    fresh();
    load(model);
    // Written between the load and the search, replacing the class the load chose. Under run() the
    // equation x1 + x2 = 1 gives no point.
    for (size_t i = 0; i < model.a.size(); ++i) lp().row_class[i] = kRowSetPacking;
    x.clear();
    return mippre_find_solution(&ctx(), MipPresolveTolerances{}, &x, &objective);
  }
};

TEST_F(PartitionSearch, EquationsAreCoveredOnceAndCoversAreSwappedForCheaperOnes) {
  struct Case {
    std::string name;
    DenseLp lp;
    std::vector<double> x;
    double objective;
  };
  // In the second case x1 and x4 cost 4 + 5 = 9; taking x2 for x1 saves 3 and gives 6. Taking x3
  // for x4 would save 3 more, but then x2 + x3 = 2 breaks the third row.
  const std::vector<Case> cases = {
      {"x1 + x2 + x3 = 1, costs 3, 1, 2: the cheapest change covers",
       binary_dense_lp({{1, 1, 1}}, "E", {1}, {3, 1, 2}),
       {0, 1, 0},
       1},
      {"two equations and x2 + x3 <= 1: x1 and x4 cover, x1 is swapped for x2, x4 keeps its cover",
       binary_dense_lp({{1, 1, 0, 0}, {0, 0, 1, 1}, {0, 1, 1, 0}}, "EEL", {1, 1, 1}, {4, 1, 2, 5}),
       {0, 1, 0, 1},
       6},
      {"a column in inequalities only is completed by bound and repair: min -x3",
       binary_dense_lp({{1, 1, 0}, {0, 1, 1}}, "EL", {1, 1}, {2, 3, -1}),
       {1, 0, 1},
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run_partition(c.lp), 1);
    EXPECT_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(objective, c.objective);
    EXPECT_EQ(mip_point_violation(c.lp, x), "");
  }
}

TEST_F(PartitionSearch, ModelsOutsideItsShapeGiveNoPoint) {
  const DenseLp two_equations = binary_dense_lp({{1, 1, 0}, {0, 1, 1}}, "EE", {1, 1}, {1, 1, 1});
  EXPECT_EQ(run_partition(two_equations), 0) << "a column in two equations";
  DenseLp single = binary_dense_lp({{1, 1}}, "E", {1}, {1, 1});
  single.upper[1] = 0;
  EXPECT_EQ(run_partition(single), 0) << "a single column of one equation";
  fresh();
  load(binary_dense_lp({{2, 3, 1}}, "E", {3}, {1, 1, 1}));
  // Loaded by hand because run_partition would overwrite this class with set packing.
  lp().row_class[0] = kRowBinaryKnapsack;
  EXPECT_EQ(mippre_find_solution(&ctx(), MipPresolveTolerances{}, &x, &objective), 0)
      << "a knapsack equation";
}

// 10000 binaries of fractional costs and 5000 covering rows x_2i + x_2i+1 + x_k >= 1: the move
// list is long and a cost fractional, so every column starts at 0, each row is repaired by its
// cheapest column, and no column left at 1 could go back to 0.
TEST_F(SolutionSearch, LongMoveListsWithAFractionalCostTakeTheCostFirstRepair) {
  constexpr int n = 10000, m = 5000;
  std::mt19937 gen(20261223);
  std::vector<std::vector<int>> rows(m);
  std::vector<std::vector<int>> col_rows(n);
  for (int i = 0; i < m; ++i) {
    // The pair 2i, 2i + 1 puts every column in at least one row, as n = 2m. The random third may
    // repeat one of the pair, so sorting and unique turn {6, 7, 7} into {6, 7}; otherwise a column
    // would list the same row twice.
    rows[i] = {2 * i, 2 * i + 1, static_cast<int>(gen() % n)};
    std::sort(rows[i].begin(), rows[i].end());
    rows[i].erase(std::unique(rows[i].begin(), rows[i].end()), rows[i].end());
    for (int j : rows[i]) col_rows[j].push_back(i);
  }
  std::vector<int> begins, lengths, index;
  std::vector<double> values, costs, lower(n, 0.0), upper(n, 1.0), rhs(m, 1.0);
  for (int j = 0; j < n; ++j) {
    begins.push_back(static_cast<int>(index.size()));
    for (int i : col_rows[j]) {
      index.push_back(i);
      values.push_back(1.0);
    }
    lengths.push_back(static_cast<int>(col_rows[j].size()));
    costs.push_back(1 + 0.25 * static_cast<double>(gen() % 8));
  }
  begins.push_back(static_cast<int>(index.size()));
  const std::string types(m, 'G'), var_types(n, 'B');
  fresh();
  // Built from sparse arrays because dense rows would hold 5000 * 10000 = 50 million numbers.
  ASSERT_EQ(ZKloadLPData(model, m, n, 1, 0.0, costs.data(), rhs.data(), types.data(),
                         static_cast<int>(index.size()), begins.data(), lengths.data(),
                         values.data(), index.data(), lower.data(), upper.data()),
            0);
  ASSERT_EQ(ZKloadVarType(model, var_types.c_str()), 0);
  std::vector<int> integers(n);
  for (int j = 0; j < n; ++j) integers[j] = j;
  mip.build(model, integers);
  ASSERT_EQ(mippre_find_solution(&ctx(), MipPresolveTolerances{}, &x, &objective), 1);
  double expected = 0;
  std::vector<int> covered(m, 0);
  for (int j = 0; j < n; ++j) {
    ASSERT_TRUE(x[j] == 0 || x[j] == 1) << j;
    expected += costs[j] * x[j];
    for (int i : col_rows[j]) covered[i] += static_cast<int>(x[j]);
  }
  EXPECT_NEAR(objective, expected, 1e-6);
  for (int i = 0; i < m; ++i) ASSERT_GE(covered[i], 1) << "row " << i;
  for (int j = 0; j < n; ++j) {
    if (x[j] == 0) continue;
    // A column at 1 is needed when it alone covers one of its rows. If all its rows were covered
    // at least twice, it could drop to 0, keep them satisfied and save its cost. The counts must
    // be complete before this is asked, hence the separate loop.
    bool needed = false;
    for (int i : col_rows[j]) needed = needed || covered[i] == 1;
    ASSERT_TRUE(needed) << "column " << j << " could go back to 0";
  }
}

// Rows that lock every column one way: each column has a direction of its own and every row
// respects it (a <= row takes up-locking coefficients of its columns, a >= row down-locking ones).
DenseLp random_one_way_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cols(2, 5), rows(1, 4), coef(1, 4), cost(-4, 4), width(1, 3);
  const int n = cols(gen), m = rows(gen);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  std::vector<int> up_locked(n);
  for (int j = 0; j < n; ++j) {
    up_locked[j] = gen() % 2;
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(gen() % 3 == 0 ? -1 : 0);
    lp.upper.push_back(lp.lower[j] + width(gen));
    lp.var_types += gen() % 4 == 0 ? 'C' : 'I';
  }
  for (int i = 0; i < m; ++i) {
    const bool less = gen() % 2;
    std::vector<double> row(n, 0.0);
    double low = 0, high = 0;
    for (int j = 0; j < n; ++j) {
      if (gen() % 3 == 0) continue;
      // Up-locked: positive in a <= row, negative in a >= row.
      const double a = coef(gen) * ((up_locked[j] != 0) == less ? 1 : -1);
      row[j] = a;
      // low and high collect the smallest and largest value the row can take: a = -2 with bounds
      // [0, 3] adds -6 to low and 0 to high.
      low += a * (a > 0 ? lp.lower[j] : lp.upper[j]);
      high += a * (a > 0 ? lp.upper[j] : lp.lower[j]);
    }
    lp.a.push_back(row);
    lp.types += less ? 'L' : 'G';
    std::uniform_real_distribution<double> at(low, high);
    // Whole coefficients and bounds make low and high whole, so the rounded value stays between
    // them. Every model is then feasible: up-locked columns at their lower bounds and the others
    // at their upper ones bring each <= row to low and each >= row to high at once. A row without
    // entries gets 0.
    lp.rhs.push_back(std::round(at(gen)));
  }
  return lp;
}

TEST_F(SolutionSearch, RandomOneWayModelsGiveFeasiblePointsWithTheirObjective) {
  // The standard fixes the engine's numbers but not what the distributions make of them, so
  // another standard library may draw other models from this seed.
  std::mt19937 gen(20261222);
  int found = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_one_way_model(gen);
    // A model without a point is skipped; one that drew only continuous columns is such a case.
    if (run(model) == 0) continue;
    ++found;
    ASSERT_EQ(mip_point_violation(model, x), "");
    ASSERT_NEAR(objective, mip_objective(model, x), 1e-9);
  }
  // Without this floor the test would pass even if the search never found a point.
  EXPECT_GT(found, 500);
}

}  // namespace
