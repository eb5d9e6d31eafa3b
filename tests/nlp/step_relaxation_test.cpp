// The relaxation of the step functions INT, FLOOR and SIGN: the rows hold on the graph over
// random boxes; the rows of each case word for word; the points just short of a step and the
// points the interpreter snaps to a whole number are admitted, points off the steps are not;
// constant results, the defining row of level 1, the reduced levels; the counts put back when
// memory runs out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/relax_routine_fixture.h"

namespace {

struct StepTest : RelaxRoutineTest {
  // Defining rows for the split parts of a sign over x1 (the last five variables: bneg, bpos,
  // zero, xneg, xpos); the indicators are left to the enumeration.
  void define_sign_parts() {
    const int32_t n = vars().count;
    const std::string zero = "x" + std::to_string(n - 3), xneg = "x" + std::to_string(n - 2),
                      xpos = "x" + std::to_string(n - 1);
    append_row("x1 ABS x1 + 0.5 * " + xpos + " -", 'E');
    append_row("x1 ABS x1 - 0.5 * " + xneg + " -", 'E');
    append_row("1 x1 SIGN ABS - " + zero + " -", 'E');
  }
  // Whether the rows from `first` admit x1 = x, x8 = y for some 0-1 values of the binaries from
  // x9 on (the sign's split parts set from x).
  bool admits(int32_t first, double x, double y) {
    std::vector<int32_t> binaries;
    for (int32_t j = 9; j < vars().count; ++j)
      if (vars().types[j] == 'B') binaries.push_back(j);
    const bool sign = vars().count == 14;
    for (size_t mask = 0; mask < (size_t{1} << binaries.size()); ++mask) {
      std::vector<double> p(static_cast<size_t>(vars().count), 0.0);
      p[1] = x;
      p[8] = y;
      for (size_t k = 0; k < binaries.size(); ++k) p[binaries[k]] = (mask >> k) & 1;
      if (sign) {
        p[11] = x == 0 ? 1 : 0;
        p[12] = x < 0 ? -x : 0;
        p[13] = x > 0 ? x : 0;
      }
      if (holds(first, p)) return true;
    }
    return false;
  }
  // Every row from `first` holds at p within 1e-15: the margins in question are of the order of
  // the interpreter's tolerance, far below the oracle's.
  bool holds(int32_t first, const std::vector<double> &p) {
    const InstructionList *rows = list(1);
    for (int32_t r = first; r < rows->num_rows; ++r) {
      double v = 0;
      if (!relaxation_oracle::value_at(model, rows->row_begin[r], rows->row_end[r], p, &v))
        return false;
      const char t = rows->row_type[r];
      if ((t == 'E' && std::fabs(v) > 1e-15) || (t == 'L' && v > 1e-15) || (t == 'G' && v < -1e-15))
        return false;
    }
    return true;
  }
  // Loads `expression` with x1 in [lo, hi] and walks it at `level`; the first relaxation row.
  int32_t relax(const std::string &expression, double lo, double hi, int level = 2) {
    renew_model();
    load({expression});
    bound(1, lo, hi);
    const int32_t first = list(1)->num_rows;
    EXPECT_EQ(walk(0, level), 0) << expression;
    return first;
  }
};

TEST_F(StepTest, RowsHoldOnTheGraphOfRandomBoxes) {
  for (const char *e : {"x1 INT", "x1 FLOOR", "x3 INT", "x3 FLOOR", "x1 x2 + INT", "x1 x2 + FLOOR",
                        "x3 x2 - FLOOR"})
    EXPECT_EQ(check_random_boxes(e, 40, 31), "");
  // The split parts of a sign need their own definitions (rows only at level 2).
  EXPECT_EQ(check_random_boxes("x1 SIGN", 40, 32,
                               [&](int32_t) {
                                 if (vars().count == 14) define_sign_parts();
                               }),
            "");
}

TEST_F(StepTest, IntegerPartRoundingDown) {
  const int32_t first = relax("x1 INT", -2.5, 3.5);
  EXPECT_EQ(dense(1, 0), "x8");
  EXPECT_EQ(vars().types[8], 'I');
  EXPECT_EQ(vars().lower[8], -3);
  EXPECT_EQ(vars().upper[8], 3);
  // y <= x + tol (the interpreter's snap at magnitude 3.5) and y >= x - 1.
  EXPECT_EQ(rows_from(first), "x8 x1 - 1.1e-14 - L; x8 x1 - 1 + G");
  struct Point {
    double x, y;
    bool admitted;
  } points[] = {
      {-2.5, -3, true},      {3, 3, true},    {3, 2, true},  // the step's own point, on both sides
      {2.99999995, 2, true},  // the interpreter's INT is 2 (a margin of 1e-7 cut it off)
      {3 - 1e-14, 3, true},   // snapped to 3 by the interpreter
      {2.5, 3, false},       {2.5, 1, false}, {-2.5, -2, false},
  };
  for (const Point &p : points) EXPECT_EQ(admits(first, p.x, p.y), p.admitted) << p.x << ' ' << p.y;
}

TEST_F(StepTest, FloorRowsByTheOperandsSign) {
  EXPECT_EQ(rows_from(relax("x1 FLOOR", 0, 5)), "x8 x1 - 1.1e-14 - L; x8 x1 - 1 + G");
  EXPECT_EQ(rows_from(relax("x1 FLOOR", -5, 0)), "x8 x1 - 1.1e-14 + G; x8 x1 - 1 - L");
  const int32_t first = relax("x1 FLOOR", -5, 5);
  EXPECT_EQ(rows_from(first),
            "x9 x10 + 1 - E; x8 x1 - 1 + G; x8 x1 - 1 - L; x8 -5 x9 * - G; "
            "x8 x1 - -5 x9 * + 1.1e-14 - L; x8 5 x10 * - L; x8 x1 - 5 x10 * + 1.1e-14 + G");
  struct Point {
    double x, y;
    bool admitted;
  } points[] = {
      {-2.5, -2, true},        {2.5, 2, true},        {0, 0, true},
      {-2.99999995, -2, true}, {2.99999995, 2, true}, {-3 + 1e-14, -3, true},
      {-2.5, -3, false},       {2.5, 3, false},       {0.5, -1, false},
  };
  for (const Point &p : points) EXPECT_EQ(admits(first, p.x, p.y), p.admitted) << p.x << ' ' << p.y;
  // A result interval of one number.
  relax("x1 FLOOR", -0.5, 0.5);
  EXPECT_EQ(dense(1, 0), "0");
  EXPECT_EQ(vars().count, kVars);
}

TEST_F(StepTest, SignSplitsTheOperand) {
  relax("x1 SIGN", 2, 7);
  EXPECT_EQ(dense(1, 0), "1");
  int32_t first = relax("x1 SIGN", -4, 6);
  EXPECT_EQ(vars().count, 14);
  EXPECT_EQ(std::string(vars().types + 8, 6), "IBBCCC");
  EXPECT_EQ(rows_from(first),
            "x1 x12 + x13 - E; x8 x9 + x10 - E; x9 x10 + x11 + 1 - E; x12 4 x9 * - L; "
            "x13 6 x10 * - L");
  struct Point {
    double x, y;
    bool admitted;
  } points[] = {{-3, -1, true},    {0, 0, true},  {5, 1, true},   {1e-9, 1, true},
                {-1e-9, -1, true}, {5, 0, false}, {-3, 1, false}, {2, -1, false}};
  for (const Point &p : points) EXPECT_EQ(admits(first, p.x, p.y), p.admitted) << p.x << ' ' << p.y;
  first = relax("x1 SIGN", 0, 6);
  EXPECT_EQ(vars().upper[12], 0);  // no negative part
  EXPECT_EQ(list(1)->num_rows - first, 5);
  first = relax("x1 SIGN", -1e11, 1);
  EXPECT_EQ(list(1)->num_rows, first);
  EXPECT_EQ(vars().count, kVars + 1);
}

TEST_F(StepTest, LevelsOneAndThree) {
  for (const char *e : {"x1 INT", "x1 FLOOR", "x1 SIGN"}) {
    int32_t first = relax(e, -4, 6, 1);
    EXPECT_EQ(rows_from(first), std::string(e) + " x8 - E");
    EXPECT_EQ(vars().types[8], 'I') << e;
    for (int level : {3, 13}) {
      first = relax(e, -4, 6, level);
      EXPECT_EQ(dense(1, 0), "x8") << e;
      EXPECT_EQ(list(1)->num_rows, first) << e << ' ' << level;
    }
  }
}

TEST_F(StepTest, CountsPutBackWhenMemoryRunsOut) {
  for (const char *text : {"x1 FLOOR", "x1 x2 + SIGN", "x1 INT"}) {
    for (int level : {1, 2}) {
      EXPECT_GT(refused_walks(text, level, [this] { bound(1, -3, 4); }), 0)
          << text << " level " << level;
    }
  }
}

}  // namespace
