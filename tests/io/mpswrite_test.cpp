// The MPS writer: the number texts of both layouts, whole files of a small model in fixed and
// free format, the remark blocks of a maximization, default names, names that a layout cannot
// carry, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/mpswrite.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"
#include "tests/support/mps_test_files.h"
#include "zunka.h"

namespace {

using mpstest::append_log_line;
using mpstest::file_text;
using zktest::TempFolder;

// The return value is turned into a std::string before the local buffer goes out of scope, so
// callers can keep the result.
std::string free_text(double value) {
  char text[kMpsNumberBytes];
  return mpswrite_format_number(value, text);
}

std::string fixed_text(double value) {
  char text[kMpsNumberBytes];
  return mpswrite_format_fixed_number(value, text);
}

// One value with its expected text in each layout. The free text aims at 22 characters and an
// uppercase exponent mark, the fixed one at the 12 columns of a number field and a lowercase mark.
struct NumberCase {
  double value;
  const char *free;
  const char *fixed;
};

const NumberCase kNumbers[] = {
    {1, "1", "1"},
    {-3, "-3", "-3"},
    {100, "100", "100"},
    {0, "0", "0"},
    {2.5, "2.5", "2.5"},
    {0.1, "0.10000000000000000555", "0.1"},
    {1.23456789, "1.23456788999999989009", "1.23456789"},
    {0.001, "1.00000000000000002E-3", "0.001"},
    {-0.001, "-1.0000000000000000E-3", "-0.001"},
    {1e22, "1E22", "1e22"},
    {1e30, "1.00000000000000002E30", "1e30"},
    {1e-10, "1.0000000000000000E-10", "1e-10"},
    {1.0 / 3.0, "0.33333333333333331483", ".33333333333"},
    {-2.0 / 3.0, "-0.6666666666666666297", "-.6666666667"},
    {123456789012345.0, "123456789012345", "1.2345679e14"},
    {1234567.125, "1234567.125", "1234567.125"},
};

TEST(MpsWriterNumbers, FreeAndFixedTextsOfTheTable) {
  for (const NumberCase &c : kNumbers) {
    EXPECT_EQ(free_text(c.value), c.free) << c.value;
    EXPECT_EQ(fixed_text(c.value), c.fixed) << c.value;
  }
}

TEST(MpsWriterNumbers, FreeTextsGiveEveryValueBackExactly) {
  // Negative values with three-digit exponents do not fit 17 digits into 22 characters.
  const double values[] = {-1.2345678901234567e-300, -9.87654321098765e+200, 5e-324,
                           -2.2250738585072014e-308, 1.7976931348623157e308};
  // The values include the smallest subnormal and the largest finite double, the two ends of the
  // range. Parsing the text must give back the identical double, not a near one.
  for (double v : values) {
    std::string text = free_text(v);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
  // This text has 24 characters: the free layout gives up its usual width of 22 rather than lose
  // one of the 17 digits. The last digit is 8 and not the 7 of the literal, yet both texts name
  // the same double.
  EXPECT_EQ(free_text(-1.2345678901234567e-300), "-1.2345678901234568E-300");
}

TEST(MpsWriterNumbers, FixedTextsKeepTheDigitsThatFitTwelveColumns) {
  struct Case {
    double value;
    const char *text;
  };
  // The first text uses all 12 columns and has room for only five digits. In the third, four
  // decimals fit, and .7890 loses its trailing zero. In the fourth, eight digits fit, so rounding
  // carries 9.99999999e99 over to 1e100, and the exponent grows by a digit.
  const Case cases[] = {{-1.2345678901234567e-300, "-1.2346e-300"},
                        {1.0 / 7.0, ".14285714286"},
                        {-123456.78901234, "-123456.789"},
                        {9.99999999e99, "1e100"},
                        {-0.000123456789123, "-.0001234568"}};
  for (const Case &c : cases) EXPECT_EQ(fixed_text(c.value), c.text) << c.value;
}

// The small model of the file tests:
//   rows lim (L, 4), dem (G, 1), bal (E, 0); objective "cost" with constant 7
//   x: cost 1,    lim 1, dem 2           [0, inf]
//   y: cost -2.5, lim 1.23456789, bal -1 [-inf, 5]
//   z: integer,   dem 1                  [1, 10]
//   w: binary,    cost 3, no entries
//   f: bal 0.1                           free
//   g: no entries, cost 0                [2, 2]
LpData small_model(int sense) {
  // The matrix is stored by columns: column j owns the entries from begins[j] up to begins[j + 1].
  // For y that is 2 to 4, the values 1.23456789 in row 0 and -1 in row 2. Equal neighbours, as the
  // 5, 5 of w, mean a column without entries. A change to one entry has to keep begins, values and
  // rows in step.
  LpData lp;
  lp.m = 3;
  lp.n = 6;
  lp.sense = sense;
  lp.constant = 7;
  lp.costs = {1, -2.5, 0, 3, 0, 0};
  lp.rhs = {4, 1, 0};
  lp.types = "LGE";
  lp.begins = {0, 2, 4, 5, 5, 6, 6};
  lp.values = {1, 2, 1.23456789, -1, 1, 0.1};
  lp.rows = {0, 1, 0, 2, 1, 2};
  lp.lower = {0, -1e30, 1, 0, -1e30, 2};
  lp.upper = {1e30, 5, 10, 1, 1e30, 2};
  return lp;
}

// Each test starts with an empty model from the base fixture and fills it through load. A test
// that writes without loading first sees the refusal for a model without data.
struct MpsWriterTest : ModelFixture {
  void load(int sense, bool named) {
    ASSERT_EQ(small_model(sense).load(model), 0);
    // One letter per column, in column order: z is integer and w binary. The types go in after the
    // linear data, which sets the number of columns.
    ASSERT_EQ(ZKloadVarType(model, "CCIBCC"), 0);
    if (!named) return;
    const char *rows[] = {"lim", "dem", "bal"};
    const char *cols[] = {"x", "y", "z", "w", "f", "g"};
    // No name is given for the bound set, which is why the expected files show BND1 there, while
    // the right-hand side carries the given name rhs.
    ASSERT_EQ(ZKloadNameData(model, "SMALL", "cost", "rhs", nullptr, nullptr,
                             const_cast<char **>(rows), const_cast<char **>(cols), nullptr),
              0);
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Every call
  // writes to the same path, so a later write replaces the earlier file.
  std::string write(int format) {
    std::string path = dir.path() + "/out.mps";
    EXPECT_EQ(ZKwriteMPSFile(model, path.c_str(), format), 0);
    return file_text(path);
  }
  TempFolder dir;
};

// Several lines hold a rule of the writer. The constant 7 appears on the objective's RHS line as
// -7, and the zero right-hand side of bal is left out. Column g has neither entries nor a cost,
// but still gets a line with cost 0, without which the column would be missing from the section.
// Only z stands between integer markers, since the BV bound already makes w binary. The default
// bounds of x need no line.
const char kSmallFree[] =
    "NAME           SMALL\n"
    "ROWS\n"
    " N  cost\n"
    " L  lim\n"
    " G  dem\n"
    " E  bal\n"
    "COLUMNS\n"
    "    x  cost  1\n"
    "    x  lim  1\n"
    "    x  dem  2\n"
    "    y  cost  -2.5\n"
    "    y  lim  1.23456788999999989009\n"
    "    y  bal  -1\n"
    "    INT0000B  'MARKER'                 'INTORG'\n"
    "    z  dem  1\n"
    "    INT0000E  'MARKER'                 'INTEND'\n"
    "    w  cost  3\n"
    "    f  bal  0.10000000000000000555\n"
    "    g  cost  0\n"
    "RHS\n"
    "    rhs       cost  -7\n"
    "    rhs       lim  4\n"
    "    rhs       dem  1\n"
    "BOUNDS\n"
    " MI BND1      y\n"
    " UP BND1      y  5\n"
    " LO BND1      z  1\n"
    " UP BND1      z  10\n"
    " BV BND1      w\n"
    " FR BND1      f\n"
    " FX BND1      g  2\n"
    "ENDATA\n";

// The same model in fixed columns: numbers end in column 36 or 61, and matrix entries go two to a
// line. The cost keeps a line of its own, so x takes one line for cost and one for lim and dem
// together.
const char kSmallFixed[] =
    "NAME          SMALL\n"
    "ROWS\n"
    " N  cost\n"
    " L  lim\n"
    " G  dem\n"
    " E  bal\n"
    "COLUMNS\n"
    "    x         cost                 1\n"
    "    x         lim                  1   dem                  2\n"
    "    y         cost              -2.5\n"
    "    y         lim         1.23456789   bal                 -1\n"
    "    INT0000B  'MARKER'                 'INTORG'\n"
    "    z         dem                  1\n"
    "    INT0000E  'MARKER'                 'INTEND'\n"
    "    w         cost                 3\n"
    "    f         bal                0.1\n"
    "    g         cost                 0\n"
    "RHS\n"
    "    rhs       cost                -7\n"
    "    rhs       lim                  4\n"
    "    rhs       dem                  1\n"
    "BOUNDS\n"
    " MI BND1      y\n"
    " UP BND1      y                    5\n"
    " LO BND1      z                    1\n"
    " UP BND1      z                   10\n"
    " BV BND1      w\n"
    " FR BND1      f\n"
    " FX BND1      g                    2\n"
    "ENDATA\n";

// Formats 0 and 2 must give the same bytes, and so must 1 and 7: the lowest bit picks the layout,
// and the higher bits leave the written file as it is.
TEST_F(MpsWriterTest, FreeAndFixedFilesOfASmallModel) {
  load(1, true);
  EXPECT_EQ(write(0), kSmallFree);
  EXPECT_EQ(write(2), kSmallFree);
  EXPECT_EQ(write(1), kSmallFixed);
  EXPECT_EQ(write(7), kSmallFixed);
}

TEST_F(MpsWriterTest, AnUnnamedModelGetsDefaultNames) {
  load(1, false);
  std::string text = write(0);
  // The text up to the second column is compared whole. Default names are a letter and a
  // seven-digit index counted from 0, so the third row is R0000002. In the free file OBJ is padded
  // on the left to eight characters; in the fixed file below it starts at the beginning of its
  // field.
  EXPECT_EQ(text.substr(0, text.find("    C0000001")),
            "NAME           NO_TITLE\n"
            "ROWS\n"
            " N       OBJ\n"
            " L  R0000000\n"
            " G  R0000001\n"
            " E  R0000002\n"
            "COLUMNS\n"
            "    C0000000       OBJ  1\n"
            "    C0000000  R0000000  1\n"
            "    C0000000  R0000001  2\n");
  EXPECT_NE(text.find("    RHS1           OBJ  -7\n"), std::string::npos);
  EXPECT_NE(text.find(" BV BND1      C0000003\n"), std::string::npos);
  std::string fixed = write(1);
  EXPECT_NE(fixed.find(" N  OBJ\n"), std::string::npos);
  EXPECT_NE(fixed.find("    C0000000  OBJ                  1\n"), std::string::npos);
}

// The opening that all three write styles share; the table in the test adds what differs, up to
// the ROWS line.
const char kRemarkHead[] =
    "NAME           SMALL\n"
    "*****************************************************\n"
    "* REMARK: Generated by ZKwriteMPSFile() routine for \n"
    "* a maximization type problem.\n"
    "*\n";

TEST_F(MpsWriterTest, AMaximizationGetsTheRemarkBlockOfItsWriteStyle) {
  load(-1, true);
  struct Style {
    int style;
    const char *rest;
  };
  // Style 0 writes the sense section as comments, style 1 writes it as live lines, and style 2
  // leaves it out and negates the objective instead.
  const Style styles[] = {
      {0,
       "* If your MPS parser can process the OBJSENSE card,\n"
       "* then uncomment the following two lines by deleting\n"
       "* the '*' characters in front of them, otherwise the\n"
       "* model will be treated as a minimization model.\n"
       "*****************************************************\n"
       "*OBJSENSE     \n"
       "*    MAX      \n"
       "ROWS\n"},
      {1,
       "* If your MPS parser can't process the OBJSENSE card,\n"
       "* then comment out the following two lines by adding\n"
       "* a '*' character in front of them. This will, however,\n"
       "* cause the model to be treated as a minimization model.\n"
       "*****************************************************\n"
       "OBJSENSE\n"
       "    MAX\n"
       "ROWS\n"},
      {2,
       "* The objective coefficients have flipped signs. \n"
       "* Interpret the objective value from the solution of\n"
       "* this model accordingly.\n"
       "*****************************************************\n"
       "ROWS\n"},
  };
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, append_log_line, &log), 0);
  for (const Style &s : styles) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MPS_OBJ_WRITESTYLE, s.style), 0);
    // The log is emptied for each style, or the message of style 0 would still be found when
    // styles 1 and 2 are checked.
    log.clear();
    std::string text = write(0);
    std::string expected = std::string(kRemarkHead) + s.rest;
    EXPECT_EQ(text.substr(0, expected.size()), expected) << s.style;
    // Only the commented-out sense turns the file into a minimization; the log says so.
    EXPECT_EQ(log.find("read as it stands the file is a minimization") != std::string::npos,
              s.style == 0)
        << s.style;
    // With flipped signs the constant has to turn along with the costs. The cost of x goes from 1
    // to -1 and that of y from -2.5 to 2.5. The constant 7 becomes -7, and since the RHS line
    // carries its opposite, the file shows 7.
    bool flipped = s.style == 2;
    EXPECT_NE(text.find(flipped ? "    x  cost  -1\n" : "    x  cost  1\n"), std::string::npos);
    EXPECT_NE(text.find(flipped ? "    y  cost  2.5\n" : "    y  cost  -2.5\n"), std::string::npos);
    EXPECT_NE(text.find(flipped ? "    rhs       cost  7\n" : "    rhs       cost  -7\n"),
              std::string::npos);
  }
}

