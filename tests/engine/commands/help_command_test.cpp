// The HELP command: the general text, a command's text between blank lines, rows without a text,
// shared texts and word matching, the SET text's table of working values, and where the text
// and the APISET list go while output is diverted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commands/help_catalogue.h"
#include "tests/engine/command_fixture.h"

namespace {

class HelpCommandTest : public CommandTest {
 protected:
  std::vector<std::string> screenOf(const std::vector<std::string> &lines) {
    host.screen.clear();
    host.calls.clear();
    run(lines);
    return host.screen;
  }

  // The lines of one help entry as HELPTXT lays them out, built from the catalogue's items.
  static std::vector<std::string> textLines(int32_t number) {
    std::vector<std::string> lines;
    for (const HelpItem &item : helpItems(number)) {
      lines.push_back(item.kind == HelpItemKind::kText ? " " + std::string(item.text) : "");
    }
    return lines;
  }
};

size_t countOf(const std::vector<std::string> &lines, const std::string &line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST_F(HelpCommandTest, HelpAloneWritesTheGeneralText) {
  const std::vector<std::string> screen = screenOf({"HELP"});
  EXPECT_EQ(screen, textLines(0));
  ASSERT_GE(screen.size(), 4u);
  EXPECT_EQ(screen.front(), "");
  EXPECT_EQ(screen[screen.size() - 1], "");
  EXPECT_EQ(screen[screen.size() - 2], "");
  EXPECT_TRUE(messages().empty());
}

TEST_F(HelpCommandTest, CommandTextComesBetweenBlankLinesAndStartsInColumnThree) {
  const std::vector<std::string> screen = screenOf({"HELP QUIT"});
  std::vector<std::string> expected = {""};
  for (const std::string &line : textLines(3)) expected.push_back(line);
  expected.push_back("");
  EXPECT_EQ(screen, expected);
  EXPECT_EQ(screen[1], "  QUIT command:");
}

TEST_F(HelpCommandTest, RowsWithoutATextSaySo) {
  for (const char *word : {"TRACE", "CLRMEM", "SCENE", "HEXT", "INT"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(screenOf({std::string("HELP ") + word}),
              (std::vector<std::string>{"", "", "  No help available on this command", ""}));
  }
}

TEST_F(HelpCommandTest, WordsAreMatchedAsCommandWords) {
  const struct {
    const char *line;
    const char *title;
  } cases[] = {{"HELP LOO", "  LOOK command:"},     {"help look", "  LOOK command:"},
               {"HELP REV", "  RVRT command:"},     {"HELP RVRT", "  RVRT command:"},
               {"HELP MIN", "  MIN/MAX commands:"}, {"HELP MAX", "  MIN/MAX commands:"},
               {"HELP X", "  XDETEQ command:"},     {"HELP HELP", "  HELP command:"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> screen = screenOf({c.line});
    ASSERT_GE(screen.size(), 2u);
    EXPECT_EQ(screen[1], c.title);
  }
  EXPECT_EQ(screenOf({"HELP REV"}), screenOf({"HELP RVRT"}));
}

TEST_F(HelpCommandTest, SetTextShowsTheWorkingValuesInForce) {
  run({"SET ITRLIM 25", "BIP 12.5"});
  tpo->LINLEN = 100;  // a working value changed directly
  const std::vector<std::string> screen = screenOf({"HELP SET"});
  EXPECT_EQ(countOf(screen, "     9   ITRLIM           25   Iteration limit (0:no limit)"), 1u);
  EXPECT_EQ(countOf(screen, "    22   LINLEN          100   Terminal page width (0:none)"), 1u);
  EXPECT_EQ(countOf(screen, "     1   ILFTOL     3.00E-06   Initial linear feasibility tolerance"),
            1u);
  EXPECT_EQ(
      countOf(screen, "    16   HURDLE        12.50   IP hurdle value (use 'NONE' to disable)"),
      1u);
  EXPECT_EQ(
      countOf(screen, "   101   BIGMVL  100000000.0   Big M coef magnitude for integer programs"),
      1u);
}

TEST_F(HelpCommandTest, UnsetHurdleShowsNone) {
  const std::vector<std::string> screen = screenOf({"HELP SET"});
  EXPECT_EQ(countOf(screen, "    16   HURDLE         NONE   IP hurdle value"), 1u);
}

TEST_F(HelpCommandTest, DivertedHelpGoesToTheScreenAndTheDivertFile) {
  run({"DIV " + path("help.txt")});
  const std::vector<std::string> screen = screenOf({"HELP SET", "RVRT"});
  const std::vector<std::string> diverted = fileLines("help.txt");
  EXPECT_EQ(diverted, screen);
  EXPECT_EQ(countOf(diverted, "     9   ITRLIM            0   Iteration limit (0:no limit)"), 1u);
}

TEST_F(HelpCommandTest, ApisetListGoesToTheScreenBothTimes) {
  run({"APISET 5 DOUBLE 1E-7"});
  run({"DIV " + path("help.txt")});
  const std::vector<std::string> screen = screenOf({"HELP APISET", "RVRT"});
  const std::string row = "        5    double      0.100000E-06";
  EXPECT_EQ(countOf(screen, row), 2u);
  EXPECT_EQ(countOf(fileLines("help.txt"), row), 0u);
  EXPECT_EQ(countOf(fileLines("help.txt"), "  APISET command:"), 1u);
}

TEST_F(HelpCommandTest, HelpWorksWhileTheModelIsHidden) {
  tpo->NLINES = 3;
  tpo->HIDDEN = 2;
  const std::vector<std::string> screen = screenOf({"HELP LOOK"});
  EXPECT_TRUE(messages().empty());
  ASSERT_GE(screen.size(), 2u);
  EXPECT_EQ(screen[1], "  LOOK command:");
}

}  // namespace
