// Dominated GUB literals and the dual fixing rounds of binaries: the worked cases give the
// column fixed (or the lock class written), and random models of set packing, covering,
// implication and knapsack rows go through both steps, after which the reduced model must keep
// the optimum and postsolve feasibly (brute force), both sparse copies in step.
#include "mippresolve/mip_gub_dual_fixing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

// The lock class of each column from its rows: 3 (4) when every row is an inequality that
// raising (lowering) it tightens, else 6.
std::vector<short> lock_classes(const DenseLp &d) {
  const size_t n = d.costs.size();
  std::vector<short> out(n + 1, 1);
  for (size_t j = 0; j < n; ++j) {
    int up = 0, down = 0, eq = 0;
    for (size_t i = 0; i < d.a.size(); ++i) {
      if (d.a[i][j] == 0) continue;
      const int sense = d.types[i] == 'L' ? 1 : (d.types[i] == 'G' ? -1 : 0);
      if (sense == 0) ++eq;
      (d.a[i][j] * sense > 0 ? up : down) += sense != 0;
    }
    out[j] = eq ? 7 : (down == 0 ? 3 : (up == 0 ? 4 : 6));
  }
  return out;
}

struct GubDualFixing : DenseMipWork {
  void load_model(const DenseLp &d, std::vector<int> classes) {
    fresh();
    load(d);
    lp().col_class = lock_classes(d);
    for (size_t i = 0; i < classes.size(); ++i) lp().row_class[i] = static_cast<char>(classes[i]);
    row_marks.assign(d.a.size(), 0);
  }
  int dominated() { return mipgub_dominated_gub_literals(&ctx(), &stack(), nullptr, &counters()); }
  int rounds() {
    return mipgub_dual_fixing_rounds(&ctx(), &stack(), nullptr, &counters(), 0, row_marks.data());
  }
  bool removed_at(int j, double v) { return ctx().col_status[j] < 0 && ctx().lower[j] == v; }
  std::vector<int> row_marks;
};

TEST_F(GubDualFixing, ACheaperLiteralFreeToRiseDominatesALockedOne) {
  // x1 + x2 <= 1; x1 rises against it alone (-x1 + x3 <= 0 wants it high); x2 only tightens its
  // rows (x2 + x3 <= 1): x1 takes x2's place.
  struct Case {
    const char *name;
    std::vector<double> costs;
    bool x2_in_equation;
    int result;
  };
  const std::vector<Case> cases = {
      {"cheaper", {-2, -1, 1, 0}, false, 1},
      {"equal cost", {-1, -1, 1, 0}, false, 1},
      {"dearer", {-1, -2, 1, 0}, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp d = binary_dense_lp({{1, 1, 0, 0}, {-1, 0, 1, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}},
                                      "LLLL", {1, 0, 1, 1}, c.costs);
    load_model(d, {kRowSetPacking, kRowImplication, kRowSetPacking, kRowSetPacking});
    ASSERT_EQ(dominated(), c.result);
    EXPECT_EQ(removed_at(1, 0.0), c.result == 1);
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), d, 0), "");
  }
}

TEST_F(GubDualFixing, ALockedLiteralThatFailsItsRecheckGetsClassSeven) {
  // As above, but x2 also sits in the equation x2 + x4 = 1 while its class still says 3.
  const DenseLp d =
      binary_dense_lp({{1, 1, 0, 0, 0}, {-1, 0, 1, 0, 0}, {0, 1, 1, 0, 0}, {0, 1, 0, 0, 1}}, "LLLE",
                      {1, 0, 1, 1}, {-2, -1, 1, 0, 0});
  load_model(d, {kRowSetPacking, kRowImplication, kRowSetPacking, kRowSetPacking});
  lp().col_class[1] = 3;
  EXPECT_EQ(dominated(), 0);
  EXPECT_EQ(lp().col_class[1], 7);
  EXPECT_GE(ctx().col_status[1], 0);
}

