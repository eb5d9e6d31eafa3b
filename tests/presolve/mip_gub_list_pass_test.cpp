// The GUB list pass over rows the refresh classifies: pair rows merged into clique rows (with
// complements, duplicates, fixings, equations and the step's switch), rows over binaries
// tightened and binaries fixed through the pass, and random binary models of packing, covering,
// implication and knapsack rows, after which the reduced model must keep the optimum and
// postsolve feasibly (brute force), with both sparse copies and the activity data in step.
#include "mippresolve/mip_gub_list_pass.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/presolve/gub_pass_fixture.h"

namespace {

struct GubListPass : GubPassFixture {
  bool load_model(const DenseLp &d) {
    state = MipGubListState{};
    return GubPassFixture::load_model(d);
  }
  int run() { return mipgub_gub_list_pass(&ctx(), &stack(), nullptr, &counters(), &state, -1); }
  MipGubListState state;
};

// Columns with cost 1 each, so that the dual steps leave them for the pair rows.
std::vector<double> unit_costs(size_t n) {
  return std::vector<double>(n, -1.0);
}

TEST_F(GubListPass, ThreePairRowsBecomeOneCliqueRow) {
  const DenseLp d =
      binary_dense_lp({{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, "LLL", {1, 1, 1}, unit_costs(3));
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(run(), 1);
  ASSERT_EQ(live_rows(), 1);
  for (int i = 0; i < 3; ++i) {
    if (!live(i)) continue;
    EXPECT_EQ(row(i), (std::map<int, double>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(ctx().rhs[i], 1);
    EXPECT_EQ(lp().row_class[i], kRowSetPacking);
  }
  for (int j = 0; j < 3; ++j) EXPECT_EQ(state.centre_tried[j], 1);
  EXPECT_EQ(state.pair_merge_enabled, 1);
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(GubListPass, ACliqueWithoutRoomInTheCopiesIsNotWritten) {
  // The same three pair rows, with no free slot left in either copy: the new entry of the third
  // member finds no slot, so the rows stay as they are (no live entry is overwritten).
  const DenseLp d =
      binary_dense_lp({{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, "LLL", {1, 1, 1}, unit_costs(3));
  ASSERT_TRUE(load_model(d));
  lp().col_matrix->nz_capacity = lp().col_matrix->start[3];
  lp().row_matrix->nz_capacity = lp().row_matrix->start[3];
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(live_rows(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(row(i).size(), 2u);
  EXPECT_EQ(state.pair_merge_enabled, 0);
  EXPECT_EQ(checked(d, 0), "");
}

TEST_F(GubListPass, ComplementedPairRowsGiveMinusOnesAndTheirShareOfTheRightHandSide) {
  // x1 + (1 - x2) <= 1, x1 + x3 <= 1, (1 - x2) + x3 <= 1.
  const DenseLp d =
      binary_dense_lp({{1, -1, 0}, {1, 0, 1}, {0, -1, 1}}, "LLL", {0, 1, 0}, {-1, 1, -1});
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(run(), 1);
  ASSERT_EQ(live_rows(), 1);
  for (int i = 0; i < 3; ++i) {
    if (!live(i)) continue;
    EXPECT_EQ(row(i), (std::map<int, double>{{0, 1}, {1, -1}, {2, 1}}));
    EXPECT_EQ(ctx().rhs[i], 0);
  }
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(GubListPass, PairRowsOverTheSameColumnsAreComparedFirst) {
  struct Case {
    const char *name;
    DenseLp model;
    int fixed_col;          // -1 none
    int equation_col_pair;  // 1: a row over columns 0 and 1 ends an equation
  };
  const std::vector<Case> cases = {
      // x1 + x2 <= 1 and x1 + (1 - x2) <= 1: x1 = 0 (x3 + x4 <= 1 makes the third pair row).
      {"a literal beside both of x2's",
       binary_dense_lp({{1, 1, 0, 0}, {1, -1, 0, 0}, {0, 0, 1, 1}}, "LLL", {1, 0, 1},
                       unit_costs(4)),
       0, 0},
      // x1 + x2 <= 1 and (1 - x1) + (1 - x2) <= 1: x1 + x2 = 1.
      {"complementary rows",
       binary_dense_lp({{1, 1, 0, 0}, {-1, -1, 0, 0}, {0, 0, 1, 1}}, "LLL", {1, -1, 1},
                       unit_costs(4)),
       -1, 1},
      // x1 + x2 <= 1 twice, once as an equation: one equation is left.
      {"duplicate rows",
       binary_dense_lp({{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}}, "LEL", {1, 1, 1}, unit_costs(4)),
       -1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    lp().row_class[1] = kRowSetPacking;
    const int r = run();
    ASSERT_EQ(r, 1);
    if (c.fixed_col >= 0) {
      EXPECT_LT(ctx().col_status[c.fixed_col], 0);
    }
    if (c.equation_col_pair) {
      int equations = 0, kept = 0;
      for (int i = 0; i < 2; ++i) {
        kept += live(i);
        equations += live(i) && lp().row_sense[i] == kSenseEqual;
      }
      EXPECT_EQ(kept, 1);
      EXPECT_EQ(equations, 1);
    }
    EXPECT_EQ(checked(c.model, r), "");
  }
}

TEST_F(GubListPass, TwoDisjointEquationsInOneCliqueAreInfeasible) {
  // All pairs of x1..x4 at most 1, with x1 + x2 = 1 and x3 + x4 = 1.
  const DenseLp d = binary_dense_lp(
      {{1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}, {0, 1, 0, 1}},
      "EELLLL", {1, 1, 1, 1, 1, 1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(run(), kPassInfeasible);
  EXPECT_EQ(checked(d, kPassInfeasible), "");
}

TEST_F(GubListPass, AnEquationInsideACliqueFixesTheOtherMembers) {
  // x1 + x2 = 1 and x3 at most 1 with each: x3 = 0.
  const DenseLp d =
      binary_dense_lp({{1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, "ELL", {1, 1, 1}, unit_costs(3));
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(run(), 1);
  EXPECT_LT(ctx().col_status[2], 0);
  EXPECT_EQ(ctx().upper[2], 0.0);
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(GubListPass, TheSwitchStaysWithFewPairRowsAndGoesWithoutAClique) {
  // Two pair rows: nothing to merge, the step stays on.
  DenseLp d = binary_dense_lp({{1, 1, 0}, {0, 1, 1}}, "LL", {1, 1}, unit_costs(3));
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(state.pair_merge_enabled, 1);
  // A path of three pair rows holds no clique of three: the step goes off.
  d = binary_dense_lp({{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}}, "LLL", {1, 1, 1}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(state.pair_merge_enabled, 0);
  EXPECT_EQ(live_rows(), 3);
}

TEST_F(GubListPass, RowsOverBinariesAreTightenedByThePass) {
  // 5x1 + x2 + x3 >= 2 with costs that keep every column: 2x1 + x2 + x3 >= 2.
  const DenseLp d = binary_dense_lp({{5, 1, 1}, {1, 1, 1}}, "GL", {2, 2}, {1, 1, 1});
  ASSERT_TRUE(load_model(d));
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(row(0), (std::map<int, double>{{0, 2}, {1, 1}, {2, 1}}));
  EXPECT_EQ(checked(d, 1), "");
}

// Random binary models of packing (complements included), covering, implication and knapsack
// rows, minimised or maximised.
DenseLp random_model(std::mt19937 &gen) {
  const int n = 5, m = 3 + static_cast<int>(gen() % 5);
  DenseLp d = binary_dense_lp({}, "", {}, {});
  std::uniform_int_distribution<int> cost(-3, 3), coef(1, 5);
  for (int j = 0; j < n; ++j) d.costs.push_back(gen() % 4 == 0 ? 0 : cost(gen));
  d.lower.assign(n, 0.0);
  d.upper.assign(n, 1.0);
  d.var_types.assign(n, 'B');
  d.sense = gen() % 2 ? 1 : -1;
  for (int i = 0; i < m; ++i) {
    std::vector<double> r(n, 0.0);
    const unsigned kind = gen() % 5;
    double rhs = 1;
    char type = 'L';
    if (kind <= 1) {  // packing, often a pair
      const int len = kind == 0 ? 2 : 2 + static_cast<int>(gen() % 3);
      for (int t = 0; t < len; ++t) {
        const int j = static_cast<int>(gen() % n);
        if (r[j] != 0) continue;
        r[j] = gen() % 3 ? 1 : -1;
        if (r[j] < 0) rhs -= 1;
      }
      if (gen() % 5 == 0) type = 'E';
    } else if (kind == 2) {
      for (int j = 0; j < n; ++j) r[j] = gen() % 2;
      type = 'G';
    } else {
      double total = 0;
      for (int j = 0; j < n; ++j)
        total += r[j] = gen() % 2 ? (gen() % 3 ? coef(gen) : -coef(gen)) : 0;
      rhs = std::floor(total / 2) + static_cast<int>(gen() % 3);
      type = gen() % 3 ? 'L' : 'G';
    }
    d.a.push_back(r);
    d.rhs.push_back(rhs);
    d.types += type;
  }
  return d;
}

TEST_F(GubListPass, RandomBinaryModelsKeepTheirOptimum) {
  std::mt19937 gen(31101);
  for (int trial = 0; trial < 1500; ++trial) {
    const DenseLp d = random_model(gen);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d)) continue;
    int r = run();
    if (r >= 0 && r <= 2) {
      if (!refresh()) continue;
      const int again = run();
      ASSERT_TRUE(again == 0 || again == 1 || again == kPassInfeasible) << again;
      if (again == kPassInfeasible) r = again;
    }
    ASSERT_TRUE(r == 0 || r == 1 || r == kPassInfeasible) << r;
    ASSERT_EQ(checked(d, r), "");
  }
}

// Binary models of ten or more GUB rows of three or four literals (complements and equations
// included) and a few unit or cover rows, so that the pass reaches the implication sub-step over
// the short GUB rows.
DenseLp gub_row_model(std::mt19937 &gen) {
  const int n = 7, m = 10 + static_cast<int>(gen() % 4);
  DenseLp d = binary_dense_lp({}, "", {}, {});
  // Every column wants to be 1, so that the dual steps leave the GUB rows binding.
  std::uniform_int_distribution<int> cost(-3, -1);
  for (int j = 0; j < n; ++j) d.costs.push_back(cost(gen));
  d.lower.assign(n, 0.0);
  d.upper.assign(n, 1.0);
  d.var_types.assign(n, 'B');
  for (int i = 0; i < m; ++i) {
    std::vector<double> r(n, 0.0);
    const bool gub = i < 10 || gen() % 2;
    double rhs = gub ? 1 : 2;
    for (int placed = 0; placed < 3 + static_cast<int>(gen() % 2);) {
      const int j = static_cast<int>(gen() % n);
      if (r[j] != 0) continue;
      r[j] = gub && gen() % 5 == 0 ? -1 : 1;
      if (r[j] < 0) rhs -= 1;
      ++placed;
    }
    d.a.push_back(r);
    d.rhs.push_back(rhs);
    d.types += gub ? (gen() % 8 == 0 ? 'E' : 'L') : (gen() % 2 ? 'G' : 'L');
  }
  return d;
}

TEST_F(GubListPass, ModelsOfShortGubRowsKeepTheirOptimumThroughTheImplicationStep) {
  std::mt19937 gen(31107);
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const DenseLp d = gub_row_model(gen);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d)) continue;
    const int r = run();
    ASSERT_TRUE(r == 0 || r == 1 || r == kPassInfeasible) << r;
    changed += state.extension_state < 0;
    ASSERT_EQ(checked(d, r), "");
  }
  EXPECT_GT(changed, 40);
}

}  // namespace
