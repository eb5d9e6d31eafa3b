// The relaxation of FPA and FPL: the rows hold on the graph over random boxes; the bounds and
// the sides of the tangents in either operand; the gradient cut of FPL only where it is convex;
// FPL of one variable twice; the shortcuts (no periods, a rate of 0: FPA is then its periods
// operand); the domain rows; the levels; the counts put back when memory runs out.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/relax_routine_fixture.h"

namespace {

struct FinancialTest : RelaxRoutineTest {
  // How many appended rows from `first` have type t.
  int rows_of_type(int32_t first, char t) const {
    int n = 0;
    for (int32_t r = first; r < list(1)->num_rows; ++r) n += list(1)->row_type[r] == t;
    return n;
  }
};

TEST_F(FinancialTest, RowsHoldOnTheGraphOfRandomBoxes) {
  for (const char *e : {"x1 10 FPA", "0.05 x2 FPA", "x1 x2 FPA", "x1 2.5 FPL", "0.1 x2 FPL",
                        "x1 x2 FPL", "x1 x1 FPL", "x1 x2 + x5 FPL", "x3 x4 FPA"})
    EXPECT_EQ(check_random_boxes(e, 30, 206), "");
}

TEST_F(FinancialTest, TangentsOnTheConvexSideOfOneVariable) {
  // FPA(r, 10) over r in [0.01, 0.2]: convex in r, bounded by its values at the ends.
  load({"x1 10 FPA"});
  bound(1, 0.01, 0.2);
  const int32_t first = list(1)->num_rows;
  EXPECT_EQ(check_walk("x1 10 FPA", 2, 3), "");
  EXPECT_EQ(dense(1, 0), "x8");
  EXPECT_NEAR(vars().lower[8], 4.192472085550771, 1e-12 * 4.2);
  EXPECT_NEAR(vars().upper[8], 9.471304530701675, 1e-12 * 9.5);
  EXPECT_EQ(rows_of_type(first, 'L'), 1);
  EXPECT_GE(rows_of_type(first, 'G'), 3);
  EXPECT_DOUBLE_EQ(vars().start[1], 0.5 * (0.01 + 0.2));  // put back after the tangents

  // FPA(0.05, n) over n in [0, 30]: concave in n, the chord below.
  renew_model();
  load({"0.05 x2 FPA"});
  bound(2, 0, 30);
  const int32_t first2 = list(1)->num_rows;
  EXPECT_EQ(check_walk("0.05 x2 FPA", 2, 4), "");
  EXPECT_NEAR(vars().lower[8], 0, 1e-12);
  EXPECT_NEAR(vars().upper[8], 15.372451026882842, 1e-12 * 15.4);
  EXPECT_EQ(rows_of_type(first2, 'G'), 1);
  EXPECT_GE(rows_of_type(first2, 'L'), 2);
}

TEST_F(FinancialTest, GradientCutOfTwoVariablesOnlyWhereConvex) {
  struct Case {
    double rlo, rhi, nlo, nhi, rstart, nstart;
    int rows;
  } cases[] = {
      {0.5, 1, 5, 10, 0.7, 6, 1},  // convex over the box: the cut at the start point
      {0.5, 1, 5, 10, 2, 6, 0},    // start point outside the box
      // Near r = 0 FPL is not convex: the plane at (0.5, 1) lies above FPL(0, 0) = 1.
      {0, 1, 0, 2, 0.5, 1, 0},
  };
  for (const Case &c : cases) {
    renew_model();
    load({"x1 x2 FPL"});
    bound(1, c.rlo, c.rhi);
    bound(2, c.nlo, c.nhi);
    vars().start[1] = c.rstart;
    vars().start[2] = c.nstart;
    const int32_t first = list(1)->num_rows;
    EXPECT_EQ(check_walk("x1 x2 FPL", 2, 5), "") << c.rlo << ' ' << c.nlo;
    EXPECT_EQ(rows_of_type(first, 'G'), c.rows) << rows_from(first);
    EXPECT_EQ(rows_of_type(first, 'L'), 0) << rows_from(first);
  }
  // FPA of two variables: the bounds alone, [FPA(rhi, nlo), FPA(rlo, nhi)].
  renew_model();
  load({"x1 x2 FPA"});
  bound(1, 0.01, 0.2);
  bound(2, 10, 20);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(list(1)->num_rows, first);
  EXPECT_NEAR(vars().lower[8], 4.192472085550771, 1e-12 * 4.2);
}

TEST_F(FinancialTest, OneVariableInBothPlaces) {
  // (1 + x)^-x is concave below about 0.718 and convex above: rows on both sides, each valid.
  for (double hi : {0.5, 3.0}) {
    renew_model();
    load({"x1 x1 FPL"});
    bound(1, hi == 0.5 ? 0 : 0.2, hi);
    const int32_t first = list(1)->num_rows;
    EXPECT_EQ(check_walk("x1 x1 FPL", 2, 6), "") << hi;
    EXPECT_GE(rows_of_type(first, 'G'), 1) << rows_from(first);
    EXPECT_GE(rows_of_type(first, 'L'), 1) << rows_from(first);
  }
}

TEST_F(FinancialTest, ShortcutsDomainRowsAndLevels) {
  struct Case {
    const char *expression;
    double lo1, hi1, lo2, hi2;
    int level;
    const char *walked;
    const char *rows;
    int dependence;
  } cases[] = {
      {"x1 0 FPA", 0, 1, 0, 1, 2, "0", "", 0},
      {"x1 0 FPL", 0, 1, 0, 1, 2, "1", "", 0},
      {"0 x2 FPL", 0, 1, 0, 1, 2, "1", "", 0},
      // FPA at the rate 0 is its number of periods.
      {"0 x2 FPA", 0, 1, 2, 9, 2, "x2", "", 1},
      {"0 x2 FPA", 0, 1, 2, 9, 1, "x2", "", 1},
      {"0 x2 x5 + FPA", 0, 1, 2, 9, 1, "x8", "x2 x5 + x8 - E", 1},
      {"0.05 10 FPA", 0, 1, 0, 1, 2, "0.05 10 FPA", "", 0},
      {"x1 x2 FPA", -0.3, -0.1, 1, 5, 2, "x8", "x1 G", 1},
      {"x1 x2 FPA", 0.1, 0.2, -5, -1, 2, "x8", "x2 G", 1},
      {"x1 10 FPA", 0.01, 0.2, 0, 1, 1, "x8", "x1 10 FPA x8 - E", 1},
      {"x1 10 FPA", 0.01, 0.2, 0, 1, 3, "x8", "", 1},
      {"x1 10 FPA", 0.01, 0.2, 0, 1, 14, "x8", "", 1},
      {"x1 10 FPA", -0.3, -0.1, 0, 1, 13, "x8", "x1 G", 1},
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, c.lo1, c.hi1);
    bound(2, c.lo2, c.hi2);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, c.level), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), c.walked) << c.expression << " level " << c.level;
    EXPECT_EQ(rows_from(first), c.rows) << c.expression << " level " << c.level;
    EXPECT_EQ(stack.dependence[0], c.dependence) << c.expression;
  }
  // The rate's range [-0.1, 0.2] is used from 0: the rows hold, none looks below 0.
  renew_model();
  load({"x1 10 FPA"});
  bound(1, -0.1, 0.2);
  EXPECT_EQ(check_walk("x1 10 FPA", 2, 8), "");
}

TEST_F(FinancialTest, CountsPutBackWhenMemoryRunsOut) {
  for (const char *text : {"x1 10 FPA", "x1 x2 FPL", "x1 x1 FPL"}) {
    for (int level : {1, 2}) {
      EXPECT_GT(refused_walks(text, level,
                              [this] {
                                bound(1, 0.5, 1);
                                bound(2, 5, 10);
                              }),
                0)
          << text << " level " << level;
    }
  }
}

}  // namespace
