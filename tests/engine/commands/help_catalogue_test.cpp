/*
 * help_catalogue_test.cpp: the HELP catalogue's texts and their layout, the rows without a text,
 * shared texts and paragraphs, the MODEL text's function list, and the SET text's parameter
 * rows.
 */
#include "engine/commands/help_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> linesOf(const std::vector<HelpItem> &items) {
  std::vector<std::string> lines;
  for (const HelpItem &item : items) {
    switch (item.kind) {
      case HelpItemKind::kText:
        lines.emplace_back(item.text);
        break;
      case HelpItemKind::kBlankLine:
        lines.emplace_back("");
        break;
      case HelpItemKind::kParameterTable:
        lines.emplace_back("<parameter table>");
        break;
      case HelpItemKind::kApiSettings:
        lines.emplace_back("<api settings>");
        break;
    }
  }
  return lines;
}

std::vector<std::string> helpLines(int32_t number) {
  return linesOf(helpItems(number));
}

bool contains(const std::vector<std::string> &lines, const std::string &wanted) {
  for (const std::string &line : lines) {
    if (line.find(wanted) != std::string::npos) return true;
  }
  return false;
}

const std::set<int32_t> kRowsWithoutText = {14, 29, 31, 38, 41, 42, 52, 53, 54, 55, 56, 59, 61, 64};

TEST(HelpCatalogue, NoTextItemIsLongerThanSixtyTwoCharacters) {
  for (int32_t number = 0; number <= kLastHelpRow; ++number) {
    for (const HelpItem &item : helpItems(number)) {
      EXPECT_LE(item.text.size(), static_cast<size_t>(kHelpTextLimit))
          << number << ": " << item.text;
      EXPECT_EQ(item.text.find('\t'), std::string_view::npos) << number;
    }
  }
}

TEST(HelpCatalogue, GeneralTextHasItsLayout) {
  const std::vector<std::string> lines = helpLines(0);
  ASSERT_EQ(lines.size(), 15u);
  const std::vector<size_t> blanks = {0, 4, 8, 13, 14};
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool blank = std::find(blanks.begin(), blanks.end(), i) != blanks.end();
    EXPECT_EQ(lines[i].empty(), blank) << i;
  }
  EXPECT_TRUE(contains(lines, R"("COMMANDS")"));
  EXPECT_TRUE(contains(lines, R"("HELP name", where "name" is)"));
  EXPECT_TRUE(contains(lines, R"("HELP MODEL")"));
  EXPECT_EQ(helpLines(-5), lines);
}

TEST(HelpCatalogue, RowsWithoutATextSayThereIsNoHelp) {
  const std::vector<std::string> no_help = {"", " No help available on this command"};
  for (int32_t row = 1; row <= kLastHelpRow + 3; ++row) {
    const bool without = kRowsWithoutText.count(row) > 0 || row > kLastHelpRow;
    EXPECT_EQ(hasHelpText(row), !without) << row;
    if (without) {
      EXPECT_EQ(helpLines(row), no_help) << row;
    }
  }
  EXPECT_EQ(helpLines(100000), no_help);
  EXPECT_FALSE(hasHelpText(0));
}

