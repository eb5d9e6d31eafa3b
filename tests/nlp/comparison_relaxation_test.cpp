// The relaxation of the comparisons: the rows hold on the graph over random boxes; results the
// operands decide (one variable on both sides, ranges apart); the separation eps and its
// scaling; the rows of x >= y and of x = y; ranges past the big bound.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/relax_routine_fixture.h"

namespace {

using ComparisonTest = RelaxRoutineTest;

TEST_F(ComparisonTest, RowsHoldOnTheGraphOfRandomBoxes) {
  const char *expressions[] = {"x1 x2 GTOREQ",    "x1 x2 LTOREQ",     "x1 x2 GTHAN", "x1 x2 LTHAN",
                               "x3 x4 GTHAN",     "x3 x2 LTHAN",      "x1 x2 EQUAL", "x3 x4 EQUAL",
                               "x1 x2 NOT_EQUAL", "x1 x2 + 1 GTOREQ", "PI x1 LTHAN"};
  for (const char *e : expressions) EXPECT_EQ(check_random_boxes(e, 24, 133), "");
}

TEST_F(ComparisonTest, DecidedResults) {
  struct Case {
    const char *expression;
    double lo2, hi2;
    const char *walked;
  } cases[] = {
      {"x1 x1 LTHAN", 0, 1, "0"},   {"x1 x1 GTHAN", 0, 1, "0"},
      {"x1 x1 LTOREQ", 0, 1, "1"},  {"x1 x1 GTOREQ", 0, 1, "1"},
      {"x1 x1 EQUAL", 0, 1, "1"},   {"x1 x1 NOT_EQUAL", 0, 1, "0"},
      {"x1 x2 LTHAN", 2, 3, "1"},   {"x1 x2 LTOREQ", 2, 3, "1"},
      {"x1 x2 GTHAN", 2, 3, "0"},   {"x1 x2 GTOREQ", 2, 3, "0"},
      {"x1 x2 GTHAN", -3, -2, "1"}, {"x1 x2 EQUAL", 2, 3, "0"},  // from the enclosure
      {"x1 x2 LTHAN", 1, 2, "x8"},                               // touching ranges meet
      {"x1 x2 LTOREQ", 1, 2, "1"},                               // and x <= y holds on them
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(2, c.lo2, c.hi2);
    ASSERT_EQ(walk(0, 3), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), c.walked) << c.expression;
  }
}

TEST_F(ComparisonTest, SeparationOfStrictComparisons) {
  struct Case {
    double lo1, hi1, lo2, hi2;
    char type1;
    double eps;
  } cases[] = {
      {0, 2, 1, 3, 'C', 2e-7},  // the meeting part [1, 2] scales DELTATOL
      {0, 2, -1, 3, 'C', 1e-7},
      {-1, 1, -2, 2, 'I', 1e-4},  // an integer operand: WIDTOL
  };
  for (const Case &c : cases) {
    renew_model();
    load({"x1 x2 GTHAN"});
    bound(1, c.lo1, c.hi1);
    bound(2, c.lo2, c.hi2);
    vars().types[1] = c.type1;
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0);
    // The 'G' row x - y - M2 b' - eps >= 0 ends with the separation.
    const std::string rows = rows_from(first);
    std::ostringstream eps;
    eps << c.eps << " - G";
    EXPECT_NE(rows.find(eps.str()), std::string::npos) << rows;
  }
}

TEST_F(ComparisonTest, RowsOfOrderAndEquality) {
  load({"x1 x2 GTOREQ"});
  bound(1, 0, 10);
  bound(2, 2, 5);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(vars().types[8], 'B');
  EXPECT_EQ(rows_from(first),
            "x8 x9 + 1 - E; x1 x2 - 8.0000005 x8 * - 5e-07 + L; x1 x2 - 5 x9 * + G");
  renew_model();
  load({"x1 x2 EQUAL"});
  bound(1, 0, 10);
  bound(2, 2, 5);
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(rows_from(first),
            "x8 x9 + 1 - E; x10 x11 + 1 x9 * - E; "
            "x1 x2 - 8 x10 * - 1e-07 x8 * - 1e-07 x11 * + L; "
            "x1 x2 - 5 x11 * + 1e-07 x8 * + 1e-07 x10 * - G");
}

TEST_F(ComparisonTest, RangePastTheBigBoundGetsNoRows) {
  for (const char *e : {"x1 x2 GTOREQ", "x1 x2 EQUAL"}) {
    renew_model();
    load({e});
    bound(1, -1e30, 1);
    const int32_t rows = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << e;
    EXPECT_EQ(dense(1, 0), "x8") << e;
    EXPECT_EQ(list(1)->num_rows, rows) << e;
  }
}

}  // namespace
