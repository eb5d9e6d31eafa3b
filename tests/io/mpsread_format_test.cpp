// The MPS format's small cases: fixed columns and names with blanks, numbers, the objective and
// its constant, N rows, integer markers, bounds of every kind, ranges, vectors, comments and
// free-format tokens.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "io/mpsread_int.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

using mpstest::ReadModel;
using zktest::TempFolder;

// A fixed-format data line: names start at their field's first column, numbers end at their
// field's last column (empty strings leave a field blank).
std::string fixed(const std::string &f1, const std::string &f2, const std::string &f3 = "",
                  const std::string &f4 = "", const std::string &f5 = "",
                  const std::string &f6 = "") {
  // Indices count from 0 and columns from 1, so the fields start at columns 2, 5, 15 and 40 and
  // the numbers end at columns 36 and 61. The number "2.5" in f4 is placed at index 36 - 3 = 33
  // and fills columns 34-36. Each replace swaps equal lengths, so the line stays 61 long and later
  // fields do not shift; a text too long for its field runs into its neighbour.
  std::string line(61, ' ');
  line.replace(1, f1.size(), f1);
  line.replace(4, f2.size(), f2);
  line.replace(14, f3.size(), f3);
  line.replace(36 - f4.size(), f4.size(), f4);
  line.replace(39, f5.size(), f5);
  line.replace(61 - f6.size(), f6.size(), f6);
  // Trailing blanks are cut, so a line ends at its last used field. With every field blank,
  // find_last_not_of gives npos, npos + 1 wraps to 0 and only the newline is left.
  return line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
}

// A small free-format model around the given sections.
std::string free_model(const std::string &columns, const std::string &rest = "RHS\n",
                       const std::string &rows = " N obj\n L c1\n G c2\n E c3\n") {
  return "NAME test\nROWS\n" + rows + "COLUMNS\n" + columns + rest + "ENDATA\n";
}