TEST(HelpCatalogue, EveryCommandTextOpensWithItsFirstLineAndABlankLine) {
  const struct {
    int32_t row;
    const char *first;
  } cases[] = {
      {1, " MODEL command:"},
      {2, " LOOK command:"},
      {3, " QUIT command:"},
      {4, " COMMAND command:"},
      {5, " CATEGORY command:"},
      {6, " TAKE command:"},
      {7, " GO command:"},
      {8, " DELETE command:"},
      {9, " EXTEND command:"},
      {10, " ALTER command:"},
      {11, " DIVERT command:"},
      {12, " RVRT command:"},
      {13, " RVRT command:"},
      {16, " SOLUTION command:"},
      {17, " NONZEROES command:"},
      {18, " SAVE command:"},
      {19, " GENL command:"},
      {20, " GEN command:"},
      {21, " HELP command:"},
      {22, " PAGE command:"},
      {24, " RANGE command:"},
      {25, " TERSE command:"},
      {26, " VERBOSE command:"},
      {27, " BATCH command:"},
      {28, " MEM command:"},
      {30, " SMPS command:"},
      {32, " PAUSE command:"},
      {33, " TIME command:"},
      {34, " MIN/MAX commands:"},
      {35, " MIN/MAX commands:"},
      {36, " BIP command:"},
      {37, " WIDTH command"},
      {39, " HIDE command:"},
      {40, " SET command:"},
      {43, " FREEZE command:"},
      {44, " STATS command:"},
      {45, " PICTURE command:"},
      {46, " RMPS command:"},
      {47, " FRMPS command:"},
      {48, " DBUID command:"},
      {49, " DBPWD command:"},
      {50, " DEBUG command:"},
      {51, " SMPI command:"},
      {57, " APISET command:"},
      {58, " DUAL command:"},
      {60, " XDETEQ command:"},
      {62, " RMPI command:"},
      {63, " SHOWNL command:"},
      {15, " Switches  TARPO  to full  screen  edit  mode.   Cursor keys,"},
      {23, " Form is:  IPTOL  F;   where  F  is a  nonnegative  fraction."},
  };
  std::set<int32_t> seen;
  for (const auto &c : cases) {
    const std::vector<std::string> lines = helpLines(c.row);
    ASSERT_GE(lines.size(), 3u) << c.row;
    EXPECT_EQ(lines[0], c.first) << c.row;
    EXPECT_EQ(lines[1], "") << c.row;
    EXPECT_FALSE(lines[2].empty()) << c.row;
    seen.insert(c.row);
  }
  for (int32_t row = 1; row <= kLastHelpRow; ++row) {
    EXPECT_EQ(seen.count(row) + kRowsWithoutText.count(row), 1u) << row;
  }
}

TEST(HelpCatalogue, TextsShowTheirSyntaxFormsExactly) {
  const struct {
    int32_t row;
    const char *form;
  } cases[] = {
      {1, R"("MIN = expression")"},
      {1, R"("MAX = expression")"},
      {1, R"("END")"},
      {2, R"("LOOK ALL")"},
      {2, R"("line1,line2")"},
      {8, R"("DELETE  linerange")"},
      {8, R"("LINENUMBER" or)"},
      {8, R"("LINENUMBER1 LINENUMBER2")"},
      {10, R"("ALTER linerange 'oldtext'newtext'")"},
      {10, R"("LINENUMBER1 LINENUMBER2")"},
      {9, R"("END")"},
      {11, "RVRT"},
      {11, "(REVERT)"},
      {17, R"("TERSE")"},
      {20, R"("?")"},
      {21, R"("HELP" alone)"},
      {21, R"("HELP  command")"},
      {22, R"("PAGE 25")"},
      {24, R"("SET DUALCO 2")"},
      {25, R"("NONZ")"},
      {25, R"("VERBOSE")"},
      {26, R"("VERBOSE")"},
      {36, R"("BIP  F")"},
      {36, R"("BIP NONE")"},
      {37, R"("WIDTH N")"},
      {39, "56 characters"},
      {40, R"("SET <tolerance-index> <new-value>")"},
      {40, R"("SET <tolerance-name> <new-value>")"},
      {40, R"("SET DEFAULT")"},
      {40, R"("SET <tolerance-name>" or "SET <tolerance-index>")"},
      {40, "FREEZE"},
      {47, "32 characters"},
      {51, "ZKreadMPIFile"},
      {51, "ZKwriteMPIFile"},
      {57, "APISET param-id {int|double} param-value"},
      {62, "ZKwriteMPIFile"},
      {19, "8"},
  };
  for (const auto &c : cases) {
    EXPECT_TRUE(contains(helpLines(c.row), c.form)) << c.row << ": " << c.form;
  }
}

/* The items after `from` up to the end, as lines. */
std::vector<std::string> tail(const std::vector<std::string> &lines, size_t count) {
  return {lines.end() - static_cast<std::ptrdiff_t>(count), lines.end()};
}

TEST(HelpCatalogue, SharedTextsAndParagraphsAreOneText) {
  EXPECT_EQ(helpLines(12), helpLines(13));
  EXPECT_EQ(helpLines(34), helpLines(35));
  const struct {
    int32_t a;
    int32_t b;
    size_t paragraph_lines;
  } shared[] = {{8, 10, 3}, {16, 17, 5}, {51, 62, 4}};
  for (const auto &s : shared) {
    EXPECT_EQ(tail(helpLines(s.a), s.paragraph_lines), tail(helpLines(s.b), s.paragraph_lines))
        << s.a << " and " << s.b;
  }
}

TEST(HelpCatalogue, SetTextFramesTheParameterTable) {
  const std::vector<std::string> lines = helpLines(40);
  const auto table = std::find(lines.begin(), lines.end(), "<parameter table>");
  ASSERT_NE(table, lines.end());
  ASSERT_GE(table - lines.begin(), 3);
  EXPECT_EQ(*(table - 3), " Tolerance:");
  EXPECT_EQ(*(table - 2), "  Index   Name        Value   Description");
  EXPECT_EQ(*(table - 1), " " + std::string(60, '-'));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "<parameter table>"), 1);
}

