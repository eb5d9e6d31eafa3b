// The relaxation of quotients: the rows hold on the graph over random boxes at the bounding
// level and at level 1 (compound operands, integer operands, one variable over itself, affine
// quotients of one variable); the plain answers (zero numerator, divisors at zero or of no
// width, numbers); the affine rewrite and the cases that must not take it; the rows of a worked
// example, a divisor through zero, a divisor ending just below zero, a numerator past the bound
// limit and a negative numerator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/relax_routine_fixture.h"

namespace {

using QuotientTest = RelaxRoutineTest;

TEST_F(QuotientTest, RowsHoldOnTheGraphOfRandomBoxes) {
  // Compound operands are sums: an operand of its own routine would have bounding rows and no
  // defining row at level 2, which the check cannot follow.
  const char *expressions[] = {"x1 x2 /", "x1 x2 + x5 /", "x1 x2 x5 + /",        "3 x2 /",
                               "x3 x4 /", "x1 x1 /",      "x1 2 * 1 + x1 3 + /", "-2 x5 /",
                               "PI x2 /"};
  for (const char *e : expressions) EXPECT_EQ(check_random_boxes(e, 30, 12), "");
}

TEST_F(QuotientTest, PlainAnswers) {
  struct Case {
    const char *expression;
    double lo1, hi1, lo2, hi2;
    const char *walked;
    int dependence;
    int new_vars;
    double lo8, hi8;  // the bounds of a new variable
  } cases[] = {
      {"0 x1 * x2 /", 0, 1, 1, 2, "0", 0, 0, 0, 0},  // a numerator of [0, 0]
      {"x1 x2 /", 0, 1, 0, 0, "1e+30", 0, 0, 0, 0},
      {"x1 x2 /", -1, 0, 0, 0, "-1e+30", 0, 0, 0, 0},
      {"x1 x2 /", -1, 1, 0, 0, "x8", 1, 1, -1e30, 1e30},  // free: no row
      {"x1 x2 /", 0, 1, 2, 2, "x1 2 /", 1, 0, 0, 0},
      {"6 x2 /", 0, 1, 3, 3, "2", 0, 0, 0, 0},
      {"x1 x1 /", 1, 2, 0, 1, "1", 0, 0, 0, 0},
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
    EXPECT_EQ(vars().count, kVars + c.new_vars) << c.expression;
    if (c.new_vars > 0) {
      EXPECT_EQ(vars().lower[8], c.lo8) << c.expression;
      EXPECT_EQ(vars().upper[8], c.hi8) << c.expression;
    }
  }
}

TEST_F(QuotientTest, AffineQuotientOfOneVariableAtLevelOne) {
  struct Case {
    const char *expression;
    const char *rows;
  } cases[] = {
      {"x1 2 * 1 + x1 3 + /", "x1 3 + x8 - E; -5 x8 / x9 - E; 2 x9 + x10 - E"},
      // A number numerator takes the general form.
      {"x1 0 * 3 + x1 3 + /", "x1 3 + x8 - E; 3 x8 / x9 - E"},
      // A numerator that is not affine in x1 is no constant plus a multiple of 1 / d.
      {"x1 SQR x1 3 + /", "x1 SQR x8 - E; x1 3 + x9 - E; x8 x9 / x10 - E"},
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression}, 0, 2);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, 1), 0) << c.expression;
    EXPECT_EQ(rows_from(first), c.rows) << c.expression;
    EXPECT_EQ(stack.dependence[0], 1) << c.expression;
    EXPECT_EQ(relaxation_oracle::check_rows(model, kVars, first, 30, 1), "") << c.expression;
  }
  // w = -5 / d over d in [3, 5], z = 2 + w.
  renew_model();
  load({"x1 2 * 1 + x1 3 + /"}, 0, 2);
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_NEAR(vars().lower[9], -5.0 / 3, 1e-12);
  EXPECT_NEAR(vars().upper[9], -1, 1e-12);
  EXPECT_NEAR(vars().lower[10], 2 - 5.0 / 3, 1e-12);
  EXPECT_NEAR(vars().upper[10], 1, 1e-12);
}

