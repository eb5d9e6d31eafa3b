// The relaxation of powers: the rows hold on the graph over random boxes (constant exponents of
// every kind, constant bases, compound bases); the constant results; the defining rows of level
// 1 and the product of powers; the row shapes by the exponent's kind and the base's sign; the
// branching request of a base through zero; constant bases; variable base and exponent (the
// nested logarithmic rewrite, negative bases); the levels; an exponent of 0 met again in a
// narrower box; the counts put back when memory runs out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/relax_routine_fixture.h"

namespace {

struct PowerTest : RelaxRoutineTest {
  // Loads `expression` with x1 in [lo1, hi1] and x2 in [lo2, hi2], walks it at `level`; the
  // first relaxation row.
  int32_t relax(const std::string &expression, double lo1, double hi1, double lo2 = 0,
                double hi2 = 1, int level = 2) {
    renew_model();
    load({expression});
    bound(1, lo1, hi1);
    bound(2, lo2, hi2);
    const int32_t first = list(1)->num_rows;
    EXPECT_EQ(walk(0, level), 0) << expression;
    return first;
  }
  int count_rows(int32_t first, char type) const {
    int n = 0;
    for (int32_t r = first; r < list(1)->num_rows; ++r) n += list(1)->row_type[r] == type;
    return n;
  }
};

TEST_F(PowerTest, RowsHoldOnTheGraphOfRandomBoxes) {
  for (const char *e :
       {"x1 2 ^", "x1 3 ^", "x1 4 ^", "x1 0.5 ^", "x1 1.5 ^", "x1 -1 ^", "x1 -2 ^", "x1 -3 ^",
        "x1 -0.5 ^", "x1 1 ^", "x3 3 ^", "2 x2 ^", "0.5 x1 ^", "x1 x2 + 3 ^", "x1 x5 - 2 ^"})
    EXPECT_EQ(check_random_boxes(e, 40, 51), "") << e;
}

TEST_F(PowerTest, ConstantResults) {
  struct Case {
    double lo1, hi1, lo2, hi2;
    const char *walked;
  } cases[] = {
      {1, 1, -3, 5, "1"},  // 1 ^ b
      {-3, 5, 0, 0, "1"},  // a ^ 0
      {0, 0, 1, 2, "0"},   // 0 ^ b
      {0, 0, 0, 0, "1"},   // 0 ^ 0
      {1 - 1e-10, 1 + 1e-10, -3, 5, "1"},
  };
  for (const Case &c : cases) {
    relax("x1 x2 ^", c.lo1, c.hi1, c.lo2, c.hi2);
    EXPECT_EQ(dense(1, 0), c.walked) << c.lo1 << ' ' << c.lo2;
    EXPECT_EQ(stack.dependence[0], 0);
    EXPECT_EQ(vars().count, kVars);
  }
  // Two operands of no width: the value at the start point.
  relax("x1 x2 ^", 2, 2, 3, 3);
  EXPECT_EQ(dense(1, 0), "8");
  EXPECT_EQ(stack.dependence[0], 0);
}

TEST_F(PowerTest, DefiningRowsAtLevelOne) {
  EXPECT_EQ(rows_from(relax("x1 x2 ^", 1, 2, 1, 2, 1)), "x1 x2 ^ x8 - E");
  EXPECT_EQ(rows_from(relax("x1 -1 ^", 1, 2, 0, 1, 1)), "1 x1 / x8 - E");
  // A product of powers: the exponential of the sum of the factors' logarithmic terms.
  renew_model();
  load({"x1 2 ^ x2 3 ^ * 2 x5 ^ *"}, 1, 2);
  int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_EQ(dense(1, 0), "x14");
  EXPECT_EQ(stack.dependence[0], 1);
  EXPECT_EQ(rows_from(first),
            "x1 LN x8 - E; 2 x8 * x9 - E; x2 LN x10 - E; 3 x10 * x11 - E; "
            "0.69314718056 x5 * x12 - E; x9 x11 + x12 + x13 - E; x13 EXP x14 - E");
  EXPECT_EQ(check_walk("x1 2 ^ x2 3 ^ * 2 x5 ^ *", 1, 3).find("walk"), std::string::npos);
  // Kept multiplications: by the expression below and by a variable.
  for (const char *e : {"x5 x1 2 ^ * x2 3 ^ *", "x1 2 ^ x5 * x2 3 ^ *", "x1 x1 ^ x2 0.5 ^ *"}) {
    renew_model();
    load({e}, 1, 2);
    first = list(1)->num_rows;
    ASSERT_EQ(walk(0, 1), 0) << e;
    EXPECT_EQ(list(1)->row_type[list(1)->num_rows - 1], 'E');
    EXPECT_NE(rows_from(first).find("EXP"), std::string::npos) << e;
  }
  // A base that can be negative keeps its powers: the logarithms would cut off x < 0.
  renew_model();
  load({"x1 2 ^ x2 3 ^ *"}, -1, 2);
  first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_EQ(rows_from(first).find("LN"), std::string::npos) << rows_from(first);
}

TEST_F(PowerTest, RowShapesOfConstantExponents) {
  struct Case {
    const char *expression;
    double lo, hi;
    int lower_rows, upper_rows;  // 'G' and 'L' rows (-1: at least one)
  } cases[] = {
      {"x1 0.5 ^", 0, 4, 0, -1},   // concave, range from 2.5e-59: no chord
      {"x1 3 ^", 1, 3, -1, 1},     // convex with the chord
      {"x1 3 ^", -3, -1, 1, -1},   // concave with the chord
      {"x1 -1 ^", 0.5, 2, -1, 1},  // convex with the chord
      {"x1 2 ^", -3, 2, -1, 1},    // even: convex over any base
      {"x1 1.5 ^", -1, 2, -1, 1},  // the negative part has no value
      {"x1 1.5 ^", -3, -1, 1, 0},  // no point of the box has a value: x1 >= 0
  };
  for (const Case &c : cases) {
    const int32_t first = relax(c.expression, c.lo, c.hi);
    const int g = count_rows(first, 'G'), l = count_rows(first, 'L');
    const std::string rows = rows_from(first);
    // -1: at least one row of the type.
    EXPECT_TRUE(c.lower_rows < 0 ? g > 0 : g == c.lower_rows)
        << c.expression << ' ' << c.lo << ": " << rows;
    EXPECT_TRUE(c.upper_rows < 0 ? l > 0 : l == c.upper_rows)
        << c.expression << ' ' << c.lo << ": " << rows;
  }
  // An odd power across zero: rows on both sides of the inflection point.
  const int32_t first = relax("x1 3 ^", -2, 3);
  EXPECT_GT(count_rows(first, 'G'), 0);
  EXPECT_GT(count_rows(first, 'L'), 0);
  EXPECT_EQ(rows_from(relax("x1 1.5 ^", -3, -1)), "x1 G");
}

TEST_F(PowerTest, BaseThroughZeroAsksForASplit) {
  for (const char *e : {"x0 -1 ^", "x0 x2 ^"}) {
    renew_model();
    load({e});
    bound(0, -1, 1);
    bound(2, 1, 2);
    model->branch_request_var = -1;
    model->branch_request_type = 0;
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << e;
    EXPECT_EQ(list(1)->num_rows, first) << e;
    // Variable 0 by its index in the variable table.
    EXPECT_EQ(model->branch_request_var, 0) << e;
    EXPECT_EQ(model->branch_request_type, 3) << e;
    EXPECT_EQ(model->branch_request_point, 0.0) << e;
  }
  relax("x1 -1 ^", 0.5, 2);
  EXPECT_EQ(model->branch_request_type, 0);
}

TEST_F(PowerTest, ConstantBase) {
  int32_t first = relax("2 x2 ^", 0, 1, 0, 30);
  EXPECT_GT(count_rows(first, 'G'), 0);
  EXPECT_EQ(count_rows(first, 'L'), 1);  // the chord
  first = relax("2 x2 ^", 0, 1, 0, 100);
  EXPECT_EQ(list(1)->num_rows, first);  // 2^100 passes the result limit
  renew_model();
  load({"2 x2 ^"});
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BNDLIM, 1e30), 0);
  bound(2, 0, 100);
  first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_GT(count_rows(first, 'G'), 0);
  EXPECT_EQ(count_rows(first, 'L'), 0);  // the range ends at ln(1e29) / ln 2: no chord
}