TEST(HelpCatalogue, ApisetTextEndsWithTheSettingsList) {
  const std::vector<std::string> lines = helpLines(57);
  EXPECT_EQ(lines.back(), "<api settings>");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "<api settings>"), 1);
  for (int32_t row = 0; row <= kLastHelpRow; ++row) {
    if (row == 57 || row == 40) continue;
    for (const HelpItem &item : helpItems(row)) {
      EXPECT_TRUE(item.kind == HelpItemKind::kText || item.kind == HelpItemKind::kBlankLine) << row;
    }
  }
}

TEST(HelpCatalogue, PictureTextShowsTheLetterLegend) {
  const std::vector<std::string> lines = helpLines(45);
  const char *intervals[] = {"( 0.0   , 0.1e-5)", "[ 0.1e-5, 0.1e-4)", "[ 0.1e-4, 0.0001)",
                             "[ 0.0001, 0.001 )", "[ 0.001 , 0.01  )", "[ 0.01  , 0.1   )",
                             "[ 0.1   , 1.0   )", "[ 1.0   , 10.0  )", "[ 10.0  , 100.0 )",
                             "[ 100.0 , 1000.0)", "[ 1000.0, 1.0e+4)", "[ 1.0e+4, 1.0e+5)",
                             "[ 1.0e+5, 1.0e+6)", ">= 1.0e+6"};
  const char letters[] = "ZYXWVUTABCDEFG";
  for (size_t i = 0; i < 14; ++i) {
    EXPECT_TRUE(contains(lines, std::string(1, letters[i]) + "  " + intervals[i])) << letters[i];
  }
}

