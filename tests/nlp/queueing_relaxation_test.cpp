// The relaxation of PEL, PEB and PPS: the rows hold on the graph over random boxes; the
// shortcuts; the domain rows; the rows of PEB only below the busy share of the servers (the
// value 1 beyond it); the chords at the load's lower end of one step of a continuous count as
// lower rows; PPS with a variable mean; the ratio rows' conditions; the levels; start values and
// bounds put back; the counts put back when memory runs out.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/relax_routine_fixture.h"

namespace {

struct QueueingTest : RelaxRoutineTest {
  int rows_of_type(int32_t first, char t) const {
    int n = 0;
    for (int32_t r = first; r < list(1)->num_rows; ++r) n += list(1)->row_type[r] == t;
    return n;
  }
  // Walks `expression` at level 2 over x1 in [lo1, hi1], x2 in [lo2, hi2] and checks the rows.
  std::string checked(const std::string &expression, double lo1, double hi1, double lo2, double hi2,
                      int32_t *first) {
    renew_model();
    load({expression});
    bound(1, lo1, hi1);
    bound(2, lo2, hi2);
    *first = list(1)->num_rows;
    return check_walk(expression, 2, 12);
  }
};

TEST_F(QueueingTest, RowsHoldOnTheGraphOfRandomBoxes) {
  for (const char *e :
       {"x1 x2 PEL", "x1 3 PEL", "2 x2 PEL", "x3 x4 PEL", "x1 x2 PEB", "x1 5 PEB", "1.5 x2 PEB",
        "x3 x4 PEB", "x1 x2 PPS", "3 x2 PPS", "x1 x4 PPS", "x1 x2 + x5 PEL"})
    EXPECT_EQ(check_random_boxes(e, 30, 208), "");
}

TEST_F(QueueingTest, RowsHoldOnQueueSizedBoxes) {
  struct Case {
    const char *expression;
    double lo1, hi1, lo2, hi2;
  } cases[] = {
      {"x1 x2 PEL", 1, 6, 2, 10},    {"x1 x2 PEL", 0.5, 2, 1, 3},     {"x1 x2 PEB", 0.5, 2, 3, 8},
      {"x1 x2 PEB", 2, 9, 10, 30},   {"x1 x2 PEB", 1, 3, 2, 5},       {"x1 6 PEB", 1, 5, 0, 1},
      {"3 x2 PEB", 0, 1, 3.5, 12},   {"x1 x2 PPS", 1, 5, 0, 10},      {"x1 x2 PPS", 8, 9, 0, 20},
      {"4 x2 PPS", 0, 1, 0.5, 12},   {"x1 x2 PEL", -2, 5e-7, 1, 4},   {"x1 x2 PPS", 0, 3, 2.5, 3.5},
      {"x1 x2 PEL", 1, 3, 2.2, 2.8}, {"x1 x2 PEB", 0.5, 1, 2.2, 2.8},
  };
  for (const Case &c : cases) {
    int32_t first = 0;
    EXPECT_EQ(checked(c.expression, c.lo1, c.hi1, c.lo2, c.hi2, &first), "")
        << c.expression << " [" << c.lo1 << ", " << c.hi1 << "] x [" << c.lo2 << ", " << c.hi2
        << "]";
  }
}

TEST_F(QueueingTest, BoundsAreTheEnclosure) {
  struct Case {
    const char *expression;
    double lo2, hi2;
    double lower, upper;
  } cases[] = {
      {"2 x2 PEL", 1, 3, 0.2105263157894737, 0.6666666666666666},     // B(3, 2), B(1, 2)
      {"1 x2 PEB", 2, 4, 0.020408163265306124, 0.33333333333333337},  // C(4, 1), C(2, 1)
      {"3 x2 PPS", 2, 5, 0.42319008112684353, 0.9160820579686966},    // P(X <= 2), P(X <= 5)
  };
  for (const Case &c : cases) {
    int32_t first = 0;
    EXPECT_EQ(checked(c.expression, 0, 1, c.lo2, c.hi2, &first), "") << c.expression;
    EXPECT_NEAR(vars().lower[8], c.lower, 1e-12 * c.lower) << c.expression;
    EXPECT_NEAR(vars().upper[8], c.upper, 1e-12 * c.upper) << c.expression;
  }
}

TEST_F(QueueingTest, OneStepOfAContinuousCountAtTheLowestLoad) {
  // The chord of PEL(1, s) over s in [2.2, 2.8] is exact at the load 1 only: as an equality it
  // would cut off every load above 1.
  int32_t first = 0;
  EXPECT_EQ(checked("x1 x2 PEL", 1, 3, 2.2, 2.8, &first), "");
  EXPECT_EQ(rows_of_type(first, 'E'), 1) << rows_from(first);  // the check's own definition
  EXPECT_GE(rows_of_type(first, 'G'), 1) << rows_from(first);
  // With the load a number the chord is exact: the same line below and above.
  EXPECT_EQ(checked("2 x2 PEL", 0, 1, 2.2, 2.8, &first), "");
  EXPECT_EQ(rows_of_type(first, 'G'), 1) << rows_from(first);
  EXPECT_EQ(rows_of_type(first, 'L'), 1) << rows_from(first);
}

TEST_F(QueueingTest, BusyProbabilityBelowAndAcrossTheBusyShare) {
  // Wholly below the servers: r - s <= 0 first, then the ratio rows and the others.
  int32_t first = 0;
  EXPECT_EQ(checked("x1 x2 PEB", 0.5, 1.5, 2, 5, &first), "");
  EXPECT_EQ(dense(1, first), "x1 x2 -");
  EXPECT_EQ(list(1)->row_type[first], 'L');
  EXPECT_GE(rows_of_type(first, 'G'), 1);
  // A box that holds loads at or above 0.99999 s (the value 1 there): the graph point (3, 2)
  // breaks r - s <= 0, so only the widened ratio rows are written.
  EXPECT_EQ(checked("x1 x2 PEB", 1, 3, 2, 5, &first), "");
  const std::string rows = rows_from(first);
  EXPECT_EQ(rows.find("x1 x2 - L"), std::string::npos) << rows;
  EXPECT_EQ(rows_of_type(first, 'L'), 2) << rows;
  EXPECT_EQ(rows_of_type(first, 'G'), 0) << rows;
  // The ratio rows' conditions: none for slo = 0, only the first for rlo = 0.
  struct Case {
    double rlo, rhi, slo, shi;
    int ratio_rows;
  } cases[] = {{0.5, 1, 0, 5, 0}, {0, 1, 2, 5, 1}, {0.5, 1, 2, 5, 2}};
  for (const Case &c : cases) {
    renew_model();
    load({"x1 x2 PEB"});
    bound(1, c.rlo, c.rhi);
    bound(2, c.slo, c.shi);
    const int32_t from = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0);
    int ratio = 0;
    for (int32_t r = from; r < list(1)->num_rows; ++r)
      ratio += dense(1, r).rfind("x8 ", 0) == 0 && dense(1, r).find("x2 * +") != std::string::npos;
    EXPECT_EQ(ratio, c.ratio_rows) << c.rlo << ' ' << c.slo << ": " << rows_from(from);
  }
}

