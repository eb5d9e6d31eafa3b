// The engine message routine: the header and texts it shows, the numbers it remaps, the terse and
// once-per-run rules, the host calls around a message, the second copy for the divert file, the
// endings (caret display, model line, the solver library's text) and APIERR.
#include "engine/core/message_routine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/cfile.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"

namespace {

// Flushes first so that buffered writes reach the file, then reads it from the start. Blank lines
// come back as empty strings and so stay countable. A line longer than 2046 characters would
// arrive in pieces. The file stays open; closing it is the caller's job.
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

class MessageRoutineTest : public ::testing::Test {
 protected:
  MessageRoutineTest() { tpo->ERRDLG = 0; }  // headers on the screen too

  // ERRMSH takes the number by address, so it gets this function's own copy and the test's value
  // stays as it was.
  void show(int32_t number) { ERRMSH(engine.work, tpo, &number); }

  // Stores the model text as the text store holds it: line starts and characters.
  void storeModel(const std::vector<std::string> &lines) {
    std::string text;
    // One entry more than there are lines: the last holds the position just past the text, so a
    // line's length is the next start minus its own. "MIN = X + Y;" and "X + Y >= 2;" (12 and 11
    // characters) give the starts 1, 13 and 24.
    tpo->LINETAB = engine.alloc(kTypeInt, static_cast<int32_t>(lines.size()) + 1);
    int32_t k = 1;
    for (const std::string &line : lines) {
      putBlkInt(engine.work, tpo, tpo->LINETAB, k++, static_cast<int32_t>(text.size()) + 1);
      text += line;
    }
    putBlkInt(engine.work, tpo, tpo->LINETAB, k, static_cast<int32_t>(text.size()) + 1);
    // The extra character keeps the requested length at 1 or more even when the text is empty.
    tpo->TEXTBLK = engine.alloc(kTypeChar, static_cast<int32_t>(text.size()) + 1);
    for (size_t i = 0; i < text.size(); ++i)
      putBlkChar(engine.work, tpo, tpo->TEXTBLK, i + 1, text[i]);
    tpo->NLINES = static_cast<int32_t>(lines.size());
  }

  // Puts one source line into the compile buffer behind its separator (NUL, the line number in
  // two bytes, NUL).
  void compileBuffer(int32_t line_number, const std::string &source) {
    const char separator[4] = {'\0', static_cast<char>(line_number & 0xff),
                               static_cast<char>(line_number >> 8), '\0'};
    std::memcpy(tpo->CMPBUF, separator, 4);
    std::memcpy(tpo->CMPBUF + 4, source.data(), source.size());
    // The length includes the separator, so character c of the source sits at position 4 + c. The
    // tests put that position into MSGINT[1]. The source and its four leading bytes must fit into
    // CMPBUF, as the copy does not check.
    tpo->CMPLEN = 4 + static_cast<int32_t>(source.size());
  }

