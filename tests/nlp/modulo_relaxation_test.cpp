// The relaxation of MOD and WRAP: the rows hold on the graph over random boxes; the pieces of a
// worked modulo and wrap word for word with their nested walks; an operation of one variable
// with itself; operands that are numbers; the bound limit and the levels; a second occurrence
// at level 1; the counts put back when memory runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/relax_routine_fixture.h"

namespace {

struct ModuloTest : RelaxRoutineTest {
  // The integer part's variable of every nested FLOOR walk has rows but no defining row (its
  // piece row now names it): FLOOR of its operand (the variable its first row subtracts) defines
  // it for the check.
  void define_integer_parts(int32_t first) {
    const int32_t num_rows = list(1)->num_rows;
    for (int32_t j = kVars; j < vars().count; ++j) {
      if (vars().types[j] != 'I') continue;
      bool defined = false;
      for (int32_t r = 0; r < num_rows; ++r)
        defined |= convexr_defined_var(list(1), r, nullptr) == j;
      const std::string name = "x" + std::to_string(j) + " x";
      for (int32_t r = first; r < num_rows && !defined; ++r) {
        const std::string text = dense(1, r);
        if (text.rfind(name, 0) != 0 || list(1)->row_type[r] == 'E') continue;
        const std::string operand =
            text.substr(name.size() - 1, text.find(' ', name.size()) - name.size() + 1);
        append_row(operand + " FLOOR x" + std::to_string(j) + " -", 'E');
        defined = true;
      }
    }
  }
};

TEST_F(ModuloTest, RowsHoldOnTheGraphOfRandomBoxes) {
  // The wraps' operands stay inside the bound limit: past it the inner modulo writes no pieces
  // and leaves its variable bounded only, which the check cannot value.
  for (const char *e :
       {"x1 3 MOD", "x1 x2 + 2.5 MOD", "x1 -3 MOD", "x3 3 MOD", "x5 4 WRAP", "x3 x5 + 0.5 WRAP"})
    EXPECT_EQ(check_random_boxes(e, 40, 41, [&](int32_t first) { define_integer_parts(first); }),
              "");
}

TEST_F(ModuloTest, PiecesOfAModulo) {
  load({"x1 3 MOD"}, 0, 10);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(dense(1, 0), "x8");
  EXPECT_EQ(stack.dependence[0], 1);
  // q = x9 (the quotient by a number stays linear), f = x10 with the integer part x11 of its
  // nested walk, p = x12 (not walked: the divisor is a number), y = x1 - p.
  EXPECT_EQ(rows_from(first),
            "x1 3 / x9 - E; x11 x10 - E; x11 x9 - 1.1e-14 - L; x11 x9 - 1 + G; "
            "3 x10 * x12 - E; x1 x12 - x8 - E");
  EXPECT_EQ(vars().types[11], 'I');
}

TEST_F(ModuloTest, PiecesOfAWrap) {
  load({"x1 5 WRAP"}, 0, 10);
  const int32_t first = list(1)->num_rows;
  EXPECT_EQ(check_walk("x1 5 WRAP", 2, 9, [&](int32_t f) { define_integer_parts(f); }), "");
  EXPECT_EQ(dense(1, 0), "x8");
  // d = x9; the inner modulo finds its own piece row as the definition of m = x10 and writes
  // its four pieces for it (the integer part of d / 5 in [-0.2, 1.8] by the sign split);
  // y = m + 1.
  const std::string rows = rows_from(first);
  EXPECT_EQ(rows.substr(0, rows.find("x14 x15 + 1 - E")),
            "x1 1 - x9 - E; x10 x10 - E; x9 5 / x11 - E; x13 x12 - E; ");
  EXPECT_NE(rows.find("5 x12 * x16 - E; x9 x16 - x10 - E; x10 1 + x8 - E"), std::string::npos)
      << rows;
}

TEST_F(ModuloTest, PlainAnswers) {
  struct Case {
    const char *expression;
    double lo, hi;
    int level;
    const char *walked;
    int dependence;
  } cases[] = {
      {"x1 x1 MOD", 1, 5, 1, "0", 0},
      {"x1 x1 MOD", 1, 5, 2, "0", 0},
      {"x1 x1 WRAP", 1, 5, 2, "x1", 1},
      {"x1 x1 WRAP", 1, 5, 12, "x1", 1},
      // Operands of no width are numbers: the operator stays, no row.
      {"x1 x1 2 * MOD", 3, 3, 2, "3 6 MOD", 0},
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, c.lo, c.hi);
    const int32_t rows = list(1)->num_rows;
    ASSERT_EQ(walk(0, c.level), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), c.walked) << c.expression;
    EXPECT_EQ(stack.dependence[0], c.dependence) << c.expression;
    EXPECT_EQ(list(1)->num_rows, rows) << c.expression;
    EXPECT_EQ(vars().count, kVars) << c.expression;
  }
}

TEST_F(ModuloTest, LimitsAndLevels) {
  struct Case {
    double hi;
    int level;
    bool rows;
  } cases[] = {{1e12, 2, false}, {10, 12, true}, {10, 13, false}, {10, 3, false}};
  for (const Case &c : cases) {
    renew_model();
    load({"x1 3 MOD"});
    bound(1, 0, c.hi);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, c.level), 0);
    EXPECT_EQ(dense(1, 0), "x8");
    EXPECT_EQ(list(1)->num_rows > first, c.rows) << c.hi << " level " << c.level;
    // Level 12 hands level 2 to the nested walks: the integer part gets its rows.
    if (c.level == 12) {
      EXPECT_NE(rows_from(first).find("1 + G"), std::string::npos);
    }
  }
  // At level 1 the second occurrence reuses the first's variable.
  renew_model();
  load({"x1 3 MOD", "x1 3 MOD 1 +"});
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 1), 0);
  ASSERT_EQ(walk(1, 1), 0);
  EXPECT_EQ(rows_from(first), "x1 3 MOD x8 - E");
  EXPECT_EQ(dense(1, 1), "x8 1 +");
}

TEST_F(ModuloTest, CountsPutBackWhenMemoryRunsOut) {
  for (const char *text : {"x1 3 MOD", "x1 x2 + 4 WRAP"}) {
    for (int level : {1, 2}) {
      EXPECT_GT(refused_walks(text, level, [this] { bound(1, -3, 7); }), 0)
          << text << " level " << level;
    }
  }
}

}  // namespace
