// The result protocol that the operator routines of the relaxation share, once for each
// routine: at level 1 a new variable with its defining row, found again by the same expression
// in a later row; the defining row relaxed again at a bounding level, which writes the
// operator's rows (if it has any) and empties the row; the bound-only levels 3 and 13; and the
// counts put back by a routine that runs out of memory.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/relax_routine_fixture.h"
#include "tests/support/test_heap.h"

namespace {

using ResultProtocolTest = RelaxRoutineTest;

struct Case {
  const char *expression;
  bool bounding_rows;  // the operator writes rows at level 2
};

const Case kCases[] = {
    {"x1 x2 MIN(2)", true}, {"x1 x2 MAX(2)", true}, {"x1 x2 /", true},      {"x1 x2 ATAN2", false},
    {"x1 x2 LOGB", false},  {"x1 x2 TRUNC", false}, {"x1 x2 AND", true},    {"x1 x5 VOR(2)", true},
    {"x1 NOT", true},       {"x1 x2 x5 IF", true},  {"x1 x2 GTOREQ", true}, {"x1 x2 EQUAL", true},
    {"x1 PSN", true},
};

void box(RelaxRoutineTest *t) {
  t->bound(1, -1, 2);
  t->bound(2, 1, 2);
  t->bound(5, 0, 3);
}

TEST_F(ResultProtocolTest, DefiningRowFoundAgainAndRelaxedAgain) {
  for (const Case &c : kCases) {
    const std::string e = c.expression;
    renew_model();
    load({e, e + " x0 +"});
    box(this);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, 1), 0) << e;
    ASSERT_EQ(walk(1, 1), 0) << e;
    EXPECT_EQ(dense(1, 0), "x8") << e;
    EXPECT_EQ(dense(1, 1), "x8 x0 +") << e;
    EXPECT_EQ(rows_from(first), e + " x8 - E") << e;
    EXPECT_EQ(vars().count, kVars + 1) << e;
    // Relaxed again at level 2: the row empties and leaves a constant slot.
    model->relax_done_rows = list(1)->num_rows;
    ASSERT_EQ(convexr_relax_expr(model, 1, first, 0, 0, &stack, -1, 2), 0) << e;
    EXPECT_EQ(dense(1, first), "") << e;
    EXPECT_EQ(stack.dependence[0], 0) << e;
    EXPECT_EQ(list(1)->num_rows > first + 1, c.bounding_rows) << e << ": " << rows_from(first);
  }
}

TEST_F(ResultProtocolTest, BoundOnlyLevels) {
  for (const Case &c : kCases) {
    for (int level : {3, 13}) {
      renew_model();
      load({c.expression});
      box(this);
      const int32_t rows = list(1)->num_rows;
      ASSERT_EQ(walk(0, level), 0) << c.expression;
      EXPECT_EQ(dense(1, 0), "x8") << c.expression << ' ' << level;
      EXPECT_EQ(list(1)->num_rows, rows) << c.expression << ' ' << level;
      EXPECT_EQ(stack.dependence[0], 1) << c.expression;
    }
  }
}

// A result whose enclosure is narrower than ten floating tolerances but not one number keeps
// every value of it: a row that scales it up (here by 1e5, after the constant part cancels)
// keeps the expression's value at each point of the box (walked at the defining-row level, where
// every auxiliary has a row the check can evaluate). As the middle of its enclosure the result
// would move such a row by up to 5e-6 at the box's corners, fifty times the LP's tolerance.
TEST_F(ResultProtocolTest, NarrowResultsKeepEveryValueOfTheirRange) {
  struct Narrow {
    const char *expression;
    double lo, hi;  // of x1 and x2
  } cases[] = {
      {"x1 x2 * 100000 *", 0, 1e-5},                // product
      {"x1 x5 ^ 100000 *", 0, 1e-5},                // power, x5 in [2, 3]
      {"x1 EXP 1 - 100000 *", 0, 1e-10},            // unary function
      {"x1 x2 MIN(2) 1 - 100000 *", 1, 1 + 1e-10},  // a routine's own result
  };
  for (const Narrow &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, c.lo, c.hi);
    bound(2, c.lo, c.hi);
    bound(5, 2, 3);
    EXPECT_EQ(check_walk(c.expression, 1, 17), "") << c.expression;
  }
}

// An allocation refused anywhere in a routine ends the walk with 2001 and the counts of
// variables, auxiliaries, integers and rows as they were when it began.
TEST_F(ResultProtocolTest, CountsPutBackWhenMemoryRunsOut) {
  for (const Case &c : kCases) {
    for (int level : {1, 2}) {
      int refused = 0;
      for (int nth = 1; nth < 300; ++nth) {
        renew_model();
        std::string e = c.expression;  // with a compound first operand
        e.replace(0, 2, "x1 x5 +");
        load({e});
        box(this);
        vars().capacity = vars().count;  // every append has to grow its array
        list(1)->code_capacity = list(1)->code_len;
        list(1)->row_capacity = list(1)->num_rows;
        const int32_t count = vars().count, aux = vars().num_aux, ints = vars().n_intvar;
        const int32_t rows = list(1)->num_rows, code = list(1)->code_len;
        int rc = 0;
        {
          const RefusingHeap heap(nth);
          rc = walk(0, level);
        }
        if (rc == 0) break;
        ++refused;
        const std::string where = std::string(c.expression) + " level " + std::to_string(level);
        EXPECT_EQ(rc, ZKERR_OUT_OF_MEMORY) << where << ' ' << nth;
        EXPECT_EQ(vars().count, count) << where << ' ' << nth;
        EXPECT_EQ(vars().num_aux, aux) << where << ' ' << nth;
        EXPECT_EQ(vars().n_intvar, ints) << where << ' ' << nth;
        EXPECT_EQ(list(1)->num_rows, rows) << where << ' ' << nth;
        EXPECT_EQ(list(1)->code_len, code) << where << ' ' << nth;
      }
      EXPECT_GT(refused, 0) << c.expression << " level " << level;
    }
  }
}

}  // namespace
