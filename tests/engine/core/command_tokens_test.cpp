// The command-line token routines: words, signs, characters, quoted texts, the rest of a line,
// prompts for missing arguments, and line ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/command_tokens.h"
#include "tests/engine/command_fixture.h"

namespace {

// Exercises the routines that read a command line piece by piece. They share the state in the
// engine object: the upper-cased line, its typed copy, its length and a cursor that counts from 1.
// Each call starts where the cursor stands and may move it, so the order of calls matters and the
// tests check the cursor along with the value. A line gets there in two ways: placed directly with
// a chosen cursor, or queued at the host and read as the command loop would.
class CommandTokensTest : public CommandTest {
 protected:
  // Holds a command line as the command reader leaves it: upper-cased, typed copy in CMDRAW,
  // blanks after its end, the cursor on the given position.
  void hold(const std::string &line, int32_t cursor = 1) {
    std::memset(tpo->CMDLINE, ' ', sizeof tpo->CMDLINE);
    std::memcpy(tpo->CMDLINE, line.data(), line.size());
    tpo->CMDLEN = static_cast<int32_t>(line.size());
    // The length must be set before this call, which takes it as an argument, and the line must
    // still hold the typed text, because the typed copy is made here.
    UPLINE(tpo->CMDLINE, &tpo->CMDLEN, tpo->CMDRAW);
    tpo->CMDPOS = cursor;
  }
  // Reads the next command line from the host, as the command loop does.
  void readLine(const std::string &line) {
    host.input.push_back(line);
    // Zero length and cursor mark the held line as used up, so the next call fetches the queued
    // line instead of looking for another word in the old one.
    tpo->CMDLEN = 0;
    tpo->CMDPOS = 0;
    NEXTCMD(tpo);
  }
};

// In "DIV   FILE" the cursor goes to 4, just after DIV, then to 7, the F, then to 11, past the ten
// characters. Only then is a new line read, and its two leading blanks put the cursor on 3.
TEST_F(CommandTokensTest, NextWordSkipsBlanksAndReadsANewLineWhenTheLineIsUsedUp) {
  hold("DIV   FILE");
  const int32_t yes = 1;
  SKPWRD(tpo, &yes);
  EXPECT_EQ(tpo->CMDPOS, 4);
  NEXTCMD(tpo);
  EXPECT_EQ(tpo->CMDPOS, 7);
  SKPWRD(tpo, &yes);
  EXPECT_EQ(tpo->CMDPOS, 11);
  host.input.push_back("  next one");
  NEXTCMD(tpo);
  EXPECT_EQ(std::string(tpo->CMDLINE, 10), "  NEXT ONE");
  EXPECT_EQ(tpo->CMDPOS, 3);
}

// The exclamation mark ends the line, so B is never reached and the next word comes from the
// queued line.
TEST_F(CommandTokensTest, CommentWordEndsTheLineForNextWord) {
  hold("A ! B");
  host.input.push_back("C");
  NEXTCMD(tpo);
  EXPECT_EQ(tpo->CMDLEN, 1);
  EXPECT_EQ(tpo->CMDLINE[tpo->CMDPOS - 1], 'C');
}

TEST_F(CommandTokensTest, SkipWithAFalseFlagLeavesTheCursor) {
  hold("WORD");
  const int32_t no = 0;
  SKPWRD(tpo, &no);
  EXPECT_EQ(tpo->CMDPOS, 1);
}

TEST_F(CommandTokensTest, PromptTakesTheArgumentFromTheLineOrAsksForIt) {
  readLine("PAGE 60");
  const int32_t units = 6;
  // The cursor still stands on the command word, and the prompt routine steps over it by itself.
  // As 60 follows, the host isn't asked.
  PROMPT(tpo, "Page length?", &units);
  EXPECT_EQ(tpo->CMDLINE[tpo->CMDPOS - 1], '6');
  EXPECT_TRUE(host.callsNamed({"GETRSPC"}).empty());

  readLine("PAGE");
  host.input.push_back("55");
  PROMPT(tpo, "Page length?", &units);
  EXPECT_TRUE(screenHas("Page length?"));
  // The answer takes the place of the command line, and the cursor goes back to its start.
  EXPECT_EQ(std::string(tpo->CMDLINE, 2), "55");
  EXPECT_EQ(tpo->CMDPOS, 1);
}

// The sign is -1, 1 or 0, where 0 means that none was typed. The cursor moves past a sign, but
// stays on the digit when there is none.
TEST_F(CommandTokensTest, SignIsReadAfterBlanks) {
  double sign = 0.0;
  hold("  -2");
  GETSGN(tpo, &sign);
  EXPECT_EQ(sign, -1.0);
  EXPECT_EQ(tpo->CMDPOS, 4);
  hold("+7");
  GETSGN(tpo, &sign);
  EXPECT_EQ(sign, 1.0);
  EXPECT_EQ(tpo->CMDPOS, 2);
  hold("2");
  GETSGN(tpo, &sign);
  EXPECT_EQ(sign, 0.0);
  EXPECT_EQ(tpo->CMDPOS, 1);
  hold("   ");
  tpo->CMDLEN = 0;
  GETSGN(tpo, &sign);
  EXPECT_EQ(sign, 0.0);
}

TEST_F(CommandTokensTest, NextCharacterStopsOnTheFirstNonBlankOrPastTheLine) {
  char c = '?';
  hold("AB   C", 3);
  NXTCHR(tpo, &c);
  EXPECT_EQ(c, 'C');
  EXPECT_EQ(tpo->CMDPOS, 6);
  hold("AB   ", 3);
  // A length of 2 puts the cursor at 3 past the line. The routine then gives a blank and leaves
  // the cursor there.
  tpo->CMDLEN = 2;
  NXTCHR(tpo, &c);
  EXPECT_EQ(c, ' ');
  EXPECT_EQ(tpo->CMDPOS, 3);
}

TEST_F(CommandTokensTest, NumberIsReadAtTheCursor) {
  int32_t status = -1;
  double value = 0.0;
  hold("X 2.5E3 Y", 2);
  GETRNUM(tpo, &status, &value);
  // The number fills positions 3 to 7, and the cursor ends on its last character, not after it.
  // When the read fails, the cursor stays where it was.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value, 2500.0);
  EXPECT_EQ(tpo->CMDPOS, 7);
  hold("X ABC", 2);
  GETRNUM(tpo, &status, &value);
  EXPECT_NE(status, 0);
  EXPECT_EQ(tpo->CMDPOS, 2);
}

TEST_F(CommandTokensTest, QuotedTextAfterTheWordIsCopiedUpperCased) {
  char text[64] = {};
  int32_t count = -1;
  const int32_t capacity = sizeof text;
  hold("TITLE 'Two words' rest");
  GETQUOTE(tpo, text, &capacity, &count);
  EXPECT_EQ(std::string(text, count), "Two words");  // as typed: case and blank kept
  // The opening quote is at 7 and the text runs from 8 to 16, so the cursor ends on the closing
  // quote.
  EXPECT_EQ(tpo->CMDPOS, 17);

  hold("TITLE \"a\"");
  GETQUOTE(tpo, text, &capacity, &count);
  EXPECT_EQ(std::string(text, count), "a");

  hold("TITLE 'never closed");
  GETQUOTE(tpo, text, &capacity, &count);
  // Without a closing quote nothing is taken and the cursor doesn't move, the same as for a text
  // with no quotes.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tpo->CMDPOS, 1);

  hold("TITLE plain");
  GETQUOTE(tpo, text, &capacity, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tpo->CMDPOS, 1);
}

TEST_F(CommandTokensTest, QuotedTextLongerThanTheBufferIsCutToIt) {
  char text[4] = {};
  int32_t count = 0;
  const int32_t capacity = sizeof text;
  hold("T 'abcdefgh'");
  GETQUOTE(tpo, text, &capacity, &count);
  // Four characters fill the buffer with no room for a terminating zero, so a caller must go by
  // the count.
  EXPECT_EQ(std::string(text, count), "abcd");
}

TEST_F(CommandTokensTest, RestOfTheLineDropsBlanksAndStopsAtAComment) {
  char text[64] = {};
  int32_t count = -1;
  const int32_t capacity = sizeof text;
  hold("DBUID my user id ! note");
  GETREST(tpo, text, &capacity, &count);
  EXPECT_EQ(std::string(text, count), "MYUSERID");
  EXPECT_EQ(tpo->CMDPOS, 6);
  const int32_t small = 3;
  // The first call left the cursor just after DBUID, not after the text, so this one reads the
  // same text again and cuts it to three characters.
  GETREST(tpo, text, &small, &count);
  EXPECT_EQ(count, 3);
}

TEST_F(CommandTokensTest, NextSignificantCharacterSkipsSeparatorsAndComments) {
  char c = '?';
  const int32_t one = 1;
  // The comment ends at the semicolon, so the search goes on and finds the quote at position 12.
  hold("A  ! note; 'x'y'", 1);
  NXTSIGC(tpo, " ", &one, &c);
  EXPECT_EQ(c, '\'');
  EXPECT_EQ(tpo->CMDPOS, 12);
  hold("A   ", 1);
  tpo->CMDLEN = 1;
  NXTSIGC(tpo, " ", &one, &c);
  EXPECT_EQ(c, ' ');
  EXPECT_EQ(tpo->CMDPOS, 2);
}

// The expected range is 0 to 0 when the user gives up. The last number counts how often message 4,
// for a refused range, is shown.
struct RangeCase {
  std::string line;
  std::vector<std::string> answers;  // later answers to "Row?"
  int32_t first;
  int32_t last;
  int messages_4;
};

TEST_F(CommandTokensTest, LineRangesForLookDeleteAndAlter) {
  const RangeCase cases[] = {
      {"LOOK ALL", {}, 1, 6, 0},         {"LOOK all", {}, 1, 6, 0},
      {"LOOK ALLX", {}, 1, 6, 0},        {"LOOK 3", {}, 3, 3, 0},
      {"LOOK 3,5", {}, 3, 5, 0},         {"LOOK 3-5", {}, 3, 5, 0},
      {"LOOK 3 5", {}, 3, 5, 0},         {"LOOK 3   5", {}, 3, 5, 0},
      {"LOOK 3 3", {}, 3, 3, 0},         {"LOOK 3 X", {}, 3, 3, 0},
      {"LOOK 3 9", {}, 3, 3, 0},         {"LOOK 5 3", {"2"}, 2, 2, 1},
      {"LOOK 0", {"6"}, 6, 6, 1},        {"LOOK 7", {"1,2"}, 1, 2, 1},
      {"LOOK 2.5", {"X", "4"}, 4, 4, 2}, {"LOOK 3000000000", {"1"}, 1, 1, 1},
      {"LOOK", {"4"}, 4, 4, 0},          {"LOOK", {""}, 0, 0, 0},
      {"LOOK 9", {""}, 0, 0, 1},
  };
  tpo->NLINES = 6;
  for (const RangeCase &c : cases) {
    SCOPED_TRACE(c.line);
    host.calls.clear();
    readLine(c.line);
    // The answers are queued after the command has been read; put in earlier, the first of them
    // would be taken as the command.
    for (const std::string &answer : c.answers) host.input.push_back(answer);
    int32_t first = -1;
    int32_t last = -1;
    LINERANGE(tpo, engine.work, &first, &last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    const auto shown = messages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 4), c.messages_4);
    // An answer left over would mean that fewer questions were asked than the case expects.
    EXPECT_TRUE(host.input.empty());
  }
}