TEST_F(QueueingTest, DistributionWithAVariableMean) {
  // P(X <= x) falls as the mean grows: rows at one mean (the start value 3) cut off the graph at
  // the means 1 and 5 of the box.
  int32_t first = 0;
  EXPECT_EQ(checked("x1 x2 PPS", 1, 5, 0, 10, &first), "");
  EXPECT_GE(rows_of_type(first, 'L'), 1);
  EXPECT_GE(rows_of_type(first, 'G'), 1);
  // A constant mean: tangents above and the chord below where the count's range lies at or
  // above m - 1, the reverse at or below it.
  EXPECT_EQ(checked("4 x2 PPS", 0, 1, 3, 9, &first), "");
  EXPECT_EQ(rows_of_type(first, 'G'), 1) << rows_from(first);
  EXPECT_EQ(checked("4 x2 PPS", 0, 1, 0, 3, &first), "");
  EXPECT_EQ(rows_of_type(first, 'L'), 1) << rows_from(first);
  // A constant count: bounds only.
  EXPECT_EQ(checked("x1 4 PPS", 1, 5, 0, 1, &first), "");
  EXPECT_EQ(rows_of_type(first, 'G') + rows_of_type(first, 'L'), 0) << rows_from(first);
}

TEST_F(QueueingTest, ShortcutsDomainRowsAndLevels) {
  struct Case {
    const char *expression;
    double lo1, hi1, lo2, hi2;
    int level;
    const char *walked;
    const char *rows;
  } cases[] = {
      {"x1 0 PEL", 1, 5, 0, 1, 2, "1", ""},
      // PEL(0, 0) is 0: no shortcut where the load's range holds 0.
      {"x1 0 PEL", 0, 5, 0, 1, 2, "x8", ""},
      {"x1 0 PEB", 1, 5, 0, 1, 2, "1", ""},
      {"0 x2 PEL", 0, 1, 1, 5, 2, "0", ""},
      {"0 x2 PEB", 0, 1, 1, 5, 12, "0", ""},
      {"x1 x1 PEB", 1, 5, 0, 1, 2, "1", ""},
      // PEB(0, 0) is 0: no shortcut where the range holds 0.
      {"x1 x1 PEB", 0, 5, 0, 1, 2, "x8", ""},
      {"x1 x1 PEL", 1, 5, 0, 1, 2, "x8", ""},
      // No shortcut for PPS: its enclosure decides (all mass at 0 for the mean 0).
      {"0 x2 PPS", 0, 1, 1, 5, 2, "1", ""},
      {"x1 0 PPS", 1, 5, 0, 1, 2, "x8", ""},
      // A load wholly below 0 has the enclosure 0 (the interpreter's value at load 0).
      {"x1 x2 PEL", -3, -1, 1, 5, 2, "0", ""},
      {"x1 x2 PEL", 1, 3, 2, 5, 1, "x8", "x1 x2 PEL x8 - E"},
      {"x1 x2 PEB", 0.5, 1, 2, 5, 3, "x8", ""},
      {"x1 x2 PEB", 0.5, 1, 2, 5, 14, "x8", ""},
      {"x1 3 PEL", 1, 5, 0, 1, 2, "x8", ""},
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
  }
}