TEST_F(GubDualFixing, BinariesWhoseRowsAllBindOneWayAreFixed) {
  struct Case {
    const char *name;
    DenseLp model;
    std::vector<int> classes;
    int column;
    double value;  // -1: stays
  };
  const std::vector<Case> cases = {
      {"covering rows, cost 0",
       binary_dense_lp({{1, 1, 0}, {1, 0, 1}}, "GG", {1, 1}, {0, 1, 1}),
       {kRowSetCovering, kRowSetCovering},
       0,
       1},
      {"covering rows, positive cost",
       binary_dense_lp({{1, 1, 0}, {1, 0, 1}}, "GG", {1, 1}, {1, 2, 2}),
       {kRowSetCovering, kRowSetCovering},
       0,
       -1},
      {"packing rows and a raising implication, cost 0",
       binary_dense_lp({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, -1}}, "LLL", {1, 1, 0},
                       {0, -1, -1, 1}),
       {kRowSetPacking, kRowSetPacking, kRowImplication},
       0,
       0},
      // x + y <= 1 and x - w = 0: the equation binds both ways, so x stays.
      {"an implication equation",
       binary_dense_lp({{1, 1, 0}, {1, 0, -1}}, "LE", {1, 0}, {0, -1, -5}),
       {kRowSetPacking, kRowImplication},
       0,
       -1},
      {"complemented packing literals, negative cost",
       binary_dense_lp({{-1, 1, 0}, {-1, 0, 1}}, "LL", {0, 0}, {-1, -1, -1}),
       {kRowSetPacking, kRowSetPacking},
       0,
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.model, c.classes);
    const int r = rounds();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 2);
    if (c.value < 0) {
      EXPECT_GE(ctx().col_status[c.column], 0);
    } else {
      EXPECT_TRUE(removed_at(c.column, c.value));
    }
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.model, 0), "");
  }
}

// Random models over five binaries: set packing rows (complements included), covering rows,
// implications and knapsacks, each row given the class it has.
DenseLp random_model(std::mt19937 &gen, std::vector<int> *classes) {
  const int n = 5, m = 2 + static_cast<int>(gen() % 4);
  DenseLp d = binary_dense_lp({}, "", {}, {});
  std::uniform_int_distribution<int> cost(-2, 2), coef(1, 4);
  for (int j = 0; j < n; ++j) d.costs.push_back(gen() % 4 == 0 ? 0 : cost(gen));
  d.lower.assign(n, 0.0);
  d.upper.assign(n, 1.0);
  d.var_types.assign(n, 'B');
  d.sense = gen() % 2 ? 1 : -1;
  classes->clear();
  for (int i = 0; i < m; ++i) {
    std::vector<double> r(n, 0.0);
    const unsigned kind = gen() % 4;
    double rhs = 1;
    char type = 'L';
    if (kind == 0) {  // packing
      for (int j = 0; j < n; ++j) {
        const unsigned u = gen() % 5;
        if (u < 2) r[j] = 1;
        if (u == 2) r[j] = -1, rhs -= 1;
      }
      if (gen() % 4 == 0) type = 'E';
      classes->push_back(kRowSetPacking);
    } else if (kind == 1) {  // covering
      for (int j = 0; j < n; ++j) r[j] = gen() % 2;
      type = 'G';
      classes->push_back(kRowSetCovering);
    } else if (kind == 2) {  // implication x_a <= x_b
      const int a = static_cast<int>(gen() % n),
                b = (a + 1 + static_cast<int>(gen() % (n - 1))) % n;
      r[a] = 1;
      r[b] = -1;
      rhs = 0;
      classes->push_back(kRowImplication);
    } else {  // knapsack
      double total = 0;
      for (int j = 0; j < n; ++j) total += r[j] = gen() % 2 ? coef(gen) : 0;
      rhs = std::floor(total / 2);
      classes->push_back(kRowBinaryKnapsack);
    }
    d.a.push_back(r);
    d.rhs.push_back(rhs);
    d.types += type;
  }
  return d;
}

TEST_F(GubDualFixing, RandomModelsKeepTheirOptimum) {
  std::mt19937 gen(3101);
  std::vector<int> classes;
  for (int trial = 0; trial < 800; ++trial) {
    const DenseLp d = random_model(gen, &classes);
    load_model(d, classes);
    int r = dominated();
    if (r >= 0 && r <= 2) r = rounds();
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_LE(r, 2);
    ASSERT_EQ(mip_round_trip(ctx(), stack(), d, r == kPassInfeasible ? -1 : 0), "");
    if (r == kPassInfeasible) continue;
    ASSERT_GE(r, 0);
    ASSERT_EQ(copy_consistency(ctx(), counters()), "");
  }
}

}  // namespace
