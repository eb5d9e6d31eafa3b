// The engine's callable host binding: the line sink with its capture of a message for the error
// callback, the message header, the command reader over the caller's script, the questions
// asked in text, the status and @WARN lines, the incumbent callback and the callbacks that have
// nothing to do without a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "callable_fixture.h"
#include "engine/core/cfile.h"
#include "engine/core/command_tokens.h"
#include "engine/core/host_unit.h"
#include "engine/core/progress_fields.h"
#include "engine/core/workmem.h"

namespace {

// An environment's engine as the host unit sees it while a script runs: the context slot holds
// the environment, the caller's script is the given text, and the screen is a temporary file.
class CallableHostTest : public CallableTest {
 protected:
  // The base constructor has already created the environment, so its engine state can be taken
  // here.
  CallableHostTest() : tpo(env->engineState), screen_(std::tmpfile()) {
    tpo->HOSTCTX = env;
    // Both units name the same file, which is the state without a diversion; a test diverts by
    // changing OUTUNIT alone.
    tpo->SCRUNIT = tpo->OUTUNIT = fileUnit(screen_);
  }
  ~CallableHostTest() override {
    // The base destructor deletes the environment after this one has run, so the engine must no
    // longer refer to the file closed below.
    tpo->SCRUNIT = tpo->OUTUNIT = kTermUnit;
    std::fclose(screen_);
  }

  void feed(const std::string &script) {
    env->scriptText = script;
    // The cursor points into the environment's own copy, so it is set after the assignment, which
    // may move the text.
    env->scriptCursor = env->scriptText.c_str();
  }

  // Returns all that was written since the test began, not just the latest lines. Reading stops at
  // the end of the file, so later output is appended there.
  std::string screenText() {
    std::fflush(screen_);
    std::rewind(screen_);
    std::string text;
    for (int c = std::fgetc(screen_); c != EOF; c = std::fgetc(screen_)) text.push_back(char(c));
    return text;
  }

  void outlin(TPOUNIT unit, const std::string &line) {
    const auto length = static_cast<int32_t>(line.size());
    OUTLIN(tpo, &unit, line.c_str(), &length);
  }

  // The length comes from CAPTLEN, so the result does not depend on a terminator.
  std::string captured() const { return std::string(tpo->CAPTTEXT, tpo->CAPTLEN); }

  TPOTYPE *tpo;

 private:
  std::FILE *screen_;
};

TEST_F(CallableHostTest, LinesAreCutAtTheWidthWithoutTrailingBlanks) {
  // Sixteen letters are cut to ten, and "ABC" loses its three blanks, but a line of blanks keeps
  // one. The screen gets a plain line feed where the capture gets CR LF.
  tpo->LINLEN = 10;
  tpo->CAPTON = 1;
  outlin(tpo->SCRUNIT, "ABCDEFGHIJKLMNOP");
  outlin(tpo->SCRUNIT, "ABC   ");
  outlin(tpo->SCRUNIT, "          ");
  EXPECT_EQ(screenText(), "ABCDEFGHIJ\nABC\n \n");
  EXPECT_EQ(captured(), "ABCDEFGHIJ\r\nABC\r\n \r\n");
}

// The text keeps its blanks: the next text continues the line after them.
TEST_F(CallableHostTest, TextWithoutLineEndCapturesNoLineEnd) {
  tpo->CAPTON = 1;
  const int32_t length = 3;
  const int32_t none = 0;
  const int32_t no_end = 0;
  OUTTXT(tpo, &tpo->SCRUNIT, "AB ", &length, &no_end);
  OUTTXT(tpo, &tpo->SCRUNIT, "", &none, &no_end);
  OUTTXT(tpo, &tpo->SCRUNIT, " CD", &length, &no_end);
  EXPECT_EQ(screenText(), "AB  CD");
  EXPECT_EQ(captured(), "AB  CD");
}

// A full capture takes no more: not even a line end, and room stays for the terminator.
TEST_F(CallableHostTest, CaptureStopsAtItsCapacity) {
  // The first line takes 12 of the 20 characters with its CR LF. Of the 8 left, 2 go to the next
  // line end and 1 to the terminator, so 5 digits fit. The third line finds no room, yet the
  // screen shows all three in full.
  tpo->CAPTMAX = 20;
  tpo->CAPTON = 1;
  outlin(tpo->SCRUNIT, "0123456789");
  outlin(tpo->SCRUNIT, "0123456789");
  outlin(tpo->SCRUNIT, "0123456789");
  EXPECT_EQ(captured(), "0123456789\r\n01234\r\n");
  EXPECT_EQ(screenText(), "0123456789\n0123456789\n0123456789\n");
}

TEST_F(CallableHostTest, HeaderIsWrittenWhateverTheErrorDialogSetting) {
  tpo->ERRDLG = 1;
  const int32_t number = 42;
  // The number is right-aligned in five places: 42 gets three blanks before it, and 117 would get
  // two.
  ERRHDR(tpo, &tpo->SCRUNIT, &number);
  EXPECT_EQ(screenText(), " \n [Error Code:   42]\n \n");
}

TEST_F(CallableHostTest, CaptureBracketHandsTheMessageToTheErrorCallback) {
  const int32_t on = 1;
  const int32_t off = 0;
  // The callback's number is taken from MSGSHOWN, as RECORD itself is given only the on or off
  // switch.
  tpo->MSGSHOWN = 55;
  outlin(tpo->SCRUNIT, "before");
  RECORD(tpo, &on);
  outlin(tpo->SCRUNIT, "  first");
  outlin(tpo->SCRUNIT, "");
  // Switching off makes the call and empties the capture. The lines before and after the bracket
  // reach the screen only, and the empty line inside it arrives as a single blank.
  RECORD(tpo, &off);
  outlin(tpo->SCRUNIT, "after");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].number, 55);
  EXPECT_EQ(messages[0].text, "  first\r\n \r\n");
  EXPECT_EQ(tpo->CAPTON, 0);
  EXPECT_EQ(tpo->CAPTLEN, 0);
  // No script running: no environment, no call.
  tpo->HOSTCTX = nullptr;
  RECORD(tpo, &on);
  RECORD(tpo, &off);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(CallableHostTest, ReaderEndsTheInputAtTheEndOfTheScript) {
  feed("first line\n\n");
  tpo->CMDLEN = 0;
  tpo->CMDPOS = 0;
  NEXTCMD(tpo);
  // CMDLINE holds the line in upper case for the commands, while CMDRAW keeps the case as typed;
  // one length serves both.
  EXPECT_EQ(std::string(tpo->CMDLINE, tpo->CMDLEN), "FIRST LINE");
  EXPECT_EQ(std::string(tpo->CMDRAW, tpo->CMDLEN), "first line");
  EXPECT_EQ(tpo->INPUTEND, 0);
  tpo->CMDLEN = 0;
  // The empty second line is not delivered as a command: the reader passes over it and reports the
  // end of the input.
  NEXTCMD(tpo);
  EXPECT_EQ(tpo->CMDLEN, 0);
  EXPECT_EQ(tpo->INPUTEND, 1);
}