/* The MODEL text's function list: groups in order, each function's name. */
TEST(HelpCatalogue, ModelTextListsTheFunctionsByGroup) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
      {"", {"FPA", "FPL"}},
      {"    Input/Output:",
       {"DUAL", "FILE", "FORMAT", "ITERS", "NEWLINE", "OBJBND", "ODBC", "OLE", "POINTER", "RANGED",
        "RANGEU", "STATUS", "STRLEN", "TABLE", "TEXT", "TIME"}},
      {"    Mathematical:",
       {"ABS", "EXP", "FLOOR", "IF", "LGM", "LOG", "LOG10", "LOGB", "MOD", "PI", "POW", "SIGN",
        "SMAX", "SMIN", "SQR", "SQRT", "WRAP"}},
      {"    Programming:", {"APISET", "BREAK", "DIVERT", "DEBUG",   "ELSE",  "GEN",   "GENXDET",
                            "IFC",    "PAUSE", "PIC",    "RELEASE", "SET",   "SMPI",  "SMPS",
                            "SOLU",   "SOLVE", "STOP",   "USER",    "WHILE", "WRITE", "WRITEFOR"}},
      {"    Set Looping:", {"IN", "INDEX", "MAX", "MIN", "PROD", "SIZE", "SUM"}},
      {"    Statistical:",
       {"EXPOINV", "MULTINV", "NORMINV", "NORMSDENS", "NORMSINV", "PBN",      "PCX",
        "PEB",     "PEL",     "PFD",     "PHG",       "PFS",      "PPL",      "PPS",
        "PSN",     "PSL",     "PTD",     "QRAND",     "RAND",     "TRIANINV", "UNIFINV"}},
      {"    Stochastic", {"SPSTGRNDV",
                          "SPSTGROW",
                          "SPSTGVAR",
                          "---",
                          "SPDISTBETA",
                          "SPDISTBINO",
                          "SPDISTCACY",
                          "SPDISTCHIS",
                          "SPDISTEXPO",
                          "SPDISTFDST",
                          "SPDISTGAMM",
                          "SPDISTGEOM",
                          "SPDISTGMBL",
                          "SPDISTHYPG",
                          "SPDISTLAPL",
                          "SPDISTLGST",
                          "SPDISTLOGN",
                          "SPDISTLOGR",
                          "SPDISTNEGB",
                          "SPDISTNORM",
                          "SPDISTPOIS",
                          "SPDISTPRTO",
                          "SPDISTSTUT",
                          "SPDISTTRIA",
                          "SPDISTUNIF",
                          "SPDISTWEIB",
                          "---",
                          "SPDISTTABLE",
                          "---",
                          "SPTABLESHAPE",
                          "SPTABLEOUTC",
                          "SPTABLEINST",
                          "SPTABLERNDV",
                          "---",
                          "SPCORRKENDALL",
                          "SPCORRPEARSON",
                          "SPCORRSPEARMAN",
                          "---",
                          "SPSAMPSIZE",
                          "---",
                          "SPLOADSCENE",
                          "SPNUMSCENE",
                          "SPPRBSCENE"}},
      {"    Trigonometric:",
       {"ACOS", "ASIN", "ATAN", "ATAN2", "COS", "COSH", "SINH", "TAN", "TANH"}},
      {"    Variable Domain:",
       {"BIN", "BND", "CARD", "FREE", "GIN", "SEMIC", "SOS1", "SOS2", "SOS3"}},
  };
  const std::vector<std::string> lines = helpLines(1);
  auto at = std::find(lines.begin(), lines.end(), "      @FPA( I, N)");
  ASSERT_NE(at, lines.end());
  ASSERT_TRUE((at - 1)->empty());  // after the symbol table, a blank line
  for (const auto &[heading, functions] : groups) {
    if (!heading.empty()) {
      ASSERT_EQ(*at++, " ") << heading;
      ASSERT_EQ(*at++, heading);
    }
    const std::string indent = heading.empty() ? "      " : "     ";
    for (const std::string &function : functions) {
      ASSERT_NE(at, lines.end());
      const std::string expected = function == "---" ? indent + "---" : indent + "@" + function;
      EXPECT_TRUE(
          at->rfind(expected, 0) == 0 &&
          (function == "---" || at->size() == expected.size() || (*at)[expected.size()] == '('))
          << *at << " for " << function;
      ++at;
    }
  }
  EXPECT_TRUE(at->empty());
  const char *forms[] = {"@IF( COND, T, F)",
                         "@SUM( SET | COND: EXP)",
                         "@WHILE( COND: EXP BLOCK)",
                         "@WRITEFOR( SET|COND: 'TEXT')",
                         "@SOLU( 0/1, VAR/ROW, 'HEAD')",
                         "@APISET( N, 'INT|DOUBLE', V)",
                         "@SPDISTTABLE( OUTC_TBLE, RNDV_ATTR[, PROB_ATTR])",
                         "@SPTABLEOUTC( 'NAME', PROB, VAL1[,...,VALN])",
                         "@CARD( 'GROUP_NAME', X|N)",
                         "@BND( LB, X, UB)"};
  for (const char *form : forms) {
    EXPECT_TRUE(contains(lines, "     " + std::string(form))) << form;
  }
}

