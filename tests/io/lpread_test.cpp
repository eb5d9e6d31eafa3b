// The text model reading kit and the LP format reader: the row grammar (merging, signs,
// constants, values and names), line limits, labels and keywords, bound statements and sections,
// and that a refused text leaves the model empty with the line of the error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_model.h"
#include "zunka.h"

namespace {

using texttest::error_line;
using texttest::read_lp;
using texttest::snapshot;

// Row tests go through read_row, which places one constraint in a small fixed model; the others
// pass a whole text to read_lp. Results are then looked at with snapshot, or with error_line after
// a refusal. A model that already holds data refuses another read, so a test that has read
// successfully calls fresh() before it reads again.
struct LpReadTest : ModelFixture {
  // Reads "min\n x + y st <row> end" and answers the read's result.
  int read_row(const std::string &row) {
    // Lets a loop call read_row repeatedly: without it the second call would return
    // ZKERR_MODEL_ALREADY_LOADED.
    fresh();
    return read_lp(model, "min\n x + y + z\nst\n" + row + "\nend\n");
  }
};

// Coefficients a constraint line gives column x (the row named c).
TEST_F(LpReadTest, RowTermsMergeAndTakeTheirSigns) {
  struct Case {
    const char *row;
    double x;    // x's coefficient
    double rhs;  // the row's right-hand side
  };
  // A 1 before a sign acts as a factor: "-1 - x" is -1 times -x, so x gets +1. A constant on the
  // left moves to the right with its sign turned: "x + 3 >= 2" leaves 2 - 3 = -1, and "x - 1 >=
  // -2" leaves -2 + 1 = -1.
  const Case cases[] = {
      {"c: x - x + x >= 2", 1, 2}, {"c: x - x >= 2", 0, 2},      {"c: -x >= 2", -1, 2},
      {"c: - x >= 2", -1, 2},      {"c: 1 - x >= 2", -1, 2},     {"c: -1 - x >= 2", 1, 2},
      {"c: 3 e1 + x >= 2", 1, 2},  {"c: 2.5 x >= 1e1", 2.5, 10}, {"c: x + 1 >= 2", 1, 1},
      {"c: x + 3 >= 2", 1, -1},    {"c: x - 1 >= -2", 1, -1},    {"c: 3ex + x >= 0", 1, 0},
      {"c: x >= - 5", 1, -5},      {"c: x => 4", 1, 4},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(read_row(c.row), 0) << c.row;
    auto q = snapshot(model);
    int i = q.row("c");
    ASSERT_GE(i, 0) << c.row;
    double sum = 0;
    // One entry is expected even for "x - x", whose sum is 0: terms that cancel still leave their
    // merged entry in the row. A written coefficient of 0 behaves differently, see
    // AZeroCoefficientDeclaresAColumnWithoutEntry.
    EXPECT_EQ(q.entries(i, "x", &sum), 1) << c.row;
    EXPECT_EQ(sum, c.x) << c.row;
    EXPECT_EQ(q.rhs[i], c.rhs) << c.row;
    EXPECT_EQ(q.row_types[i], 'G') << c.row;
  }
  // "3 e1" is 3 times the column e1, "3ex" 3 times ex; "3e1" is the value 30.
  ASSERT_EQ(read_row("c: 3 e1 + 3ex + 3e1 w >= 0"), 0);
  auto q = snapshot(model);
  // One variable serves all three lookups because entries sets it instead of adding to it: e1 and
  // ex both give 3, not 3 and then 6.
  double sum = 0;
  q.entries(0, "e1", &sum);
  EXPECT_EQ(sum, 3);
  q.entries(0, "ex", &sum);
  EXPECT_EQ(sum, 3);
  q.entries(0, "w", &sum);
  EXPECT_EQ(sum, 30);
}

// Eight spellings fall into three types. A strict "<" or ">" means the same as the relation with
// equality, and the two characters of a relation may stand in either order.
TEST_F(LpReadTest, RelationsGiveTheirRowTypes) {
  const struct {
    const char *row;
    char type;
  } cases[] = {{"c: x < 1", 'L'},  {"c: x <= 1", 'L'}, {"c: x =< 1", 'L'}, {"c: x > 1", 'G'},
               {"c: x >= 1", 'G'}, {"c: x => 1", 'G'}, {"c: x = 1", 'E'},  {"c: x == 1", 'E'}};
  for (const auto &c : cases) {
    ASSERT_EQ(read_row(c.row), 0) << c.row;
    EXPECT_EQ(snapshot(model).row_types[0], c.type) << c.row;
  }
}

// Texts the grammar refuses, each with 2025, the line of the error and an empty model.
TEST_F(LpReadTest, RefusedTokensLeaveTheModelEmpty) {
  const struct {
    const char *row;
    const char *why;
  } cases[] = {
      {"c: 3 - x >= 2", "a coefficient other than 1 before a sign"},
      {"c: x y >= 2", "two names in a row"},
      {"c: x >= 2 y", "text after the right-hand side"},
      {"c: x >= 2 <= 5", "a second relation"},
      {"c: 2 3 x >= 1", "two numbers joined by squeezing"},
      {"c: x 3 >= 1", "a name and a number joined by squeezing"},
      {"c: x >= 1e999", "a number out of range"},
      {"c: x + >= 1", "a sign before the relation"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(read_row(c.row), ZKERR_ERROR_IN_INPUT) << c.why;
    // The objective and keywords before the row are well formed, so the error has to fall on the
    // row's own line.
    EXPECT_EQ(error_line(model), 4) << c.why;
    int n = -1;
    EXPECT_EQ(ZKgetDimensions(model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              ZKERR_INFO_NOT_AVAILABLE)
        << c.why;  // no data
  }
  // A row left open at the end of the text or at a keyword, a label inside an open row.
  const struct {
    const char *text;
    int line;
  } open_rows[] = {{"min\n x\nst\nc: x >= 1\nd: x >=", 5},
                   {"min\n x\nst\nc: x >= 1\nd: x\nend", 6},
                   {"min\n x\nst\nc: x >= 1\nd: x +\ne: x >= 1", 6}};
  for (const auto &c : open_rows) {
    fresh();
    EXPECT_EQ(read_lp(model, c.text), ZKERR_ERROR_IN_INPUT) << c.text;
    EXPECT_EQ(error_line(model), c.line) << c.text;
  }
}

// The zero is tried in both places: x has it in the objective, z in the row. Both still count as
// columns, giving three with y, but z gets no matrix entry and x costs 0.
TEST_F(LpReadTest, AZeroCoefficientDeclaresAColumnWithoutEntry) {
  ASSERT_EQ(read_lp(model, "min\n 0 x + y\nst\nc: 0 z + y >= 1\nend"), 0);
  auto q = snapshot(model);
  ASSERT_EQ(q.n, 3);
  EXPECT_EQ(q.lengths[q.col("z")], 0);
  EXPECT_EQ(q.costs[q.col("x")], 0);
}

TEST_F(LpReadTest, RowsTakeTheirLabelsOrDefaultNamesAndSpanLines) {
  ASSERT_EQ(read_lp(model,
                    "Maximize\n obj: 3 x + 2 y + 10\nSubject To\n c1: x + y <= 4\n"
                    " x + 3 y\n <= 6\n\\ a comment\nEnd\n"),
            0);
  auto q = snapshot(model);
  // Maximization is held as -1.
  EXPECT_EQ(q.sense, -1);
  EXPECT_EQ(q.costs[q.col("x")], 3);
  EXPECT_EQ(q.costs[q.col("y")], 2);
  EXPECT_EQ(q.constant, 10);  // the objective constant is kept
  ASSERT_EQ(q.m, 2);
  EXPECT_EQ(q.row_names[0], "c1");
  // The number in a default name is the row's position counted from 0, not a count of unlabelled
  // rows: this is the first row without a label, yet it gets 1 because c1 is row 0.
  EXPECT_EQ(q.row_names[1], "R0000001");
  EXPECT_EQ(q.rhs[1], 6);
  // Searching backwards from position 0 can match only there, so this tests the prefix. The next
  // check starts at 7, the length of "stream_", and wants nothing but hexadecimal digits after it.
  EXPECT_EQ(q.title.rfind("stream_", 0), 0u);
  EXPECT_EQ(q.title.find_first_not_of("0123456789abcdef", 7), std::string::npos);
}

TEST_F(LpReadTest, ADefaultNameTakenByALabelIsAnErrorAtTheEnd) {
  EXPECT_EQ(read_lp(model, "min\n x\nst\nR0000001: x >= 1\nx >= 2\nend\n"), ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(error_line(model), 6);
}

TEST_F(LpReadTest, LinesOverTheLimitAreRefusedWithTheirLine) {
  std::string line = " c: " + std::string(200, 'a') + " + " + std::string(200, 'b');
  // The text so far has 4 + 200 + 3 + 200 = 407 characters. Padding of 1024 - 407 - 5 = 612 and
  // the four of ">= 1" bring it to 1023, one below the limit, so the reads below can step over the
  // limit by adding blanks.
  line += std::string(1024 - line.size() - 5, ' ') + ">= 1";
  ASSERT_EQ(line.size(), 1023u);
  ASSERT_EQ(read_lp(model, "min\n x\nst\n" + line + " \nend\n"), 0);  // 1024 characters
  fresh();
  // Two blanks make 1025 characters. Trailing blanks count towards the limit although they carry
  // no meaning.
  EXPECT_EQ(read_lp(model, "min\n x\nst\n" + line + "  \nend\n"), ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(error_line(model), 4);
  fresh();
  // Names may have 255 characters, which the last read confirms by dropping one. The limit holds
  // for a column and for a row label alike. No fresh() is needed between these reads, since a
  // refused text leaves the model empty.
  std::string too_long(256, 'n');
  EXPECT_EQ(read_lp(model, "min\n " + too_long + "\nst\nend\n"), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(read_lp(model, "min\n x\nst\n" + too_long + ": x >= 1\nend\n"), ZKERR_ERROR_IN_INPUT);
  ASSERT_EQ(read_lp(model, "min\n " + too_long.substr(1) + "\nst\nend\n"), 0);
}

// Log callback that appends to the std::string passed as user data, so that text arriving in
// several calls ends up as one searchable string.
int append_log(void *, const char *text, void *user_data) {
  static_cast<std::string *>(user_data)->append(text);
  return 0;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t occurrences(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The model's sizes and ranges are reported once per read, by both text formats.
TEST_F(LpReadTest, TheLogGetsTheModelSizesOnce) {
  for (bool lp_format : {true, false}) {
    SCOPED_TRACE(lp_format ? "LP" : ".ztx");
    fresh();
    std::string log;
    // The callback and print level are set after fresh(), on the model that will read, and before
    // the read, because the lines counted below are logged while it runs.
    ASSERT_EQ(ZKsetModelLogfunc(model, append_log, &log), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 2), 0);
    // The two formats differ here only in the mark after a row label, a colon or a closing
    // parenthesis; the rest of the text is shared.
    const std::string rows =
        lp_format ? "c1: x + y <= 4\nc2: x + 3 y <= 6\n" : "c1) x + y <= 4\nc2) x + 3 y <= 6\n";
    const std::string text = "max 2 x + 3 y\nst\n" + rows + "end\n";
    ASSERT_EQ(lp_format ? read_lp(model, text) : texttest::read_ztx(model, text), 0);
    EXPECT_EQ(occurrences(log, "Number of constraints"), 1u) << log;
    EXPECT_EQ(occurrences(log, "BadScale Measure"), 1u) << log;
  }
}

// Case does not matter, and the objective may follow its keyword on the same line. The keyword has
// to match as a whole word: "max" and "maxi" are taken, while "maximum" and "maximise" are refused
// although they begin with them.
TEST_F(LpReadTest, KeywordsStandAtTheStartOfALine) {
  const struct {
    const char *text;
    int rc;
  } cases[] = {
      {"Maximize\nx\nst\nend", 0},
      {"MAX\nx\nst\nend", 0},
      {"maxi x\nst\nend", 0},
      {"maximise\nx\nst\nend", ZKERR_ERROR_IN_INPUT},
      {"maximum\nx\nst\nend", ZKERR_ERROR_IN_INPUT},
      {"max: x\nst\nend", ZKERR_ERROR_IN_INPUT},  // a colon right after the keyword
      {"min\nx\nSubject To\nend", 0},
      {"min\nx\nSUBJECT TO\nend", 0},
      {"min\nx\ns.t.\nend", 0},
      {"min\nx\nsuch that\nend", 0},
      {"min\nx\nsubject to: \nend", ZKERR_ERROR_IN_INPUT},
      {"x\nmin\nx\nst\nend", ZKERR_ERROR_IN_INPUT},  // a token before the objective
      {"\\ only a comment\n", ZKERR_ERROR_IN_INPUT},
  };
  for (const auto &c : cases) {
    fresh();
    EXPECT_EQ(read_lp(model, c.text), c.rc) << c.text;
  }
}

TEST_F(LpReadTest, AnEmptyTextOrAMissingFileIsRefused) {
  EXPECT_EQ(ZKreadLPStream(model, "", 0), ZKERR_MPS_FILE_ERROR);
  // The length is passed separately from the text: "min\n x" has 6 characters.
  EXPECT_EQ(ZKreadLPStream(nullptr, "min\n x", 6), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKreadLPFile(model, "/no/such/file.lp"), ZKERR_CANNOT_OPEN_FILE);
  zktest::TempFolder dir;
  EXPECT_EQ(ZKreadLPFile(model, dir.write("empty.lp", "").c_str()), ZKERR_MPS_FILE_ERROR);
  fresh();
  // Windows line ends; the objective alone without constraints.
  ASSERT_EQ(ZKreadLPFile(model, dir.write("a.lp", "min\n x + y\r\n").c_str()), 0);
  // Two columns show that the carriage return did not turn into a name of its own.
  EXPECT_EQ(snapshot(model).n, 2);
}

TEST_F(LpReadTest, AModelThatHoldsDataIsLeftAsItWas) {
  ASSERT_EQ(read_lp(model, "min\n x\nst\nc: x >= 1\nend"), 0);
  // There is deliberately no fresh() before this read. The text itself is well formed, so the
  // refusal can come only from the data already in the model.
  EXPECT_EQ(read_lp(model, "min\n y\nst\nend"), ZKERR_MODEL_ALREADY_LOADED);
  auto q = snapshot(model);
  EXPECT_EQ(q.col_names, std::vector<std::string>{"x"});
}

// A column starts with the range 0 to 1e30, where 1e30 stands for infinity, and a one-sided
// statement moves only its own side: "x >= -5" keeps the upper 1e30. Infinity needs a sign, so
// "+INF" is taken and "inf" refused. A line can hold two statements: in "x <= 4 y >= 1" x gets
// only the 4.
TEST_F(LpReadTest, BoundStatementsSetBounds) {
  const struct {
    const char *bounds;
    double lower, upper;  // of x
    int rc;
  } cases[] = {
      {"x <= 10", 0, 10, 0},
      {"-inf <= x <= 10", -1e30, 10, 0},
      {"x >= -5", -5, 1e30, 0},
      {"3 = x", 3, 3, 0},
      {"x = 3", 3, 3, 0},
      {"x FREE", -1e30, 1e30, 0},
      {"2 <= x", 2, 1e30, 0},
      {"x <= +INF", 0, 1e30, 0},
      {"x >= -infinity", -1e30, 1e30, 0},
      {"x <= inf", 0, 0, ZKERR_ERROR_IN_INPUT},
      {"x >= 2 <= 5", 0, 0, ZKERR_ERROR_IN_INPUT},
      {"x", 0, 0, ZKERR_ERROR_IN_INPUT},
      {"x <= 4 y >= 1", 0, 4, 0},
      {"q <= 4", 0, 1e30, 0},
      {"q free", 0, 1e30, 0},  // unknown: a notice, no effect
  };
  for (const auto &c : cases) {
    fresh();
    ASSERT_EQ(read_lp(model, std::string("min\n x + y\nst\nc: x + y >= 1\nbounds\n") + c.bounds +
                                 "\nend\n"),
              c.rc)
        << c.bounds;
    // A refused text leaves no model to look at, so the bounds in those table rows are mere
    // fillers.
    if (c.rc != 0) continue;
    auto q = snapshot(model);
    EXPECT_EQ(q.lower[q.col("x")], c.lower) << c.bounds;
    EXPECT_EQ(q.upper[q.col("x")], c.upper) << c.bounds;
    EXPECT_EQ(q.n, 2) << c.bounds;  // bounds never make columns
  }
}

TEST_F(LpReadTest, SectionsDeclareIntegerAndBinaryColumns) {
  for (const char *word : {"General", "Generals", "Gen", "Integers", "Int"}) {
    fresh();
    ASSERT_EQ(read_lp(model, std::string("min\n x + y\nst\nc: x + y >= 1\nbounds\nx <= 7\n") +
                                 word + "\nx q\nbinary\ny\nsos\ns1: x:1 y:2\nend\n"),
              0)
        << word;
    auto q = snapshot(model);
    // Two letters for two columns: the unknown q in the integer section is passed over without
    // creating a column. x keeps the upper bound 7 from the bounds section, whereas the binary
    // section gives y the upper bound 1.
    EXPECT_EQ(q.col_types, "IB") << word;
    EXPECT_EQ(q.upper[0], 7) << word;
    EXPECT_EQ(q.upper[1], 1) << word;
  }
  fresh();
  EXPECT_EQ(read_lp(model, "min\n x\nst\nc: x >= 1\nint\n3x\nend\n"), ZKERR_ERROR_IN_INPUT);
}

}  // namespace

// ---- Files of another program ----

namespace {

// The shell's "command -v" succeeds only if it finds the program, and its output is discarded to
// keep the test log readable.
bool glpsol_exists() {
  return std::system("command -v glpsol >/dev/null 2>&1") == 0;
}

struct PeerLp {
  const char *file;  // under tests/fixtures/mps
  double optimum;
};

// glpsol converts each MPS fixture to an LP file, which is then read and solved here. Reaching the
// known optimum checks the coefficients, bounds and relations together without comparing them one
// by one.
TEST_F(LpReadTest, LpFilesWrittenByGlpkReadToThePublishedOptima) {
  if (!glpsol_exists()) GTEST_SKIP() << "the peer program glpsol is not installed (scripts/deps)";
  const PeerLp files[] = {
      {"netlib/afiro.mps.gz", -4.6475314286e+02},   {"netlib/adlittle.mps.gz", 2.2549496316e+05},
      {"netlib/blend.mps.gz", -3.0812149846e+01},   {"netlib/kb2.mps.gz", -1.7499001299e+03},
      {"netlib/share2b.mps.gz", -4.1573224074e+02}, {"netlib/boeing2.mps.gz", -3.1501872802e+02},
      {"netlib/israel.mps.gz", -8.9664482186e+05},  {"netlib/scagr7.mps.gz", -2.3313898243e+06},
  };
  zktest::TempFolder dir;
  for (const PeerLp &f : files) {
    fresh();
    std::string mps = dir.write("in.mps", mpstest::fixture_text(f.file));
    std::string lp = dir.path() + "/out.lp";
    // The quotes keep a temporary path that contains blanks in one piece for the shell.
    std::string command = "glpsol --mps '" + mps + "' --wlp '" + lp + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << f.file;
    ASSERT_EQ(ZKreadLPFile(model, lp.c_str()), 0) << f.file;
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0) << f.file;
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
    // The tolerance is relative for large optima and absolute below 1: about 0.23 for adlittle's
    // 225494.96, but never less than 1e-6.
    EXPECT_LE(std::fabs(objective - f.optimum), 1e-6 * std::max(1.0, std::fabs(f.optimum)))
        << f.file << " " << objective;
  }
  // Bounds and generals of an integer program.
  fresh();
  std::string mps = dir.write("in.mps", mpstest::fixture_text("miplib3/p0033.mps.gz"));
  std::string lp = dir.path() + "/p0033.lp";
  ASSERT_EQ(std::system(("glpsol --mps '" + mps + "' --wlp '" + lp + "' >/dev/null 2>&1").c_str()),
            0);
  ASSERT_EQ(ZKreadLPFile(model, lp.c_str()), 0);
  auto q = snapshot(model);
  EXPECT_EQ(q.n, 33);
  EXPECT_EQ(q.m, 16);
  EXPECT_EQ(q.col_types, std::string(33, 'I'));
  EXPECT_EQ(q.upper, std::vector<double>(33, 1.0));
}

}  // namespace
