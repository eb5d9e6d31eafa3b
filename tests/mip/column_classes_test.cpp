// Column classes on small classified models: lock classes, partner rows, variable-bound locks,
// switches, set-packing orientations, the refinement of class 6 columns and big-M marks.
#include "mipdata/column_classes.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/mip/bb_test_model.h"

namespace {

constexpr double kInf = 1e30;

struct ColumnClassTest : BbTestModel {
  int partner_row(int j) const { return partner[data.col_count + j]; }
};

TEST_F(ColumnClassTest, LockClasses) {
  struct Case {
    const char *name;
    DenseLp lp;
    int column;
    int expected;
  } cases[] = {
      {"locked up", {{{1, 1}}, "L", {3}, {0, 0}, {0, 0}, {5, 5}, 1, "CC"}, 0, 3},
      {"locked down", {{{1, 1}}, "G", {3}, {0, 0}, {0, 0}, {5, 5}, 1, "CC"}, 0, 4},
      {"locked both",
       {{{1, 1, 0}, {-1, 0, 1}}, "LL", {5, 0}, {0, 0, 0}, {0, 0, 0}, {10, 10, 10}, 1, "CCC"},
       0,
       6},
      // x >= 5b is a variable-bound row: x's only down lock comes from it.
      {"variable-bound down lock",
       {{{1, 1, 0}, {-1, 0, 5}}, "LL", {5, 0}, {0, 0, 0}, {0, 0, 0}, {10, 10, 1}, 1, "CCB"},
       0,
       14},
      {"locked and equality",
       {{{1, 1, 0}, {1, 0, 1}, {1, 0, 0}},
        "EEL",
        {5, 5, 3},
        {0, 0, 0},
        {0, 0, 0},
        {10, 10, 10},
        1,
        "CCC"},
       0,
       7},
      {"equalities only",
       {{{1, 1, 0}, {1, 0, 1}}, "EE", {5, 5}, {0, 0, 0}, {0, 0, 0}, {10, 10, 10}, 1, "CCC"},
       0,
       5},
      {"single equality bounded", {{{1, 1}}, "E", {3}, {0, 0}, {0, 0}, {5, 5}, 1, "CC"}, 0, 9},
      {"single equality open", {{{1, 1}}, "E", {3}, {0, 0}, {0, 0}, {kInf, 5}, 1, "CC"}, 0, 11},
      {"single equality other side",
       {{{-1, 1}}, "E", {3}, {0, 0}, {0, 0}, {kInf, 5}, 1, "CC"},
       0,
       10},
      {"in no row", {{{1, 0}}, "L", {3}, {0, 0}, {0, 0}, {5, 5}, 1, "CC"}, 1, 8},
      {"fixed", {{{1, 1}}, "L", {3}, {0, 0}, {2, 0}, {2, 5}, 1, "CC"}, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    classify_all(c.lp);
    EXPECT_EQ(data.col_class[c.column], c.expected);
  }
}

TEST_F(ColumnClassTest, PartnerRowsAndSingleLocks) {
  // x + y <= 3, x in [0, 5]: the only row locks x up and is its partner.
  classify_all({{{1, 1}}, "L", {3}, {0, 0}, {0, 0}, {5, 5}, 1, "CC"});
  EXPECT_EQ(partner_row(0), 0);
  EXPECT_NE(data.col_flags[0] & kColSingleLock, 0);
  EXPECT_EQ(data.col_flags[0] & kColPartnerEquality, 0);
  // An equality row met makes the partner an equality.
  classify_all(
      {{{1, 1, 0}, {1, 0, 1}}, "LE", {5, 5}, {0, 0, 0}, {0, 0, 0}, {10, 10, 10}, 1, "CCC"});
  EXPECT_EQ(partner_row(0), 1);
  EXPECT_NE(data.col_flags[0] & kColPartnerEquality, 0);
}

TEST_F(ColumnClassTest, VariableBoundPartnerNamesTheOtherColumn) {
  classify_all(
      {{{1, 1, 0}, {-1, 0, 5}}, "LL", {5, 0}, {0, 0, 0}, {0, 0, 0}, {10, 10, 1}, 1, "CCB"});
  ASSERT_EQ(data.col_class[0], kColVbDownLock);
  EXPECT_EQ(partner[0], 2);
}

TEST_F(ColumnClassTest, TwoRowSwitch) {
  // x - 10y <= 0 and x - 2y >= 0 with x in [0, 10] and y binary: y switches x.
  const DenseLp lp{{{1, -10}, {1, -2}}, "LG", {0, 0}, {0, 0}, {0, 0}, {10, 1}, 1, "CB"};
  classify_all(lp);
  EXPECT_NE(data.col_flags[0] & kColNoMinLevel, 0);
  EXPECT_NE(data.col_flags[1] & kColSwitch, 0);
  // With a zero coefficient tolerance the right-hand-side test cannot hold.
  load(lp);
  data.coef_tol = 0;
  classify();
  classify_columns();
  EXPECT_EQ(data.col_flags[0] & kColNoMinLevel, 0);
  EXPECT_EQ(data.col_flags[1] & kColSwitch, 0);
}

TEST_F(ColumnClassTest, BothOrientationsInSetPackingRows) {
  // x + a + b <= 1 and (1 - x) + c + d <= 1: x is in set-packing rows of both orientations.
  classify_all({{{1, 1, 1, 0, 0}, {-1, 0, 0, 1, 1}},
                "LL",
                {1, 0},
                {0, 0, 0, 0, 0},
                {0, 0, 0, 0, 0},
                {1, 1, 1, 1, 1},
                1,
                "BBBBB"});
  ASSERT_EQ(row_class(0), kRowSetPacking);
  ASSERT_EQ(row_class(1), kRowSetPacking);
  EXPECT_EQ(data.col_class[0], kColPackingBoth);
  EXPECT_NE(data.col_flags[0] & kColPackingBothWays, 0);
  EXPECT_NE(data.col_flags[1] & kColInPackingRow, 0);
  EXPECT_EQ(data.col_flags[1] & kColPackingBothWays, 0);
}

TEST_F(ColumnClassTest, RefinementClassesLockedBothColumns) {
  // Row 0 (x + y <= 5) is always satisfiable: y has no lower bound and only locks up. What is
  // left of x is its down lock in row 1, so x is refined to class 18.
  classify_all(
      {{{1, 1, 0}, {-1, 0, 1}}, "LL", {5, -1}, {0, 0, 0}, {0, -kInf, 0}, {10, 10, 1}, 1, "CCC"});
  ASSERT_EQ(data.col_class[0], kColLockedBoth);
  ASSERT_EQ(data.col_class[1], kColLockedUp);
  EXPECT_EQ(bblpdata_refine_column_classes(&data, data.col_class.data(), col_input()), 1);
  EXPECT_EQ(data.col_class[0], kColRefinedDown);
  EXPECT_NE(data.row_flags[0] & kRowAlwaysSatisfiable, 0);
  EXPECT_EQ(data.row_flags[1] & kRowAlwaysSatisfiable, 0);
}

TEST_F(ColumnClassTest, BigMMarks) {
  struct Case {
    const char *name;
    DenseLp lp;
    double threshold;
    int result;
    int marked_column;
  } cases[] = {
      // x <= 1000 b: b's coefficient dominates x's by 1000.
      {"big binary", {{{1, -1000}}, "L", {0}, {0, 0}, {0, 0}, {kInf, 1}, 1, "CB"}, 100, 2, 1},
      {"below threshold",
       {{{1, -1000}}, "L", {0}, {0, 0}, {0, 0}, {kInf, 1}, 1, "CB"},
       2000,
       1,
       -1},
      // x <= 50 z with a costed general integer z: dominates by 50 >= 1000 / 100.
      {"costed integer", {{{1, -50}}, "L", {0}, {0, 1}, {0, 0}, {kInf, 10}, 1, "CI"}, 1000, 2, 1},
      {"no integers", {{{1, -50}}, "L", {0}, {0, 1}, {0, 0}, {kInf, 10}, 1, "CC"}, 1000, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    classify();
    EXPECT_EQ(bblpdata_mark_big_m(&data, &ip, c.threshold, c.threshold / 100, data.lower.data(),
                                  data.upper.data(), data.rhs.data()),
              c.result);
    for (int j = 0; j < data.col_count; ++j)
      EXPECT_EQ((data.col_flags[j] & kColStrictIntTol) != 0, j == c.marked_column) << j;
  }
}

TEST_F(ColumnClassTest, DownLocksOnDominatedColumns) {
  // Row 0: z + y1 + y2 <= 5; row 1: x1 + x2 - 12z <= 0 (class 7) with x1, x2 only there. z's
  // down lock only bounds columns that can always fall, so z becomes class 12.
  classify_all({{{1, 1, 1, 0, 0}, {-12, 0, 0, 1, 1}},
                "LL",
                {5, 0},
                {0, 0, 0, 0, 0},
                {0, 0, 0, 0, 0},
                {1, 10, 10, 5, 5},
                1,
                "BCCCC"});
  ASSERT_EQ(row_class(1), kRowBinarySwitch);
  EXPECT_EQ(data.col_class[0], kColDominatedDown);
  EXPECT_EQ(data.col_class[3], kColLockedUp);
}

TEST_F(ColumnClassTest, RowsCoveredByTheirColumns) {
  struct Case {
    const char *name;
    const char *type;
    bool covered;
  } cases[] = {
      // Two single-entry columns partnered to the equality row.
      {"equality", "E", true},
      // Both columns only lock up: nothing to count.
      {"inequality", "L", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    classify_all({{{1, 1}}, c.type, {3}, {0, 0}, {0, 0}, {5, 5}, 1, "CC"});
    EXPECT_EQ((data.row_flags[0] & kRowPartnerCovered) != 0, c.covered);
  }
}

}  // namespace