TEST_F(MpsWriterTest, NamesALayoutCannotCarryFallBackToDefaultNamesOfTheirKind) {
  LpData lp = small_model(1);
  ASSERT_EQ(lp.load(model), 0);
  struct Case {
    const char *what;
    const char *rows[3];
    const char *cols[6];
    int format;
    const char *expected;  // a line of the file
  };
  // A single bad name makes all names of its kind give way. The case of a row named like the
  // objective shows this: the clash is in the second row, yet the expected line is that of the
  // first, whose name a would be fine alone. The other kind keeps its names, as the first case
  // shows with cost next to C0000001. A blank inside a name is refused in the free layout but kept
  // in the fixed one, as the last case shows.
  const Case cases[] = {
      {"a blank inside a free name",
       {"a", "b", "c"},
       {"x", "y z", "z", "w", "f", "g"},
       0,
       "    C0000001  cost  -2.5\n"},
      {"a comment mark starting a free name",
       {"a", "$b", "c"},
       {"x", "y", "z", "w", "f", "g"},
       0,
       " G  R0000001\n"},
      {"a fixed name of nine characters",
       {"a", "b", "c"},
       {"x", "y", "z", "w", "f", "ninechars"},
       1,
       "    C0000005  cost                 0\n"},
      {"two names equal but for trailing blanks",
       {"a", "b", "b  "},
       {"x", "y", "z", "w", "f", "g"},
       0,
       " E  R0000002\n"},
      {"a row named like the objective",
       {"a", "cost", "c"},
       {"x", "y", "z", "w", "f", "g"},
       0,
       " L  R0000000\n"},
      {"an empty name", {"a", "", "c"}, {"x", "y", "z", "w", "f", "g"}, 0, " G  R0000001\n"},
      {"a carriage return inside a free name",
       {"a", "b\r", "b"},
       {"x", "y", "z", "w", "f", "g"},
       0,
       " G  R0000001\n"},
      {"a control character inside a fixed name",
       {"a", "b", "c"},
       {"x", "y\x01", "z", "w", "f", "g"},
       1,
       "    C0000001  cost              -2.5\n"},
      {"trailing blanks dropped",
       {"a     ", "b", "c"},
       {"x", "y", "z", "w", "f", "g"},
       0,
       " L  a\n"},
      {"a fixed name of eight characters with blanks",
       {"a b", "b", "c"},
       {"x", "y", "z", "w", "f", "g"},
       1,
       "    x         a b                  1   b                    2\n"},
  };
  for (const Case &c : cases) {
    // The names are loaded over those of the previous case into the same model, so the data stay
    // and only the names change. The casts are needed because the library takes char ** and the
    // table holds const texts.
    ASSERT_EQ(ZKloadNameData(model, "T", "cost", nullptr, nullptr, nullptr,
                             const_cast<char **>(c.rows), const_cast<char **>(c.cols), nullptr),
              0);
    EXPECT_NE(write(c.format).find(c.expected), std::string::npos) << c.what;
  }
}

