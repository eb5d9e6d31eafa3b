// Model text entry and the commands that show and edit the model text: MODEL, EXT, MIN/MAX and
// the row-syntax lines, LOOK, DEL and ALT, through the command loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/model_text.h"
#include "tests/engine/command_fixture.h"

namespace {

// Types lines into the engine's command loop and checks what is left behind: stored text, syntax
// flag, message numbers and screen. The input given to run holds the commands as well as the
// answers to their prompts; modelLines then reads the text back and screenFrom the listing. Engine
// and host live on between the run calls of one test, so text and messages carry over unless a
// test clears them.
class ModelTextTest : public CommandTest {
 protected:
  std::vector<std::string> modelLines() const {
    std::vector<std::string> lines;
    for (int32_t k = 1; k <= tpo->NLINES; ++k) lines.push_back(modelLine(engine.work, tpo, k));
    return lines;
  }

  // Screen lines from the first that starts with the given text.
  std::vector<std::string> screenFrom(const std::string &start) const {
    // rfind at position 0 is a prefix test, so a match further inside a line does not count.
    // Without a match the result is empty.
    auto it = std::find_if(host.screen.begin(), host.screen.end(),
                           [&](const std::string &line) { return line.rfind(start, 0) == 0; });
    return std::vector<std::string>(it, host.screen.end());
  }
};

struct EntryCase {
  const char *name;
  std::vector<std::string> input;
  std::vector<std::string> lines;
};

// Entry strips a pasted "12]" with the blanks around it, and "7]" alone leaves an empty line. END
// closes the model in upper or lower case and next to comments, but "END;" is ordinary text, so
// that case reads on through b;.
TEST_F(ModelTextTest, EntryStoresTheLinesUpToEnd) {
  const std::vector<EntryCase> cases = {
      {"alone on its line", {"MODEL:", "max = x;", "x < 3;", "END"}, {"max = x;", "x < 3;"}},
      {"text behind the command",
       {"MODEL: max = x;", "x < 3;", "END"},
       {"MODEL: max = x;", "x < 3;"}},
      {"lower-case end", {"MODEL:", "a;", "end"}, {"a;"}},
      {"mixed-case end", {"MODEL:", "a;", "  End  "}, {"a;"}},
      {"end with a semicolon is text", {"MODEL:", "a;", "END;", "b;", "END"}, {"a;", "END;", "b;"}},
      {"end behind a comment", {"MODEL:", "a;", "! done; END ! really;"}, {"a;"}},
      {"pasted line numbers",
       {"MODEL:", "   12]  x < 3;", "7]", "8]y;", "END"},
       {"x < 3;", "", "y;"}},
      {"empty lines kept", {"MODEL:", "a;", "", "b;", "END"}, {"a;", "", "b;"}},
      {"case and blanks as typed", {"model:", "  Max = X;", "END"}, {"  Max = X;"}},
  };
  for (const EntryCase &c : cases) {
    SCOPED_TRACE(c.name);
    host.input.clear();
    run(c.input);
    EXPECT_EQ(modelLines(), c.lines);
    EXPECT_EQ(tpo->ROWSYNTAX, 0);
    EXPECT_TRUE(messages().empty());
  }
}

TEST_F(ModelTextTest, RowSyntaxModelKeepsItsEndLineAndModelSwitchesBack) {
  run({"MAX 2x + 3y", "ST", "x + y < 4", "end", "INT x", "FREE y"});
  EXPECT_EQ(modelLines(),
            (std::vector<std::string>{"MAX 2x + 3y", "ST", "x + y < 4", "end", "INT x", "FREE y"}));
  EXPECT_EQ(tpo->ROWSYNTAX, 1);
  run({"MODEL:", "a;", "END", "INT x"});
  EXPECT_EQ(tpo->ROWSYNTAX, 0);
  EXPECT_EQ(modelLines(), std::vector<std::string>{"a;"});
  // INT x is a model line only in row syntax. Once MODEL has set ROWSYNTAX to 0, the same line
  // gives message 61 and leaves the text alone.
  EXPECT_EQ(messages(), std::vector<int32_t>{61});
}

TEST_F(ModelTextTest, ExtendAppendsLinesAndANewModelReplacesThem) {
  run({"MODEL:", "a;", "END", "EXT", "b;", "END"});
  EXPECT_EQ(modelLines(), (std::vector<std::string>{"a;", "b;"}));
  run({"MODEL:", "c;", "END"});
  EXPECT_EQ(modelLines(), std::vector<std::string>{"c;"});
}

TEST_F(ModelTextTest, EntryStopsAtTheEndOfTheInput) {
  // The host asks the engine to stop while lines are read: the stop's QUIT is no model line. The
  // commands that a model without END swallowed are lost to the run, and the user is told.
  run({"MODEL:", "a;", "GO"});
  EXPECT_EQ(modelLines(), (std::vector<std::string>{"a;", "GO"}));
  EXPECT_EQ(messages(), std::vector<int32_t>{335});
}

TEST_F(ModelTextTest, ManyLongLinesGrowTheStore) {
  std::vector<std::string> input = {"MODEL:"};
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) {
    lines.push_back(std::string(700, static_cast<char>('a' + i % 26)) + std::to_string(i));
    input.push_back(lines.back());
  }
  input.push_back("END");
  run(input);
  EXPECT_EQ(modelLines(), lines);
  // The table has room for two lines more than are stored, rounded up to an even count: 303 / 2 is
  // 151, times 2 gives 302.
  EXPECT_EQ(tpo->LINECAP, ((300 + 2 + 1) / 2) * 2);
  EXPECT_EQ(modelTextLength(engine.work, tpo) + 1, modelLineStart(engine.work, tpo, 301));
}