TEST_F(CallableHostTest, ReaderLeavesNoStaleCharactersBehindANewLine) {
  // The fill makes leftovers visible: only blanks written by the reader can turn up behind the two
  // letters.
  std::memset(tpo->CMDLINE, 'Z', sizeof tpo->CMDLINE);
  feed("AB\n");
  tpo->CMDLEN = 0;
  NEXTCMD(tpo);
  ASSERT_EQ(tpo->CMDLEN, 2);
  EXPECT_EQ(std::string(tpo->CMDLINE + 2, 10), std::string(10, ' '));
}

TEST_F(CallableHostTest, QuestionsAreShownButOneUnitPromptsAreNot) {
  feed("one\ntwo\n");
  const int32_t five = 5;
  // The question goes to standard output although the screen unit is a file, so it is caught here.
  // Reading "one" must add nothing to it, and the question takes "two" as its answer.
  testing::internal::CaptureStdout();
  tpo->CMDLEN = 0;
  NEXTCMD(tpo);
  tpo->CMDLEN = 0;
  PROMPT(tpo, "File name?", &five);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File name?\n");
  EXPECT_EQ(std::string(tpo->CMDLINE, tpo->CMDLEN), "TWO");
}

TEST_F(CallableHostTest, RowSyntaxQuestionIsAnsweredByTheNextScriptLine) {
  const struct {
    const char *script;
    // The answer is -1 for yes and 0 for anything else, including a script that has already ended.
    int32_t answer;
  } cases[] = {{"y\n", -1}, {"Yes please\n", -1}, {"N\n", 0}, {"maybe\n", 0}, {"", 0}};
  for (const auto &c : cases) {
    feed(c.script);
    tpo->CMDLEN = 0;
    tpo->CMDPOS = 0;
    EXPECT_EQ(MARKASZUNKAMODEL(tpo), c.answer) << c.script;
  }
  EXPECT_NE(screenText().find(" \n The model appears to be using ZUNKA syntax.\n"
                              " Do you wish to process it using the ZUNKA compiler?\n \n"),
            std::string::npos);
}

TEST_F(CallableHostTest, RowSyntaxQuestionTakesAnAnswerLeftOnTheCommandLine) {
  feed("N\n");
  const char line[] = "MIN Y";
  std::memset(tpo->CMDLINE, ' ', sizeof tpo->CMDLINE);
  // The line is copied without its terminator, since the buffer is padded with blanks and measured
  // by CMDLEN.
  std::memcpy(tpo->CMDLINE, line, sizeof line - 1);
  tpo->CMDLEN = 5;
  tpo->CMDPOS = 1;
  // The script's own line would answer no. The result -1 and the unmoved cursor together show that
  // the Y on the command line was used and nothing was read.
  EXPECT_EQ(MARKASZUNKAMODEL(tpo), -1);
  EXPECT_EQ(env->scriptCursor, env->scriptText.c_str());
}

