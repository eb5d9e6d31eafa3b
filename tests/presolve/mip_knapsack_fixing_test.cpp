// Knapsack fixing of a model of one row: packed and empty items fixed from the relaxation and the
// greedy point, the negated and complemented forms, the models that do not qualify, and random
// one-row models (ties of value per weight included) that keep their optimum through postsolve.
#include "mippresolve/mip_knapsack_fixing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

// Each run() rebuilds the context before loading, and the state it leaves stays in place, so a
// test can inspect the fixed columns and then postsolve from the same stack.
struct KnapsackFixing : DenseMipWork {
  int run(const DenseLp &model) {
    fresh();
    load(model);
    counters().rows = static_cast<int>(model.a.size());
    return mippre_single_row_knapsack(&ctx(), &stack(), &counters(), &items);
  }
  // A negative col_status marks a column taken out of the model. Indices come out ascending, so
  // the expected lists must be ascending too.
  std::vector<int> removed() {
    std::vector<int> out;
    for (size_t j = 0; j < dense().costs.size(); ++j)
      if (ctx().col_status[j] < 0) out.push_back(static_cast<int>(j));
    return out;
  }
  // Working storage handed to the routine. run() does not clear it, so later runs in a test
  // receive it as the previous one left it.
  std::vector<MipKnapsackItem> items;
};

TEST_F(KnapsackFixing, ItemsTheBoundsDecideAreFixed) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    std::vector<int> removed;
    // Values are in terms of the model's own columns, parallel to removed: a packed complemented
    // item therefore reads 0, not 1.
    std::vector<double> values;  // of the removed columns
  };
  // In the shifted case the lower bounds use 5 + 5 = 10 of 24, leaving 14. Raising x1 by its full
  // range of 2 takes 10 more, and the remaining 4 cannot hold another unit of weight 5, so x1 is
  // fixed at 1 + 2 = 3.
  const std::vector<Case> cases = {
      {"min -10 x1 - 6 x2 - x3, 5 x1 + 5 x2 + 5 x3 <= 10: the two best items are packed",
       {{{5, 5, 5}}, "L", {10}, {-10, -6, -1}, {0, 0, 0}, {1, 1, 1}, 1, "III"},
       1,
       {0, 1},
       {1, 1}},
      {"the same written as a G row",
       {{{-5, -5, -5}}, "G", {-10}, {-10, -6, -1}, {0, 0, 0}, {1, 1, 1}, 1, "III"},
       1,
       {0, 1},
       {1, 1}},
      {"a maximisation of the same",
       {{{5, 5, 5}}, "L", {10}, {10, 6, 1}, {0, 0, 0}, {1, 1, 1}, -1, "III"},
       1,
       {0, 1},
       {1, 1}},
      {"6 x1 + 5 x2 + 5 x3 <= 10 with x2 costly: x1 packed, x2 left empty",
       {{{6, 5, 5}}, "L", {10}, {-10, 1, -3}, {0, 0, 0}, {1, 1, 1}, 1, "III"},
       1,
       {0, 1},
       {1, 0}},
      {"x1 complemented: -6 y + 5 x2 + 5 x3 <= 4, y = 1 - x1",
       {{{-6, 5, 5}}, "L", {4}, {10, 1, -3}, {0, 0, 0}, {1, 1, 1}, 1, "III"},
       1,
       {0, 1},
       {0, 0}},
      {"general integers shifted: 5 x1 + 5 x2 <= 24 over [1, 3] x [1, 2]",
       {{{5, 5}}, "L", {24}, {-10, -1}, {1, 1}, {3, 2}, 1, "II"},
       1,
       {0},
       {3}},
      {"two live rows: nothing",
       {{{5, 5, 5}, {1, 1, 0}}, "LL", {10, 1}, {-10, -6, -1}, {0, 0, 0}, {1, 1, 1}, 1, "III"},
       0,
       {},
       {}},
      {"an equation: nothing",
       {{{5, 5, 5}}, "E", {10}, {-10, -6, -1}, {0, 0, 0}, {1, 1, 1}, 1, "III"},
       0,
       {},
       {}},
      {"a continuous column: nothing",
       {{{5, 5, 5}}, "L", {10}, {-10, -6, -1}, {0, 0, 0}, {1, 1, 1}, 1, "IIC"},
       0,
       {},
       {}},
      {"a complemented column without an upper bound: nothing",
       {{{5, -5, 5}}, "L", {10}, {-10, 6, -1}, {0, 0, 0}, {1, 1e30, 1}, 1, "III"},
       0,
       {},
       {}},
      {"every gaining item fits: nothing is packed",
       {{{1, 1, 1}}, "L", {10}, {-10, -6, -1}, {0, 0, 0}, {1, 1, 1}, 1, "III"},
       0,
       {},
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int result = run(c.lp);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(removed(), c.removed);
    for (size_t k = 0; k < c.removed.size() && k < c.values.size(); ++k)
      EXPECT_EQ(ctx().lower[c.removed[k]], c.values[k]);
    // The models left alone may have unbounded columns, which the enumeration cannot take.
    if (result != 0) {
      // The round trip reports through its text: an empty string means the optimum was kept.
      EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
    }
  }
}

