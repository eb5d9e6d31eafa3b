// The command table and command-word matching: abbreviations, ambiguity, the order of the rows,
// and the reserved rows that never match.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/commands/help_catalogue.h"
#include "engine/core/command_table.h"

namespace {

// Checks how a typed word picks a row of the command table, and then the table itself. A line, a
// start position and a length go into the matcher, which returns a kind and a row. The row leads
// to a command just when the kind is selected; otherwise it is kNoCommand, and the expected
// keyword of such a case is left empty. The later tests guard what other code relies on: fixed row
// numbers, unique keywords, category bounds and the rows without help text.
struct MatchCase {
  const char *line;
  CommandMatchKind kind;
  const char *keyword;  // the selected command
};

// Positions count from 1, so the default starts at the first character of the line.
CommandMatch matchLine(const std::string &line, int32_t position = 1) {
  return matchCommandWord(line.c_str(), position, static_cast<int32_t>(line.size()));
}

TEST(CommandTable, WordsSelectTheCommandsOfTheTableOrder) {
  // A word may be shorter than its keyword, as QU for QUIT, or longer, as GOOD for GO. GE is
  // ambiguous because it begins both GEN and GENL, but the exact word GEN selects its own row, and
  // GENLX goes to GENL, the longer of the two it starts with. The word ends at a blank, so "G O"
  // is matched as G.
  const MatchCase cases[] = {
      {"QUIT", CommandMatchKind::kSelected, "QUIT"},
      {"QU", CommandMatchKind::kSelected, "QUIT"},
      {"Q", CommandMatchKind::kSelected, "QUIT"},
      {"GOOD", CommandMatchKind::kSelected, "GO"},
      {"GOODBYE", CommandMatchKind::kSelected, "GO"},
      {"COMMAND", CommandMatchKind::kSelected, "COM"},
      {"G", CommandMatchKind::kAmbiguous, ""},
      {"GE", CommandMatchKind::kAmbiguous, ""},
      {"GEN", CommandMatchKind::kSelected, "GEN"},
      {"GENL", CommandMatchKind::kSelected, "GENL"},
      {"GENLX", CommandMatchKind::kSelected, "GENL"},
      {"XYZ", CommandMatchKind::kInvalid, ""},
      {"X", CommandMatchKind::kSelected, "XDETEQ"},
      {"N", CommandMatchKind::kSelected, "NONZ"},
      {"S", CommandMatchKind::kAmbiguous, ""},
      {"SE", CommandMatchKind::kSelected, "SET"},
      {"DB", CommandMatchKind::kAmbiguous, ""},
      {"DBP", CommandMatchKind::kSelected, "DBPWD"},
      {"DBU", CommandMatchKind::kSelected, "DBUID"},
      {"MOD", CommandMatchKind::kSelected, "MODEL"},
      {"M", CommandMatchKind::kAmbiguous, ""},
      {"VER", CommandMatchKind::kSelected, "VERB"},
      {"RVRT", CommandMatchKind::kSelected, "RVRT"},
      {"REV", CommandMatchKind::kSelected, "REV"},
      {"GO GEN", CommandMatchKind::kSelected, "GO"},
      {"G O", CommandMatchKind::kAmbiguous, ""},
      {"HEL", CommandMatchKind::kSelected, "HELP"},
      {"HE", CommandMatchKind::kAmbiguous, ""},
  };
  for (const MatchCase &c : cases) {
    SCOPED_TRACE(c.line);
    const CommandMatch match = matchLine(c.line);
    EXPECT_EQ(match.kind, c.kind);
    if (c.kind == CommandMatchKind::kSelected) {
      EXPECT_STREQ(CMDTABLE[match.row].keyword, c.keyword);
    } else {
      EXPECT_EQ(match.row, kNoCommand);
    }
  }
}

TEST(CommandTable, WordIsReadFromThePositionAndNotBeyondTheLineLength) {
  // Three blanks put the G at position 4.
  EXPECT_STREQ(CMDTABLE[matchLine("   GEN", 4).row].keyword, "GEN");
  // The line holds "GE" only; what lies beyond its length is not read.
  const char held[] = "GENL";
  const CommandMatch match = matchCommandWord(held, 1, 2);
  EXPECT_EQ(match.kind, CommandMatchKind::kAmbiguous);
  // Position 3 lies past a length of 2, so there is no word to match and the result is invalid.
  EXPECT_EQ(matchCommandWord(held, 3, 2).kind, CommandMatchKind::kInvalid);
}

TEST(CommandTable, ReservedRowsNeverMatch) {
  // These rows keep their places in the table without offering a command. Removing one would shift
  // the number of each row after it.
  for (const int32_t row : {kCommandReserved31, kCommandReserved41, kCommandReserved42}) {
    EXPECT_STREQ(CMDTABLE[row].keyword, "x");
    EXPECT_EQ(CMDTABLE[row].category, 0);
  }
  // Command words are matched upper-cased, so a typed x selects XDETEQ.
  EXPECT_EQ(matchLine("X").row, kCommandXdeteq);
}

TEST(CommandTable, RowsHaveTheirFixedNumbersAndKeywordsAreUnique) {
  EXPECT_EQ(kCommandRows, 64);
  EXPECT_STREQ(CMDTABLE[kCommandModel].keyword, "MODEL");
  EXPECT_EQ(kCommandModel, 1);
  EXPECT_EQ(kCommandGo, 7);
  EXPECT_EQ(kCommandHelp, 21);
  EXPECT_EQ(kCommandSet, 40);
  EXPECT_EQ(kCommandApiset, 57);
  EXPECT_EQ(kCommandHext, 64);
  std::set<std::string> keywords;
  int listed = 0;
  // Rows count from 1 up to and including kCommandRows.
  for (int32_t row = 1; row <= kCommandRows; ++row) {
    const CMDROW &command = CMDTABLE[row];
    // The reserved rows share the keyword "x", so they are left out of the test for duplicates.
    if (std::strcmp(command.keyword, "x") != 0) {
      EXPECT_TRUE(keywords.insert(command.keyword).second) << command.keyword;
      // Every selectable command is selected by its own keyword.
      EXPECT_EQ(matchLine(command.keyword).row, row) << command.keyword;
    }
    EXPECT_GE(command.category, 0);
    EXPECT_LE(command.category, kCategoryCount);
    if (command.category > 0) ++listed;
  }
  // The 64 rows less the three reserved ones leave 61 keywords. The 43 rows with a category above
  // 0 are counted apart, so adding a command or moving it to category 0 changes these numbers.
  EXPECT_EQ(keywords.size(), 61u);
  EXPECT_EQ(listed, 43);
}

TEST(CommandTable, RowsWithoutHelpTextAreTheUnlistedOnesTheHelpCatalogueNames) {
  for (const int32_t row : {kCommandTrace, kCommandClrmem, kCommandHmodel, kCommandInt, kCommandSub,
                            kCommandVector, kCommandScene, kCommandHext}) {
    EXPECT_FALSE(hasHelpText(row)) << CMDTABLE[row].keyword;
  }
  // A row that does have help text is checked too; otherwise a look-up that always said no would
  // pass.
  EXPECT_TRUE(hasHelpText(kCommandLook));
}

}  // namespace