TEST_F(PowerTest, VariableBaseAndExponent) {
  // A base of no negative value: ln a - u = 0, b u - v = 0, exp v - y = 0, each walked.
  renew_model();
  load({"x1 x2 ^"});
  bound(1, 1, 3);
  bound(2, 0, 2);
  const auto define = [&](int32_t first) {
    // The nested walks leave u, v and y named by rows of other variables: their expressions
    // define them for the check (u = x9 with the logarithm's variable x10, v = x11, the
    // exponential's variable x12).
    EXPECT_EQ(rows_from(first).substr(0, 10), "x10 x9 - E") << rows_from(first);
    append_row("x1 LN x10 -", 'E');
    append_row("x1 LN x9 -", 'E');
    append_row("x2 x9 * x11 -", 'E');
    append_row("x11 EXP x12 -", 'E');
  };
  EXPECT_EQ(check_walk("x1 x2 ^", 2, 4, define), "");
  // A negative base: the exponent becomes whole, or is fixed, or the box is infeasible.
  struct Case {
    double lo2, hi2;
    const char *rows;
    double new_lo2, new_hi2;
  } cases[] = {
      {0.5, 3.5, "", 1, 3},
      {1.6, 2.4, "x2 2 - E", 2, 2},
      {1.2, 1.8, "x1 G", 1.2, 1.8},
  };
  for (const Case &c : cases) {
    const int32_t first = relax("x1 x2 ^", -2, -1, c.lo2, c.hi2);
    EXPECT_EQ(rows_from(first), c.rows) << c.lo2;
    EXPECT_EQ(vars().lower[2], c.new_lo2) << c.lo2;
    EXPECT_EQ(vars().upper[2], c.new_hi2) << c.lo2;
  }
  EXPECT_EQ(vars().lower[1], 0);  // the last case: no base value remains
  relax("x1 x2 ^", -2, -1, 0.5, 3.5);
  EXPECT_EQ(vars().types[2], 'I');
}