TEST_F(ModelTextTest, LookNumbersLinesByTheWidthOfTheLastOne) {
  std::vector<std::string> input = {"MODEL:"};
  for (int i = 1; i <= 12; ++i) input.push_back("x" + std::to_string(i) + " >= 1;");
  input.push_back("END");
  input.push_back("LOOK ALL");
  run(input);
  const std::vector<std::string> shown = screenFrom(" 1]");
  ASSERT_GE(shown.size(), 12u);
  EXPECT_EQ(shown[0], " 1]x1 >= 1;");
  EXPECT_EQ(shown[8], " 9]x9 >= 1;");
  EXPECT_EQ(shown[11], "12]x12 >= 1;");
  host.screen.clear();
  run({"LOOK 1 9"});
  EXPECT_EQ(screenFrom("1]").front(), "1]x1 >= 1;");
  EXPECT_EQ(screenFrom("1]").size(), 10u);  // nine lines and the closing blank line
}

TEST_F(ModelTextTest, LookStopsAtALineTooLongForTheWidth) {
  tpo->LINLEN = 80;
  // One-digit numbers: a prefix of two characters leaves room for 77 of the line's.
  run({"MODEL:", "a;", std::string(78, 'b'), "c;", "END", "LOOK ALL"});
  EXPECT_EQ(messages(), std::vector<int32_t>{113});
  EXPECT_TRUE(screenHas("1]a;"));
  EXPECT_FALSE(screenHas("3]c;"));
  EXPECT_TRUE(screenHas("  LOOK/SAVE failed ... the following line is too long:       2"));
}

TEST_F(ModelTextTest, LookWithoutAModelOrRangeSaysSo) {
  run({"LOOK 1"});
  EXPECT_EQ(messages(), std::vector<int32_t>{5});
  run({"MODEL:", "a;", "END", "LOOK 4", ""});
  EXPECT_EQ(messages(), (std::vector<int32_t>{5, 4}));
}

TEST_F(ModelTextTest, DeleteRemovesARangeAndRenumbers) {
  run({"MODEL:", "a;", "b;", "c;", "END", "DEL 2 2"});
  EXPECT_EQ(modelLines(), (std::vector<std::string>{"a;", "c;"}));
  // The line table shrinks with the text: (2 + 2 + 1) / 2 is 2, times 2 gives 4.
  EXPECT_EQ(tpo->LINECAP, 4);
  run({"DEL", ""});
  EXPECT_EQ(messages(), std::vector<int32_t>{61});
  run({"DEL ALL"});
  EXPECT_EQ(tpo->NLINES, 0);
  run({"LOOK ALL"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{61, 5}));
}