  // The order of these members matters: tpo is read from engine, so engine has to be built first.
  // The host goes last and is therefore destroyed while the engine still exists.
  TestEngine engine{8192};
  TPOTYPE *tpo = engine.tpo;
  RecordingHost host;
};

TEST_F(MessageRoutineTest, HeaderTextAndClosingBlankLine) {
  show(5);
  EXPECT_EQ(host.screen, (std::vector<std::string>{"", " [Error Code:    5]", "",
                                                   "  There is no current model.", ""}));
  EXPECT_EQ(tpo->MSGLAST, 5);
  EXPECT_EQ(tpo->MSGSHOWN, 5);
}

TEST_F(MessageRoutineTest, HostCallsBracketTheMessage) {
  show(5);
  // RECORD(1) comes after the header, so only the message text and its closing blank line fall
  // inside the recorded stretch. The box opens once the text is out, and RECORD(0) follows it.
  EXPECT_EQ(host.calls, (std::vector<std::string>{
                            "TEXTOUTF(|1|0)", "TEXTOUTF( [Error Code:    5]|1|0)", "TEXTOUTF(|1|0)",
                            "PRINTB", "RECORD(1)", "TEXTOUTF(  There is no current model.|1|0)",
                            "TEXTOUTF(|1|0)", "PRINTB", "EBOX(5)", "RECORD(0)", "PRINTB"}));
}

TEST_F(MessageRoutineTest, TerseLevelThreeShowsNothingButRemembersTheNumber) {
  tpo->TERSEO = 3;
  show(5);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(tpo->MSGLAST, 5);
}

// Messages 90, 73 and 109 share MSGONCE: whichever comes first silences the others until the
// counter is back at 0. A silenced number still lands in MSGLAST, which is why 109 is remembered
// although the last box is 73.
TEST_F(MessageRoutineTest, OncePerRunMessagesShareOneCounter) {
  show(90);
  show(90);
  EXPECT_EQ(host.callsNamed({"EBOX"}), (std::vector<std::string>{"EBOX(90)"}));
  tpo->MSGONCE = 0;  // the next solve starts
  show(90);
  EXPECT_EQ(host.callsNamed({"EBOX"}).size(), 2u);
  tpo->MSGONCE = 0;
  show(73);
  show(109);
  EXPECT_EQ(host.callsNamed({"EBOX"}).back(), "EBOX(73)");
  EXPECT_EQ(tpo->MSGLAST, 109);
}

TEST_F(MessageRoutineTest, NumbersAndTheTextsTheyShow) {
  struct Case {
    int32_t number;
    std::vector<std::string> lines;  // header and text, without the blank lines
  };
  // 83 is remapped: header and box say 70, while MSGLAST keeps the 83 that was passed in. The
  // other numbers keep their own header and share a general text. The number is right-aligned in
  // five columns, which 12000 fills completely.
  const std::vector<Case> cases = {
      {83, {" [Error Code:   70]", "  Subscript out of range on attribute:"}},
      {400,
       {" [Error Code:  400]", "  An unexpected error occurred.  Please contact ZUNKA.",
        "  Systems Technical Support."}},
      {-1,
       {" [Error Code:   -1]", "  An unexpected error occurred.  Please contact ZUNKA.",
        "  Systems Technical Support."}},
      {94,
       {" [Error Code:   94]", "  An unexpected error occurred.  Please contact ZUNKA.",
        "  Systems Technical Support."}},
      {12000,
       {" [Error Code:12000]", "  The optimizer failed due to a serious error.  Please refer",
        "  to your documentation under Appendix B, \"Error Messages\"."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.number);
    // Only the screen is cleared between cases. The recorded calls pile up, so the first EBOX
    // after the loop belongs to case 83.
    host.screen.clear();
    show(c.number);
    std::vector<std::string> shown;
    for (const std::string &line : host.screen) {
      if (!line.empty()) shown.push_back(line);
    }
    EXPECT_EQ(shown, c.lines);
    EXPECT_EQ(tpo->MSGLAST, c.number);
  }
  EXPECT_EQ(host.callsNamed({"EBOX"}).front(), "EBOX(70)");
}

TEST_F(MessageRoutineTest, MessageIsShownEvenWhileOutputIsSuppressed) {
  // Index 3 is the text because a blank line, the header and another blank line precede it. OUTOFF
  // must still be 2 afterwards, or later output would appear that was meant to be suppressed.
  tpo->OUTOFF = 2;
  show(5);
  EXPECT_EQ(host.screen[3], "  There is no current model.");
  EXPECT_EQ(tpo->OUTOFF, 2);
}

TEST_F(MessageRoutineTest, DivertedOutputGetsASecondCopyWithHeaderAndNoHostCalls) {
  // Overrides the fixture's 0: the screen now drops the header, while the copy in the file still
  // carries it.
  tpo->ERRDLG = 1;
  std::FILE *file = std::tmpfile();
  tpo->OUTUNIT = fileUnit(file);
  show(5);
  EXPECT_EQ(host.screen, (std::vector<std::string>{"  There is no current model.", ""}));
  EXPECT_EQ(fileLines(file), (std::vector<std::string>{"", " [Error Code:    5]", "",
                                                       "  There is no current model.", ""}));
  // The text is written twice, yet the host sees one recording pair and one box.
  EXPECT_EQ(host.callsNamed({"RECORD", "EBOX"}),
            (std::vector<std::string>{"RECORD(1)", "EBOX(5)", "RECORD(0)"}));
  // Closing also deletes the temporary file. OUTUNIT still refers to it, so no message may be
  // shown after this point.
  std::fclose(file);
}

TEST_F(MessageRoutineTest, CompileErrorShowsTheSourceLineWithACaret) {
  tpo->CMPRUN = 1;
  compileBuffer(12, "x = y + ;");
  // Position 7 is the '=' of the source, behind four separator bytes and two characters.
  tpo->MSGINT[1] = 4 + 3;  // the third character of the line
  show(12);
  const std::vector<std::string> expected = {"",
                                             " [Error Code:   12]",
                                             "",
                                             "  Missing right parenthesis.",
                                             "",
                                             "     12] x = y + ;",
                                             "           ^",
                                             "",
                                             ""};
  EXPECT_EQ(host.screen, expected);
  // The prefix "     12] " takes nine columns, so the third source character stands in column 9 +
  // 3 = 12, which is index 11.
  EXPECT_EQ(host.screen[6].find('^'), 11u);  // column 12
  EXPECT_EQ(tpo->CMPLINE, 12);
  EXPECT_EQ(host.callsNamed({"GOTOLF"}), (std::vector<std::string>{"GOTOLF(12)"}));
}

TEST_F(MessageRoutineTest, CaretDisplayShowsAWindowOfAWideLine) {
  tpo->CMPRUN = 1;
  tpo->LINLEN = 80;
  std::string source(300, '.');
  // The only 'E' in the line, at the 200th character, so finding it in the shown window identifies
  // the reported position.
  source[199] = 'E';
  compileBuffer(3, source);
  tpo->MSGINT[1] = 4 + 200;
  show(12);
  const std::string &line = host.screen[5];
  const std::string &caret = host.screen[6];
  // Should the window miss the 'E', find returns npos and adding 1 wraps to 0, which a non-empty
  // caret line cannot match.
  ASSERT_EQ(caret.size(), line.find('E') + 1);  // the caret stands under the character
  EXPECT_LE(line.size(), 80u);
}

// Everything both endings need is set up here: a compile buffer with a position, and a stored
// model with a statement line. HIDDEN alone accounts for their absence. The blank lines around
// them remain, and the host is not told to move its caret either.
TEST_F(MessageRoutineTest, HiddenModelShowsNeitherCaretNorModelLine) {
  storeModel({"MAX = X;"});
  tpo->CMPRUN = 1;
  tpo->HIDDEN = 2;
  tpo->SHOWLINE = 1;
  tpo->STMTLINE = 1;
  compileBuffer(1, "MAX = X;");
  tpo->MSGINT[1] = 5;
  show(12);
  EXPECT_EQ(host.screen, (std::vector<std::string>{"", " [Error Code:   12]", "",
                                                   "  Missing right parenthesis.", "", "", ""}));
  EXPECT_TRUE(host.callsNamed({"GOTOLF"}).empty());
}

TEST_F(MessageRoutineTest, GenerationErrorShowsTheModelLineAndMovesTheCaret) {
  storeModel({"MIN = X + Y;", "X + Y >= 2;"});
  tpo->SHOWLINE = 1;
  // Picks the second stored line, characters 13 to 23 of the text. Unlike the compile display,
  // this one puts no space after the bracket.
  tpo->STMTLINE = 2;
  show(76 + 1);  // arithmetic error generating model: line ending
  const std::vector<std::string> expected = {"",
                                             " [Error Code:   77]",
                                             "",
                                             "  Arithmetic error generating model.",
                                             "",
                                             " The error occurred on or near the following line:",
                                             "     2]X + Y >= 2;",
                                             "",
                                             ""};
  EXPECT_EQ(host.screen, expected);
  // GOTOLF precedes EBOX, so the caret has already moved when the box opens.
  EXPECT_EQ(host.callsNamed({"GOTOLF", "EBOX", "RECORD"}),
            (std::vector<std::string>{"RECORD(1)", "GOTOLF(2)", "EBOX(77)", "RECORD(0)"}));
}

// With STMTLINE at 0 there is no line to show, so the heading "The error occurred on or near" is
// left out as well.
TEST_F(MessageRoutineTest, GenerationErrorWithoutAStatementLineEndsWithTwoBlankLines) {
  tpo->SHOWLINE = 1;
  tpo->STMTLINE = 0;
  show(77);
  EXPECT_EQ(host.screen,
            (std::vector<std::string>{"", " [Error Code:   77]", "",
                                      "  Arithmetic error generating model.", "", ""}));
}

TEST_F(MessageRoutineTest, LibraryFailureEndsWithTheLibrarysOwnText) {
  // MSGTEXT is filled with blanks and the name goes in without a terminating NUL. The expected
  // line shows that the trailing blanks are cut off.
  std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
  std::memcpy(tpo->MSGTEXT, "ZKgetInfo", 9);
  tpo->MSGINT[1] = 2009;
  show(191);
  EXPECT_EQ(host.screen[3], "  The ZUNKA API returned the following error code:        2009");
  EXPECT_EQ(host.screen[4], "  ZUNKA API routine: ZKgetInfo");
  EXPECT_EQ(host.screen[5], "  Requested information is not available.");

  host.screen.clear();
  tpo->MSGINT[1] = 5000;  // no text in the library
  show(191);
  // Six lines are blank, header, blank, error code, routine name and closing blank. With a known
  // code the library's text took index 5.
  EXPECT_EQ(host.screen.size(), 6u);  // ends after the routine line
  EXPECT_EQ(host.screen[5], "");
}

TEST_F(MessageRoutineTest, LibraryTextMayRunPastTheLineWidth) {
  // The library's text is 41 characters long and must stay on one line despite the width of 20.
  // LINLEN has to read 20 again afterwards, since later output depends on it.
  tpo->LINLEN = 20;
  tpo->MSGINT[1] = 2009;
  show(191);
  EXPECT_EQ(host.screen[5], "  Requested information is not available.");
  EXPECT_EQ(tpo->LINLEN, 20);
}

TEST_F(MessageRoutineTest, ApiErrorReportsOnlyTheFirstFailureOfARun) {
  int32_t reported = 0;
  // Zero and negative codes are not reported and leave the flag at 0, so a real failure after them
  // can still be shown.
  for (const int32_t code : {0, -3}) {
    APIERR(tpo, &code, &reported);
  }
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(reported, 0);
  const int32_t code = 2009;
  // The first positive code shows message 191, stores the code in MSGINT[1] and sets the flag to
  // -1. That flag silences the second call. It belongs to the caller, not to tpo.
  APIERR(tpo, &code, &reported);
  APIERR(tpo, &code, &reported);
  EXPECT_EQ(host.callsNamed({"EBOX"}), (std::vector<std::string>{"EBOX(191)"}));
  EXPECT_EQ(reported, -1);
  EXPECT_EQ(tpo->MSGINT[1], 2009);
}

}  // namespace
