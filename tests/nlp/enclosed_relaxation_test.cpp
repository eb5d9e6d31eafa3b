// The relaxations bounded by their enclosure and by tangents: PSN (tangents and chords on the
// convex or concave piece, the two-sided form through 0, flat tails that make a number) and
// ATAN2, LOGB and TRUNC (their shortcuts, the defining row at level 1, the domain row of LOGB
// and the widest bounds where the enclosure fails). Rows hold on the graph over random boxes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/relax_routine_fixture.h"

namespace {

using EnclosedTest = RelaxRoutineTest;

TEST_F(EnclosedTest, RowsHoldOnTheGraphOfRandomBoxes) {
  const char *expressions[] = {"x1 PSN",     "x1 x2 + PSN", "x3 PSN",    "x1 x2 ATAN2",
                               "x1 x2 LOGB", "x1 x2 TRUNC", "x1 2 LOGB", "x3 x4 TRUNC"};
  for (const char *e : expressions) EXPECT_EQ(check_random_boxes(e, 24, 134), "");
}

TEST_F(EnclosedTest, TangentsOfPsnByPiece) {
  struct Case {
    double lo, hi;
    bool any_l, any_g;  // rows of each sense
    bool number;        // the flat tail makes a number
  } cases[] = {
      {1, 3, true, true, false},     {-3, -1, true, true, false},   {5, 12, true, false, false},
      {-12, -5, false, true, false}, {-2, 3, true, true, false},    {0, 2, true, true, false},
      {9, 12, false, false, true},   {-12, -9, false, false, true},
  };
  for (const Case &c : cases) {
    renew_model();
    load({"x1 PSN"});
    bound(1, c.lo, c.hi);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << c.lo;
    EXPECT_EQ(dense(1, 0) != "x8", c.number) << c.lo << ' ' << dense(1, 0);
    bool l = false, g = false;
    for (int32_t r = first; r < list(1)->num_rows; ++r) {
      l = l || list(1)->row_type[r] == 'L';
      g = g || list(1)->row_type[r] == 'G';
    }
    EXPECT_EQ(l, c.any_l) << c.lo << ' ' << rows_from(first);
    EXPECT_EQ(g, c.any_g) << c.lo << ' ' << rows_from(first);
    EXPECT_EQ(check_walk("x1 PSN", 2, 7).find("walk"), std::string::npos);
  }
}

TEST_F(EnclosedTest, ShortcutsAndLevels) {
  struct Case {
    const char *expression;
    double lo1, hi1, lo2, hi2;
    int level;
    const char *walked;
    const char *rows;
  } cases[] = {
      {"x1 x1 LOGB", 2, 5, 0, 1, 2, "1", ""},
      {"x1 2 LOGB", 1, 8, 0, 1, 1, "x8", "x1 2 LOGB x8 - E"},
      {"x1 2 LOGB", 1, 8, 0, 1, 2, "x8", ""},
      {"x1 2 LOGB", -3, -1, 0, 1, 2, "x8", "x1 G"},
      {"x1 2 LOGB", -3, -1, 0, 1, 3, "x8", "x1 G"},  // the domain row at the bound-only level
      {"x1 x2 LOGB", 1, 2, -3, -2, 2, "x8", "x2 G"},
      {"x1 x2 TRUNC", 0, 0, 0, 3, 2, "0", ""},
      {"x1 x1 TRUNC", 1, 2, 0, 1, 2, "x8", ""},
      {"x1 x1 ATAN2", 1, 2, 0, 1, 1, "x8", "x1 x1 ATAN2 x8 - E"},
      {"x1 2 ATAN2", 3, 3, 0, 1, 2, "3 2 ATAN2", ""},  // both numbers: the code stays
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, c.lo1, c.hi1);
    bound(2, c.lo2, c.hi2);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, c.level), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), c.walked) << c.expression;
    EXPECT_EQ(rows_from(first), c.rows) << c.expression << ' ' << c.level;
  }
  // A LOGB of no value over the box is free.
  renew_model();
  load({"x1 x2 LOGB"});
  bound(1, -3, -1);
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_LE(vars().lower[8], -1e30);
  EXPECT_GE(vars().upper[8], 1e30);
  // The same ATAN2 met twice: one variable.
  renew_model();
  load({"x1 x2 ATAN2", "x1 x2 ATAN2 x0 +"});
  bound(2, 1, 2);
  ASSERT_EQ(walk(0, 1), 0);
  ASSERT_EQ(walk(1, 1), 0);
  EXPECT_EQ(dense(1, 1), "x8 x0 +");
  EXPECT_EQ(vars().count, kVars + 1);
}

}  // namespace