TEST_F(MpsWriterTest, RefusalsLeaveNoFile) {
  std::string path = dir.path() + "/none.mps";
  EXPECT_EQ(ZKwriteMPSFile(nullptr, path.c_str(), 0), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteMPSFile(model, nullptr, 0), ZKERR_NULL_POINTER);
  // The model exists but nothing has been loaded into it, which is a different refusal from a null
  // pointer.
  EXPECT_EQ(ZKwriteMPSFile(model, path.c_str(), 0), ZKERR_INFO_NOT_AVAILABLE);
  load(1, true);
  // The full model is loaded by now, but nothing here has produced a reduced one, so the call is
  // refused although its other arguments would do.
  EXPECT_EQ(ZKwriteReducedMPSFile(model, path.c_str(), 0), ZKERR_ERROR_IN_INPUT);
  EXPECT_FALSE(std::filesystem::exists(path));
  // The writer does not create folders, so a path into a missing one fails when the file is
  // opened.
  std::string no_folder = dir.path() + "/missing/out.mps";
  EXPECT_EQ(ZKwriteMPSFile(model, no_folder.c_str(), 0), ZKERR_CANNOT_OPEN_FILE);
  set_query_state(model, -1);  // a callback that forbids queries is running
  EXPECT_EQ(ZKwriteMPSFile(model, path.c_str(), 0), ZKERR_INFO_NOT_AVAILABLE);
  // Puts the normal state back, so that the fixture does not go on with a model that refuses
  // queries.
  set_query_state(model, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MpsWriterTest, AFullDiskIsAnError) {
  load(1, true);
  // This Linux device can be opened, but every write to it fails for lack of space. Buffered
  // output may not report that until it is flushed or closed, so the test covers errors that come
  // after a successful open. Systems without the device skip it.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(ZKwriteMPSFile(model, "/dev/full", 0), ZKERR_CANNOT_OPEN_FILE);
}

TEST_F(MpsWriterTest, BinaryAndIntegerBoundsSurviveTheExtendedRules) {
  // A fixed binary stays binary; an integer column with an infinite upper bound gets PL, since
  // the extended rules would make an integer column without an upper bound binary.
  LpData lp;
  lp.m = 1;
  lp.n = 3;
  lp.costs = {1, 1, 1};
  lp.rhs = {1};
  lp.types = "L";
  lp.begins = {0, 1, 2, 3};
  lp.values = {1, 1, 1};
  lp.rows = {0, 0, 0};
  lp.lower = {1, 2, 0};
  lp.upper = {1, 1e30, 1e30};
  ASSERT_EQ(lp.load(model), 0);
  ASSERT_EQ(ZKloadVarType(model, "BII"), 0);
  std::string text = write(0);
  // BV comes first because it makes the column binary with bounds 0 and 1; the FX line after it
  // then narrows the bounds to 1. In the opposite order BV would widen them again.
  EXPECT_NE(text.find(" BV BND1      C0000000\n FX BND1      C0000000  1\n"), std::string::npos);
  EXPECT_NE(text.find(" LO BND1      C0000001  2\n PL BND1      C0000001\n"), std::string::npos);
  // The lower bound is 0, the default, so PL stands without an LO line, unlike for the column
  // before.
  EXPECT_NE(text.find(" PL BND1      C0000002\n"), std::string::npos);
}

// The reader takes no "INF" text: infinite coefficients, costs and right-hand sides go in as the
// library's infinity, which means the same to every solver.
TEST_F(MpsWriterTest, InfiniteValuesAreWrittenAsTheLibraryInfinity) {
  load(1, true);
  // Entry, cost and right-hand side all belong to column x and row lim, so one column query and
  // one row query read everything back.
  const int col = 0, row = 0;
  const double minus_inf = -HUGE_VAL, plus_inf = HUGE_VAL;
  ASSERT_EQ(ZKmodifyAj(model, col, 1, &row, &minus_inf), 0);
  ASSERT_EQ(ZKmodifyObjective(model, 1, &col, &plus_inf), 0);
  ASSERT_EQ(ZKmodifyRHS(model, 1, &row, &plus_inf), 0);
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    const std::string path = dir.path() + "/inf.mps";
    ASSERT_EQ(ZKwriteMPSFile(model, path.c_str(), format), 0);
    EXPECT_EQ(file_text(path).find("INF"), std::string::npos);
    int error = 0;
    // The file is read into a fresh model, so the values checked can only come from the file and
    // not from the model that wrote it.
    SolverModel *copy = ZKcreateModel(env, &error);
    ASSERT_EQ(ZKreadMPSFile(copy, path.c_str(), format), 0);
    char type = 0;
    double cost = 0, lower = 0, upper = 0, rhs = 0, values[3] = {};
    int count = 0, rows[3] = {};
    ASSERT_EQ(ZKgetLPVariableDataj(copy, col, &type, &cost, &lower, &upper, &count, rows, values),
              0);
    ASSERT_EQ(ZKgetConstraintDatai(copy, row, &type, nullptr, &rhs), 0);
    // Makes sure that the first entry returned is the one that was changed, as values[0] would
    // otherwise be the coefficient of another row.
    ASSERT_EQ(rows[0], row);
    EXPECT_EQ(values[0], -1e30);
    EXPECT_EQ(cost, 1e30);
    EXPECT_EQ(rhs, 1e30);
    ZKdeleteModel(&copy);
  }
}