TEST(HelpCatalogue, ModelTextEndsWithASevenLineExample) {
  const std::vector<std::string> lines = helpLines(1);
  ASSERT_GE(lines.size(), 7u);
  const std::vector<std::string> example(lines.end() - 7, lines.end());
  EXPECT_EQ(example.front(), " MODEL:");
  EXPECT_EQ(example.back(), " END");
  EXPECT_EQ(example[1].rfind(" !", 0), 0u);
}

TEST(HelpCatalogue, ParameterDescriptionsAreShortAndTheTellingOnesExact) {
  for (int32_t index = 1; index <= kHelpParameterCount; ++index) {
    const std::string_view description = helpParameterDescription(index, false);
    EXPECT_FALSE(description.empty()) << index;
    EXPECT_LE(description.size(), 46u) << index;
  }
  EXPECT_LE(helpParameterDescription(16, true).size(), 46u);
  EXPECT_TRUE(helpParameterDescription(0, false).empty());
  EXPECT_TRUE(helpParameterDescription(121, false).empty());
  const struct {
    int32_t index;
    const char *text;
  } telling[] = {{1, "Initial linear feasibility tolerance"},
                 {8, "Deriv (0:Tpo,1:BackA,2:FrwdA,3:CentD,4:FrwdD)"},
                 {9, "Iteration limit (0:no limit)"},
                 {22, "Terminal page width (0:none)"},
                 {45, "Dual pricing (0:TPO,1:Dnt,2:stp,3:dvx,4:~dvx)"},
                 {101, "Big M coef magnitude for integer programs"}};
  for (const auto &t : telling) EXPECT_EQ(helpParameterDescription(t.index, false), t.text);
  EXPECT_EQ(helpParameterDescription(16, false), "IP hurdle value");
  EXPECT_EQ(helpParameterDescription(16, true), "IP hurdle value (use 'NONE' to disable)");
}

TEST(HelpCatalogue, ParameterRowsHaveTheirFixedLayout) {
  const struct {
    HelpParameterRow row;
    const char *line;
  } cases[] = {
      {{1, "ILFTOL", 2, 0, 3e-6, false},
       "     1   ILFTOL     3.00E-06   Initial linear feasibility tolerance"},
      {{9, "ITRLIM", 1, 2147483640, 0.0, false},
       "     9   ITRLIM   2147483640   Iteration limit (0:no limit)"},
      {{22, "LINLEN", 1, 85, 0.0, false},
       "    22   LINLEN           85   Terminal page width (0:none)"},
      {{18, "IPTOLR", 2, 0, 1e-5, false},
       "    18   IPTOLR     1.00E-05   IP relative optimality tolerance"},
      {{56, "RCTLIM", 2, 0, 0.75, false}, "    56   RCTLIM         0.75   Relative cuts limit"},
      {{101, "BIGMVL", 2, 0, 1e8, false},
       "   101   BIGMVL  100000000.0   Big M coef magnitude for integer programs"},
      {{110, "SCALEW", 2, 0, 1e12, false},
       "   110   SCALEW     1.00E+12   Poor scaling warning ratio"},
      {{117, "SPMAXS", 1, -1, 0.0, false},
       "   117   SPMAXS           -1   SP max scenarios before sampling (-1:none)"},
      {{16, "HURDLE", 0, 0, 0.0, false}, "    16   HURDLE         NONE   IP hurdle value"},
      {{16, "HURDLE", 0, 1, -12.5, true},
       "    16   HURDLE       -12.50   IP hurdle value (use 'NONE' to disable)"},
  };
  for (const auto &c : cases) EXPECT_EQ(composeHelpParameterRow(c.row), c.line) << c.row.index;
}

}  // namespace
