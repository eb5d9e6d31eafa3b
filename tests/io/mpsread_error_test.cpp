// MPS files that are wrong: each fails with its code, the number and text of the line where it
// is wrong, and an empty model; files that cannot be read; the messages a failed read logs; and
// a read whose memory runs out at each of its requests in turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/mps_test_files.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

using mpstest::ReadModel;
using zktest::TempFolder;

// One faulty file and the report its read must give. The cases run in a single loop, so `what`
// goes into the failure messages to tell them apart.
struct ErrorCase {
  const char *what;
  const char *text;  // a free-format file
  int code;
  int line;
  const char *line_text;
};

// Free-format files around one fault; line numbers count every line of the file.
const ErrorCase kErrors[] = {
    {"data line before NAME", " x\nNAME\n", ZKERR_MPS_FILE_ERROR, 1, " x"},
    {"ROWS before NAME", "ROWS\n", ZKERR_MPS_FILE_ERROR, 1, "ROWS"},
    {"COLUMNS before ROWS", "NAME\nCOLUMNS\n", ZKERR_MPS_FILE_ERROR, 2, "COLUMNS"},
    {"unknown header", "NAME\nROWS\n N obj\nCOLUMN\n", ZKERR_MPS_FILE_ERROR, 4, "COLUMN"},
    {"missing RHS", "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nBOUNDS\n", ZKERR_MPS_FILE_ERROR, 6,
     "BOUNDS"},
    {"COLUMNS then ENDATA", "NAME\nROWS\n N obj\nCOLUMNS\nENDATA\n", ZKERR_MPS_FILE_ERROR, 5,
     "ENDATA"},
    {"RANGES after BOUNDS", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nBOUNDS\nRANGES\nENDATA\n",
     ZKERR_MPS_FILE_ERROR, 7, "RANGES"},
    {"unknown header in RANGES", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nRANGES\nBOUNSD\n",
     ZKERR_MPS_FILE_ERROR, 7, "BOUNSD"},
    {"missing ENDATA", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c1 1\nRHS\n rhs c1 2\n* end\n",
     ZKERR_MPS_FILE_ERROR, 8, " rhs c1 2"},
    {"empty file", "", ZKERR_MPS_FILE_ERROR, 0, ""},
    {"ROWS line with three fields", "NAME\nROWS\n N obj extra\n", ZKERR_MPS_FILE_ERROR, 3,
     " N obj extra"},
    {"unknown row type", "NAME\nROWS\n X obj\n", ZKERR_MPS_FILE_ERROR, 3, " X obj"},
    {"duplicate row", "NAME\nROWS\n N obj\n L c1\n G c1\n", ZKERR_MPS_FILE_ERROR, 5, " G c1"},
    {"row named like the objective", "NAME\nROWS\n N obj\n L obj\n", ZKERR_MPS_FILE_ERROR, 4,
     " L obj"},
    {"dropped N row named like a row", "NAME\nROWS\n N obj\n L c1\n N c1\n", ZKERR_MPS_FILE_ERROR,
     5, " N c1"},
    {"unknown row in COLUMNS", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c2 1\n",
     ZKERR_MPS_FILE_ERROR, 6, " x c2 1"},
    {"column lines apart", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c1 1\n y c1 1\n x obj 1\n",
     ZKERR_MPS_FILE_ERROR, 8, " x obj 1"},
    {"bad number", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c1 1.2.3\n", ZKERR_MPS_FILE_ERROR, 6,
     " x c1 1.2.3"},
    {"bad second number", "NAME\nROWS\n N o\n L c1\nCOLUMNS\n x c1 1 o 1x\n", ZKERR_MPS_FILE_ERROR,
     6, " x c1 1 o 1x"},
    {"COLUMNS line of four tokens", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c1 1 obj\n",
     ZKERR_MPS_FILE_ERROR, 6, " x c1 1 obj"},
    {"COLUMNS line of two tokens", "NAME\nROWS\n N obj\nCOLUMNS\n x obj\n", ZKERR_MPS_FILE_ERROR, 5,
     " x obj"},
    {"RHS on an unknown row", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\n rhs c9 1\n", ZKERR_MPS_FILE_ERROR,
     6, " rhs c9 1"},
    {"RHS line of one token", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\n rhs\n", ZKERR_MPS_FILE_ERROR, 6,
     " rhs"},
    {"RANGES on the objective", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nRANGES\n r obj 1\n",
     ZKERR_MPS_FILE_ERROR, 7, " r obj 1"},
    {"RANGES line with a row but no value",
     "NAME\nROWS\n N o\n L c1\nCOLUMNS\nRHS\nRANGES\n r c1\n", ZKERR_MPS_FILE_ERROR, 8, " r c1"},
    {"bad bound value", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nBOUNDS\n UP b x 1e999\n",
     ZKERR_MPS_FILE_ERROR, 7, " UP b x 1e999"},
    {"bound line of one field", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nBOUNDS\n UP\n",
     ZKERR_MPS_FILE_ERROR, 7, " UP"},
    {"OBJSENSE after ROWS", "NAME\nROWS\nOBJSENSE\n", ZKERR_MPS_FILE_ERROR, 3, "OBJSENSE"},
    {"quadratic section naming an unknown row",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nQSECTION c9\n x x 1\nENDATA\n",
     ZKERR_MPS_FILE_ERROR, 7, "QSECTION c9"},
    {"QSECTION without a row", "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nQSECTION\n",
     ZKERR_MPS_FILE_ERROR, 7, "QSECTION"},
    {"a second quadratic section",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nQUADOBJ\n x x 1\nBOUNDS\nQUADOBJ\n",
     ZKERR_MPS_FILE_ERROR, 10, "QUADOBJ"},
    {"quadratic term without its second column",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nQUADOBJ\n x y\n", ZKERR_MPS_FILE_ERROR, 8,
     " x y"},
    {"quadratic term with a bad value",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nQUADOBJ\n x y 1a\n", ZKERR_MPS_FILE_ERROR, 8,
     " x y 1a"},
    {"QMATRIX with a row inside a quadratic section",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nQUADOBJ\nQMATRIX obj\n", ZKERR_MPS_FILE_ERROR, 8,
     "QMATRIX obj"},
    {"CSECTION inside a quadratic section",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nQUADOBJ\nCSECTION k 0 QUAD\n",
     ZKERR_MPS_FILE_ERROR, 8, "CSECTION k 0 QUAD"},
    {"quadratic section closed by a section read before",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nBOUNDS\nQUADOBJ\nRHS\n", ZKERR_MPS_FILE_ERROR, 9,
     "RHS"},
    {"cone without members",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nCSECTION k 0 QUAD\nENDATA\n",
     ZKERR_MPS_FILE_ERROR, 8, "ENDATA"},
    {"rotated cone of one member",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nCSECTION k 0 RQUAD\n x\nENDATA\n",
     ZKERR_MPS_FILE_ERROR, 9, "ENDATA"},
    {"cone header of three fields", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nCSECTION k QUAD\n",
     ZKERR_MPS_FILE_ERROR, 6, "CSECTION k QUAD"},
    {"unknown cone type", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nCSECTION k 0 CONE\n",
     ZKERR_MPS_FILE_ERROR, 6, "CSECTION k 0 CONE"},
    {"cone name used twice",
     "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nCSECTION k 0 QUAD\n x\nCSECTION k 0 QUAD\n",
     ZKERR_MPS_FILE_ERROR, 8, "CSECTION k 0 QUAD"},
    {"column in two cones",
     "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nCSECTION k 0 QUAD\n x\nCSECTION l 0 QUAD\n x\nENDATA\n",
     ZKERR_MPS_FILE_ERROR, 10, "ENDATA"},
    {"cone line of two fields", "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nCSECTION k 0 QUAD\n x y\n",
     ZKERR_MPS_FILE_ERROR, 7, " x y"},
    {"unknown header in a cone section",
     "NAME\nROWS\n N obj\nCOLUMNS\nRHS\nCSECTION k 0 QUAD\n x\nQUADOBJ\n", ZKERR_MPS_FILE_ERROR, 8,
     "QUADOBJ"},
    {"set marker of an unknown kind", "NAME\nROWS\n N obj\nCOLUMNS\n S3 s 'MARKER' 'SOSORG'\n",
     ZKERR_MPS_FILE_ERROR, 5, " S3 s 'MARKER' 'SOSORG'"},
    {"set kind on an integer marker", "NAME\nROWS\n N obj\nCOLUMNS\n S1 s 'MARKER' 'INTORG'\n",
     ZKERR_MPS_FILE_ERROR, 5, " S1 s 'MARKER' 'INTORG'"},
    {"set closed that was never opened", "NAME\nROWS\n N obj\nCOLUMNS\n s 'MARKER' 'SOSEND'\n",
     ZKERR_MPS_FILE_ERROR, 5, " s 'MARKER' 'SOSEND'"},
    {"negative semicontinuous bound",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nBOUNDS\n SC b x -4\n", ZKERR_MPS_FILE_ERROR, 8,
     " SC b x -4"},
    {"UP after SC", "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nBOUNDS\n SC b x 4\n UP b x 3\n",
     ZKERR_MPS_FILE_ERROR, 9, " UP b x 3"},
    {"negative LO on a semicontinuous column",
     "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nBOUNDS\n SC b x 4\n LO b x -1\n",
     ZKERR_MPS_FILE_ERROR, 9, " LO b x -1"},
};