TEST_F(QuotientTest, RowsOfAPositiveQuotient) {
  load({"x1 x2 /"});
  bound(1, 1, 4);
  bound(2, 1, 2);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(dense(1, 0), "x8");
  EXPECT_DOUBLE_EQ(vars().lower[8], 0.5);
  EXPECT_DOUBLE_EQ(vars().upper[8], 4);
  // z-bound rows; blocks 2 and 4 of the corner estimators; the square-root cut with
  // s = 1 / 3.5 and the chord of 2 sqrt(s n) over [1, 4]; the gradient cut of
  // ((x1 + 2) / 3)^2 / x2 at (2.5, 1.5).
  EXPECT_EQ(rows_from(first),
            "x1 4 x2 * - L; x1 0.5 x2 * - G; "
            "x8 0.5 x1 * - 2 x2 * + 4 - L; x8 x1 - 4 x2 * + 4 - G; x8 x1 - x2 + G; "
            "x8 x1 - 0.5 x2 * + 0.5 - L; x8 0.5 x1 * - 0.25 x2 * + 0.5 - G; "
            "x8 0.5 x1 * - x2 + 1.5 - G; "
            "0.285714285714 x8 * x2 + 0.35634832255 x1 * - 0.7126966451 - G; "
            "x8 1.5 - 0.666666666667 x1 2.5 - * - -1 x2 1.5 - * - G");
  EXPECT_EQ(check_walk("x1 x2 /", 2, 4).find("walk"), std::string::npos);
}

TEST_F(QuotientTest, DivisorNearZero) {
  // Through zero: the divisor keeps 1.1 DELTATOL off zero, z within 4 / t.
  load({"x1 x2 /"});
  bound(1, 1, 4);
  bound(2, -1, 2);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  const double t = 1.1e-7;
  EXPECT_DOUBLE_EQ(vars().lower[8], -4 / t);
  EXPECT_DOUBLE_EQ(vars().upper[8], 4 / t);
  EXPECT_EQ(rows_from(first),
            "x9 x10 + 1 - E; x2 x10 + 1.1e-07 x9 * - G; "
            "x2 1.1e-07 x10 * + 2 x9 * - L");
  // Ending just below zero: the rows are those of [t, 2].
  renew_model();
  load({"x1 x2 /"});
  bound(1, 1, 4);
  bound(2, -5e-8, 2);
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(vars().count, kVars + 1);  // no binaries
  EXPECT_NE(rows_from(first).find("9090909.09091 x1 *"), std::string::npos);
}

TEST_F(QuotientTest, NumeratorPastTheBoundLimitIsRescaled) {
  load({"x1 x2 /"});
  bound(1, 1, 1e12);
  bound(2, 1, 2);
  const int32_t first = list(1)->num_rows;
  EXPECT_EQ(check_walk("x1 x2 /", 2, 1), "");
  const double b = (1 + 1e-10) * 1e10, s = 1e12 / b;
  EXPECT_DOUBLE_EQ(vars().upper[9], 1e12 / s);              // n' = x1 / s
  EXPECT_DOUBLE_EQ(vars().upper[10], vars().upper[8] / s);  // z' = z / s
  const std::string rows = rows_from(first);
  EXPECT_EQ(rows.substr(0, rows.find(';')), "x1 99.99999999 / x9 - E");
  EXPECT_EQ(rows.find("^"), std::string::npos);  // no final cut after a rescaling
}

TEST_F(QuotientTest, NegativeNumeratorGetsNoUnderestimatorCut) {
  load({"x1 x2 /"});
  bound(1, -4, -1);
  bound(2, 1, 2);
  EXPECT_EQ(check_walk("x1 x2 /", 2, 3), "");
  EXPECT_TRUE(rows_are_finite(1));
  EXPECT_EQ(rows_from(1).find("^"), std::string::npos);
}

}  // namespace
