// Binaries in two rows: which row becomes an equation for which cost, the hand-over of a
// two-column GUB equation to the two-entry reduction, and the substitution of a three-column GUB
// equation into the other row of a cost-free binary; each case must keep the optimum and
// postsolve feasibly (brute force) with both sparse copies in step.
#include "mippresolve/mip_gub_two_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct TwoRows : DenseMipWork {
  void load_model(const DenseLp &d, std::vector<int> classes) {
    fresh();
    load(d);
    const size_t n = d.costs.size();
    lp().col_class.assign(n + 1, 1);
    for (size_t i = 0; i < classes.size(); ++i) lp().row_class[i] = static_cast<char>(classes[i]);
    work.assign(n + d.a.size() + 1, 0);
  }
  int equalities() {
    return mipgub_two_row_equalities(&ctx(), &stack(), nullptr, &counters(), work.data(),
                                     static_cast<int>(work.size()));
  }
  std::vector<int> work;
};

struct EqualityCase {
  const char *name;
  DenseLp model;
  std::vector<int> classes;
  int result;
  int equation_row;  // -1: none
};

TEST_F(TwoRows, TheRowThatBlocksTheFavouredMoveBecomesAnEquation) {
  const int gub = kRowSetPacking;
  const std::vector<EqualityCase> cases = {
      // x + y <= 1 and (1 - x) + w <= 1, x costs more at 1: the second row.
      {"both GUB rows, positive cost",
       binary_dense_lp({{1, 1, 0}, {-1, 0, 1}}, "LL", {1, 0}, {2, -1, -1}),
       {gub, gub},
       1,
       1},
      {"both GUB rows, cost 0",
       binary_dense_lp({{1, 1, 0}, {-1, 0, 1}}, "LL", {1, 0}, {0, -1, -1}),
       {gub, gub},
       1,
       0},
      // x + y + z <= 1 and -x + 2w + v <= 2 (a knapsack of three columns): x + y + z = 1.
      {"GUB raising row beside a short knapsack",
       binary_dense_lp({{1, 1, 1, 0, 0}, {-1, 0, 0, 2, 1}}, "LL", {1, 2}, {-1, 1, 2, -1, -1}),
       {gub, kRowBinaryKnapsack},
       1,
       0},
      {"GUB raising row, positive cost",
       binary_dense_lp({{1, 1, 1, 0, 0}, {-1, 0, 0, 2, 1}}, "LL", {1, 2}, {1, 1, 2, -1, -1}),
       {gub, kRowBinaryKnapsack},
       0,
       -1},
      {"an equation row is never used",
       binary_dense_lp({{1, 1, 0}, {-1, 0, 1}}, "EL", {1, 0}, {2, -1, -1}),
       {gub, gub},
       0,
       -1},
  };
  for (const EqualityCase &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.model, c.classes);
    const std::vector<int> senses(lp().row_sense.begin(), lp().row_sense.begin() + 2);
    ASSERT_EQ(equalities(), c.result);
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(lp().row_sense[i], i == c.equation_row ? kSenseEqual : senses[i]) << "row " << i;
    if (c.result) {
      EXPECT_EQ(std::abs(lp().col_class[0]), 6);
    }
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.model, 0), "");
  }
}

TEST_F(TwoRows, ATwoColumnGubRowGoesToTheTwoEntryReduction) {
  // x + y <= 1 and z - x <= 0 with cost(x) <= 0: x + y = 1, and one of x, y leaves.
  const DenseLp d = binary_dense_lp({{1, 1, 0}, {-1, 0, 1}}, "LL", {1, 0}, {-1, 2, -3});
  load_model(d, {kRowSetPacking, kRowImplication});
  const int cols = counters().cols;
  ASSERT_GE(equalities(), 1);
  EXPECT_LT(counters().cols, cols);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), d, 0), "");
}

TEST_F(TwoRows, AGubEquationIsSubstitutedIntoTheOtherRowOfEachCandidate) {
  // Candidates x0 and x3: x0 + x1 + x2 = 1 with x0 + 2x5 <= 2; x3 + x1 + x4 = 1 with
  // 2x3 + x1 + x5 <= 2; x1, x2, x4 lie in more rows.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 0, 0, 0},
                                     {0, 1, 0, 1, 1, 0},
                                     {1, 0, 0, 0, 0, 2},
                                     {0, 1, 0, 2, 0, 1},
                                     {0, 1, 1, 0, 1, 1},
                                     {0, 1, 1, 0, 1, 0}},
                                    "EELLLL", {1, 1, 2, 2, 2, 2}, {0, -1, -2, 0, 1, -1});
  load_model(d, {kRowSetPacking, kRowSetPacking, kRowBinaryKnapsack, kRowBinaryKnapsack,
                 kRowBinaryKnapsack, kRowBinaryKnapsack});
  std::vector<int> list = {0};
  EXPECT_EQ(mipgub_substitute_by_gub_equality(&ctx(), &counters(), 1, list.data()), 0);
  list = {5, 0, 3};
  ASSERT_EQ(mipgub_substitute_by_gub_equality(&ctx(), &counters(), 3, list.data()), 2);
  EXPECT_EQ(ctx().col_status[0], 1);
  EXPECT_EQ(ctx().col_status[3], 1);
  // Row 2 less row 0: -x1 - x2 + 2x5 <= 1; row 3 less twice row 1: -x1 - 2x4 + x5 <= 0.
  EXPECT_EQ(live_row(ctx(), 2), (std::map<int, double>{{1, -1}, {2, -1}, {5, 2}}));
  EXPECT_EQ(ctx().rhs[2], 1);
  EXPECT_EQ(live_row(ctx(), 3), (std::map<int, double>{{1, -1}, {4, -2}, {5, 1}}));
  EXPECT_EQ(ctx().rhs[3], 0);
  EXPECT_EQ(lp().row_class[3], kRowMixed);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), d, 0), "");
}

TEST_F(TwoRows, APartnerInTwoRowsRejectsTheCandidate) {
  // x0 + x1 + x2 = 1 with x0 + x3 <= 1, but x2 lies in this equation and one more row only.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 1}, {0, 1, 0, 1}},
                                    "ELLL", {1, 1, 2, 1}, {0, 1, 1, 1});
  load_model(d, {kRowSetPacking, kRowSetPacking, kRowUnitBinary, kRowSetPacking});
  std::vector<int> list = {0, 0};
  EXPECT_EQ(mipgub_substitute_by_gub_equality(&ctx(), &counters(), 2, list.data()), 0);
  EXPECT_EQ(ctx().col_status[0], 2);
}

}  // namespace
