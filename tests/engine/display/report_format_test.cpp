// The shared report services: the number field FMTNUM, the title line, whether the stored
// solution may be reported, the text tidiers and the name filter of the solution report.
#include "engine/display/report_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/model_text.h"
#include "engine/solve/solution_report.h"
#include "engine/solve/solve_status.h"
#include "tests/engine/solve/solved_model.h"

namespace {

// One call of FMTNUM: value, width and align are handed over by address, and field is the exact
// text expected in the first width characters.
struct FieldCase {
  double value;
  int32_t width;
  int32_t align;
  const char *field;  // nullptr: FMTNUM refuses and leaves the field alone
};

// PRECIS 7 and CUTOFF 1e-9, the defaults.
TEST(Fmtnum, WritesGeneralFieldsRightJustified) {
  TestEngine e(4096);
  // The narrowest field is PRECIS + 7 = 14 characters: sign, leading zero, point, seven digits and
  // a four-character exponent, so 13 is refused and 14 is just enough. With align 1 a number
  // without an exponent ends in four blanks, the room an exponent would take, which keeps the last
  // digits of a column in line; align 0 pushes the number to the right edge.
  const FieldCase cases[] = {
      {1234.5, 13, 1, nullptr},  // narrower than PRECIS + 7
      {1234.5, 20, 1, "        1234.500    "},
      {1234.5, 20, 0, "            1234.500"},
      {0.09999999996, 20, 1, "       0.1000000    "},  // rounds up into fixed notation
      {0.0999999949, 20, 1, "       0.9999999E-01"},
      {-12345678.0, 20, 1, "      -0.1234568E+08"},
      {12345678.0, 14, 0, " 0.1234568E+08"},
      {-0.5, 14, 1, "-0.5000000    "},
      {1e-12, 20, 1, "        0.000000    "},  // within CUTOFF of zero
      {-1e-12, 20, 1, "        0.000000    "},
      {std::numeric_limits<double>::quiet_NaN(), 20, 1, "        0.000000    "},
      {1e100, 20, 0, "       0.1000000+101"},  // three exponent digits take the letter's place
      {0.0, 14, 1, "  0.000000    "},
  };
  for (const FieldCase &c : cases) {
    SCOPED_TRACE(c.value);
    // The buffer is four characters longer than the widest case, so a write past the width would
    // replace a '#'.
    std::string field(24, '#');
    const bool done = FMTNUM(e.tpo, &c.value, field.data(), &c.width, &c.align);
    if (c.field == nullptr) {
      EXPECT_FALSE(done);
      EXPECT_EQ(field, std::string(24, '#'));
    } else {
      EXPECT_TRUE(done);
      EXPECT_EQ(field.substr(0, static_cast<size_t>(c.width)), c.field);
      EXPECT_EQ(field.substr(static_cast<size_t>(c.width)), std::string(24 - c.width, '#'));
    }
  }
}

TEST(Fmtnum, FollowsThePrecisionAndTheTolerance) {
  TestEngine e(4096);
  e.tpo->PRECIS = 3;
  e.tpo->CUTOFF = 0.01;
  // Zero is written with PRECIS - 1 decimals, hence 0.00 below, and 1234 has four digits before
  // the point, more than PRECIS 3 can show, hence the exponent form.
  const int32_t width = 12;
  const int32_t aligned = 1;
  std::string field(12, '#');
  double value = 2.0 / 3.0;
  ASSERT_TRUE(FMTNUM(e.tpo, &value, field.data(), &width, &aligned));
  EXPECT_EQ(field, "   0.667    ");
  value = 0.005;
  ASSERT_TRUE(FMTNUM(e.tpo, &value, field.data(), &width, &aligned));
  EXPECT_EQ(field, "    0.00    ");
  value = 1234.0;
  ASSERT_TRUE(FMTNUM(e.tpo, &value, field.data(), &width, &aligned));
  EXPECT_EQ(field, "   0.123E+04");
}

TEST(TextTidiers, ZeroExponentsDisappearAndTextsJustify) {
  // Four blanks replace each E+00 instead of the text closing up, so it keeps its 18 characters
  // and what follows stays in its column.
  std::string text = "1.5E+00 2E+001E+00";
  int32_t length = 17;  // the last "E+00" starts in position 15, past length - 3
  NOEXPZERO(text.data(), &length);
  EXPECT_EQ(text, "1.5     2    1E+00");

  // The length goes both ways: 9 in, 4 out. The blank inside AB C is kept and counted.
  std::string left = "   AB C  ";
  length = 9;
  LJUSTIFY(left.data(), &length);
  EXPECT_EQ(left, "AB C     ");
  EXPECT_EQ(length, 4);
  // A text of blanks keeps its length of 4 rather than coming back with 0, so the length alone
  // does not tell that it is blank.
  std::string blank = "    ";
  length = 4;
  LJUSTIFY(blank.data(), &length);
  EXPECT_EQ(length, 4);

  // The field is the first 8 of the 10 characters: the text moves three places to its right end
  // and the last two blanks stay untouched.
  std::string right = "X( 1)     ";
  const int32_t width = 8;
  RJUSTIFY(right.data(), &width);
  EXPECT_EQ(right, "   X( 1)  ");
  std::string empty = "   ";
  const int32_t three = 3;
  RJUSTIFY(empty.data(), &three);
  EXPECT_EQ(empty, "   ");
}

// A pattern without parentheses matches the bare name and its elements; one with indices must give
// them in full, so X( 2) does not select X( 2, B). Letter case and blanks make no difference.
TEST(NameMatch, APatternSelectsANameOrAllElementsOfAnAttribute) {
  const struct {
    const char *pattern;
    const char *name;
    bool matches;
  } cases[] = {
      {"x", "X", true},
      {"x", "X( 1)", true},
      {"x", "X( 2, B)", true},
      {"x", "XY", false},
      {"x", "XX( 1)", false},
      {"X( 2, b)", "X( 2, B)", true},
      {"x(2,b)", "X( 2, B)", true},
      {"X( 2)", "X( 2, B)", false},
      {"", "ANY", true},
      {"x", "", false},
      {" x ", "  X", true},
      {"XY", "X", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    const auto pattern_length = static_cast<int32_t>(std::string(c.pattern).size());
    const auto name_length = static_cast<int32_t>(std::string(c.name).size());
    // Starting from 7, which is neither answer, exposes a call that leaves the result unset.
    int32_t result = 7;
    NAMEMATCH(c.pattern, c.name, &pattern_length, &name_length, &result);
    EXPECT_EQ(result, c.matches ? -1 : 0);
  }
}

class TitleLine : public SolvedModelTest {
 protected:
  // The capture must exist before SHOWTITLE is called, since it is what puts the temporary file
  // into OUTUNIT; its destructor restores the old unit.
  std::vector<std::string> title(int32_t mode) {
    OutputCapture out(tpo);
    SHOWTITLE(work, tpo, &tpo->OUTUNIT, &mode);
    return out.lines();
  }
};

TEST_F(TitleLine, IsCutSoThatTheWholeLineFitsTheWidth) {
  const std::string long_title(100, 'T');
  generate({"TITLE " + long_title + ";", "MAX = X;", "X <= 1;", "END"});
  // Modes 1 and 2 put 15 characters before the title, which leaves 80 - 15 = 65; mode 3 puts 7
  // before it and a semicolon after it, which leaves 72.
  tpo->LINLEN = 80;
  EXPECT_EQ(title(1), (std::vector<std::string>{"  Model Title: " + long_title.substr(0, 65)}));
  EXPECT_EQ(title(2), (std::vector<std::string>{" NAME          " + long_title.substr(0, 65)}));
  EXPECT_EQ(title(3), (std::vector<std::string>{" TITLE " + long_title.substr(0, 72) + ";"}));
}

TEST_F(TitleLine, NothingWithoutATitle) {
  generate({"MAX = X;", "X <= 1;", "END"});
  for (int32_t mode : {1, 2, 3}) EXPECT_TRUE(title(mode).empty()) << mode;
}

class Reportable : public SolvedModelTest {
 protected:
  int32_t reportable() {
    int32_t result = 7;
    TSTOPT(work, tpo, &result);
    return result;
  }
};

TEST_F(Reportable, OnlyWhileTheModelTextIsTheSolvedOne) {
  generate({"MAX = X;", "X <= 1;", "END"});
  EXPECT_EQ(reportable(), 0);  // nothing solved yet
  solved(kStatusOptimal, 1.0);
  EXPECT_EQ(reportable(), -1);
  ASSERT_EQ(appendModelLine(work, tpo, "! a comment;"), TextStatus::kDone);
  EXPECT_EQ(reportable(), 0);
  // Dropping the added comment brings the solved text back, and with it the answer -1: the text
  // itself is compared, so an edit that is undone does no lasting harm.
  keepModelLines(tpo, tpo->NLINES - 1);
  EXPECT_EQ(reportable(), -1);
}

TEST_F(Reportable, DependsOnTheStatusAndTheObjective) {
  generate({"MAX = X;", "X <= 1;", "END"});
  solved(kStatusOptimal, 1.0);
  const struct {
    int32_t status;
    bool with_objective;
    int32_t result;
  } cases[] = {{1, true, -1}, {8, true, -1}, {10, true, -1}, {5, true, 0}, {5, false, -1},
               {3, true, 0},  {4, true, 0},  {12, true, 0},  {2, true, 0}};
  // Kept because the loop overwrites OBJROW, where 0 means no objective. Status 5 is the one tried
  // both ways: it is reportable just when there is no objective.
  const int32_t objective_row = tpo->OBJROW;
  for (const auto &c : cases) {
    tpo->SOLVSTAT = c.status;
    tpo->OBJROW = c.with_objective ? objective_row : 0;
    EXPECT_EQ(reportable(), c.result) << c.status << " " << c.with_objective;
  }
}

// The derivative of a row by a forward difference at the stored solution; the variable keeps its
// value whether the row can be evaluated or not.
TEST_F(Reportable, RowDerivativesByForwardDifference) {
  generate(
      {"MAX = 20 * A + 30 * C + D;", "[LABOR] A + 2 * C <= 120;", "[LOGS] @LOG(D) <= 1;", "END"},
      false);
  setVariable("A", 60.0);
  setVariable("C", 30.0);
  setVariable("D", -1.0);
  solved(kStatusOptimal, 2100.0);
  double derivative = 0.0;
  int32_t status = -1;
  const int32_t labor = row("LABOR");
  const int32_t c = variable("C");
  FDROWDERIV(work, tpo, &labor, &c, &derivative, &status);
  EXPECT_EQ(status, kDerivativeDone);
  EXPECT_NEAR(derivative, 2.0, 1e-9);
  EXPECT_EQ(getBlkDbl(work, tpo, tpo->VARPRIMAL, c), 30.0);

  // D is -1, where the logarithm is undefined, so the row cannot be evaluated and the status has
  // to say so.
  const int32_t logs = row("LOGS");
  const int32_t d = variable("D");
  FDROWDERIV(work, tpo, &logs, &d, &derivative, &status);
  EXPECT_EQ(status, kDerivativeFailed);
  EXPECT_EQ(getBlkDbl(work, tpo, tpo->VARPRIMAL, d), -1.0);
}

}  // namespace