TEST_F(MpsWriterTest, BoundThresholdsLieJustBeyondTenToTheTwentyNine) {
  LpData lp;
  lp.m = 0;
  lp.n = 3;
  lp.costs = {0, 0, 0};
  lp.begins = {0, 0, 0, 0};
  // -1e29 still counts as finite and gets an LO line, while the next double towards -1e30 already
  // counts as infinite and gets MI. A change of the comparison from strict to not strict would
  // show here.
  lp.lower = {-1e29, std::nextafter(-1e29, -1e30), 0};
  lp.upper = {1e29, 1e29, -3};
  ASSERT_EQ(lp.load(model), 0);
  std::string text = write(0);
  // 1e29 has no exact double, so the text shows the stored neighbour. Both texts have 22
  // characters: the minus sign costs the negative one a digit.
  EXPECT_NE(text.find(" LO BND1      C0000000  -9.9999999999999991E28\n"
                      " UP BND1      C0000000  9.99999999999999914E28\n"),
            std::string::npos);
  // MI sets only the lower side, so the finite upper bound 1e29 still needs its UP line.
  EXPECT_NE(text.find(" MI BND1      C0000001\n UP BND1      C0000001"), std::string::npos);
  // A negative upper bound with lower bound 0 is an UP line alone.
  EXPECT_NE(text.find(" UP BND1      C0000002  -3\nENDATA\n"), std::string::npos);
  // An empty model's RHS and BOUNDS are their headers alone.
  EXPECT_NE(text.find("ROWS\n N       OBJ\nCOLUMNS\n"), std::string::npos);
  // The model has no rows and no constant, so nothing stands between the two headers.
  EXPECT_NE(text.find("\nRHS\nBOUNDS\n"), std::string::npos);
}

}  // namespace