// The last argument of ReadModel picks the format: 1 reads fixed fields, 0 reads free tokens. The
// same file text is given to both, which shows that only the fixed reader cares where a number
// stands.
TEST(MpsReaderFixed, NumbersEndAtTheLastColumnOfTheirField) {
  TempFolder dir;
  std::string head = "NAME          FIX\nROWS\n N  COST\n L  R1\nCOLUMNS\n";
  std::string right = head + fixed("", "X", "R1", "2.5") + "RHS\nENDATA\n";
  ReadModel ok(dir.write("right.mps", right), 1);
  ASSERT_EQ(ok.rc, 0);
  EXPECT_EQ(ok.coef(0, 0), 2.5);

  // The same number left-aligned in columns 25-36: blanks follow it inside the field.
  std::string left_line = "    X         R1        2.5\n";
  ReadModel bad(dir.write("left.mps", head + left_line + "RHS\nENDATA\n"), 1);
  EXPECT_EQ(bad.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(bad.model.error_line, 6);
  EXPECT_STREQ(bad.model.error_text, "    X         R1        2.5");
  // Free format reads the same line.
  ReadModel free(dir.write("left.mps", head + left_line + "RHS\nENDATA\n"), 0);
  EXPECT_EQ(free.rc, 0);
}

// In fixed format a name is all eight columns of its field, so short names come back padded to
// eight characters and the blank inside "A B" belongs to the name. In free format such a name
// would split into two tokens.
TEST(MpsReaderFixed, NamesAreTheirWholeFieldWithBlanks) {
  TempFolder dir;
  // BLANKS starts at column 15 and the X stands in column 23, one past the name field, so the
  // title has to end with two blanks and without the X.
  std::string text = "NAME          BLANKS  X\nROWS\n N  OBJ\n L  R1\n L  A B\nCOLUMNS\n" +
                     fixed("", "X 1", "R1", "1") + fixed("", "X 1", "A B", "2") + "RHS\nENDATA\n";
  ReadModel r(dir.write("blanks.mps", text), 1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_STREQ(r.model.title, "BLANKS  ");  // columns 15-22 only
  EXPECT_STREQ(r.model.row_names[0], "R1      ");
  EXPECT_STREQ(r.model.row_names[1], "A B     ");
  EXPECT_STREQ(r.model.col_names[0], "X 1     ");
  EXPECT_EQ(r.coef(1, 0), 2.0);

  // A COLUMNS line naming the row without its blanks in the same places names another row.
  std::string shifted = "NAME\nROWS\n N  OBJ\n L  R1\nCOLUMNS\n    X          R1     1\n";
  ReadModel bad(dir.write("shifted.mps", shifted + "RHS\nENDATA\n"), 1);
  EXPECT_EQ(bad.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(bad.model.error_line, 6);
}

TEST(MpsReaderFixed, ColumnsOutsideTheFieldsAreIgnored) {
  TempFolder dir;
  // Column 4, 13-14, 23-24, 37-39, 48-49 and 62 onward hold text that is not read.
  std::string line = fixed("", "X", "R1", "1", "R2", "2");
  // The fixed line is 61 characters plus its newline, so inserting before the newline puts the
  // extra words at column 62, right behind the last number field.
  line.insert(line.size() - 1, "   trailing words");
  // Index 3 is column 4, between the type and the first name; index 12 is column 13, between the
  // first and the second name.
  line[3] = '#';
  line[12] = '#';
  ReadModel r(dir.write("ignored.mps",
                        "NAME\nROWS\n N  OBJ\n L  R1\n L  R2\nCOLUMNS\n" + line + "RHS\nENDATA\n"),
              1);
  ASSERT_EQ(r.rc, 0) << r.model.error_text;
  EXPECT_EQ(r.coef(1, 0), 2.0);
  EXPECT_STREQ(r.model.title, "");
}

// Names that begin alike, or that one ends where the other goes on, are different names: the
// column of the line before, the objective, the rows and the marker keyword are each told apart
// from a name that shares their first characters.
TEST(MpsReaderNames, NamesThatBeginAlikeAreDifferentNames) {
  struct Case {
    const char *what;
    const char *columns;
    const char *rhs;
    int rc;
    // Expected when read: column names, each column's coefficient on rows ob, objx, 'MARK' and
    // 'MARKER'X, and its cost.
    std::vector<std::string> cols;
    std::vector<std::vector<double>> coefs;
    std::vector<double> costs;
  };
  // The objective is exactly `obj`; the four L rows after it take model rows 0 to 3, in the order
  // that the coefs lists use.
  const std::string rows = " N obj\n L ob\n L objx\n L 'MARK'\n L 'MARKER'X\n";
  const Case cases[] = {
      {"a column named as the one before plus a character is a new column",
       " x1 obj 1 ob 2\n x10 obj 3 objx 4\n x100 ob 5\n",
       "RHS\n",
       0,
       {"x1", "x10", "x100"},
       {{2, 0, 0, 0}, {0, 4, 0, 0}, {5, 0, 0, 0}},
       {1, 3, 0}},
      {"a column named as the one before less its last character is a new column",
       " x10 obj 1\n x1 ob 2\n",
       "RHS\n",
       0,
       {"x10", "x1"},
       {{0, 0, 0, 0}, {2, 0, 0, 0}},
       {1, 0}},
      {"the lines of a column broken by a column whose name goes on are refused",
       " x1 obj 1\n x10 obj 2\n x1 ob 3\n",
       "RHS\n",
       ZKERR_MPS_FILE_ERROR,
       {},
       {},
       {}},
      {"rows whose names begin as the objective's are model rows, in the matrix and the rhs",
       " x obj 1 ob 2\n x objx 3\n",
       "RHS\n r ob 4 objx 5\n r obj 6\n",
       0,
       {"x"},
       {{2, 3, 0, 0}},
       {1}},
      {"rows whose names begin as the marker keyword hold entries",
       " x 'MARK' 7 'MARKER'X 8\n",
       "RHS\n",
       0,
       {"x"},
       {{0, 0, 7, 8}},
       {0}},
  };
  TempFolder dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ReadModel r(dir.write("names.mps", free_model(c.columns, c.rhs, rows)), 0);
    ASSERT_EQ(r.rc, c.rc);
    // A refused case has no expected columns, so its empty lists must not be compared.
    if (c.rc != 0) continue;
    // The counts are asserted before the loop indexes the arrays, so a wrong count stops the test
    // instead of reading past the expected lists.
    ASSERT_EQ(r.model.num_rows, 4);
    ASSERT_EQ(r.model.num_cols, static_cast<int>(c.cols.size()));
    for (size_t j = 0; j < c.cols.size(); ++j) {
      EXPECT_STREQ(r.model.col_names[j], c.cols[j].c_str());
      EXPECT_EQ(r.model.costs[j], c.costs[j]);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(r.coef(i, static_cast<int>(j)), c.coefs[j][i]);
    }
  }
  // The right-hand sides of the case on rows named after the objective.
  ReadModel r(dir.write("names.mps", free_model(cases[3].columns, cases[3].rhs, rows)), 0);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.model.rhs[0], 4.0);
  EXPECT_EQ(r.model.rhs[1], 5.0);
  EXPECT_EQ(r.model.objective_constant, -6.0);
}

// One text for mpsread_number with the expected verdict; `value` is compared only when `valid` is
// true.
struct NumberCase {
  const char *text;
  bool valid;
  double value;
};

// The whole text must be one number. Leading blanks are accepted but trailing ones are not, which
// is why a left-aligned number fails in a fixed field. An exponent too small gives zero and is
// valid ("1e-999"), while one too large is refused ("1e999"). Hexadecimal and "inf", which strtod
// would take, are refused as well.
TEST(MpsReaderNumbers, DecimalNumbersWithEOrDExponents) {
  const NumberCase cases[] = {
      {"1", true, 1.0},         {"-1.", true, -1.0},      {".5", true, 0.5},
      {"+2", true, 2.0},        {"1e5", true, 1e5},       {"1E+05", true, 1e5},
      {"1.5D3", true, 1500.0},  {"1.5d-3", true, 1.5e-3}, {"   7", true, 7.0},
      {"-0.301", true, -0.301}, {"1e30", true, 1e30},     {"1e-999", true, 0.0},
      {"1.5.3", false, 0},      {"1e", false, 0},         {"abc", false, 0},
      {"1,5", false, 0},        {"--1", false, 0},        {"+-1", false, 0},
      {"1e999", false, 0},      {"", false, 0},           {"  ", false, 0},
      {"2.5  ", false, 0},      {"1.5-3", false, 0},      {"0x10", false, 0},
      {"inf", false, 0},        {"e5", false, 0},         {"-", false, 0},
      {"1E999", false, 0},      {"-2E-999", true, -0.0},  {"1D999", false, 0},
      {"+1.25E2", true, 125.0}, {"3e2e1", false, 0},      {"1D2E3", false, 0},
  };
  for (const NumberCase &c : cases) {
    double value = -99.0;
    EXPECT_EQ(mpsread_number(c.text, &value), c.valid) << "'" << c.text << "'";
    if (c.valid) {
      // This comparison treats -0.0 and 0.0 as equal, so the sign of the "-2E-999" result is not
      // checked here; the bitwise test below does tell signed zeros apart.
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// Decimals of up to 17 digits, signed or not, with the point anywhere or without one, read to
// the same double as a correctly rounding reader gives, bit for bit; the plain decimals among
// them are read by a way of their own.
TEST(MpsReaderNumbers, PlainDecimalsAreTheCorrectlyRoundedDouble) {
  // A fixed seed makes the same 20000 texts on every run, so a failure can be repeated.
  std::mt19937_64 random(20270103);
  // Chosen edge cases go first: signed zeros, leading zeros that add digits without adding value,
  // a point at either end, and 9007199254740993, which is 2^53 + 1 and lies halfway between two
  // doubles, so it must round to the even one, 9007199254740992. "1.2.3" is here to be refused.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "-0.000",
                                    "0.1",
                                    "0.3",
                                    "2.675",
                                    "1.0000001",
                                    "999999999999999",
                                    "-9.99e0",
                                    "1e0",
                                    "000000000000001",
                                    "0000000000000001",
                                    "9007199254740993",
                                    "0.000000000000001",
                                    "123456789012345",
                                    "12345678.9012345",
                                    "5.",
                                    ".5",
                                    "-.5",
                                    "1.2.3"};
  for (int i = 0; i < 20000; ++i) {
    const int count = 1 + static_cast<int>(random() % 17);
    std::string digits;
    for (int d = 0; d < count; ++d) digits += static_cast<char>('0' + random() % 10);
    // The point may stand before any digit or be left out. For the digits "123", 0 gives ".123", 1
    // gives "1.23" and 3, which is the count, gives "123".
    const int point = static_cast<int>(random() % (count + 1));  // count: no point
    std::string text = (random() % 2 ? "-" : "") + digits.substr(0, point);
    if (point < count) text += "." + digits.substr(point);
    texts.push_back(text);
  }
  for (const std::string &text : texts) {
    char *end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    // The text is valid only if strtod used up all of it and moved at all. For "1.2.3" it stops at
    // the second point, so the reader has to refuse that text too.
    const bool valid = *end == '\0' && end != text.c_str();
    double value = -99.0;
    ASSERT_EQ(mpsread_number(text.c_str(), &value), valid) << text;
    if (!valid) continue;
    uint64_t bits = 0, expected_bits = 0;
    // Comparing the bytes rather than the doubles catches an error in the last bit and also a lost
    // minus sign on "-0", which == would let pass.
    std::memcpy(&bits, &value, sizeof bits);
    std::memcpy(&expected_bits, &expected, sizeof expected_bits);
    ASSERT_EQ(bits, expected_bits) << text;
  }
}

// A right-hand side b on the objective row moves to the other side of the equation, so 5 gives the
// constant -5. It takes no place among the rows: rhs[0] is the value of c1.
TEST(MpsReaderObjective, RhsOnTheObjectiveGivesMinusTheConstant) {
  TempFolder dir;
  ReadModel r(dir.write("c.mps", free_model(" x obj 1 c1 1\n", "RHS\n rhs obj 5 c1 4\n")), 0);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.model.objective_constant, -5.0);
  EXPECT_EQ(r.model.rhs[0], 4.0);
  EXPECT_EQ(r.model.costs[0], 1.0);
  EXPECT_STREQ(r.model.objective_name, "obj");
}

// The sense is 1 for minimizing, which is also the default, and -1 for maximizing. When the
// section holds several lines the last one counts, so MAX followed by MIN minimizes.
TEST(MpsReaderObjective, SenseFromTheSectionOrFromItsHeaderLine) {
  struct Case {
    const char *sense_lines;
    int sense;
  };
  const Case cases[] = {
      {"", 1},
      {"OBJSENSE\n    MAX\n", -1},
      {"OBJSENSE\n    MAXIMIZE\n", -1},
      {"OBJSENSE\n    MIN\n", 1},
      {"OBJSENSE\n    MAX\n    MIN\n", 1},
      {"OBJSENSE MAX\n", -1},
      {"OBJSENSE    MAXIMIZE\n", -1},
      {"OBJSENSE MIN\n", 1},
  };
  TempFolder dir;
  for (const Case &c : cases) {
    for (int format : {0, 1}) {
      // Data laid out in fixed columns with no blanks inside names also splits correctly into free
      // tokens, so one text serves both formats.
      std::string text = std::string("NAME\n") + c.sense_lines + "ROWS\n N  obj\nCOLUMNS\n" +
                         fixed("", "x", "obj", "1") + "RHS\nENDATA\n";
      ReadModel r(dir.write("s.mps", text), format);
      ASSERT_EQ(r.rc, 0) << c.sense_lines;
      EXPECT_EQ(r.model.sense, c.sense) << c.sense_lines << " format " << format;
    }
  }
  ReadModel bad(
      dir.write("bad.mps", "NAME\nOBJSENSE\n    UP\nROWS\n N obj\nCOLUMNS\nRHS\nENDATA\n"), 0);
  EXPECT_EQ(bad.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(bad.model.error_line, 3);
  ReadModel bad_header(dir.write("bad.mps", "NAME\nOBJSENSE UP\nROWS\nCOLUMNS\nRHS\nENDATA\n"), 0);
  EXPECT_EQ(bad_header.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(bad_header.model.error_line, 2);
}

// The third argument of ReadModel chooses which N row is the objective, counted from 0, and the
// fourth keeps the other N rows as model rows. By default, aux disappears with its coefficient 7
// and its right-hand side 9, and neither is an error.
TEST(MpsReaderObjective, OtherNRowsAreDroppedOrKept) {
  std::string text = free_model(" x obj 1 c1 2\n x aux 7 c2 3\n", "RHS\n rhs aux 9 c1 1\n",
                                " N obj\n L c1\n N aux\n G c2\n");
  TempFolder dir;
  std::string path = dir.write("n.mps", text);
  ReadModel dropped(path, 0);
  ASSERT_EQ(dropped.rc, 0);
  EXPECT_EQ(dropped.model.num_rows, 2);
  EXPECT_EQ(dropped.model.num_nonzeros, 2);
  EXPECT_EQ(dropped.model.costs[0], 1.0);

  ReadModel kept(path, 0, 0, 1);
  ASSERT_EQ(kept.rc, 0);
  // Kept rows stay in file order, so aux becomes row 1 between c1 and c2, and its right-hand side
  // is stored with its own sign rather than negated as for an objective.
  ASSERT_EQ(kept.model.num_rows, 3);
  EXPECT_EQ(kept.model.row_types[1], 'N');
  EXPECT_STREQ(kept.model.row_names[1], "aux");
  EXPECT_EQ(kept.coef(1, 0), 7.0);
  EXPECT_EQ(kept.model.rhs[1], 9.0);

  // The second N row as the objective: the first is dropped.
  ReadModel second(path, 0, 1, 0);
  ASSERT_EQ(second.rc, 0);
  EXPECT_STREQ(second.model.objective_name, "aux");
  EXPECT_EQ(second.model.costs[0], 7.0);
  EXPECT_EQ(second.model.objective_constant, -9.0);
  EXPECT_EQ(second.model.num_rows, 2);

  // A dropped N row may not carry a range.
  ReadModel ranged(dir.write("r.mps", free_model(" x c1 1\n", "RHS\nRANGES\n rng aux 4\n",
                                                 " N obj\n L c1\n N aux\n")),
                   0);
  EXPECT_EQ(ranged.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(ranged.model.error_line, 10);
}

// The type letter may stand in column 2 or, as for r2, in column 3, and is stored in upper case.
// The objective n takes no entry in row_types.
TEST(MpsReaderRows, TypesInEitherCaseAndInEitherColumn) {
  TempFolder dir;
  std::string text = "NAME\nROWS\n n  obj\n l  r1\n  G r2\n E  r3\nCOLUMNS\n" +
                     fixed("", "x", "r1", "1") + "RHS\nENDATA\n";
  ReadModel r(dir.write("types.mps", text), 1);
  ASSERT_EQ(r.rc, 0) << r.model.error_text;
  EXPECT_EQ(std::string(r.model.row_types, 3), "LGE");
}

// Columns x, y, z and w lie between the markers and c after them, so c stays continuous. The
// marker lines create no columns of their own.
TEST(MpsReaderIntegers, MarkedColumnsAreIntegerOrProvisionallyBinary) {
  std::string columns =
      " m1 'MARKER' 'INTORG'\n x c1 1\n y c1 1\n z c1 1\n w c1 1\n m2 'MARKER' 'INTEND'\n"
      " c c1 1\n";
  std::string bounds = "RHS\nBOUNDS\n UP bnd y 5\n BV bnd z\n LO bnd w 0\n";
  TempFolder dir;
  std::string path = dir.write("int.mps", free_model(columns, bounds));
  ReadModel plain(path, 0);
  ASSERT_EQ(plain.rc, 0);
  EXPECT_EQ(std::string(plain.model.col_types, 5), "IIBIC");
  EXPECT_EQ(plain.model.upper[0], 1e30);  // integer without bounds: [0, inf]
  EXPECT_EQ(plain.model.upper[1], 5.0);

  // Format 2 reads the same free-format file but gives marked columns the default bounds [0, 1]
  // instead of [0, inf]. Whether such a column ends as 'B' or 'I' depends on whether a bound line
  // named it, not on its final bounds: x and w both end with [0, 1] but have different types.
  ReadModel extended(path, 2);
  ASSERT_EQ(extended.rc, 0);
  // x: binary by default; y: an UP bound makes it integer; z: BV; w: LO settles it as integer
  // even though its bounds stay [0, 1].
  EXPECT_EQ(std::string(extended.model.col_types, 5), "BIBIC");
  EXPECT_EQ(extended.model.lower[0], 0.0);
  EXPECT_EQ(extended.model.upper[0], 1.0);
  EXPECT_EQ(extended.model.upper[1], 5.0);
  EXPECT_EQ(extended.model.upper[3], 1.0);
  EXPECT_EQ(extended.model.upper[4], 1e30);

  // An explicit UP bound settles a marked column as general integer, even with bounds [0, 1].
  ReadModel fixed_extended(dir.write("p.mps", mpstest::fixture_text("miplib3/p0033.mps.gz")), 3);
  ASSERT_EQ(fixed_extended.rc, 0);
  EXPECT_EQ(fixed_extended.count_types('I'), 33);
  EXPECT_EQ(fixed_extended.model.upper[0], 1.0);
}

// One BOUNDS line for column x, which starts as continuous with bounds [0, 1e30], and the bounds
// and type expected after it.
struct BoundCase {
  const char *line;
  double lower;
  double upper;
  char type;
};

// Infinity is 1e30 here, and large values snap to it: 1e29 becomes 1e30 while 1e28 is kept. LI
// rounds down and UI rounds up, so a fractional bound widens the range: LI -2.5 gives -3 and UI
// 2.5 gives 3. Both also make the column an integer.
TEST(MpsReaderBounds, EachKindSetsItsBounds) {
  const BoundCase cases[] = {
      {" UP bnd x 4", 0, 4, 'C'},       {" UP bnd x -3", 0, -3, 'C'},  // the lower bound stays 0
      {" UP bnd x 1e29", 0, 1e30, 'C'}, {" UP bnd x 1e28", 0, 1e28, 'C'},
      {" LO bnd x -2", -2, 1e30, 'C'},  {" FX bnd x 3.5", 3.5, 3.5, 'C'},
      {" FR bnd x", -1e30, 1e30, 'C'},  {" MI bnd x", -1e30, 1e30, 'C'},
      {" PL bnd x", 0, 1e30, 'C'},      {" BV bnd x", 0, 1, 'B'},
      {" LI bnd x 2.5", 2, 1e30, 'I'},  {" LI bnd x -2.5", -3, 1e30, 'I'},
      {" UI bnd x 2.5", 0, 3, 'I'},     {" UI bnd x 7", 0, 7, 'I'},
      {" XX bnd x 5", 0, 1e30, 'C'},  // an unknown kind has no effect
      {" UP x 4", 0, 4, 'C'},         // free format without a vector name
      {" FR x", -1e30, 1e30, 'C'},
  };
  TempFolder dir;
  for (const BoundCase &c : cases) {
    ReadModel r(
        dir.write("b.mps", free_model(" x c1 1\n", std::string("RHS\nBOUNDS\n") + c.line + "\n")),
        0);
    ASSERT_EQ(r.rc, 0) << c.line;
    EXPECT_EQ(r.model.lower[0], c.lower) << c.line;
    EXPECT_EQ(r.model.upper[0], c.upper) << c.line;
    EXPECT_EQ(r.model.col_types[0], c.type) << c.line;
  }
}

// A UP line with its number field blank sets the upper bound to 0. The free reader refuses the
// same text because "x" is not a number.
TEST(MpsReaderBounds, AnAbsentValueCountsAsZero) {
  // In free format "UP bnd x" names column bnd with the value x; fixed fields say which is which.
  TempFolder dir;
  std::string text = "NAME\nROWS\n N  obj\n L  c1\nCOLUMNS\n" + fixed("", "x", "c1", "1") +
                     "RHS\nBOUNDS\n" + fixed("UP", "bnd", "x") + "ENDATA\n";
  ReadModel r(dir.write("b.mps", text), 1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.model.upper[0], 0.0);
  ReadModel free(dir.write("b.mps", text), 0);
  EXPECT_EQ(free.rc, ZKERR_MPS_FILE_ERROR);
}

TEST(MpsReaderBounds, IntegerRoundingKeepsValuesJustAboveAnInteger) {
  // Less than 1e-15 above an integer (one step of a double near 4 is 8.9e-16) stays as it is.
  TempFolder dir;
  // Near 4, the first literal is one double step above 4, about 8.9e-16, and stays unrounded under
  // both LI and UI. The last is two steps above, about 1.8e-15, which passes the limit, so UI
  // takes it up to 5.
  ReadModel r(dir.write("b.mps", free_model(" x c1 1\n y c1 1\n z c1 1\n",
                                            "RHS\nBOUNDS\n LI b x 4.0000000000000008\n"
                                            " UI b y 4.0000000000000008\n"
                                            " UI b z 4.0000000000000018\n")),
              0);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.model.lower[0], 4.0000000000000008);
  EXPECT_EQ(r.model.upper[1], 4.0000000000000008);
  EXPECT_EQ(r.model.upper[2], 5.0);
}

// The new column is empty: cost 0, no entries and the default lower bound and type. col_begins has
// one more entry than there are columns, so both begins[1] and begins[2] are 1, the number of
// entries of x; its cost is not counted among them.
TEST(MpsReaderBounds, ABoundOnAnUnseenColumnCreatesIt) {
  TempFolder dir;
  ReadModel r(dir.write("new.mps", free_model(" x obj 2 c1 1\n", "RHS\nBOUNDS\n UP b nw 8\n")), 0);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.model.num_cols, 2);
  EXPECT_STREQ(r.model.col_names[1], "nw");
  EXPECT_EQ(r.model.col_lengths[1], 0);
  EXPECT_EQ(r.model.col_begins[1], 1);
  EXPECT_EQ(r.model.col_begins[2], 1);
  EXPECT_EQ(r.model.costs[1], 0.0);
  EXPECT_EQ(r.model.upper[1], 8.0);
  EXPECT_EQ(r.model.col_types[1], 'C');
}

// The first data line of a section fixes the vector name, and lines with another name are skipped
// without an error. Hence r2 does not overwrite c1, and y keeps its infinite upper bound because
// b2 is ignored.
TEST(MpsReaderBounds, OnlyTheFirstVectorIsRead) {
  TempFolder dir;
  ReadModel r(dir.write("v.mps", free_model(" x c1 1\n y c1 1\n",
                                            "RHS\n r1 c1 4\n r2 c1 9\n c2 7\nBOUNDS\n"
                                            " UP b1 x 4\n UP b2 y 5\n")),
              0);
  ASSERT_EQ(r.rc, 0);
  EXPECT_STREQ(r.model.rhs_name, "r1");
  EXPECT_STREQ(r.model.bound_name, "b1");
  EXPECT_EQ(r.model.rhs[0], 4.0);
  EXPECT_EQ(r.model.rhs[1], 0.0);  // "c2 7" has no vector name: it belongs to another vector
  EXPECT_EQ(r.model.upper[1], 1e30);

  ReadModel unnamed(dir.write("u.mps", free_model(" x c1 1\n", "RHS\n c1 4\n c2 3\n")), 0);
  ASSERT_EQ(unnamed.rc, 0);
  // Without a name on the first line, the vector's name is eight blanks, and later lines without a
  // name belong to that same vector, so c2 is read this time.
  EXPECT_STREQ(unnamed.model.rhs_name, "        ");
  EXPECT_EQ(unnamed.model.rhs[1], 3.0);
}

// Range values are stored as written, sign included. The count per row is what tells a range of 0,
// as on c5, from no range at all.
TEST(MpsReaderRanges, ValuesAndCountsPerRow) {
  TempFolder dir;
  std::string rows = " N obj\n L c1\n G c2\n E c3\n E c4\n L c5\n";
  std::string ranges =
      "RHS\n rhs c1 10 c2 2\nRANGES\n rng c1 4 c2 -3\n rng c3 5 c4 -6\n rng c5 0\n";
  ReadModel r(dir.write("r.mps", free_model(" x c1 1\n", ranges, rows)), 0);
  ASSERT_EQ(r.rc, 0);
  const double expected[] = {4, -3, 5, -6, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.model.ranges[i], expected[i]) << i;
    EXPECT_EQ(r.model.range_counts[i], 1) << i;
  }
  EXPECT_STREQ(r.model.range_name, "rng");
  // The row types stay as written; the model turns ranged rows into equations with slacks.
  EXPECT_EQ(std::string(r.model.row_types, 5), "LGEEL");
}

// A ranged row becomes an equation with a slack s in [0, |range|]. For c1 (L, 10, range 4), x + s
// = 10 keeps x in [6, 10]; for c2 (G, 2, range -3), the row minus s equals 2, so it lies in [2,
// 5]. On an E row the sign of the range picks the side: 5 gives [rhs, rhs + 5] with coefficient
// -1, and -6 gives [rhs - 6, rhs] with coefficient 1.
TEST(MpsReaderRanges, RangedRowsBecomeEquationsWithSlackColumns) {
  TempFolder dir;
  std::string rows = " N obj\n L c1\n G c2\n E c3\n E c4\n L c5\n E c6\n N aux\n G c7\n";
  std::string ranges =
      "RHS\n rhs c1 10 c2 2\nRANGES\n rng c1 4 c2 -3\n rng c3 5 c4 -6\n rng c5 0 c6 0\n"
      " rng aux 2\n";
  // The N rows are kept so that the range on aux is accepted on reading; with aux dropped, that
  // line would be an error.
  ReadModel r(dir.write("r.mps", free_model(" x c1 1 c7 1\n", ranges, rows)), 0, 0, 1);
  ASSERT_EQ(r.rc, 0) << r.model.error_text;
  int ranged = -1;
  ASSERT_EQ(mpsmodel_ranges_to_slacks(&r.model, &ranged), 0);
  // c1..c5 are ranged; c6 (E with 0), aux (an N row) and c7 (no range) are not.
  EXPECT_EQ(ranged, 5);
  ASSERT_EQ(r.model.num_cols, 6);
  // Two entries of x plus one for each of the five slacks.
  EXPECT_EQ(r.model.num_nonzeros, 7);
  EXPECT_EQ(std::string(r.model.row_types, 8), "EEEEEENG");
  struct Slack {
    const char *name;
    int row;
    double coefficient;
    double upper;
  };
  // The slack of c5 has the upper bound 0, so the row still acts as a plain equation, but a column
  // is added for it all the same.
  const Slack slacks[] = {{"slk00000", 0, 1, 4},
                          {"slk00001", 1, -1, 3},
                          {"slk00002", 2, -1, 5},
                          {"slk00003", 3, 1, 6},
                          {"slk00004", 4, 1, 0}};
  for (int k = 0; k < 5; ++k) {
    // Slack columns are appended behind the single model column x, which keeps index 0.
    int j = 1 + k;
    EXPECT_STREQ(r.model.col_names[j], slacks[k].name);
    EXPECT_EQ(r.model.col_lengths[j], 1);
    EXPECT_EQ(r.coef(slacks[k].row, j), slacks[k].coefficient) << slacks[k].name;
    EXPECT_EQ(r.model.lower[j], 0.0);
    EXPECT_EQ(r.model.upper[j], slacks[k].upper) << slacks[k].name;
    EXPECT_EQ(r.model.costs[j], 0.0);
    EXPECT_EQ(r.model.col_types[j], 'C');
  }
  // The final begin equals the total number of entries, which closes the last slack column.
  EXPECT_EQ(r.model.col_begins[6], 7);
  // The right-hand sides and the range values stay as read.
  EXPECT_EQ(r.model.rhs[0], 10.0);
  EXPECT_EQ(r.model.ranges[1], -3.0);
  EXPECT_STREQ(r.model.col_names[0], "x");
}

TEST(MpsReaderRanges, AFailedConversionLeavesTheModelAsItWas) {
  TempFolder dir;
  ReadModel r(dir.write("r.mps", free_model(" x c1 1\n", "RHS\nRANGES\n rng c1 4\n")), 0);
  ASSERT_EQ(r.rc, 0);
  // Each round passes a higher nth to the refusing heap, until the conversion succeeds and the
  // loop ends. The same model is used throughout, so each failure must leave it intact enough for
  // the next attempt.
  for (int nth = 1;; ++nth) {
    int ranged = -1;
    int rc = 0;
    {
      // The heap object lives only for this block, so the checks below run after it has been
      // destroyed.
      RefusingHeap heap(nth);
      rc = mpsmodel_ranges_to_slacks(&r.model, &ranged);
    }
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY);
    EXPECT_EQ(r.model.num_cols, 1);
    EXPECT_EQ(r.model.row_types[0], 'L');
  }
  EXPECT_EQ(r.model.num_cols, 2);
  EXPECT_STREQ(r.model.col_names[1], "slk00000");
}

TEST(MpsReaderColumns, ASecondEntryForTheSameRowIsDroppedAndTheFirstKept) {
  TempFolder dir;
  std::vector<std::string> log;
  MpsReadOptions options;
  options.format = 0;
  // The callback gets the vector through its user pointer, because a lambda that captures cannot
  // convert to a plain function pointer.
  options.log = [](void *, const char *text, void *user) {
    static_cast<std::vector<std::string> *>(user)->push_back(text);
    return 0;
  };
  options.log_user_data = &log;
  ReadModel r(dir.write("d.mps", free_model(" x c1 1 c1 2\n x c2 5\n y c1 3\n")), options);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.model.num_duplicate_entries, 1);
  EXPECT_EQ(r.model.num_nonzeros, 3);
  EXPECT_EQ(r.model.col_lengths[0], 2);
  // x had three entries, and dropping one leaves a gap: its length is 2 but y still begins at 3.
  // Code that walks a column must therefore use its begin and length, not the next column's begin.
  EXPECT_EQ(r.model.col_begins[1], 3);  // the begin does not move
  EXPECT_EQ(r.coef(0, 0), 1.0);
  EXPECT_EQ(r.coef(1, 0), 5.0);
  EXPECT_EQ(r.coef(0, 1), 3.0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "\nMPS Reader: 1 duplicate matrix entries ignored (the first one is kept).");
}

