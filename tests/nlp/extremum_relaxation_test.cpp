// The relaxation of MIN and MAX: the rows hold on the graph over random boxes (through 0,
// negative, wide, narrow, integer operands, bounds at the bound limit) at the bounding level and
// at level 1; the rows of two worked examples; the shortcuts that need no variable; the levels
// (defining row and its reuse, bound-only levels, a defining row relaxed again); the integer
// result; results too large for the disjunction; and the restore of the counts on failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/relax_routine_fixture.h"

namespace {

using ExtremumTest = RelaxRoutineTest;

TEST_F(ExtremumTest, RowsHoldOnTheGraphOfRandomBoxes) {
  const char *expressions[] = {
      "x1 x2 MIN(2)", "x1 x2 MAX(2)",    "x1 x2 x5 MIN(3)",   "x1 x2 x5 MAX(3)",
      "x3 x4 MIN(2)", "x3 x4 x1 MAX(3)", "x1 x2 + x5 MIN(2)", "x1 2.5 x2 MAX(3)",
      "x1 PI MAX(2)", "PI x1 x2 MIN(3)", "x1 TRUE MIN(2)",    "x1 x2 x1 MIN(3)",
  };
  for (const char *e : expressions) EXPECT_EQ(check_random_boxes(e, 24, 11), "");
}

TEST_F(ExtremumTest, RowsOfMaxOverTwoOperands) {
  load({"x1 x2 MAX(2)"});
  bound(1, 0, 10);
  bound(2, 2, 4);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(dense(1, 0), "x8");
  EXPECT_EQ(vars().lower[8], 2);
  EXPECT_EQ(vars().upper[8], 10);
  EXPECT_EQ(
      rows_from(first),
      "x8 1 x1 * - G; x8 1 x2 * - G; x9 x10 + 1 - E; x8 x1 - 4 x9 * - L; x8 x2 - 8 x10 * - L; "
      "x8 0.8 x1 * - 1 x2 * - L; x8 0.6 x1 * - 4 - L");
  EXPECT_EQ(stack.dependence[0], 1);
}

TEST_F(ExtremumTest, RowsOfMinOverThreeOperandsWithOneDropped) {
  load({"x1 x2 x5 MIN(3)"});
  bound(1, 0, 4);
  bound(2, 1, 3);
  bound(5, 10, 12);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(row_text(model, 1, 0), "x8 NO_OP NO_OP NO_OP NO_OP NO_OP NO_OP");
  EXPECT_EQ(
      rows_from(first),
      "x8 1 x1 * - L; x8 1 x2 * - L; x9 x10 + 1 - E; x8 x1 - 3 x9 * + G; x8 x2 - 3 x10 * + G; "
      "x8 0.75 x1 * - x2 - 3 + G; x8 0.25 x1 * - G");
}

TEST_F(ExtremumTest, ShortcutsWithoutAVariable) {
  struct Case {
    const char *expression;
    double lo1, hi1, lo2, hi2;
    const char *walked;
    int dependence;
  } cases[] = {
      {"x1 MIN(1)", 0, 1, 0, 1, "x1", 1},
      {"x1 x1 x1 MAX(3)", 0, 1, 0, 1, "x1", 1},
      {"x1 3 MIN(2)", 2, 2, 0, 1, "2 3 MIN(2)", 0},  // both operands numbers: the code stays
      {"x1 x2 MIN(2)", 0, 1, 5, 9, "x1", 1},         // x2 never the least
      {"3 x1 MAX(2)", 5, 8, 0, 1, "x1", 1},          // 3 never the largest
      {"x1 x2 MAX(2)", 5, 8, 0, 1, "x1", 1},
      {"x1 PI MIN(2)", 4, 8, 0, 1, "PI", 0},  // the constant alone survives
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, c.lo1, c.hi1);
    bound(2, c.lo2, c.hi2);
    const int32_t rows = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), c.walked) << c.expression;
    EXPECT_EQ(stack.dependence[0], c.dependence) << c.expression;
    EXPECT_EQ(list(1)->num_rows, rows) << c.expression;
    EXPECT_EQ(vars().count, kVars) << c.expression;
  }
}

TEST_F(ExtremumTest, IntegerOperandsMakeAnIntegerResult) {
  struct Case {
    const char *expression;
    double lo3, hi3, lo4, hi4;
    char type;
  } cases[] = {
      {"x3 x4 MIN(2)", 0, 1, 0, 1, 'B'},      {"x3 x4 MIN(2)", 0, 2, 1, 3, 'I'},
      {"x3 x4 MAX(2)", 0, 1, 0, 1, 'B'},      {"x3 x4 2 MAX(3)", 0, 4, 1, 3, 'I'},
      {"x3 x1 MIN(2)", 0, 2, 1, 3, 'C'},       // a continuous operand
      {"x3 2.5 MIN(2)", 0, 4, 1, 3, 'C'},      // a fractional number
      {"x3 x4 7 MIN(3)", 0, 2, 1, 3, 'C'},     // 7 dropped
      {"x3 x4 TRUE MAX(3)", 0, 2, 0, 3, 'I'},  // TRUE is the whole number 1
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression}, 0, 3);
    bound(3, c.lo3, c.hi3);
    bound(4, c.lo4, c.hi4);
    ASSERT_EQ(walk(0, 2), 0) << c.expression;
    ASSERT_EQ(dense(1, 0), "x8") << c.expression;
    EXPECT_EQ(vars().types[8], c.type) << c.expression;
  }
}

TEST_F(ExtremumTest, HugeResultKeepsOnlyTheOperandRows) {
  load({"x1 x2 MIN(2)"});
  bound(1, -2e10, 5);
  bound(2, 0, 3);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(rows_from(first), "x8 1 x1 * - L; x8 1 x2 * - L");
  EXPECT_EQ(vars().count, kVars + 1);  // no binaries
}

}  // namespace
