// The graphical build's line writer: screen lines through the host with page breaks, file lines,
// the line width, suppressed output and failed writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"

namespace {

// Drives the line writer with single lines, pieces of lines and blank lines, and checks both
// places where output can land. Screen output is read from the calls that RecordingHost logs, file
// output by reading a temporary file back. The settings that steer the writer, such as page
// length, line width and the current units, are plain fields of the record, so each test sets them
// before it writes.
void writeLine(TPOTYPE *tpo, TPOUNIT unit, const std::string &text) {
  const auto length = static_cast<int32_t>(text.size());
  OUTLIN(tpo, &unit, text.c_str(), &length);
}

// Flushing and rewinding come first so that buffered output is seen and reading starts at the top.
// Line ends are stripped, so a blank line comes back as an empty string. A line of more than 2047
// characters would be split in two, which the line widths used here do not reach.
std::vector<std::string> fileLines(std::FILE *file) {
  std::fflush(file);
  std::rewind(file);
  std::vector<std::string> lines;
  char buffer[2048];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct LineWriterTest : ::testing::Test {
  TestEngine engine{4096};
  TPOTYPE *tpo = engine.tpo;
  RecordingHost host;
  // A file from tmpfile is removed when it is closed, so the destructor leaves nothing on disk.
  std::FILE *file = std::tmpfile();
  ~LineWriterTest() override { std::fclose(file); }
};

TEST_F(LineWriterTest, ShortPageBreaksBeforeTheNextScreenLine) {
  // With three lines to a page the break comes only when a fourth line is about to be written, not
  // right after the third. The count then starts again, which is why it ends at 1 for "four".
  tpo->LENPAG = 3;
  for (const char *text : {"one", "two", "three", "four"}) writeLine(tpo, tpo->SCRUNIT, text);
  const std::vector<std::string> expected = {
      "TEXTOUTF(one|1|0)", "TEXTOUTF(two|1|0)", "TEXTOUTF(three|1|0)", "PRINTB", "MORE",
      "TEXTOUTF(four|1|0)"};
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(tpo->LINECOUNT, 1);
}

TEST_F(LineWriterTest, NoPageBreakInBatchModeOrWhileOutputIsDiverted) {
  struct Case {
    const char *name;
    int32_t batch;
    bool diverted;
  };
  for (const Case &c : {Case{"batch mode", 1, false}, Case{"diverted", 0, true}}) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    host.screen.clear();
    tpo->LENPAG = 3;
    // The previous case leaves its count behind, so it is set back before each run. Seven lines at
    // three to a page would otherwise call for two breaks.
    tpo->LINECOUNT = 0;
    tpo->BATCHFLAG = c.batch;
    // Output counts as diverted when OUTUNIT differs from SCRUNIT, even though the lines
    // themselves are still written to the screen.
    tpo->OUTUNIT = c.diverted ? fileUnit(file) : tpo->SCRUNIT;
    for (int i = 0; i < 7; ++i) writeLine(tpo, tpo->SCRUNIT, "line");
    EXPECT_TRUE(host.callsNamed({"MORE", "PRINTB"}).empty());
    EXPECT_EQ(host.screen.size(), 7u);
  }
}

TEST_F(LineWriterTest, SuppressedOutputWritesNeitherScreenNorFileLines) {
  tpo->OUTOFF = 1;
  writeLine(tpo, tpo->SCRUNIT, "screen");
  writeLine(tpo, fileUnit(file), "file");
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(fileLines(file).empty());
}

TEST_F(LineWriterTest, LinesAreCutAtTheLineWidthAndLoseTrailingBlanks) {
  tpo->LINLEN = 80;
  const std::string long_line(900, 'x');
  writeLine(tpo, tpo->SCRUNIT, long_line);
  writeLine(tpo, fileUnit(file), long_line);
  writeLine(tpo, fileUnit(file), "ab   ");
  writeLine(tpo, tpo->SCRUNIT, std::string(10, ' '));
  ASSERT_EQ(host.screen.size(), 2u);
  EXPECT_EQ(host.screen[0], std::string(80, 'x'));
  // Index 1 is the second screen line, since the two file lines written in between add no host
  // calls.
  EXPECT_EQ(host.calls[1], "TEXTOUTF(|1|0)");  // a blank line is an empty screen line
  EXPECT_EQ(fileLines(file), (std::vector<std::string>{std::string(80, 'x'), "ab"}));
}

TEST_F(LineWriterTest, TerminalLinesGoStraightIntoTheWindowWhenTheScreenIsALogFile) {
  // Both units now name the file, yet both lines still reach the host. They differ only in the
  // last two values logged: 0 and 1 for the terminal unit, 1 and 0 for the screen unit.
  tpo->SCRUNIT = tpo->OUTUNIT = fileUnit(file);
  writeLine(tpo, kTermUnit, "prompt");
  writeLine(tpo, tpo->SCRUNIT, "to the screen unit");
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"TEXTOUTF(prompt|0|1)", "TEXTOUTF(to the screen unit|1|0)"}));
}

// The blanks at the end of a text that the line continues stay: @WRITE('Total: ', X).
TEST_F(LineWriterTest, TextWithoutLineEndContinuesTheLine) {
  const int32_t no_end = 0;
  const int32_t end = 1;
  const int32_t three = 3;
  const int32_t four = 4;
  const TPOUNIT unit = fileUnit(file);
  // Blanks are dropped only where a line ends. The one blank after "ab" and the three of the next
  // piece stay, giving four before "cd", while the two after "cd" go.
  OUTTXT(tpo, &unit, "ab ", &three, &no_end);
  OUTTXT(tpo, &unit, "   ", &three, &no_end);
  OUTTXT(tpo, &unit, "cd  ", &four, &end);
  OUTTXT(tpo, &tpo->SCRUNIT, " ef ", &four, &no_end);
  EXPECT_EQ(fileLines(file), (std::vector<std::string>{"ab    cd"}));
  EXPECT_EQ(host.pending, " ef ");
  EXPECT_EQ(tpo->LINECOUNT, 1);
}

TEST_F(LineWriterTest, BlankLineWriterWritesEmptyLines) {
  const int32_t none = 0;
  const int32_t two = 2;
  const TPOUNIT unit = fileUnit(file);
  SKIPLN(tpo, &unit, &none);
  // A count of 0 writes nothing, so the two lines in the file both come from this call.
  SKIPLN(tpo, &unit, &two);
  EXPECT_EQ(fileLines(file), (std::vector<std::string>{"", ""}));
}

TEST_F(LineWriterTest, FailedFileWriteIsReportedOnceEvenWhenTheMessageCannotBeWrittenEither) {
  // A file opened for reading refuses every write; it is also the divert file, so the message
  // about the failure fails to be written there too.
  std::FILE *read_only = std::fopen("/dev/null", "r");
  ASSERT_NE(read_only, nullptr);
  tpo->OUTUNIT = fileUnit(read_only);
  writeLine(tpo, tpo->OUTUNIT, "lost");
  // Reporting the failure means writing to the same unit, which fails again. Exactly one box shows
  // that the second failure does not start another report, and WRITEFAIL has to be 0 once the call
  // is over.
  EXPECT_EQ(host.callsNamed({"EBOX"}), (std::vector<std::string>{"EBOX(195)"}));
  EXPECT_EQ(tpo->MSGLAST, 195);
  EXPECT_EQ(tpo->WRITEFAIL, 0);
  std::fclose(read_only);
}

}  // namespace