TEST(MpsReaderErrors, EachFaultGivesItsCodeLineAndAnEmptyModel) {
  TempFolder dir;
  for (const ErrorCase &c : kErrors) {
    // ReadModel reads the file while it is constructed, so the code and the model can be checked
    // at once and the next case can reuse the file name.
    ReadModel r(dir.write("bad.mps", c.text), 0);
    EXPECT_EQ(r.rc, c.code) << c.what;
    EXPECT_EQ(r.model.error_line, c.line) << c.what;
    EXPECT_STREQ(r.model.error_text, c.line_text) << c.what;
    // Nothing half-loaded stays behind.
    EXPECT_EQ(r.model.num_rows, 0) << c.what;
    EXPECT_EQ(r.model.num_cols, 0) << c.what;
    EXPECT_EQ(r.model.row_names, nullptr) << c.what;
    EXPECT_EQ(r.model.col_begins, nullptr) << c.what;
    EXPECT_STREQ(r.model.title, "") << c.what;
  }
}

// The table above covers the free format only; this is the same fault in a fixed-format file,
// where fields are found by their position in the line.
TEST(MpsReaderErrors, AFixedRangeLineWithoutValueIsRefusedNotSkipped) {
  // Skipping it would lose the range without a word.
  TempFolder dir;
  // The blanks matter: four put the range name in column 5 and seven more put c1 in column 15,
  // where the fixed format expects the row name. The value field after it is missing.
  std::string text =
      "NAME\nROWS\n N  obj\n L  c1\nCOLUMNS\nRHS\nRANGES\n    rng       c1\nENDATA\n";
  ReadModel r(dir.write("r.mps", text), 1);
  EXPECT_EQ(r.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(r.model.error_line, 8);
}

// What counts is the text a line holds, not its raw length: 303 characters of text are refused,
// while 406 characters of which the last 400 are blanks are accepted.
TEST(MpsReaderErrors, OverLongLinesAreRefusedUnlessTheRestIsBlank) {
  TempFolder dir;
  std::string long_name(300, 'x');
  std::string text = "NAME\nROWS\n N obj\n L " + long_name + "\nCOLUMNS\nRHS\nENDATA\n";
  ReadModel r(dir.write("long.mps", text), 0);
  EXPECT_EQ(r.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(r.model.error_line, 4);
  EXPECT_EQ(std::strlen(r.model.error_text), 255u);

  std::string padded = "NAME\nROWS\n N obj" + std::string(400, ' ') + "\nCOLUMNS\nRHS\nENDATA\n";
  ReadModel ok(dir.write("padded.mps", padded), 0);
  EXPECT_EQ(ok.rc, 0);
  // A comment may be as long as it likes, up to the file block.
  ReadModel comment(dir.write("c.mps", "* " + std::string(5000, 'c') + "\n" + padded), 0);
  // The padded file follows the comment, so success also shows that reading picks up correctly at
  // the line after a 5002-character comment.
  EXPECT_EQ(comment.rc, 0);
  // A line longer than the whole file block.
  ReadModel huge(dir.write("h.mps", "NAME\n" + std::string(300000, 'a') + "\n"), 0);
  EXPECT_EQ(huge.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(huge.model.error_line, 2);
}

TEST(MpsReaderErrors, ANulByteInALineIsAnError) {
  TempFolder dir;
  std::string text = "NAME\nROWS\n N obj\n L c1";
  // The NUL is appended as a single char because a string literal handed over as a C string would
  // end there. If the reader treated the NUL as the end of the line, the row would pass as "c1"
  // and the rest of the file would read without an error.
  text += '\0';
  text += "x\nCOLUMNS\nRHS\nENDATA\n";
  ReadModel r(dir.write("nul.mps", text), 0);
  EXPECT_EQ(r.rc, ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(r.model.error_line, 4);
}

// The file is read in blocks of 262144 bytes: a NUL byte is found in a line of a later block and
// in either part of a line that the block's end cuts, and one in a comment spoils no other line.
TEST(MpsReaderErrors, ANulByteIsFoundInEveryBlockOfTheFile) {
  // 17 bytes of head, then rows of 11 bytes: row i starts at 17 + 11 i, its name at 3 bytes in.
  std::string text = "NAME\nROWS\n N obj\n";
  // 30000 rows make 17 + 11 * 30000 = 330017 bytes, enough to run well into a second block. Six
  // digits hold the largest index, 29999, so the rows keep one width and the offsets below can be
  // computed.
  for (int i = 0; i < 30000; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, " L c%06d\n", i);
    text += line;
  }
  text += "COLUMNS\n x obj 1 c000000 1\nRHS\nENDATA\n";
  struct Case {
    const char *what;
    size_t offset;  // where the NUL goes; npos: nowhere
    int rc;
    int line;
  };
  // This has to equal the reader's block size, or the cases below no longer sit on the block's
  // edge. Row 23829 starts at 17 + 11 * 23829 = 262136, so bytes 262143 and 262144 are its bytes 7
  // and 8, both digits. Three lines come before row 0, so row i is on line i + 4, here 23833.
  const size_t block = 262144;
  const Case cases[] = {
      {"no NUL", std::string::npos, 0, 0},
      // Both bytes fall on digits of row 23829's name (line 23833).
      {"the last byte of the first block", block - 1, ZKERR_MPS_FILE_ERROR, 23833},
      {"the first byte of the second block", block, ZKERR_MPS_FILE_ERROR, 23833},
      {"a row in the second block", 17 + 11 * 25000 + 5, ZKERR_MPS_FILE_ERROR, 25004},
  };
  TempFolder dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = text;
    if (c.offset != std::string::npos) {
      // Guards the arithmetic: if the head or the row width changes, an offset may land on a
      // newline or a blank, and the case would then test something else.
      ASSERT_TRUE(file[c.offset] >= '0' && file[c.offset] <= '9');
      file[c.offset] = '\0';
    }
    ReadModel r(dir.write("nul.mps", file), 0);
    EXPECT_EQ(r.rc, c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(r.model.error_line, c.line);
    } else {
      // The objective row is not among num_rows: the file lists 30001 rows, one of them of type N.
      EXPECT_EQ(r.model.num_rows, 30000);
    }
  }
  // A NUL in a comment line of the first block leaves the lines after it readable.
  std::string comment = "*";
  comment += '\0';
  // The comment adds three bytes in front of the text, and the complete row count shows that none
  // of the rows after it was lost.
  ReadModel r(dir.write("nul.mps", comment + "\n" + text), 0);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.model.num_rows, 30000);
}

TEST(MpsReaderErrors, FilesThatCannotBeRead) {
  TempFolder dir;
  ReadModel missing(dir.path() + "/none.mps", 0);
  EXPECT_EQ(missing.rc, ZKERR_CANNOT_OPEN_FILE);
  // A folder exists but is no file to read; it gives the same code as a missing path.
  ReadModel folder(dir.path(), 0);
  EXPECT_EQ(folder.rc, ZKERR_CANNOT_OPEN_FILE);
  MpsModel model;
  mpsmodel_init(&model);
  MpsReadOptions options;
  // One argument is null in each call. No file "x" is made here, yet the answer is the null
  // pointer code and not the one for a file that cannot be opened, so the arguments are checked
  // first.
  EXPECT_EQ(mpsread_read_file(nullptr, &options, &model), ZKERR_NULL_POINTER);
  EXPECT_EQ(mpsread_read_file("x", nullptr, &model), ZKERR_NULL_POINTER);
  EXPECT_EQ(mpsread_read_file("x", &options, nullptr), ZKERR_NULL_POINTER);
}

// A refused second read differs from a failed one: the model keeps what it held, here its one
// column, instead of being emptied.
TEST(MpsReaderErrors, AModelThatHoldsDataIsNotReadInto) {
  TempFolder dir;
  std::string path = dir.write("m.mps", "NAME\nROWS\n N obj\n L c\nCOLUMNS\n x c 1\nRHS\nENDATA\n");
  ReadModel r(path, 0);
  ASSERT_EQ(r.rc, 0);
  MpsReadOptions options;
  EXPECT_EQ(mpsread_read_file(path.c_str(), &options, &r.model), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(r.model.num_cols, 1);
}

// Reads a free-format file at the given print level and returns the logged messages in order, one
// entry for each call of the log function. The return code goes out through `rc`.
std::vector<std::string> read_with_log(const std::string &path, int print_level, int *rc) {
  std::vector<std::string> log;
  MpsReadOptions options;
  options.format = 0;
  options.print_level = print_level;
  // The lambda captures nothing, so it can serve as a plain function pointer; the vector reaches
  // it through the user data. push_back makes a std::string of the text, so the entry does not
  // depend on the reader's buffer after the call.
  options.log = [](void *, const char *text, void *user) {
    static_cast<std::vector<std::string> *>(user)->push_back(text);
    return 0;
  };
  options.log_user_data = &log;
  ReadModel r(path, options);
  *rc = r.rc;
  return log;
}

TEST(MpsReaderLog, AFailedReadLogsTheErrorTextAndTheLine) {
  TempFolder dir;
  std::string path = dir.write("bad.mps", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c2 1\n");
  int rc = 0;
  // At level 0 a failure is still logged, but as the error text alone, without the line.
  std::vector<std::string> quiet = read_with_log(path, 0, &rc);
  EXPECT_EQ(rc, ZKERR_MPS_FILE_ERROR);
  ASSERT_EQ(quiet.size(), 1u);
  EXPECT_EQ(quiet[0], "\nMPS Reader: There is an error in the MPS file.");

  std::vector<std::string> verbose = read_with_log(path, 5, &rc);
  std::vector<std::string> expected_tail = {"\nMPS Reader: Last line processed:  x c2 1",
                                            "\nMPS Reader: There is an error in the MPS file.",
                                            "\nMPS Reader:"};
  ASSERT_GE(verbose.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(verbose.end() - 3, verbose.end()), expected_tail);
  // The counting pass includes the objective, hence 2 rows, and takes the entry on c2 without
  // looking the row up. The unknown name is found only when the lines are processed afterwards.
  EXPECT_EQ(verbose[1], "\nMPS Reader: Found 2 rows, 1 columns, 1 nonzs");
  // rfind with position 0 tests for a prefix. The elapsed time that follows differs from run to
  // run and is left out of the comparison.
  EXPECT_EQ(verbose[3].rfind("\nMPS Reader: processed        6 lines (state 4) in ", 0), 0u)
      << verbose[3];
}

// Four tokens on a COLUMNS line already stop the counting pass, unlike the unknown row name in the
// test before, so the messages carry that pass's own prefix.
TEST(MpsReaderLog, TheCountingPassReportsToTheLogNotToStandardOutput) {
  TempFolder dir;
  std::string path = dir.write("bad.mps", "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1 2\n");
  testing::internal::CaptureStdout();
  int rc = 0;
  std::vector<std::string> log = read_with_log(path, 0, &rc);
  // This call also ends the capture. It comes right after the read so that failure messages of the
  // later checks are printed normally.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(rc, ZKERR_MPS_FILE_ERROR);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "\nZKIgetMPSsizes: Error 2003 occured.");
  EXPECT_EQ(log[1], "\nZKIgetMPSsizes: line 5: ' x obj 1 2'");
}

TEST(MpsReaderLog, ASuccessfulReadAtLevelFive) {
  TempFolder dir;
  std::string path =
      dir.write("ok.mps", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c1 1\nRHS\nENDATA\n");
  int rc = 0;
  std::vector<std::string> log = read_with_log(path, 5, &rc);
  ASSERT_EQ(rc, 0);
  // Must be an ASSERT, since the entries are indexed up to 5 below.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].rfind("\nMPS Reader: Initial pass completed in ", 0), 0u);
  EXPECT_EQ(log[2], "\nMPS Reader:");
  EXPECT_EQ(log[4], "\nMPS Reader:");
  EXPECT_EQ(log[5].rfind("\nMPS Reader: Completed successfully... (", 0), 0u);
  EXPECT_EQ(log[5].substr(log[5].size() - 7), " secs)\n");
  // Level 5 is where a successful read starts to report; at level 4 the same file logs nothing.
  EXPECT_TRUE(read_with_log(path, 4, &rc).empty());
}

TEST(MpsReaderLog, LevelSixReportsProgressAndLevelTenEveryLine) {
  TempFolder dir;
  std::string text = "NAME\nROWS\n N obj\n";
  for (int i = 0; i < 12000; ++i) text += " L r" + std::to_string(i) + "\n";
  text += "COLUMNS\n x r1 1\nRHS\nENDATA\n";
  int rc = 0;
  std::vector<std::string> log = read_with_log(dir.write("p.mps", text), 6, &rc);
  ASSERT_EQ(rc, 0);
  std::vector<std::string> progress;
  // Keeps the progress lines and cuts them at 45 characters, just before the state number, so that
  // neither the state nor the time is compared. The line count is padded to a fixed width, which
  // lets one length fit 5000 and 10000 alike.
  for (const std::string &line : log)
    if (line.rfind("\nMPS Reader: processed ", 0) == 0) progress.push_back(line.substr(0, 45));
  // The last count is 3 lines of head, 12000 rows and the 4 lines from COLUMNS to ENDATA: 12007.
  ASSERT_EQ(progress.size(), 3u);  // lines 5000 and 10000, then the summary at the end
  EXPECT_EQ(progress[0], "\nMPS Reader: processed     5000 lines (state ");
  EXPECT_EQ(progress[1], "\nMPS Reader: processed    10000 lines (state ");
  EXPECT_EQ(progress[2], "\nMPS Reader: processed    12007 lines (state ");

  std::vector<std::string> lines = read_with_log(
      dir.write("l.mps", "NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nENDATA\n"), 10, &rc);
  ASSERT_EQ(rc, 0);
  std::string all;
  // The entries are joined so that the search does not depend on how many log calls one reported
  // line takes.
  for (const std::string &line : lines) all += line;
  EXPECT_NE(all.find("\nline0000003:N obj "), std::string::npos) << all;
  // Slots up to the field count: a free entry line's three tokens sit in slots 1 to 3.
  EXPECT_NE(all.find("\nline0000005:(null) x obj "), std::string::npos) << all;
}

TEST(MpsReaderMemory, EveryRefusedRequestEndsInOutOfMemoryWithNothingLeft) {
  // A file that makes every array grow past its estimate: bound-created columns, two-entry
  // lines, duplicate entries, long names.
  std::string text = "NAME big\nROWS\n N obj\n";
  for (int i = 0; i < 40; ++i) text += " L row_with_a_long_name_" + std::to_string(i) + "\n";
  text += "COLUMNS\n";
  // Column j has an entry in row j % 40 and one in the objective, so column 59 uses row 19 and the
  // 60 lines carry 120 entries.
  for (int j = 0; j < 60; ++j)
    text += " column_with_a_long_name_" + std::to_string(j) + " row_with_a_long_name_" +
            std::to_string(j % 40) + " 1 obj 2\n";
  text += "RHS\n rhs row_with_a_long_name_3 4\nRANGES\n r row_with_a_long_name_3 1\nBOUNDS\n";
  // None of these names occurs in COLUMNS, so the bounds add 300 columns to the 60 already there.
  for (int j = 0; j < 300; ++j) text += " UP b new_column_" + std::to_string(j) + " 1\n";
  text += "ENDATA\n";
  TempFolder dir;
  std::string path = dir.write("big.mps", text);
  for (bool persistent : {false, true}) {
    // The number of requests is not known beforehand. nth goes up from 1 until a read succeeds,
    // which means that it made fewer than nth requests and that each of them has had its turn at
    // being refused.
    for (int nth = 1;; ++nth) {
      int rc = 0;
      {
        // The heap is declared before the model so that it is destroyed after it: the model's
        // memory is released while this heap is still in place. The code is copied to the outer rc
        // because r ends with the block.
        RefusingHeap heap(nth, persistent);
        ReadModel r(path, 0);
        rc = r.rc;
        if (rc == ZKERR_OUT_OF_MEMORY) {
          EXPECT_EQ(r.model.num_cols, 0);
          EXPECT_EQ(r.model.col_names, nullptr);
        }
      }
      // Any other code has to stop the test here, because only success leaves the loop and nth
      // would otherwise grow without end.
      ASSERT_TRUE(rc == ZKERR_NO_ERROR || rc == ZKERR_OUT_OF_MEMORY) << nth << " " << rc;
      if (rc == ZKERR_NO_ERROR) {
        // Success at nth means nth - 1 reads ran out of memory before it. Without this check the
        // test would also pass if no request were ever refused, with the loop ending at nth = 1.
        EXPECT_GT(nth, 10);
        break;
      }
    }
  }
}

}  // namespace
