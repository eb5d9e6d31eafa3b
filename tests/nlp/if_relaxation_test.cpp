// The relaxation of IF: the rows hold on the graph over random boxes; a number condition keeps
// the IF; conditions that cannot be zero take the then-value (a condition inside (0, DELTATOL)
// too, where the interval kernel would take the else-value); a binary condition choosing 1 or 0;
// equal branches; the integer result; the rows of a binary and of a continuous condition; branch
// ranges past the limit.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "tests/support/relax_routine_fixture.h"

namespace {

using IfTest = RelaxRoutineTest;

// The branch parts y1 = s t and y2 = s' e, which the rows pin down for each value of s: found
// from the rows s + s' - 1 = 0 and z - y1 - y2 = 0, defined by rows of the test's own.
std::function<void(int32_t)> define_parts(IfTest *test, const std::string &then_value,
                                          const std::string &else_value) {
  return [=](int32_t first) {
    const std::regex one("x(\\d+) x(\\d+) \\+ 1 - E"), sum("x\\d+ x(\\d+) - 1 x(\\d+) \\* - E");
    std::smatch m;
    std::string s, s_off;
    for (int32_t r = first; r < test->list(1)->num_rows; ++r) {
      const std::string row = test->dense(1, r) + ' ' + test->list(1)->row_type[r];
      if (std::regex_match(row, m, one)) {
        s = m[1];
        s_off = m[2];
      } else if (std::regex_match(row, m, sum) && !s.empty()) {
        test->append_row("x" + s + ' ' + then_value + " * x" + std::string(m[1]) + " -", 'E');
        test->append_row("x" + s_off + ' ' + else_value + " * x" + std::string(m[2]) + " -", 'E');
        return;
      }
    }
  };
}

TEST_F(IfTest, RowsHoldOnTheGraphOfRandomBoxes) {
  struct Case {
    const char *condition, *then_value, *else_value;
  } cases[] = {{"x1", "x2", "x5"}, {"x3", "x2", "x5"}, {"x1", "x3", "x4"},
               {"x1", "x2", "3"},  {"x1", "PI", "x2"}, {"x1 x2 +", "x5", "x1"},
               {"x3", "1", "0"},   {"x3", "0", "1"},   {"x1", "x2 x5 +", "x2"}};
  for (const Case &c : cases) {
    const std::string e =
        std::string(c.condition) + ' ' + c.then_value + ' ' + c.else_value + " IF";
    EXPECT_EQ(check_random_boxes(e, 24, 132, define_parts(this, c.then_value, c.else_value)), "");
  }
}

TEST_F(IfTest, ResultsWithoutRows) {
  struct Case {
    const char *expression;
    double lo1, hi1;
    char type1;
    const char *walked;
    int dependence;
    int new_vars;
    const char *rows;
  } cases[] = {
      {"x1 x2 x5 IF", 0, 0, 'C', "0 x2 x5 IF", 2, 0, ""},  // a number condition stays
      {"x1 x2 x5 IF", 2, 5, 'C', "x2", 1, 0, ""},
      {"x1 7 x5 IF", 2, 5, 'C', "7", 0, 0, ""},
      {"x1 x2 x5 IF", -3, -1, 'C', "x2", 1, 0, ""},
      {"x1 PI x5 IF", -3, -1, 'C', "3.14159265359", 0, 0, ""},  // a single-word constant
      {"x1 x2 x5 IF", 2e-8, 6e-8, 'C', "x2", 1, 0, ""},         // within (0, DELTATOL): true
      {"x1 1 0 IF", 0, 1, 'B', "x1", 1, 0, ""},
      {"x1 0 1 IF", 0, 1, 'B', "x8", 1, 1, "1 x1 - x8 - E"},  // its complement
      {"x1 x2 x2 IF", 0, 4, 'C', "x2", 1, 0, ""},
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_SUBOUT_MODE, 0), 0);
    bound(1, c.lo1, c.hi1);
    vars().types[1] = c.type1;
    bound(2, 1, 5);
    ASSERT_EQ(walk(0, 2), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), c.walked) << c.expression;
    EXPECT_EQ(stack.dependence[0], c.dependence) << c.expression;
    EXPECT_EQ(vars().count, kVars + c.new_vars) << c.expression;
    EXPECT_EQ(rows_from(1), c.rows) << c.expression;
  }
  renew_model();
  load({"x1 x2 x5 IF"});
  bound(1, 2e-8, 6e-8);
  EXPECT_EQ(check_walk("x1 x2 x5 IF", 2, 1), "");
}

TEST_F(IfTest, IntegerBranchesMakeAnIntegerResult) {
  struct Case {
    const char *expression;
    char type;
  } cases[] = {
      {"x1 x3 x4 IF", 'I'}, {"x1 x3 2 IF", 'I'}, {"x1 x3 x2 IF", 'C'}, {"x1 x3 0.5 IF", 'C'}};
  for (const Case &c : cases) {
    renew_model();
    load({c.expression}, 0, 3);
    ASSERT_EQ(walk(0, 2), 0) << c.expression;
    ASSERT_EQ(dense(1, 0), "x8") << c.expression;
    EXPECT_EQ(vars().types[8], c.type) << c.expression;
  }
  renew_model();
  load({"x1 x3 x4 IF"}, 0, 1);
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_EQ(vars().types[8], 'B');
}

TEST_F(IfTest, RowsOfABinaryAndOfAContinuousCondition) {
  load({"x1 x2 x5 IF"});
  vars().types[1] = 'B';
  bound(2, 1, 4);
  bound(5, -2, 0);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(vars().count, kVars + 4);  // z, s', y1, y2
  EXPECT_EQ(vars().lower[10], -4);
  EXPECT_EQ(vars().upper[11], 2);
  EXPECT_EQ(rows_from(first),
            "x1 x9 + 1 - E; x8 x10 - 1 x11 * - E; "
            "x10 4 x9 * + 1 x2 * - G; x10 x9 + 1 x2 * - L; x10 4 x1 * - L; x10 1 x1 * - G; "
            "x11 1 x5 * - G; x11 2 x1 * - 1 x5 * - L; x11 L; x11 2 x9 * + G");
  renew_model();
  load({"x1 x2 x5 IF"});
  bound(1, -1, 3);
  bound(2, 1, 4);
  bound(5, -2, 0);
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(vars().count, kVars + 7);  // z, s, s', y1, y2, p, q
  EXPECT_EQ(list(1)->num_rows, first + 13);
}

TEST_F(IfTest, BranchPastTheLimitGetsNoRows) {
  load({"x1 x2 x5 IF"});
  bound(2, 0, 2e29);
  const int32_t rows = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(dense(1, 0), "x8");
  EXPECT_EQ(list(1)->num_rows, rows);
}

}  // namespace