TEST_F(QueueingTest, DomainRowsForAVariableDefinedEarlier) {
  // The variable of the first occurrence stands for the second one in a box where an operand
  // lies below 0: the row operand >= 0 alone, for the first such operand.
  struct Case {
    const char *expression;
    double lo1, hi1, lo2, hi2;
    const char *rows;
  } cases[] = {
      {"x1 x2 PEL", -3, -1, 1, 5, "x1 G"},
      {"x1 x2 PEB", -3, -1, -5, -2, "x1 G"},
      {"x1 x2 PPS", 1, 3, -3, -1, "x2 G"},
      {"x1 x2 PPS", -3, 3, -3, -1, "x2 G"},
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression, c.expression});
    bound(1, 1, 3);
    bound(2, 2, 6);
    ASSERT_EQ(walk(0, 1), 0);
    bound(1, c.lo1, c.hi1);
    bound(2, c.lo2, c.hi2);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(1, 2), 0) << c.expression;
    EXPECT_EQ(dense(1, 1), "x8") << c.expression;
    EXPECT_EQ(rows_from(first), c.rows) << c.expression;
  }
}

TEST_F(QueueingTest, StartValuesAndBoundsPutBack) {
  for (const char *e : {"x1 x2 PEL", "x1 x2 PEB", "x1 x2 PPS"}) {
    renew_model();
    load({e});
    bound(1, 0.5, 1.5);
    bound(2, 2, 6);
    vars().start[1] = 7;  // outside its range
    ASSERT_EQ(walk(0, 2), 0) << e;
    EXPECT_EQ(vars().start[1], 7) << e;
    EXPECT_EQ(vars().start[2], 4) << e;
    EXPECT_EQ(vars().lower[1], 0.5) << e;
    EXPECT_EQ(vars().upper[1], 1.5) << e;
  }
}

TEST_F(QueueingTest, CountsPutBackWhenMemoryRunsOut) {
  for (const char *text : {"x1 x2 PEL", "x1 x2 PEB", "x1 x2 PPS", "x1 x2 + x5 PEB"}) {
    for (int level : {1, 2}) {
      EXPECT_GT(refused_walks(text, level,
                              [this] {
                                bound(1, 0.5, 1.5);
                                bound(2, 2, 6);
                              }),
                0)
          << text << " level " << level;
    }
  }
}

}  // namespace
