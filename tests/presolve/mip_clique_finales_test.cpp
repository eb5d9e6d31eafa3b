// The finales and the tail of the clique row extension on rows as the covering leaves them:
// literals outside an equation row that all its cover rows hold alike are fixed at 0, a
// candidate held complemented or missing from a cover row is not, a covering whose record does
// not match its rows runs no finale, and an equation row shortens the neighbour that covered
// the most of it.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/mip_clique_extension_state.h"
#include "tests/presolve/clique_extension_fixture.h"

namespace {

std::vector<double> unit_costs(size_t n) {
  return std::vector<double>(n, -1.0);
}

TEST_F(CliqueExtensionFixture, AnEquationRowFixesWhatBothCoverRowsHoldAlike) {
  struct Case {
    const char *name;
    std::vector<double> second;
    double rhs;
    bool y_fixed;
  };
  // Row x1 + x2 + x3 + x4 = 1, cover rows x1 + x2 + y <= 1 and x3 + x4 + (y or 1 - y) <= 1.
  const std::vector<Case> cases = {
      {"held alike", {0, 0, 1, 1, 1}, 1, true},
      {"held complemented", {0, 0, 1, 1, -1}, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 0}, {1, 1, 0, 0, 1}, c.second}, "ELL",
                                      {1, 1, c.rhs}, {-1, -2, -1, -3, -4});
    ASSERT_TRUE(load_model(d));
    const int r = finales(0, {1, 2}, {1, 1, 2, 2, 0});
    EXPECT_EQ(r, c.y_fixed ? 1 : 0);
    EXPECT_EQ(removed_at(4, 0.0), c.y_fixed);
    EXPECT_EQ(row(0).size(), 4u);
    EXPECT_EQ(marks_left(), "");
    EXPECT_EQ(checked(d, r), "");
  }
}

TEST_F(CliqueExtensionFixture, ACandidateMissingFromOneOfThreeCoverRowsStays) {
  // Row x1 + ... + x6 = 1 with cover rows {x1, x2, y, z}, {x3, x4, y, z}, {x5, x6, y}: y lies
  // in all three and goes to 0, z misses the third and stays.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 1, 1, 0, 0},
                                     {1, 1, 0, 0, 0, 0, 1, 1},
                                     {0, 0, 1, 1, 0, 0, 1, 1},
                                     {0, 0, 0, 0, 1, 1, 1, 0}},
                                    "ELLL", {1, 1, 1, 1}, unit_costs(8));
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(finales(0, {1, 2, 3}, {1, 1, 2, 2, 3, 3, 0, 0}), 1);
  EXPECT_TRUE(removed_at(6, 0.0));
  EXPECT_GE(ctx().col_status[7], 0);
  EXPECT_EQ(marks_left(), "");
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(CliqueExtensionFixture, ACoveringRecordTheRowsDoNotBearOutRunsNoFinale) {
  // The record says x1 and x2 lie in the first cover row x1 + y <= 1, which lacks x2: with
  // x2 = 1 and y = 1 feasible, y must not be fixed.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 0}, {1, 0, 0, 0, 1}, {0, 0, 1, 1, 1}}, "ELL",
                                    {1, 1, 1}, {0, -1, 0, 0, -1});
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(finales(0, {1, 2}, {1, 1, 2, 2, 0}), 0);
  EXPECT_GE(ctx().col_status[4], 0);
  EXPECT_EQ(marks_left(), "");
  EXPECT_EQ(checked(d, 0), "");
}

TEST_F(CliqueExtensionFixture, AnEquationRowShortensTheNeighbourThatCoveredMostOfIt) {
  // E = x1 + x2 + x3 + z = 1 and R = x1 + x2 + x3 + y <= 1 covering three of its literals, z
  // left uncovered: R becomes y - z <= 0, and its index slot is used up.
  const DenseLp d =
      binary_dense_lp({{1, 1, 1, 1, 0}, {1, 1, 1, 0, 1}}, "EL", {1, 1}, {-1, -2, -1, 1, -2});
  ASSERT_TRUE(load_model(d));
  build_index();
  CliqueCoverStep best;
  best.count = 3;
  best.row = 1;
  best.step = 1;
  best.slot = slot_of_row[1] - 1;
  EXPECT_EQ(finales(0, {1}, {1, 1, 1, 0, 0}, best), 4);
  EXPECT_EQ(rewrite, 1);
  EXPECT_EQ(row(1).size(), 2u);
  EXPECT_LT(entries[best.slot], -lp().row_count);
  EXPECT_EQ(marks_left(), "");
  EXPECT_EQ(checked(d, 1), "");
}

}  // namespace