// The cursor ends just after the last character used: 7 after the 3, and 9 after "2,4" or ALL. The
// X or Z that follows is left for the next reader.
TEST_F(CommandTokensTest, LineRangeLeavesTheCursorAfterWhatItRead) {
  tpo->NLINES = 6;
  int32_t first = 0;
  int32_t last = 0;
  readLine("LOOK 3 X");
  LINERANGE(tpo, engine.work, &first, &last);
  EXPECT_EQ(tpo->CMDPOS, 7);
  readLine("LOOK 2,4 Z");
  LINERANGE(tpo, engine.work, &first, &last);
  EXPECT_EQ(tpo->CMDPOS, 9);
  readLine("LOOK ALL Z");
  LINERANGE(tpo, engine.work, &first, &last);
  EXPECT_EQ(tpo->CMDPOS, 9);
}

// No answer is queued, so the question after the refused range meets the end of the input. The
// result is 0 to 0 after a single message, not an endless repetition.
TEST_F(CommandTokensTest, LineRangeStopsAskingWhenTheInputEnds) {
  tpo->NLINES = 6;
  int32_t first = -1;
  int32_t last = -1;
  readLine("LOOK 5 3");
  LINERANGE(tpo, engine.work, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(messages(), std::vector<int32_t>{4});
}

TEST_F(CommandTokensTest, InvalidLineShowsTheValidRange) {
  tpo->NLINES = 6;
  int32_t first = 0;
  int32_t last = 0;
  readLine("LOOK 0");
  // The empty answer ends the questions, so the call returns and the screen can be checked.
  host.input.push_back("");
  LINERANGE(tpo, engine.work, &first, &last);
  EXPECT_TRUE(screenHas("  Valid lines are 1 to     6. Type 'ALL' to reference all lines."));
  EXPECT_TRUE(screenHas("Row?"));
}

}  // namespace