TEST_F(CallableHostTest, PauseShowsItsTextAndConsumesTheNextLine) {
  feed("GENL\nMEM\n");
  int32_t length = 800;
  const int32_t count = 9;
  testing::internal::CaptureStdout();
  EXPECT_EQ(PAWS(tpo, "Hit Enter", &length, &count), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hit Enter \n");
  // GENL is used up as the reply to the pause and is not run as a command.
  EXPECT_EQ(std::string(tpo->CMDLINE, tpo->CMDLEN), "GENL");
}

TEST_F(CallableHostTest, StatusTextsBecomeLinesOnBothUnitsWhileDiverted) {
  const int32_t length = 1;
  const int32_t maximum = 0;
  // The length passed is 1, yet the whole word appears, so the text is taken up to its terminator.
  // TSBPOST puts one blank before it, SETPANE0LOCK2 two.
  TSBPOST(tpo, &maximum, "Generating", &length);
  SETPANE0LOCK2(tpo, "Solving", &length);
  SETPANE0LOCK2(tpo, "", &length);
  EXPECT_EQ(screenText(), " Generating\n  Solving\n \n");

  std::FILE *divert = std::tmpfile();
  tpo->OUTUNIT = fileUnit(divert);
  TSBPOST(tpo, &maximum, "Loading", &length);
  // The unit goes back to the screen before the diversion file is closed, so that no later line is
  // written to a closed file.
  tpo->OUTUNIT = tpo->SCRUNIT;
  std::rewind(divert);
  char text[32] = {};
  EXPECT_NE(std::fgets(text, sizeof text, divert), nullptr);
  EXPECT_STREQ(text, " Loading\n");
  std::fclose(divert);
  EXPECT_NE(screenText().find(" Loading\n"), std::string::npos);
}

TEST_F(CallableHostTest, WarnShowsItsTextCutAtTheWidthAndNeverHalts) {
  std::vector<WORKAREA> memory(4096, 0);
  tpo->BLK.MEMTOTAL = static_cast<int64_t>(memory.size());
  INTMEM(memory.data(), tpo);
  int32_t block = 0;
  ASSERT_EQ(setBlock(memory.data(), tpo, kTypeChar, 32, &block), 0);
  std::memcpy(blkBytes(memory.data(), tpo, block), "Check the input data", 20);
  tpo->LINLEN = 10;
  // Positions in the block count from 1, so this is the first letter of the text.
  const int32_t start = 1;
  const int32_t length = 20;
  int32_t halt = -1;
  DOWARN(memory.data(), tpo, &block, &start, &length, &halt);
  EXPECT_EQ(halt, 0);
  // One leading blank and the nine characters of "Check the" fill the width of 10. A blank line
  // frames the text on either side.
  EXPECT_EQ(screenText(), " \n Check the\n \n");
}

TEST_F(CallableHostTest, IncumbentCallbackKeepsTheBestObjectiveAndPassesTheStop) {
  const struct {
    int32_t stop;
    int32_t interrupt;
    // Either the stop flag or the interrupt field alone turns the result into -1; the objective is
    // stored in each case, also when the solve is to stop.
    int32_t result;
  } cases[] = {{0, 0, 0}, {0, 1, -1}, {1, 0, -1}};
  const double primal[2] = {1.0, 2.0};
  for (const auto &c : cases) {
    tpo->SOLVESTOP = c.stop;
    tpo->SOLVPROGI[kProgInterrupt] = c.interrupt;
    EXPECT_EQ(INCUMBCBK(nullptr, tpo, 42.5, primal), c.result);
    EXPECT_EQ(tpo->SOLVPROGD[kProgBestObjective], 42.5);
  }
}

TEST_F(CallableHostTest, WindowlessCallbacksLeaveTheirArgumentsAlone) {
  int32_t counters[7] = {1, 2, 3, 4, 5, 6, 7};
  GETGENERATESTATUS(counters);
  EXPECT_EQ(counters[6], 7);
  double value = 3.5;
  int32_t status = 9;
  const int32_t length = 1;
  const int32_t mode = 2;
  GETRTIC("X", &length, &mode, &value, &status);
  EXPECT_EQ(value, 3.5);
  EXPECT_EQ(status, 9);
  // Both pointers start with a real address, so that the null values below can only come from
  // LOADUSERLIB, which does write to its arguments.
  void *library = &value;
  void *function = &value;
  LOADUSERLIB(&library, &function);
  EXPECT_EQ(library, nullptr);
  EXPECT_EQ(function, nullptr);
}

}  // namespace