// Costs follow the opposite rule to matrix entries: the last value on the objective wins, 4 over
// 1.
TEST(MpsReaderColumns, ALaterObjectiveEntryReplacesTheCost) {
  TempFolder dir;
  ReadModel r(dir.write("o.mps", free_model(" x obj 1 c1 1\n x obj 4\n")), 0);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.model.costs[0], 4.0);
}

// Only a star in column 1 starts a comment, so "*L c9" adds no row. Blank lines, also those of
// spaces and tabs, are skipped but still count when an error line is reported.
TEST(MpsReaderLines, CommentsBlankLinesAndDataLinesStartingWithAStar) {
  TempFolder dir;
  std::string text =
      "* a comment\nNAME t\n\n   \t\nROWS\n N obj\n*L c9\n L c1\nCOLUMNS\n"
      " x c1 1\nRHS\nENDATA\n";
  ReadModel r(dir.write("c.mps", text), 0);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.model.num_rows, 1);
  // A star in column 2 does not make a comment: the line is a row line of type '*'.
  ReadModel star(dir.write("s.mps", "NAME\nROWS\n N obj\n *  c1\nCOLUMNS\nRHS\nENDATA\n"), 1);
  EXPECT_EQ(star.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(star.model.error_line, 4);
}

// A data line here uses at most five tokens: a name and two pairs. The line of y fills all five,
// so both of its entries are read and the extra words are dropped. One entry from x, two from y
// and one from z make 4.
TEST(MpsReaderLines, FreeTokensAfterADollarOrTheFifthAreDropped) {
  TempFolder dir;
  ReadModel r(dir.write("t.mps", free_model(" x c1 1 $ a comment with words\n"
                                            " y c1 2 c2 3 extra words here\n"
                                            " z c1 4 !note\n")),
              0);
  ASSERT_EQ(r.rc, 0) << r.model.error_text;
  EXPECT_EQ(r.model.num_nonzeros, 4);
  EXPECT_EQ(r.coef(1, 1), 3.0);
}