TEST_F(PowerTest, LevelsAndIntegerResults) {
  // Level 12: operands narrower than the width tolerance get no rows.
  int32_t first = relax("x1 2 ^", 1, 1 + 1e-5, 0, 1, 12);
  EXPECT_EQ(list(1)->num_rows, first);
  first = relax("x1 2 ^", 1, 2, 0, 1, 12);
  EXPECT_GT(list(1)->num_rows, first);
  for (int level : {3, 13}) {
    first = relax("x1 2 ^", 1, 2, 0, 1, level);
    EXPECT_EQ(list(1)->num_rows, first) << level;
    EXPECT_EQ(dense(1, 0), "x8");
  }
  renew_model();
  load({"x3 3 ^"});
  bound(3, 0, 5);
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_EQ(vars().types[8], 'I');
}

// The defining row a ^ b - y = 0 relaxed again in a box where the exponent is the number 0:
// a ^ 0 is bounded by y's bounds, and the walk succeeds (it ended with a code that is no error
// at all).
TEST_F(PowerTest, ExponentOfZeroMetAgainInANarrowBox) {
  load({"x1 x2 ^"});
  bound(1, 1, 3);
  bound(2, -1, 1);
  model->relax_base_rows = list(1)->num_rows;
  ASSERT_EQ(walk(0, 1), 0);
  model->relax_done_rows = list(1)->num_rows;
  bound(2, 0, 0);
  const int32_t first = list(1)->num_rows;
  EXPECT_EQ(walk(first - 1, 2), 0);
  EXPECT_EQ(list(1)->num_rows, first);
}

TEST_F(PowerTest, CountsPutBackWhenMemoryRunsOut) {
  for (const char *text : {"x1 3 ^", "x1 x2 + 0.5 ^", "x1 x2 ^", "x1 2 ^ x2 3 ^ *"}) {
    for (int level : {1, 2}) {
      // A product of powers is one routine's work at level 1 only.
      if (level == 2 && std::string(text).find('*') != std::string::npos) continue;
      EXPECT_GT(refused_walks(text, level, [this] { bound(1, 0.5, 3), bound(2, 1, 2); }), 0)
          << text << " level " << level;
    }
  }
}

}  // namespace