struct AltCase {
  const char *name;
  std::string line;
  std::string command;
  std::string expected;
  std::vector<int32_t> messages;
};

// The search goes on behind the inserted text: in AAAA the first AA becomes A, then the second,
// and the resulting AA is not searched again. A replacement that would empty the line, or make 100
// * 200 = 20000 characters of it, leaves the line unchanged without a message.
TEST_F(ModelTextTest, AltReplacesTextInLines) {
  const std::string a100(100, 'a');
  const std::vector<AltCase> cases = {
      {"case of the match ignored", "MIN = X + 2*x;", "ALT 1 'x'y'", "MIN = y + 2*y;", {}},
      {"no overlaps, no second search", "AAAA", "ALT ALL 'AA'A'", "AA", {}},
      {"delete", "x+x=1;", "ALT 1 'x''", "+=1;", {}},
      {"double quotes", "x+x=1;", "ALT 1 \"x\"\"", "+=1;", {}},
      {"texts right after the range", "x+x=1;", "ALT 1'x'z'", "z+z=1;", {}},
      {"no third delimiter", "x+x=1;", "ALT 1 'x'", "x+x=1;", {61}},
      {"empty old text", "x+x=1;", "ALT 1 ''y'", "x+x=1;", {61}},
      {"empty old text in double quotes", "x+x=1;", "ALT 1 \"\"y\"", "x+x=1;", {61}},
      {"no quote", "x+x=1;", "ALT 1 x y", "x+x=1;", {61}},
      {"a line never becomes empty", "abc", "ALT 1 'abc''", "abc", {}},
      {"result too long", a100, "ALT 1 'a'" + std::string(200, 'b') + "'", a100, {}},
      {"no line of the model, then no range", "x;", "ALT 5 'x'y'", "x;", {4, 61}},
  };
  for (const AltCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The list that messages() returns would otherwise grow from case to case.
    host.calls.clear();
    // The empty line answers the prompt of a command without a usable range or text. ALT 5 gives
    // message 4 for the missing line, then 61 for the empty answer.
    run({"MODEL:", c.line, "END", c.command, ""});
    EXPECT_EQ(modelLine(engine.work, tpo, 1), c.expected);
    EXPECT_EQ(tpo->NLINES, 1);
    EXPECT_EQ(messages(), c.messages);
  }
}

TEST_F(ModelTextTest, AltShowsTheChangedLinesAndAsksForMissingTexts) {
  run({"MODEL:", "a;", "b;", "ab;", "END", "ALT 1 3", "'a'cc'"});
  EXPECT_EQ(modelLines(), (std::vector<std::string>{"cc;", "b;", "ccb;"}));
  EXPECT_TRUE(screenHas("1]cc;"));
  EXPECT_TRUE(screenHas("3]ccb;"));
  EXPECT_FALSE(screenHas("2]b;"));
  // The text block is trimmed to the characters in use (rounded to whole 8-byte units).
  EXPECT_EQ(modelTextLength(engine.work, tpo), 9);
  // The lines hold 3 + 2 + 4 = 9 characters with nothing stored between them, which takes two
  // units of 8.
  EXPECT_EQ(tpo->TEXTCAP, 16);
}

TEST_F(ModelTextTest, AltOnAHiddenModelChangesLinesButShowsNone) {
  run({"MODEL:", "a;", "b;", "c;", "END"});
  tpo->HIDDEN = 2;
  run({"ALT 2 3 'b'x'"});
  tpo->HIDDEN = 0;
  EXPECT_EQ(modelLines(), (std::vector<std::string>{"a;", "x;", "c;"}));
  EXPECT_FALSE(screenHas("2]x;"));
}

}  // namespace
