// The relaxation of AND, OR and NOT: the rows hold on the graph over random boxes; results the
// ranges decide (a settling operand ends the bounding early); the 0-1 variable that stands for
// the operator alone, and the continuous one that does not; the rows of binary operands, of a
// continuous operand with its own indicator, and of NOT; operands past the big bound.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/relax_routine_fixture.h"

namespace {

using LogicTest = RelaxRoutineTest;

TEST_F(LogicTest, RowsHoldOnTheGraphOfRandomBoxes) {
  const char *expressions[] = {"x1 x2 AND",       "x1 x2 OR", "x3 x4 AND", "x1 x3 x5 VAND(3)",
                               "x1 x2 x4 VOR(3)", "x1 NOT",   "x3 NOT",    "x1 x2 + NOT",
                               "x1 x1 AND",       "x1 2 AND", "x3 x2 OR"};
  for (const char *e : expressions) EXPECT_EQ(check_random_boxes(e, 24, 131), "");
}

TEST_F(LogicTest, ResultsWithoutAVariable) {
  struct Case {
    const char *expression;
    double lo1, hi1;
    char type1;
    const char *walked;
    int dependence;
  } cases[] = {
      {"0 x1 x2 + AND", -1, 1, 'C', "0", 0},  // settled before x1 + x2 is bounded
      {"x1 3 OR", -1, 1, 'C', "1", 0},
      {"0 x1 0 * 0 VOR(3)", -1, 1, 'C', "0", 0},
      {"x1 x1 AND", 0, 1, 'B', "x1", 1},
      {"x1 2 AND", 0, 1, 'B', "x1", 1},
      {"x1 0 OR", 0, 1, 'B', "x1", 1},
      {"x1 x2 AND", 0, 1, 'B', "x1", 1},  // x2 in [1, 5] is true
      {"x2 x1 OR", -3, -1, 'C', "1", 0},  // x1 always true
      {"x2 x1 AND", 1, 4, 'C', "1", 0},   // x2 and x1 both true
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, c.lo1, c.hi1);
    vars().types[1] = c.type1;
    bound(2, 1, 5);
    const int32_t rows = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), c.walked) << c.expression;
    EXPECT_EQ(stack.dependence[0], c.dependence) << c.expression;
    EXPECT_EQ(list(1)->num_rows, rows) << c.expression;
    EXPECT_EQ(vars().count, kVars) << c.expression;
  }
}

TEST_F(LogicTest, ContinuousOperandIsNoTruthValue) {
  // AND(x, x) of a continuous x in [-1, 1] is 1 at x = 0.5: x itself would be wrong.
  for (const char *e : {"x1 x1 AND", "x1 2 AND", "x1 0 OR"}) {
    renew_model();
    load({e}, -1, 1);
    EXPECT_EQ(check_walk(e, 2, 5), "") << e;
    EXPECT_EQ(dense(1, 0), "x8") << e;
  }
}

TEST_F(LogicTest, RowsOfAndOrNot) {
  struct Case {
    const char *expression;
    double lo1, hi1;
    char type1;
    const char *rows;
  } cases[] = {
      {"x1 x2 AND", 0, 1, 'B', "x8 1 x1 * - L; x8 1 x2 * - L; x8 x1 - x2 - 1 + G"},
      {"x1 x2 OR", 0, 1, 'B', "x8 1 x1 * - G; x8 1 x2 * - G; x8 x1 - 1 x2 * - L"},
      {"x1 x2 AND", -1, 1, 'C', "x8 1 x9 * - L; x8 1 x2 * - L; x8 x9 - x2 - 1 + G"},
      {"x1 NOT", -2, 3, 'C',
       "x8 x9 + 1 - E; x10 x11 + 1 x9 * - E; x1 2 x10 * + 1e-07 x11 * - 1e-07 x8 * + G; "
       "x1 3 x11 * - 1e-07 x10 * + 1e-07 x8 * - L"},
      {"x1 NOT", 0, 1, 'B',
       "x8 x9 + 1 - E; x10 x11 + 1 x9 * - E; x1 1e-07 x11 * - 1e-07 x8 * + G; "
       "x1 x11 - 1e-07 x10 * + 1e-07 x8 * - L"},
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, c.lo1, c.hi1);
    vars().types[1] = c.type1;
    vars().types[2] = 'B';
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), "x8") << c.expression;
    EXPECT_EQ(vars().types[8], 'B') << c.expression;
    EXPECT_EQ(rows_from(first), c.rows) << c.expression;
  }
}

TEST_F(LogicTest, OperandPastTheBigBoundGetsNoRows) {
  for (const char *e : {"x1 x2 AND", "x1 NOT"}) {
    renew_model();
    load({e});
    bound(1, -1, 1e30);
    const int32_t rows = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << e;
    EXPECT_EQ(dense(1, 0), "x8") << e;
    EXPECT_EQ(list(1)->num_rows, rows) << e;
  }
}

}  // namespace