TEST_F(KnapsackFixing, AMinusInfinityLowerBoundLeavesTheModelAlone) {
  fresh();
  load({{{5, 5}}, "L", {10}, {-10, -6}, {0, 0}, {1, 1}, 1, "II"});
  counters().rows = 1;
  // The bound is overwritten between loading and the call, which is why this test repeats the
  // steps of run() instead of using it.
  mip.ip.int_lower[1] = kIntMinusInfinity;
  EXPECT_EQ(mippre_single_row_knapsack(&ctx(), &stack(), &counters(), &items), 0);
}

// One row over up to five integer columns; weights and costs from small sets so that items
// often tie in value per weight.
DenseLp random_knapsack(std::mt19937 &gen) {
  // Negative weights bring in complemented columns. Ranges of 1 to 3 give each column at most 4
  // values, so a model has at most 4^5 = 1024 points to enumerate.
  std::uniform_int_distribution<int> cols(2, 5), weight(-3, 6), cost(-6, 3), range(1, 3),
      shift(-1, 1), capacity(0, 12);
  const int n = cols(gen);
  DenseLp lp;
  lp.a.assign(1, std::vector<double>(n));
  lp.var_types = std::string(n, 'I');
  for (int j = 0; j < n; ++j) {
    lp.a[0][j] = weight(gen);
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(shift(gen));
    lp.upper.push_back(lp.lower[j] + range(gen));
  }
  const bool greater = gen() % 2 == 0;
  lp.types = greater ? "G" : "L";
  // Capacity is drawn without regard to the lower bounds, so a model may be infeasible: two
  // columns of weight 6 with lower bounds of 1 need 12 against a capacity of 0.
  lp.rhs = {greater ? -capacity(gen) : static_cast<double>(capacity(gen))};
  // Together with the negated right-hand side this keeps the feasible set: w x <= c becomes -w x
  // >= -c.
  if (greater)
    for (double &a : lp.a[0]) a = -a;
  lp.sense = gen() % 2 == 0 ? 1 : -1;
  return lp;
}

TEST_F(KnapsackFixing, RandomOneRowModelsKeepTheirOptimum) {
  std::mt19937 gen(20261220);
  int fixed = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_knapsack(gen);
    const int result = run(model);
    ASSERT_TRUE(result == 0 || result == 1);
    // With the result limited to 0 or 1, the sum counts the trials in which the pass fixed
    // something.
    fixed += result;
    // All bounds are finite here, so models left alone are checked too.
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  // Without this floor the test would also pass if the routine never fixed a column.
  EXPECT_GT(fixed, 200);
}

}  // namespace
