// Instruction-list (MPI) files: what the reader makes of the format's records and operands, the
// lines it refuses (with their number and text, leaving the model empty), and files that the
// writer makes and the reader takes back unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/mpiread.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

using zktest::TempFolder;

// Log callback that appends each piece to the std::string given as user data; the tests search
// that string for messages.
int collect_log(void *, const char *text, void *user_data) {
  *static_cast<std::string *>(user_data) += text;
  return 0;
}

// Reads in binary mode so that line ends and trailing blanks compare byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The code words a loaded model holds: the objective's list, then the constraints'.
std::vector<int> code_of(SolverModel *model, int words) {
  // ZKgetInstruct is not told the size of the buffer, so words must be at least the length of the
  // model's code. The null arguments are outputs that are not wanted.
  std::vector<int> code(static_cast<size_t>(words));
  EXPECT_EQ(ZKgetInstruct(model, nullptr, nullptr, nullptr, code.data(), nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  return code;
}

// Tests work at two levels: read() loads a text into the fixture's model through the public call,
// while mpiread_parse fills an MpiFile whose lists can be compared directly. The log gathers the
// messages of all reads in a test until it is cleared.
struct MpiFileTest : ModelFixture {
  TempFolder dir;
  std::string log;

  // Does not call fresh() itself, so that a test can also try to read into a model that already
  // holds data.
  int read(const std::string &text) {
    // Set on every read because a test may have changed to a fresh model, and before the read
    // because refusals are logged while it runs.
    ZKsetModelLogfunc(model, collect_log, &log);
    return ZKreadMPIFile(model, dir.write("model.mpi", text).c_str());
  }
};

// Instructions are in postfix order. The objective is 1 * x1 + exp(y); the constraint is (x1 + y)
// - (1 + 2.5), with its right-hand side folded into the code. The text also exercises what the
// reader must tolerate: carriage returns, comment lines, surplus words after a record, a name in
// another case (X1 for x1) and text after ENDMODEL.
const char *const kSmallModel =
    "! a comment line\r\n"
    "BEGINMODEL small\r\n"
    "NUMVARS 2\r\n"
    "VARIABLES\r\n"
    "  x1 0 0.5 10 C\r\n"
    "  y -1e30 0 1e30 I extra\r\n"
    "OBJECTIVES\r\n"
    "  profit MAXIMIZE\r\n"
    "    EP_PUSH_NUM 1.0\r\n"
    "    EP_PUSH_VAR X1\r\n"
    "    EP_MULTIPLY\r\n"
    "    EP_PUSH_VAR y\r\n"
    "*  EP_PUSH_NUM 99 is commented out\r\n"
    "    EP_EXP\r\n"
    "    EP_PLUS\r\n"
    "CONSTRAINTS\r\n"
    "  cap L\r\n"
    "    EP_PUSH_VAR x1 ignored\r\n"
    "    EP_PUSH_VAR y\r\n"
    "    EP_PLUS\r\n"
    "    EP_PUSH_NUM 1e0\r\n"
    "    EP_PUSH_NUM 2.5\r\n"
    "    EP_PLUS\r\n"
    "    EP_MINUS\r\n"
    "ENDMODEL\r\n"
    "anything after the end is not read";

TEST_F(MpiFileTest, ReadsRecordsOperandsAndNames) {
  ASSERT_EQ(read(kSmallModel), 0) << log;
  // 1.0 and 1e0 are one number: index 0 of the ascending list {1, 2.5}.
  const std::vector<int> expected = {EP_PUSH_NUM, 0,           EP_PUSH_VAR, 0,       EP_MULTIPLY,
                                     EP_PUSH_VAR, 1,           EP_EXP,      EP_PLUS, EP_PUSH_VAR,
                                     0,           EP_PUSH_VAR, 1,           EP_PLUS, EP_PUSH_NUM,
                                     0,           EP_PUSH_NUM, 1,           EP_PLUS, EP_MINUS};
  EXPECT_EQ(code_of(model, static_cast<int>(expected.size())), expected);
  // The count is of code words, operands included: 13 instructions and 7 operand indexes make the
  // 20 words of the list above.
  EXPECT_NE(log.find("Processed 20 instructions in MPI format.\n"), std::string::npos) << log;
  char name[64];
  ASSERT_EQ(ZKgetVariableNamej(model, 0, name), 0);
  EXPECT_STREQ(name, "x1");
  ASSERT_EQ(ZKgetConstraintNamei(model, 0, name), 0);
  EXPECT_STREQ(name, "cap");
  int sense = 0;
  char types[2] = {};
  double lower[2], upper[2], start[2];
  ASSERT_EQ(ZKgetInstruct(model, &sense, nullptr, types, nullptr, nullptr, start, nullptr, nullptr,
                          nullptr, nullptr, lower, upper),
            0);
  EXPECT_EQ(sense, -1);
  // The type array has no terminating zero, so the string is built with an explicit length.
  EXPECT_EQ(std::string(types, 2), "CI");
  EXPECT_EQ(start[0], 0.5);
  EXPECT_EQ(upper[0], 10.0);
  EXPECT_EQ(lower[1], -1e30);
  // Both outputs start with values that a successful read must not report, so the checks prove
  // that the call overwrites them with 0 and an empty text.
  int line = -1;
  char text[ZK_FILE_ERROR_TEXT_SIZE] = "x";
  ASSERT_EQ(ZKgetFileError(model, &line, text), 0);
  EXPECT_EQ(line, 0);
  EXPECT_STREQ(text, "");
}

TEST_F(MpiFileTest, StringsTakeTheirSortedPlaceAndStochasticNamesTheirFirstAppearance) {
  const char *text =
      "BEGINMODEL\n"
      "VARIABLES\n"
      "x 0 0 1 C\n"
      "OBJECTIVES\n"
      "o MIN\n"
      "EP_PUSH_VAR x\n"
      "EP_PUSH_SPAR demand\n"
      "EP_MULTIPLY\n"
      "CONSTRAINTS\n"
      "c G\n"
      "EP_PUSH_VAR x\n"
      "EP_PUSH_SVAR price\n"
      "EP_PUSH_SVAR demand\n"
      "EP_PLUS\n"
      "EP_MINUS\n"
      "ENDMODEL\n";
  ASSERT_EQ(read(text), 0) << log;
  // EP_PUSH_SPAR and EP_PUSH_SVAR both come out as EP_PUSH_SVAR. demand appears first, in the
  // objective, and gets index 0; price gets 1 although the constraint names it before demand.
  const std::vector<int> expected = {EP_PUSH_VAR,  0, EP_PUSH_SVAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 0,
                                     EP_PUSH_SVAR, 1, EP_PUSH_SVAR, 0, EP_PLUS,     EP_MINUS};
  EXPECT_EQ(code_of(model, static_cast<int>(expected.size())), expected);
  char name[64];
  ASSERT_EQ(ZKgetStocParName(model, 0, name), 0);
  EXPECT_STREQ(name, "demand");
  ASSERT_EQ(ZKgetStocParName(model, 1, name), 0);
  EXPECT_STREQ(name, "price");
  // Only two names exist, yet index 2 is not an error: a default name is made from the index. A
  // negative index is refused.
  ASSERT_EQ(ZKgetStocParName(model, 2, name), 0);
  EXPECT_STREQ(name, "SP000002");
  EXPECT_EQ(ZKgetStocParName(model, -1, name), ZKERR_INDEX_OUT_OF_RANGE);

  // Parsed without a model, because the string list itself is to be seen.
  MpiFile parsed;
  std::string path = dir.write("strings.mpi",
                               "BEGINMODEL\nVARIABLES\nx 0 0 1 C\nOBJECTIVES\no MIN\n"
                               "EP_PUSH_STR b\nEP_PUSH_STR a\nEP_EQUAL\nEP_VPUSH_STR 2\nc\nb\n"
                               "ENDMODEL\n");
  ASSERT_EQ(mpiread_parse(path.c_str(), &parsed), 0);
  EXPECT_EQ(parsed.strings, (std::vector<std::string>{"a", "b", "c"}));
  // Sorting gives a, b, c the indexes 0, 1, 2, so pushing b and then a yields 1 and 0. The vector
  // push stores its count first and then the indexes of c and b: 2, 2, 1.
  EXPECT_EQ(parsed.code, (std::vector<int32_t>{EP_PUSH_STR, 1, EP_PUSH_STR, 0, EP_EQUAL,
                                               EP_VPUSH_STR, 2, 2, 1}));
}

// Lines that the format takes as something else than they may look like.
TEST_F(MpiFileTest, ParsesTheFormatsBorderCases) {
  struct Case {
    const char *lines;  // the objective's instruction lines
    std::vector<int32_t> code;
    size_t objectives;
  };
  // An unknown word standing alone is skipped, but with an operand it is an error, as the refusal
  // test shows. An operand count may be written 2.0 because its value is whole. MINX is the second
  // column, index 1; although it begins with MIN, the line remains an instruction.
  const Case cases[] = {
      {"NOSUCHOP\nEP_PI\n", {EP_PI}, 1},
      {"EP_PI\nEP_PI\nEP_SUM 2.0\n", {EP_PI, EP_PI, EP_SUM, 2}, 1},
      {"EP_PI\nEP_VLOOKUP 3 1\n", {EP_PI, EP_VLOOKUP, 3, 1}, 1},
      {"EP_PUSH_VAR MINX\n", {EP_PUSH_VAR, 1}, 1},
      // The second token begins with MIN: a new objective named EP_PUSH_NUM.
      {"EP_PI\nEP_PUSH_NUM MIN\nEP_PI\n", {EP_PI, EP_PI}, 2},
      {"EP_PI\n  *\n", {EP_PI}, 1},
  };
  for (const Case &c : cases) {
    std::string text = std::string(
                           "BEGINMODEL t\nVARIABLES\nx 0 0 1 C\nMINX 0 0 1 C\n"
                           "OBJECTIVES\no MIN\n") +
                       c.lines + "ENDMODEL\n";
    MpiFile parsed;
    ASSERT_EQ(mpiread_parse(dir.write("case.mpi", text).c_str(), &parsed), 0) << c.lines;
    EXPECT_EQ(parsed.code, c.code) << c.lines;
    // The code of all objectives lies in one list, so two objectives of one EP_PI each look the
    // same as one with two. Only the number of begin positions tells them apart.
    EXPECT_EQ(parsed.objective_begins.size(), c.objectives) << c.lines;
  }
}

TEST_F(MpiFileTest, RefusesBrokenLinesWithTheirNumberAndLeavesTheModelEmpty) {
  const std::string head = "BEGINMODEL t\nVARIABLES\nx 0 0 1 C\nOBJECTIVES\no MIN\n";
  struct Case {
    std::string text;
    int line;
    std::string line_text;
  };
  const Case cases[] = {
      {"VARIABLES\n", 1, "VARIABLES"},
      {"BEGINMODEL\nVARIABLES\nx 0 0 1 C2\n", 3, "x 0 0 1 C2"},
      {"BEGINMODEL\nVARIABLES\nx 0 0 1 X\n", 3, "x 0 0 1 X"},
      {"BEGINMODEL\nVARIABLES\nx 0 0 1\n", 3, "x 0 0 1"},
      {"BEGINMODEL\nNUMVARS\n", 2, "NUMVARS"},
      {head + "EP_PI\nNOSUCHOP 3\n", 7, "NOSUCHOP 3"},
      {head + "EP_PI\nEP_SUM\n", 7, "EP_SUM"},
      {head + "EP_PI\nEP_SUM 2.5\n", 7, "EP_SUM 2.5"},
      {head + "EP_PI\nEP_VLOOKUP 3 2\n", 7, "EP_VLOOKUP 3 2"},
      {head + "EP_PI\nEP_PLUS 3\n", 7, "EP_PLUS 3"},
      {head + "EP_PUSH_VAR z\n", 6, "EP_PUSH_VAR z"},
      {head + "EP_PI 1 2 3\n", 6, "EP_PI 1 2 3"},
      {head + "EP_VPUSH_NUM 3\n1\n2\n", 8, "2"},
      {head + "EP_VPUSH_VAR 0\n", 6, "EP_VPUSH_VAR 0"},
      {"BEGINMODEL t\nNUMVARS 3\nVARIABLES\nx 0 0 1 C\nOBJECTIVES\no MIN\nEP_PI\nCONSTRAINTS\n"
       "c L\nEP_PUSH_VAR x\nENDMODEL\n",
       11, "ENDMODEL"},
      {head + "EP_PI\nCONSTRAINTS\nc L\nEP_PUSH_VAR x\nother MAX\n", 10, "other MAX"},
      {head + "EP_PUSH_NUM nan\n", 6, "EP_PUSH_NUM nan"},
      {head + "EP_PUSH_NUM " + std::string(300, '1') + "\n", 6,
       "EP_PUSH_NUM " + std::string(243, '1')},
      {"BEGINMODEL t\nVARIABLES\n", 2, "VARIABLES"},
  };
  for (const Case &c : cases) {
    fresh();
    // Without this the search for the message could be satisfied by one that an earlier case left
    // in the log.
    log.clear();
    EXPECT_EQ(read(c.text), ZKERR_MPI_FILE_ERROR) << c.text;
    int line = -1;
    char text[ZK_FILE_ERROR_TEXT_SIZE];
    ASSERT_EQ(ZKgetFileError(model, &line, text), 0);
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_EQ(text, c.line_text) << c.text;
    std::string expected = "\n\nError in line " + std::to_string(c.line) + ": " + c.line_text;
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    // Asks for no output at all; the return code alone tells that the refused file left nothing in
    // the model.
    EXPECT_EQ(ZKgetInstruct(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr),
              ZKERR_INFO_NOT_AVAILABLE)
        << c.text;
  }
}

TEST_F(MpiFileTest, RefusalsBeforeReading) {
  EXPECT_EQ(ZKreadMPIFile(nullptr, "x.mpi"), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKreadMPIFile(model, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKreadMPIFile(model, dir.file("missing.mpi").c_str()), ZKERR_CANNOT_OPEN_FILE);
  // The first read has to succeed, because the second is refused on account of the data it left,
  // not because of the text.
  ASSERT_EQ(read(kSmallModel), 0);
  EXPECT_EQ(read(kSmallModel), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(ZKwriteMPIFile(nullptr, "x.mpi"), ZKERR_NULL_POINTER);
  // Writing needs a model without data here, and the one above is loaded.
  fresh();
  EXPECT_EQ(ZKwriteMPIFile(model, dir.file("empty.mpi").c_str()), ZKERR_INFO_NOT_AVAILABLE);
}

// Writes the model, reads the file into a fresh model and writes that again: the two files are
// the same.
void expect_round_trip(SolverModel *model, SolverEnv *env, const TempFolder &dir,
                       const std::string &what) {
  // Both files come from the writer, so equal files show that the reader loses nothing the writer
  // put down. They do not show that the first file holds the exact values; the callers search its
  // text for that.
  std::string first = dir.file(what + "_1.mpi");
  ASSERT_EQ(ZKwriteMPIFile(model, first.c_str()), 0) << what;
  int error = 0;
  SolverModel *copy = ZKcreateModel(env, &error);
  ASSERT_EQ(ZKreadMPIFile(copy, first.c_str()), 0) << what << "\n" << file_text(first);
  std::string second = dir.file(what + "_2.mpi");
  ASSERT_EQ(ZKwriteMPIFile(copy, second.c_str()), 0) << what;
  std::string a = file_text(first);
  std::string b = file_text(second);
  // The title comes from each file's own name.
  a.erase(0, a.find('\n'));
  b.erase(0, b.find('\n'));
  EXPECT_EQ(a, b) << what;
  // The copy belongs to this function and is released here; the caller's model is only read from.
  ZKdeleteModel(&copy);
}

TEST_F(MpiFileTest, WrittenFilesReadBackUnchanged) {
  ASSERT_EQ(read(kSmallModel), 0);
  expect_round_trip(model, env, dir, "small");

  fresh();
  // Holds what the small model lacks: a stochastic name, a binary column, a vector push, a second
  // constraint, and numbers that have no exact binary form.
  const char *stochastic =
      "BEGINMODEL s\nVARIABLES\nx 0 1 1e30 C\ny 0 0 1 B\nOBJECTIVES\no MIN\n"
      "EP_PUSH_VAR x\nEP_PUSH_VAR x\nEP_MULTIPLY\nEP_PUSH_SVAR demand\nEP_PLUS\n"
      "CONSTRAINTS\nc G\nEP_VPUSH_VAR 2\nx\ny\nEP_SUM 2\nEP_PUSH_NUM 0.1\nEP_MINUS\n"
      "d E\nEP_PUSH_VAR y\nEP_PUSH_NUM 0.30000000000000004\nEP_MINUS\nENDMODEL\n";
  ASSERT_EQ(read(stochastic), 0) << log;
  expect_round_trip(model, env, dir, "stochastic");
  std::string written = file_text(dir.file("stochastic_1.mpi"));
  // The writer spells the push EP_PUSH_SPAR even where the text read had EP_PUSH_SVAR. Both lead
  // to the same code, so the file still reads back unchanged.
  EXPECT_NE(written.find("    EP_PUSH_SPAR demand\n"), std::string::npos) << written;
  EXPECT_NE(written.find("    EP_VPUSH_VAR            2\n  x\n  y\n"), std::string::npos)
      << written;
  // Constants are written with 20 significant digits, more than a double needs to come back
  // exactly. With fewer digits this number could turn into 0.3, which is a different double.
  EXPECT_NE(written.find("EP_PUSH_NUM       0.30000000000000004441 \n"), std::string::npos)
      << written;
}

TEST_F(MpiFileTest, StringsAndBoundsThroughAFile) {
  const char *text =
      "BEGINMODEL\nVARIABLES\nx 1234567 1234567 1e30 C\nOBJECTIVES\no MIN\nEP_PUSH_VAR x\n"
      "CONSTRAINTS\nc E\nEP_PUSH_STR b\nEP_PUSH_STR a\nEP_EQUAL\nEP_PUSH_VAR x\nEP_MINUS\n"
      "ENDMODEL";  // no line feed after the last line
  ASSERT_EQ(read(text), 0) << log;
  // The round trip holds despite rounding: 1234567 goes into the first file as 1.23457e+06, is
  // read as 1234570 and prints the same way in the second.
  expect_round_trip(model, env, dir, "strings");
  std::string written = file_text(dir.file("strings_1.mpi"));
  // The strings are stored sorted, a before b, but the file shows them in the order in which the
  // instructions push them.
  EXPECT_NE(written.find("    EP_PUSH_STR  b\n    EP_PUSH_STR  a\n"), std::string::npos) << written;
  // Bounds and start values keep six significant digits.
  EXPECT_NE(written.find("             1.23457e+06          1.23457e+06                1e+30"),
            std::string::npos)
      << written;
}

TEST_F(MpiFileTest, TitleFromThePathAndOverlongNames) {
  ASSERT_EQ(read(kSmallModel), 0);
  // An empty title makes the writer take one from the file name, up to its first dot. In
  // ".hidden.mpi" nothing stands before that dot, so the title field stays blank: 3 blanks and a
  // field of 12 give the 15 expected below.
  ASSERT_EQ(
      ZKloadNameData(model, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  std::string hidden = dir.file(".hidden.mpi");
  ASSERT_EQ(ZKwriteMPIFile(model, hidden.c_str()), 0);
  EXPECT_EQ(file_text(hidden).substr(0, 26), "BEGINMODEL" + std::string(15, ' ') + "\n");

  std::string name(257, 'v');
  char y[] = "y";
  char c[] = "c";
  // ZKloadNameData takes pointers to writable characters, so the names are kept in arrays and
  // strings, not passed as literals.
  char *columns[] = {name.data(), y};
  char *rows[] = {c};
  ASSERT_EQ(ZKloadNameData(model, "t", nullptr, nullptr, nullptr, nullptr, rows, columns, nullptr),
            0);
  std::string path = dir.file("long.mpi");
  EXPECT_EQ(ZKwriteMPIFile(model, path.c_str()), ZKERR_NAME_TOO_LONG);
  std::string partial = file_text(path);
  // The refusal comes while the variables are written and what was written before it stays in the
  // file. Its last ten characters are the section word and its line feed.
  EXPECT_EQ(partial.substr(partial.size() - 10), "VARIABLES\n");
}

// The column names pad every variable line to the widest of them; a row name stands on its own
// line. The reader keeps lines of 255 characters, so a line whose laid-out form is longer goes as
// its bare tokens, and the writer refuses only a name whose line no form fits. A bare line whose
// name begins with a comment mark gets one blank in front, or it would read as a comment.
TEST_F(MpiFileTest, NamesAsWideAsAReadableLineWriteAndReadBack) {
  // One width for x1's name and one for the row's, with the result the writer must give. Each
  // limit is tried from both sides.
  struct Case {
    size_t column_width, row_width;
    int written;
    char first = 'n';  // the first character of both names
  };
  // x1's bare instruction line is "EP_PUSH_VAR " and its name; a row's line is its name and " L".
  const Case cases[] = {{180, 1, 0},
                        {181, 1, 0},
                        {243, 1, 0},
                        {244, 1, ZKERR_NAME_TOO_LONG},
                        {1, 200, 0},
                        {1, 253, 0},
                        {1, 254, ZKERR_NAME_TOO_LONG},
                        {243, 253, 0},
                        {243, 252, 0, '*'},
                        {1, 252, 0, '!'},
                        {1, 252, 0, '%'},
                        {1, 253, ZKERR_NAME_TOO_LONG, '*'}};
  const std::string source = dir.write("small.mpi", kSmallModel);
  for (const Case &c : cases) {
    int error = 0;
    // Each case gets a model of its own, loaded from the same file, so the names of one case
    // cannot carry over to the next.
    SolverModel *named = ZKcreateModel(env, &error);
    ASSERT_EQ(ZKreadMPIFile(named, source.c_str()), 0);
    std::string column(c.column_width, 'v'), row(c.row_width, 'r');
    column[0] = row[0] = c.first;
    char y[] = "y";
    char *columns[] = {column.data(), y};
    char *rows[] = {row.data()};
    ASSERT_EQ(
        ZKloadNameData(named, "t", nullptr, nullptr, nullptr, nullptr, rows, columns, nullptr), 0);
    const std::string path = dir.file("wide.mpi");
    EXPECT_EQ(ZKwriteMPIFile(named, path.c_str()), c.written)
        << c.column_width << " " << c.row_width << " " << c.first;
    // Only an accepted file is read back; the return code is all that is checked of a refused one.
    if (c.written == 0) {
      SolverModel *copy = ZKcreateModel(env, &error);
      EXPECT_EQ(ZKreadMPIFile(copy, path.c_str()), 0)
          << c.column_width << " " << c.row_width << " " << c.first;
      ZKdeleteModel(&copy);
    }
    ZKdeleteModel(&named);
  }
}

// Every line the reader takes writes again: lines of exactly 255 characters whose names fill
// them, beside numbers in their shortest forms (which six significant digits must not lengthen),
// read, write and read back to the same model.
TEST_F(MpiFileTest, LinesAsLongAsTheReaderKeepsWriteAgain) {
  // Six significant digits would lengthen many of these: -1e5 becomes -100000, .5 becomes 0.5,
  // 1e30 becomes 1e+30 and 123456789 becomes 1.23457e+08. On a line that is already full, each
  // added character would go over the limit.
  const char *const numbers[] = {"-1e5 .5 1e5", "-.25 0 1e30", "1e-5 100000 123456789",
                                 "-1e30 -0 7e22", "-1e400 -1e-400 3.5"};
  for (const char *values : numbers) {
    const std::string tail = std::string(" ") + values + " I";
    // The name fills what the numbers leave: " -1e5 .5 1e5 I" has 14 characters, so the name has
    // 241. With "EP_PUSH_VAR " in front that is 253, so its instruction line fits as well.
    const std::string column(255 - tail.size(), 'x');
    // 11, 12 and 2 are the lengths of "BEGINMODEL ", "EP_PUSH_STR " and " E", so each of these
    // lines has exactly 255 characters.
    const std::string title(255 - 11, 't'), text(255 - 12, 's'), row(255 - 2, 'r');
    const std::string file = "BEGINMODEL " + title + "\nVARIABLES\n" + column + tail +
                             "\nOBJECTIVES\no MIN\nEP_PUSH_VAR " + column + "\nEP_VPUSH_VAR 1\n" +
                             column + "\nEP_PLUS\nCONSTRAINTS\n" + row + " E\nEP_PUSH_STR " + text +
                             "\nEP_PUSH_STR " + text + "\nEP_EQUAL\nENDMODEL\n";
    fresh();
    ASSERT_EQ(read(file), 0) << values << "\n" << log;
    expect_round_trip(model, env, dir, "long");
    const std::string written = file_text(dir.file("long_1.mpi"));
    EXPECT_NE(written.find(title), std::string::npos) << values;
    // A single blank between name and type shows the bare form; the padded layout would have made
    // this line too long.
    EXPECT_NE(written.find("\n" + row + " E\n"), std::string::npos) << values;
  }
}

// Compares a whole file, trailing blanks included, so a change to any column width or comment line
// of the writer shows up here.
TEST_F(MpiFileTest, WriterLayout) {
  ASSERT_EQ(read(kSmallModel), 0);
  // With this parameter at 0 the writer uses generated names, C0000000 and R0000000, although the
  // model holds x1, y and cap.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_USE_NAMEDATA, 0), 0);
  ASSERT_EQ(
      ZKloadNameData(model, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  // The title ends at the first dot, not the last: "plain.v2.mpi" gives "plain".
  std::string path = dir.file("plain.v2.mpi");
  ASSERT_EQ(ZKwriteMPIFile(model, path.c_str()), 0);
  const std::string expected =
      "BEGINMODEL   plain       \n"
      "! Number of Objective Functions:         1\n"
      "! Number of Constraints        :         1\n"
      "! Number of Variables          :         2\n"
      "VARIABLES\n"
      "!Name                  Lower Bound        Initial Point          Upper Bound     Type\n"
      "   C0000000                        0                  0.5                   10        C\n"
      "   C0000001                   -1e+30                    0                1e+30        I\n"
      "OBJECTIVES\n"
      "  OBJ00000    MAXIMIZE  \n"
      "    EP_PUSH_NUM       1 \n"
      "    EP_PUSH_VAR  C0000000    \n"
      "    EP_MULTIPLY \n"
      "    EP_PUSH_VAR  C0000001    \n"
      "    EP_EXP      \n"
      "    EP_PLUS     \n"
      "CONSTRAINTS\n"
      "  R0000000      L         \n"
      "    EP_PUSH_VAR  C0000000    \n"
      "    EP_PUSH_VAR  C0000001    \n"
      "    EP_PLUS     \n"
      "    EP_PUSH_NUM       1 \n"
      "    EP_PUSH_NUM       2.5 \n"
      "    EP_PLUS     \n"
      "    EP_MINUS    \n"
      "ENDMODEL\n";
  EXPECT_EQ(file_text(path), expected);
}

}  // namespace
