// Row classification on one-row models worked out by hand: every class the rules give, the
// marks and links they leave, infeasible and redundant rows, the integral flags, stale rows and
// the two single-row forms.
#include "mipdata/row_classes.h"

#include <gtest/gtest.h>

#include <vector>

#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"
#include "tests/mip/bb_test_model.h"

namespace {

constexpr double kInf = 1e30;

struct RowClassCase {
  const char *name;
  DenseLp lp;
  int with_implications;
  int expected;
};

TEST_F(BbTestModel, EveryRowClassFromItsRules) {
  // Columns: binaries "B", general integers "I" (bounds [0, 10] unless given), continuous "C".
  const RowClassCase cases[] = {
      {"packing", {{{1, 1, 1}}, "L", {1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}, 0, 3},
      {"covering", {{{1, 1, 1}}, "G", {1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}, 0, 4},
      {"covering as L",
       {{{-1, -1, -1}}, "L", {-1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       0,
       22},
      {"two literals G", {{{1, 1}}, "G", {1}, {0, 0}, {0, 0}, {1, 1}, 1, "BB"}, 0, 15},
      {"equality 2", {{{1, 1, 1}}, "E", {2}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}, 0, 15},
      {"complemented", {{{1, 1, -1}}, "L", {0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}, 0, 3},
      {"implication",
       {{{1, 1, -1, -1}}, "L", {0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"},
       1,
       14},
      {"implication off",
       {{{1, 1, -1, -1}}, "L", {0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"},
       0,
       1},
      {"three literals G",
       {{{1, 1, 1}}, "G", {2}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       0,
       15},
      {"sum at least 2",
       {{{1, 1, 1, 1}}, "G", {2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"},
       0,
       1},
      {"knapsack", {{{2, 3, 1}}, "L", {4}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}, 0, 2},
      {"forcing",
       {{{1, 1, 1, -3}}, "L", {0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"},
       0,
       6},
      {"odd binary", {{{1, 1, -3}}, "L", {1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}, 0, 23},
      {"forcing reversed",
       {{{1, 1, 1.5}}, "E", {2}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       0,
       26},
      {"switch tight", {{{1, 1, -10}}, "L", {0}, {0, 0, 0}, {0, 0, 0}, {5, 5, 1}, 1, "CCB"}, 0, 19},
      {"switch", {{{1, 1, -12}}, "L", {0}, {0, 0, 0}, {0, 0, 0}, {5, 5, 1}, 1, "CCB"}, 0, 7},
      {"switch weak", {{{1, 1, -8}}, "L", {0}, {0, 0, 0}, {0, 0, 0}, {5, 5, 1}, 1, "CCB"}, 0, 27},
      {"one binary", {{{1, 1, -10}}, "L", {0}, {0, 0, 0}, {-5, -5, 0}, {5, 5, 1}, 1, "CCB"}, 0, 8},
      {"one binary tight",
       {{{1, 1, -10}}, "E", {0}, {0, 0, 0}, {0, 0, 0}, {5, 5, 1}, 1, "CCB"},
       0,
       20},
      {"one binary integers",
       {{{1, 2, -10}}, "L", {0}, {0, 0, 0}, {0, 0, 0}, {5, 5, 1}, 1, "IIB"},
       0,
       25},
      {"mixed", {{{1, 2, 3}}, "L", {5}, {0, 0, 0}, {0, 0, 0}, {kInf, 10, 10}, 1, "CII"}, 0, 9},
      {"single column", {{{1}}, "L", {5}, {0}, {0}, {10}, 1, "C"}, 0, 11},
      {"redundant", {{{1}}, "L", {5}, {0}, {0}, {3}, 1, "C"}, 0, 10},
      {"redundant two", {{{1, 1}}, "L", {6}, {0, 0}, {0, 0}, {3, 3}, 1, "CC"}, 0, 10},
      {"variable bound", {{{1, -5}}, "L", {0}, {0, 0}, {0, 0}, {10, 1}, 1, "CB"}, 0, 12},
      {"integer and continuous", {{{1, 1}}, "L", {5}, {0, 0}, {0, 0}, {10, 10}, 1, "IC"}, 0, 17},
      {"integer and three continuous",
       {{{1, 1, 1, 1}}, "L", {5}, {0, 0, 0, 0}, {0, 0, 0, 0}, {10, 10, 10, 10}, 1, "ICCC"},
       0,
       33},
      {"uniform continuous",
       {{{1, 1, 1}}, "L", {4}, {0, 0, 0}, {0, 0, 0}, {kInf, kInf, kInf}, 1, "CCC"},
       0,
       24},
      {"continuous",
       {{{2, 1, 1}}, "L", {4}, {0, 0, 0}, {0, 0, 0}, {kInf, kInf, kInf}, 1, "CCC"},
       0,
       16},
      {"integer", {{{2, 3}}, "L", {7}, {0, 0}, {0, 0}, {10, 10}, 1, "II"}, 0, 25},
      {"unit integer", {{{1, 1}}, "L", {7}, {0, 0}, {0, 0}, {10, 10}, 1, "II"}, 0, 28},
      {"all fixed, satisfied", {{{1, 1}}, "L", {5}, {0, 0}, {2, 1}, {2, 1}, 1, "CC"}, 0, 10},
      {"fixed column moves out",
       {{{1, 1, 1}}, "L", {2}, {0, 0, 0}, {0, 0, 1}, {1, 1, 1}, 1, "BBC"},
       0,
       3},
  };
  for (const RowClassCase &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    EXPECT_EQ(classify(c.with_implications), 0);
    EXPECT_EQ(result.infeasible_row, 0);
    EXPECT_EQ(row_class(0), c.expected);
    // Every class is reproduced by the single-row form on the same data.
    EXPECT_EQ(classify_single(0, c.with_implications), c.expected);
  }
}

TEST_F(BbTestModel, SetPackingLinksAndCounts) {
  load({{{1, 1, 1}}, "L", {1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  EXPECT_EQ(classify(), 0);
  EXPECT_EQ(link, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(result.packing_count, 1);
  EXPECT_EQ(result.max_gub_count, 3);  // the longest class 3 row
}

TEST_F(BbTestModel, ImplicationAndForcingMarks) {
  load({{{1, 1, -1, -1}}, "L", {0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"});
  classify(1);
  EXPECT_EQ(mark, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(result.packing_count, 1);
  load({{{1, 1, 1, -3}}, "L", {0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"});
  classify();
  EXPECT_EQ(mark, (std::vector<int>{0, 0, 0, 1}));
  // The binary of a class 8 equality row is marked.
  load({{{1, 1, -10}}, "E", {1}, {0, 0, 0}, {0, 0, 0}, {5, 5, 1}, 1, "CCB"});
  classify();
  EXPECT_EQ(row_class(0), 8);
  EXPECT_EQ(mark, (std::vector<int>{0, 0, 1}));
}

TEST_F(BbTestModel, VariableBoundRowsLinkTheirColumn) {
  // x = 5y and x = 3y: x links to y in the first row; the second names y again and y is marked.
  load({{{1, -5}, {1, -3}}, "EE", {0, 0}, {0, 0}, {0, 0}, {10, 1}, 1, "CB"});
  classify();
  EXPECT_EQ(row_class(0), 12);
  EXPECT_EQ(row_class(1), 12);
  EXPECT_EQ(link[0], 2 + 1 + 1);
  EXPECT_EQ(mark[1], -1);
}

TEST_F(BbTestModel, InfeasibleRowStopsTheClassification) {
  // Row 0: x <= 1 with x fixed at 2. Row 1 keeps its type letter.
  load({{{1, 0}, {0, 1}}, "LL", {1, 5}, {0, 0}, {2, 0}, {2, 10}, 1, "CC"});
  EXPECT_EQ(classify(), 0);
  EXPECT_EQ(result.infeasible_row, ~0);
  EXPECT_EQ(data.row_class[1], 'L');
  // The same from the activity data when the free columns cannot reach the right-hand side.
  load({{{1, 0}, {0, 1}}, "LG", {5, 11}, {0, 0}, {0, 0}, {10, 10}, 1, "CC"});
  EXPECT_EQ(classify(), 0);
  EXPECT_EQ(result.infeasible_row, ~1);
  EXPECT_EQ(row_class(0), 11);
}

TEST_F(BbTestModel, MatchToleranceDecidesPacking) {
  load({{{1, 1, 1}}, "L", {1 + 1e-7}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  classify(0, 1e-6);
  EXPECT_EQ(row_class(0), 3);
  classify(0, 1e-9);
  EXPECT_EQ(row_class(0), 1);
}

TEST_F(BbTestModel, IntegralCoefficientsAndIntegralSlack) {
  struct Case {
    const char *name;
    DenseLp lp;
    bool integral;
    bool integral_slack;
  } cases[] = {
      {"integral", {{{2, 3}}, "L", {7}, {0, 0}, {0, 0}, {10, 10}, 1, "II"}, true, true},
      {"fractional right-hand side",
       {{{2, 3}}, "L", {7.5}, {0, 0}, {0, 0}, {10, 10}, 1, "II"},
       true,
       false},
      {"fractional coefficient",
       {{{2.5, 3}}, "L", {7}, {0, 0}, {0, 0}, {10, 10}, 1, "II"},
       false,
       false},
      {"continuous column", {{{2, 3}}, "L", {7}, {0, 0}, {0, 0}, {10, 10}, 1, "IC"}, true, false},
      // A fixed column's fractional part moves into the right-hand side.
      {"fixed column",
       {{{2, 3, 1}}, "L", {7}, {0, 0, 0}, {0, 0, 0.5}, {10, 10, 0.5}, 1, "IIC"},
       true,
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    classify();
    EXPECT_EQ((data.row_flags[0] & kRowIntegralCoefs) != 0, c.integral);
    EXPECT_EQ(ip.int_map[data.col_count] == 0, c.integral_slack);
  }
}

TEST_F(BbTestModel, RowsWithManyPackingColumnsAreFlagged) {
  // Rows 0 and 1 are set packings over x0..x3; row 2 (class 25) holds all four and z.
  load({{{1, 1, 0, 0, 0}, {0, 0, 1, 1, 0}, {2, 1, 1, 1, 1}},
        "LLL",
        {1, 1, 9},
        {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
        {1, 1, 1, 1, 10},
        1,
        "BBBBI"});
  classify();
  EXPECT_EQ(row_class(2), 25);
  EXPECT_NE(data.row_flags[2] & kRowManyPackingColumns, 0);
  EXPECT_EQ(data.row_flags[0] & kRowManyPackingColumns, 0);
  EXPECT_EQ(result.max_gub_count, 4);
}

TEST_F(BbTestModel, SkippedAndNonlinearRows) {
  load({{{1, 1}, {1, 1}, {1, 1}, {1, 1}}, "LLLN", {1, 1, 1, 0}, {0, 0}, {0, 0}, {1, 1}, 1, "BB"});
  data.row_flags[0] |= kRowIgnored;
  data.row_flags[1] |= kRowIgnored | kRowNonlinear;
  data.row_flags[2] |= kRowNonlinear;
  classify();
  EXPECT_EQ(row_class(0), 10);
  EXPECT_EQ(row_class(1), 18);
  EXPECT_EQ(row_class(2), 18);
  EXPECT_EQ(row_class(3), 10);
}

TEST_F(BbTestModel, StaleRowsAreRecomputedOrKeptApart) {
  // x1 + x2 + x3 <= 1 over binaries whose sums are marked stale.
  load({{{1, 1, 1}}, "L", {1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  bblpdata_mark_stale(&data, 0);
  // Without model and right-hand sides the row stays stale: a pure binary row is class 2.
  BbRowClassInput in = input();
  in.model = nullptr;
  ASSERT_EQ(bblpdata_classify_rows(&data, data.row_class.data(), in, &result), 0);
  EXPECT_EQ(row_class(0), 2);
  EXPECT_NE(data.row_flags[0] & kRowStale, 0);
  // With the model it is recomputed first.
  classify();
  EXPECT_EQ(row_class(0), 3);
  EXPECT_EQ(data.row_flags[0] & kRowStale, 0);
}

TEST_F(BbTestModel, InexactSumsAreRecomputedWhenTheyLookInfeasible) {
  struct Case {
    const char *name;
    int earlier_class;
    int infeasible_row;
  } cases[] = {
      // Sums of a continuous row that took non-integral steps are recomputed first.
      {"continuous row", kRowContinuousUniform, 0},
      // A class whose sums stay exact is believed.
      {"set-packing row", kRowSetPacking, ~0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // x + y <= 5 with x, y in [0, 3]; the stored minimal side claims more than 5.
    load({{{1, 1}}, "L", {5}, {0, 0}, {0, 0}, {3, 3}, 1, "CC"});
    data.row_class[0] = static_cast<char>(c.earlier_class);
    data.min_residual[0] = -1;
    data.row_flags[0] |= kRowInexact;
    ASSERT_EQ(classify(), 0);
    EXPECT_EQ(result.infeasible_row, c.infeasible_row);
    if (c.infeasible_row == 0) {
      EXPECT_EQ(row_class(0), kRowContinuousUniform);
    }
  }
}

TEST_F(BbTestModel, GivenRightHandSides) {
  struct Case {
    const char *name;
    double rhs;
    int is_residual;
    int expected;
  } cases[] = {
      {"fixed column moved out", 2, 0, kRowSetPacking},
      {"already residual", 1, 1, kRowSetPacking},
      {"residual taken as it is", 2, 1, kRowUnitBinary},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // x1 + x2 + z <= rhs over binaries x and a column z fixed at 1.
    load({{{1, 1, 1}}, "L", {2}, {0, 0, 0}, {0, 0, 1}, {1, 1, 1}, 1, "BBC"});
    BbRowClassInput in = input();
    in.model = nullptr;
    const std::vector<double> rhs = {c.rhs};
    in.rhs = rhs.data();
    in.rhs_is_residual = c.is_residual;
    ASSERT_EQ(bblpdata_classify_rows(&data, data.row_class.data(), in, &result), 0);
    EXPECT_EQ(row_class(0), c.expected);
  }
}

TEST_F(BbTestModel, BoundsFromTheModel) {
  load({{{1, 1, 1}}, "L", {1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  BbRowClassInput in = input();
  in.lower = in.upper = nullptr;
  std::vector<double> work(6);
  in.bound_work = work.data();
  ASSERT_EQ(bblpdata_classify_rows(&data, data.row_class.data(), in, &result), 0);
  EXPECT_EQ(row_class(0), 3);
  in.model = nullptr;
  EXPECT_EQ(bblpdata_classify_rows(&data, data.row_class.data(), in, &result), 2015);
}

TEST_F(BbTestModel, SingleRowFormsDiffer) {
  // An infeasible row: the single-row form reports it and still classifies.
  load({{{1, 1}}, "G", {3}, {0, 0}, {0, 0}, {1, 1}, 1, "BB"});
  int infeasible = 0, integral = -1;
  BbSingleRowInput in = single_input(0);
  EXPECT_EQ(bblpdata_classify_row(&data, 0, in, &infeasible, &integral), 1);
  EXPECT_EQ(infeasible, ~0);
  EXPECT_EQ(integral, 1);
  // The bounded form neither tests the activity data nor gives 14 or 20.
  load({{{1, 1, -1, -1}}, "L", {0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"});
  in = single_input(1);
  EXPECT_EQ(bblpdata_classify_row(&data, 0, in, &infeasible, &integral), 14);
  EXPECT_EQ(bblpdata_classify_row_bounded(&data, 0, in, &integral), 1);
  load({{{1, 1, -10}}, "E", {0}, {0, 0, 0}, {0, 0, 0}, {5, 5, 1}, 1, "CCB"});
  in = single_input(0);
  EXPECT_EQ(bblpdata_classify_row(&data, 0, in, &infeasible, &integral), 20);
  EXPECT_EQ(bblpdata_classify_row_bounded(&data, 0, in, &integral), 8);
  // A filtered column takes no part.
  std::vector<int> filter = {0, 0, -1};
  in.col_filter = filter.data();
  EXPECT_EQ(bblpdata_classify_row_bounded(&data, 0, in, &integral), 24);
}

}  // namespace