// Leading tabs mark a data line just as leading blanks do, and the last line has no newline.
TEST(MpsReaderLines, TabsSeparateFreeTokens) {
  TempFolder dir;
  ReadModel r(dir.write("t.mps",
                        "NAME\tt\nROWS\n\tN\tobj\n\tL\tc1\nCOLUMNS\n\tx\tc1\t1.5\n"
                        "RHS\n\trhs\tc1\t2\nENDATA"),
              0);
  ASSERT_EQ(r.rc, 0) << r.model.error_text;
  EXPECT_EQ(r.coef(0, 0), 1.5);
  EXPECT_EQ(r.model.rhs[0], 2.0);
  EXPECT_STREQ(r.model.title, "t");
}

// An RHS header without data is accepted, as are a blank line and a comment behind ENDATA. The
// second file ends right after the word ENDATA and has no columns and no rows besides the
// objective, so both counts are 0.
TEST(MpsReaderLines, AnEmptyRhsSectionAndALastLineWithoutNewline) {
  TempFolder dir;
  ReadModel r(dir.write("e.mps", free_model(" x c1 1\n", "RHS\n") + "\n* trailing\n"), 0);
  ASSERT_EQ(r.rc, 0);
  ReadModel last(dir.write("l.mps", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nENDATA"), 0);
  EXPECT_EQ(last.rc, 0);
  EXPECT_EQ(last.model.num_cols, 0);
  EXPECT_EQ(last.model.num_rows, 0);
}

// Text behind ENDATA that would be refused inside a section does not make the read fail.
TEST(MpsReaderLines, NothingAfterEndataIsRead) {
  TempFolder dir;
  ReadModel r(dir.write("e.mps", free_model(" x c1 1\n") + "this is not MPS\n"), 0);
  EXPECT_EQ(r.rc, 0);
}

}  // namespace
