// The finales and the tail of the clique row extension on rows as the covering leaves them:
// literals outside an equation row that all its cover rows hold alike are fixed at 0, a
// candidate held complemented or missing from a cover row is not, a covering whose record does
// not match its rows runs no finale, and an equation row shortens the neighbour that covered
// the most of it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_clique_extension_state.h"
#include "mippresolve/mip_gub_rows.h"
#include "tests/presolve/clique_extension_fixture.h"
#include "tests/presolve/random_clique_rows.h"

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

TEST_F(CliqueExtensionFixture, AnAlternativeSecondRowFixesWhatTheFirstSecondRowLacks) {
  // Row x1 + x2 + x3 + x4 = 1, first cover x1 + x2 + y, second rows x3 + x4 (the step's, without
  // y) and the alternative x3 + x4 + y: y = 0 through the alternative.
  const DenseLp d =
      binary_dense_lp({{1, 1, 1, 1, 0}, {1, 1, 0, 0, 1}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 1}}, "ELLL",
                      {1, 1, 1, 1}, {-1, -2, -1, -3, -4});
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(finales(0, {1, 2, 3}, {1, 1, 2, 2, 0}, {}, 2), 1);
  EXPECT_TRUE(removed_at(4, 0.0));
  EXPECT_EQ(marks_left(), "");
  EXPECT_EQ(checked(d, 1), "");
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

TEST_F(CliqueExtensionFixture, AnInequalityRowTakesWhatBothCoverRowsHoldAlike) {
  struct Case {
    const char *name;
    std::string types;
    std::vector<double> second;
    double rhs;
    bool y_appended;
    std::vector<bool> live_rows;
  };
  // Row x1 + x2 + x3 + x4 <= 1, cover rows x1 + x2 + y and x3 + x4 + (y or 1 - y).
  const std::vector<Case> cases = {
      // y joins the row, and both cover rows, now inside it, go.
      {"two inequality covers", "LLL", {0, 0, 1, 1, 1}, 1, true, {true, false, false}},
      // The first cover an equation inside the grown row: x3 and x4 are 0 and the row goes.
      {"an equation cover", "LEL", {0, 0, 1, 1, 1}, 1, true, {false, true, true}},
      {"held complemented", "LLL", {0, 0, 1, 1, -1}, 0, false, {true, true, true}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 0}, {1, 1, 0, 0, 1}, c.second}, c.types,
                                      {1, 1, c.rhs}, {-1, -2, -1, -3, -4});
    ASSERT_TRUE(load_model(d));
    const int r = finales(0, {1, 2}, {1, 1, 2, 2, 0});
    EXPECT_EQ(r, c.y_appended ? 1 : 0);
    EXPECT_EQ(merged, c.y_appended ? 1 : 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(live(i), c.live_rows[i]) << i;
    if (live(0)) {
      EXPECT_EQ(row(0).count(4), c.y_appended ? 1u : 0u);
    }
    EXPECT_EQ(marks_left(), "");
    EXPECT_EQ(checked(d, r), "");
  }
}

TEST_F(CliqueExtensionFixture, OnlyLiteralsEveryCoverRowHoldsJoinTheRow) {
  // Row x1 + ... + x6 <= 1 with cover rows {x1, x2, y, z}, {x3, x4, y, z}, {x5, x6, y}: y joins
  // the row, z (missing from the third) does not; the third cover row, inside the grown row,
  // goes.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 1, 1, 0, 0},
                                     {1, 1, 0, 0, 0, 0, 1, 1},
                                     {0, 0, 1, 1, 0, 0, 1, 1},
                                     {0, 0, 0, 0, 1, 1, 1, 0}},
                                    "LLLL", {1, 1, 1, 1}, {-1, -1, -1, -1, -1, -1, -2, -2});
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(finales(0, {1, 2, 3}, {1, 1, 2, 2, 3, 3, 0, 0}), 1);
  EXPECT_EQ(row(0).count(6), 1u);
  EXPECT_EQ(row(0).count(7), 0u);
  EXPECT_TRUE(live(1));
  EXPECT_TRUE(live(2));
  EXPECT_FALSE(live(3));
  EXPECT_EQ(marks_left(), "");
  EXPECT_EQ(checked(d, 1), "");
}

TEST_F(CliqueExtensionFixture, ASecondRowMissingALiteralOfTheRowConfirmsNothing) {
  // Row x1 + x2 + x3 + x4 <= 1, first cover x1 + x2 + y, second rows x3 + x4 (the step's) and
  // the alternative x3 + y, which misses x4: y and x4 can both be 1, so y must not join.
  const DenseLp d =
      binary_dense_lp({{1, 1, 1, 1, 0}, {1, 1, 0, 0, 1}, {0, 0, 1, 1, 0}, {0, 0, 1, 0, 1}}, "LLLL",
                      {1, 1, 1, 1}, {0, 0, 0, -1, -1});
  ASSERT_TRUE(load_model(d));
  EXPECT_EQ(finales(0, {1, 2, 3}, {1, 1, 2, 2, 0}, {}, 2), 0);
  EXPECT_EQ(row(0).size(), 4u);
  EXPECT_EQ(marks_left(), "");
  EXPECT_EQ(checked(d, 0), "");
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

// A covering made by the test: each literal of row 0 still uncovered goes, with every other
// uncovered literal the row holds alike, to the first other clique row holding it alike.
// Returns the cover rows and fills step with their step numbers per column.
std::vector<int> greedy_cover(const MipPresolveContext &ctx, std::vector<int> *step) {
  const BbLpData *lp = ctx.lp;
  step->assign(static_cast<size_t>(lp->col_count), 0);
  std::vector<GubLiteral> row, other;
  std::vector<int> covers;
  if (!mipgub_sorted_packing_literals(&ctx, 0, &row)) return covers;
  for (const GubLiteral &l : row) {
    if ((*step)[l.col] != 0) continue;
    for (int i = 1; i < lp->row_count; ++i) {
      if ((lp->row_flags[i] & kRowIgnored) || !mipgub_sorted_packing_literals(&ctx, i, &other) ||
          !mipgub_holds_literal(other, l))
        continue;
      covers.push_back(i);
      for (const GubLiteral &m : row)
        if ((*step)[m.col] == 0 && mipgub_holds_literal(other, m))
          (*step)[m.col] = static_cast<int>(covers.size());
      break;
    }
  }
  return covers;
}

TEST_F(CliqueExtensionFixture, RandomCoveringsKeepTheOptimum) {
  std::mt19937 gen(31112);
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const DenseLp d = random_clique_rows_model(gen);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d)) continue;
    std::vector<int> step;
    const std::vector<int> covers = greedy_cover(ctx(), &step);
    if (covers.empty()) continue;
    const int r = finales(0, covers, step);
    ASSERT_TRUE(r == 0 || r == 1 || r == 4 || r == kPassInfeasible) << r;
    ASSERT_EQ(marks_left(), "");
    changed += r > 0;
    ASSERT_EQ(checked(d, r == kPassInfeasible ? r : 1), "");
  }
  EXPECT_GT(changed, 50);
}

}  // namespace
