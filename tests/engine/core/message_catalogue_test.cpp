/*
 * message_catalogue_test.cpp: every numbered message, composed with fixed argument values,
 * compared with its text and layout in the golden file golden/message_catalogue.txt; then the
 * messages whose lines depend on the arguments, the default and serious-error texts, cut names
 * and overfull fields.
 *
 * When a message changes on purpose, rewrite the golden file from the code and review its diff:
 *   ZK_UPDATE_GOLDEN=1 build/tests/engine_tests \
 *       --gtest_filter=MessageCatalogue.EveryEntryShowsItsTextAndLayout
 */
#include "engine/core/message_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/list_form.h"

namespace {

// Gives a text the shape of the engine's fixed-width buffers, which are filled with blanks and
// have no end mark. A text longer than the width is kept whole. padded("") is 800 blanks, which a
// message has to treat as no text.
std::string padded(std::string text, size_t width = 800) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

/* Argument values that are easy to recognise in a composed line. */
struct FakeValues : MessageValues {
  // The values differ from each other in size and sign, so a message that takes the wrong argument
  // shows a different number in the golden file.
  int32_t ints[4] = {7, 42, -3, 12345};
  double reals[3] = {1.5, -0.25, 1e20};
  std::string msg_text = padded("model.txt");
  std::string msg_text2 = padded("SALES_RANGE");
  std::string long_name;  // when set, every name service returns it
  // Two words, so that a message quoting just the command word shows whether it stops at the
  // blank.
  std::string command_line = "BADNAME REST";
  int32_t line_width = 85;
  // The first field is the kind: 1 for an integer parameter, 2 for a real one, 0 for a special
  // one. The integer limits follow, then the real limits, each pair as low and high.
  MessageParameterRange range = {1, 2, -1, 0.0, 0.0};
  std::vector<MessageRootPair> roots;

  // Each name service has its own prefix, so a row name shown where a variable name belongs is
  // visible: number 7 is X7 as a variable and R7 as a row.
  std::string name(const char *prefix, int32_t number) const {
    return long_name.empty() ? prefix + std::to_string(number) : long_name;
  }
  // Arguments are numbered from 1: integer(3) is ints[2], which is -3. Nothing is checked, so k
  // must stay within 1 to 4 here and within 1 to 3 for the reals.
  int32_t integer(int k) const override { return ints[k - 1]; }
  double real(int k) const override { return reals[k - 1]; }
  std::string_view text() const override { return msg_text; }
  std::string_view text2() const override { return msg_text2; }
  std::string variableName(int32_t n) const override { return name("X", n); }
  std::string rowName(int32_t n) const override { return name("R", n); }
  std::string setName(int32_t n) const override { return name("SET", n); }
  std::string declaredRowName(int32_t n) const override { return name("ROWNAME", n); }
  std::string setLabel(int32_t n) const override { return name("LABEL", n); }
  std::string attributeName(int32_t n) const override { return name("ATTR", n); }
  int32_t attributeStart(int32_t) const override { return 100; }
  std::string dataName(int32_t n) const override { return name("DATA", n); }
  int32_t statementLine() const override { return 17; }
  int32_t modelLineCount() const override { return 25; }
  int32_t lineWidth() const override { return line_width; }
  std::string_view commandLine() const override { return command_line; }
  int32_t truncatedNumberCount() const override { return 2; }
  MessageParameterRange parameterRange(int32_t) const override { return range; }
  // The count and the pairs come from the same vector, so a message that asks for pairs 1 up to
  // the count stays inside it.
  int32_t nonUniqueRootCount() const override { return static_cast<int32_t>(roots.size()); }
  MessageRootPair nonUniqueRootPair(int32_t k) const override { return roots[k - 1]; }
};

// Keeps the texts and drops the flush mark of each line, which is why that mark has a test of its
// own at the end.
std::vector<std::string> textsOf(const ComposedMessage &message) {
  std::vector<std::string> texts;
  for (const ComposedLine &line : message.lines) texts.push_back(line.text);
  return texts;
}

/* The golden file: a line "@ <number> <ending>" opens an entry, each of its lines follows as '|'
 * and the text, so that empty lines and blanks at the end survive; lines with '#' are remarks. */
const char kGoldenPath[] = ZK_TEST_SOURCE_DIR "/golden/message_catalogue.txt";
// Each line must begin with '#', because readGolden skips such lines and reports other unknown
// ones as unreadable.
const char kGoldenHeader[] =
    "# Every numbered message composed with the fixed values of message_catalogue_test.cpp.\n"
    "# Rewritten from the code by running that test with ZK_UPDATE_GOLDEN=1.\n";

// One message as the golden file can hold it. The flush mark of a line is not part of it.
struct GoldenEntry {
  int32_t number;
  MessageEnding ending;
  std::vector<std::string> lines;
};

// Used in both directions, for writing and for reading, so the two cannot drift apart. A new
// ending needs a row here before its messages can be read back.
const std::pair<MessageEnding, std::string_view> kEndingNames[] = {
    {MessageEnding::kPlain, "plain"}, {MessageEnding::kPosition, "position"},
    {MessageEnding::kLine, "line"},   {MessageEnding::kLibraryText, "library_text"},
    {MessageEnding::kCaret, "caret"},
};

std::string endingName(MessageEnding ending) {
  for (const auto &[value, name] : kEndingNames)
    if (value == ending) return std::string(name);
  // Still gives a readable text for an ending without a row, but endingNamed does not accept it,
  // so the next reading of the file reports that line.
  return "ending_" + std::to_string(static_cast<int>(ending));
}

// Returns false for an unknown name and then leaves the ending as it was.
bool endingNamed(std::string_view name, MessageEnding &ending) {
  for (const auto &[value, known] : kEndingNames)
    if (known == name) {
      ending = value;
      return true;
    }
  return false;
}

// Serves both to write the file and to compare, so a failed comparison shows the difference in the
// form the file has. A plain message 5 with an empty line and the line "a" gives "@ 5 plain", "|"
// and "|a".
std::string goldenText(const GoldenEntry &entry) {
  std::string text = "@ " + std::to_string(entry.number) + " " + endingName(entry.ending) + "\n";
  for (const std::string &line : entry.lines) text += "|" + line + "\n";
  return text;
}

// Keeps the number that was asked for, even when another message's text is shown for it: 83 is
// entered as 83 with the lines of 70.
GoldenEntry composedEntry(int32_t number, const MessageValues &values) {
  const ComposedMessage message = composeMessage(number, values);
  return {number, message.ending, textsOf(message)};
}

// Just the value "1" turns the rewriting on. An unset variable, an empty one or "0" leaves the
// comparison in force.
bool updatingGolden() {
  const char *update = std::getenv("ZK_UPDATE_GOLDEN");
  return update && std::string_view(update) == "1";
}

void writeGolden(const std::vector<GoldenEntry> &entries) {
  std::string text = kGoldenHeader;
  for (const GoldenEntry &entry : entries) {
    // Each text takes one line of the file, so a break inside it would come back as an extra line
    // without its '|'. The problem is reported, and the file is still written.
    for (const std::string &line : entry.lines)
      if (line.find_first_of("\r\n") != std::string::npos)
        ADD_FAILURE() << "message " << entry.number << " has a line break inside a line, which "
                      << "the golden file cannot hold";
    text += goldenText(entry);
  }
  // Binary mode keeps the line ends as "\n" on each platform, matching the binary reading in
  // readGolden.
  std::ofstream file(kGoldenPath, std::ios::binary);
  file << text;
  // Flushing brings out a write error that would otherwise stay in the buffer until the
  // destructor, which cannot report it. A failed open is caught here as well, since the stream is
  // already in a failed state.
  if (!file.flush()) ADD_FAILURE() << "cannot write " << kGoldenPath;
}

// Reports what it cannot read as test failures and returns what it could read, which is an empty
// list when the file does not open. Callers must not take an empty list for success.
std::vector<GoldenEntry> readGolden() {
  std::vector<GoldenEntry> entries;
  std::ifstream file(kGoldenPath, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "cannot read " << kGoldenPath;
    return entries;
  }
  std::string line;
  for (int line_number = 1; std::getline(file, line); ++line_number) {
    // Texts begin with '|' in the file, so a message line that itself starts with '#' is not
    // mistaken for a remark.
    if (line.starts_with("#")) continue;
    // The '|' alone is removed, so blanks at either end survive. Before the first '@' line there
    // is no entry to add to, and such a line falls through to the report of unreadable lines.
    if (line.starts_with("|") && !entries.empty()) {
      entries.back().lines.push_back(line.substr(1));
      continue;
    }
    std::istringstream fields(line);
    std::string at, ending, rest;
    GoldenEntry entry{};
    // The line must have exactly three fields: "@ 70 line" is accepted, while "@ 70 line x" is
    // refused because a fourth field can be read. The extraction has to come first, as the checks
    // after it use what it stored.
    if (fields >> at >> entry.number >> ending && at == "@" && !(fields >> rest) &&
        endingNamed(ending, entry.ending)) {
      entries.push_back(entry);
      continue;
    }
    // Reading goes on after the report, so one run shows all the bad lines. Text lines that follow
    // a bad '@' line are added to the entry before it and can cause further differences.
    ADD_FAILURE() << kGoldenPath << ":" << line_number << ": unreadable line: " << line;
  }
  return entries;
}

TEST(MessageCatalogue, EveryEntryShowsItsTextAndLayout) {
  const FakeValues values;
  if (updatingGolden()) {
    std::vector<GoldenEntry> entries;
    for (const MessageEntry &entry : messageCatalogue())
      entries.push_back(composedEntry(entry.number, values));
    writeGolden(entries);
    // The test ends as skipped, not as passed, because a run that has just written the file has
    // compared nothing.
    GTEST_SKIP() << "wrote " << kGoldenPath;
  }
  const std::vector<GoldenEntry> golden = readGolden();
  // Without this an unreadable or empty file would leave the loop below with nothing to compare,
  // and no message would be checked against its text.
  EXPECT_FALSE(golden.empty());
  // Goes through the file and not through the catalogue, so a message removed from the catalogue
  // shows as a difference. A message that is missing from the file is found by the next test.
  for (const GoldenEntry &expected : golden) {
    EXPECT_EQ(goldenText(composedEntry(expected.number, values)), goldenText(expected))
        << "message " << expected.number << " differs from " << kGoldenPath;
  }
}

TEST(MessageCatalogue, HoldsExactlyTheNumbersWithATextOfTheirOwn) {
  std::vector<int32_t> table_numbers;
  for (const MessageEntry &entry : messageCatalogue()) table_numbers.push_back(entry.number);
  std::vector<int32_t> expected_numbers;
  for (const GoldenEntry &expected : readGolden()) expected_numbers.push_back(expected.number);
  // Compares the order as well as the numbers: the file is written in the catalogue's order, so an
  // added, missing, doubled or moved entry fails here.
  EXPECT_EQ(table_numbers, expected_numbers);
  for (const int32_t number : expected_numbers) {
    // An assertion, because the next line uses the pointer.
    ASSERT_NE(findMessageEntry(number), nullptr) << number;
    EXPECT_EQ(findMessageEntry(number)->number, number);
    EXPECT_EQ(messageTextKind(number), MessageTextKind::kCatalogue);
  }
}

const std::vector<std::string> kDefaultLines = {
    "  An unexpected error occurred.  Please contact ZUNKA.", "  Systems Technical Support."};
const std::vector<std::string> kSeriousLines = {
    "  The optimizer failed due to a serious error.  Please refer",
    R"(  to your documentation under Appendix B, "Error Messages".)"};

TEST(MessageCatalogue, NumbersWithoutAnEntryGetTheDefaultOrSeriousText) {
  const FakeValues values;
  // Gaps between the catalogue's numbers, negative numbers, and 9998, the last number before the
  // serious errors begin.
  const int32_t default_numbers[] = {9,   10,  25,  79,  94,  95,  96,  97,  98,   99,  100,
                                     108, 142, 170, 171, 185, 199, 202, 203, 204,  206, 264,
                                     273, 275, 309, 318, 328, 333, 338, 400, 9998, -1,  -5000};
  for (const int32_t number : default_numbers) {
    SCOPED_TRACE(number);
    EXPECT_EQ(findMessageEntry(number), nullptr);
    EXPECT_EQ(messageTextKind(number), MessageTextKind::kDefault);
    const ComposedMessage message = composeMessage(number, values);
    EXPECT_EQ(textsOf(message), kDefaultLines);
    EXPECT_EQ(message.ending, MessageEnding::kPlain);
  }
  // 9999 is the first number with the serious text, and the largest 32-bit number still has it.
  for (const int32_t number : {9999, 12000, 2147483647}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(messageTextKind(number), MessageTextKind::kSeriousError);
    EXPECT_EQ(textsOf(composeMessage(number, values)), kSeriousLines);
  }
}

TEST(MessageCatalogue, Message83IsShownAsMessage70) {
  const FakeValues values;
  // 83 is the number that is replaced. 70 itself and the neighbour 84 pass through unchanged, so
  // the replacement does not spread.
  EXPECT_EQ(shownMessageNumber(83), 70);
  EXPECT_EQ(shownMessageNumber(70), 70);
  EXPECT_EQ(shownMessageNumber(84), 84);
  const ComposedMessage shown = composeMessage(83, values);
  EXPECT_EQ(textsOf(shown), textsOf(composeMessage(70, values)));
  EXPECT_EQ(shown.ending, MessageEnding::kLine);
}

TEST(MessageCatalogue, OncePerRunMessagesAreTheFourThatShareTheCounter) {
  std::vector<int32_t> once;
  // The range runs past both ends of the expected four, so a further number marked by mistake
  // between -1 and 400 fails the comparison.
  for (int32_t number = -1; number <= 400; ++number) {
    if (isOncePerRunMessage(number)) once.push_back(number);
  }
  EXPECT_EQ(once, (std::vector<int32_t>{73, 90, 109, 172}));
}

/* Messages whose lines or ending depend on the argument values. */
struct Variant {
  // Shown together with the number when a case fails. The text alone would not do, since two
  // cases, for 316 and 321, share it.
  const char *what;
  int32_t number;
  // Changes just the values the case is about. The others keep the defaults of FakeValues, which
  // is where names such as X42 and SET42 in the expected lines come from.
  std::function<void(FakeValues &)> set;
  MessageEnding ending;
  std::vector<std::string> lines;
};

// The expected field is built by the same function the engine offers, so these cases check which
// value is shown and where. The layout of the field itself is fixed by the list form tests: 4
// gives eleven blanks and the digit.
std::string list12(int64_t value) {
  std::string field;
  appendListInteger(field, value);
  return field;
}

// The same for reals in 24 columns. Writing such a field out by hand would tie these cases to the
// form of the number as well as to the message.
std::string list24(double value) {
  std::string field;
  appendListReal(field, value);
  return field;
}

// The cases are built at the first call and kept, so the returned reference stays valid for the
// rest of the run.
const std::vector<Variant> &variants() {
  static const std::vector<Variant> kVariants = {
      {"negative code shows the internal-solver-error line, plain",
       69,
       [](FakeValues &v) { v.ints[0] = -1; },
       MessageEnding::kPlain,
       {"  Internal solver error.  Contact ZUNKA Systems."}},
      {"code 0 is an undefined arithmetic operation with the model line",
       69,
       [](FakeValues &v) { v.ints[0] = 0; },
       MessageEnding::kLine,
       {"  Undefined arithmetic operation."}},
      {"no declared row name: the magnitude of the first argument",
       63,
       [](FakeValues &v) {
         // The minus sign is dropped from the shown number. With the default 42 in the second
         // argument there would be a row name to show; 0 means there is none.
         v.ints[0] = -123456789;
         v.ints[1] = 0;
       },
       MessageEnding::kLine,
       {"  Model is ill defined.", "",
        "  Check for undefined indices and/or conditions in expression:", "    123456789"}},
      {"one non-unique root",
       66,
       [](FakeValues &v) {
         // A pair holds the row first and the variable second, so {5, 9} reads R5, X9. One root
         // takes the singular "pair is".
         v.roots = {{5, 9}};
       },
       MessageEnding::kPlain,
       {"   Warning: Total fixed rows with non-unique roots: " + list12(1),
        "   The non-unique root row and variable pair is:", "     R5, X9",
        "   The solution is not unique and may not be optimal.", ""}},
      {"three non-unique roots",
       66,
       [](FakeValues &v) {
         // Three is the largest number of roots whose pairs are all listed. The heading changes to
         // the plural and does not yet speak of the first three.
         v.roots = {{1, 2}, {3, 4}, {5, 6}};
       },
       MessageEnding::kPlain,
       {"   Warning: Total fixed rows with non-unique roots: " + list12(3),
        "   The non-unique root row and variable pairs are:", "     R1, X2", "     R3, X4",
        "     R5, X6", "   The solution is not unique and may not be optimal.", ""}},
      {"more than three non-unique roots list the first three",
       66,
       [](FakeValues &v) {
         // One more than the list has room for: the total says 4, the heading says that three are
         // shown, and {7, 8} does not appear.
         v.roots = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
       },
       MessageEnding::kPlain,
       {"   Warning: Total fixed rows with non-unique roots: " + list12(4),
        "   The first three non-unique root row and variable pairs are:", "     R1, X2",
        "     R3, X4", "     R5, X6", "   The solution is not unique and may not be optimal.", ""}},
      {"integer parameter with an upper limit",
       129,
       [](FakeValues &v) {
         // The integer limits 0 and 4 are used and the real ones are ignored, because the kind is
         // 1.
         v.range = {1, 0, 4, 0.0, 0.0};
       },
       MessageEnding::kPlain,
       {"  The parameter value is not valid.",
        "  An integer value was expected in the range of:", " " + list12(0) + " to " + list12(4)}},
      {"real parameter without an upper limit",
       129,
       [](FakeValues &v) {
         // An upper limit below the lower one, here -1.0 against 1e-16, stands for no limit and is
         // shown as +inf.
         v.range = {2, 0, 0, 1e-16, -1.0};
       },
       MessageEnding::kPlain,
       {"  The parameter value is not valid.",
        "  A decimal value was expected in the range of:", "    " + list24(1e-16) + " to +inf."}},
      {"real parameter with an upper limit",
       129,
       [](FakeValues &v) {
         // The upper limit 1.0 is not below the lower one, so both are shown as 24-column fields.
         v.range = {2, 0, 0, 0.0, 1.0};
       },
       MessageEnding::kPlain,
       {"  The parameter value is not valid.", "  A decimal value was expected in the range of:",
        "    " + list24(0.0) + " to " + list24(1.0)}},
      {"special parameter: the first line alone",
       129,
       [](FakeValues &v) {
         // Kind 0 shows no range at all, although limits are present in the record.
         v.range = {0, 0, 1, 1.0, -1.0};
       },
       MessageEnding::kPlain,
       {"  The parameter value is not valid."}},
      {"data names only for non-zero numbers",
       146,
       [](FakeValues &v) {
         // The first and third arguments are 0 and give no line, not even an empty one. The second
         // keeps its default and gives DATA42.
         v.ints[0] = 0;
         v.ints[2] = 0;
       },
       MessageEnding::kPlain,
       {"  The following names appeared in the model and the data:", "    DATA42"}},
      {"range counts unknown: one line",
       167,
       [](FakeValues &v) { v.ints[1] = 0; },
       MessageEnding::kPlain,
       {"  Incorrect number of ranges specified."}},
      {"no line number and a blank line text: one line",
       182,
       [](FakeValues &v) {
         // Both sources of the second line have to be missing: the line number is 0, and the text
         // is 800 blanks, which must count as empty.
         v.ints[0] = 0;
         v.msg_text2 = padded("");
       },
       MessageEnding::kPlain,
       {"  Error in MPS or MPI file."}},
      {"right-hand sides and a negative zero",
       205,
       [](FakeValues &v) {
         // The second and fourth arguments are the variable numbers. Neither 0 nor -1 is a
         // variable, so both are shown as the right-hand side, while the rows still come from the
         // first and third arguments, 7 and -3. The coefficient -0.0 must appear as 0, without its
         // sign.
         v.ints[1] = 0;
         v.ints[3] = -1;
         v.reals[0] = -0.0;
         v.reals[1] = 1e-9;
       },
       MessageEnding::kPlain,
       {"  The model is poorly scaled and may yield erratic results. The",
        "  units of the rows and variables should be rescaled so the",
        "  model's coefficients cover a much smaller range.", "", "   Largest coef: 0",
        "    On variable: <right-hand side>", "         In row: R7", "  Smallest coef: 1e-09",
        "    On variable: <right-hand side>", "         In row: R-3"}},
      {"sixteen digits of a coefficient",
       205,
       [](FakeValues &v) {
         // One third needs all 16 digits, and -123456.75 shows that shorter values are not filled
         // up with zeros. The variable numbers are the defaults 42 and 12345.
         v.reals[0] = 1.0 / 3.0;
         v.reals[1] = -123456.75;
       },
       MessageEnding::kPlain,
       {"  The model is poorly scaled and may yield erratic results. The",
        "  units of the rows and variables should be rescaled so the",
        "  model's coefficients cover a much smaller range.", "",
        "   Largest coef: 0.3333333333333333", "    On variable: X42", "         In row: R7",
        "  Smallest coef: -123456.75", "    On variable: X12345", "         In row: R-3"}},
      {"function 1",
       222,
       [](FakeValues &v) { v.ints[0] = 1; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected",
        "  for the following function:", "     @DUAL()"}},
      {"function 2",
       222,
       [](FakeValues &v) { v.ints[0] = 2; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected",
        "  for the following function:", "     @RANGEU()"}},
      {"function 3",
       222,
       [](FakeValues &v) { v.ints[0] = 3; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected",
        "  for the following function:", "     @RANGED()"}},
      {"function 4",
       222,
       [](FakeValues &v) { v.ints[0] = 4; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected",
        "  for the following function:", "     @NAME()"}},
      {"function 0: the first line alone",
       222,
       [](FakeValues &v) { v.ints[0] = 0; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected"}},
      {"integer API parameter shows the integer value",
       231,
       [](FakeValues &v) { v.ints[1] = 0; },
       MessageEnding::kPlain,
       {"  Unable to set Zunka API paramter:", "       id: " + list12(7), "     type:          INT",
        "    value: " + list12(-3)}},
      {"no library code: plain ending, no blank line",
       316,
       [](FakeValues &v) { v.ints[0] = 0; },
       MessageEnding::kPlain,
       {"  Unable to generate the deterministic equivalent."}},
      {"no library code: plain ending, no blank line",
       321,
       [](FakeValues &v) { v.ints[0] = -4; },
       MessageEnding::kPlain,
       {"  Unable to generate individual scenario model."}},
      {"a value too wide for its one column",
       62,
       [](FakeValues &v) { v.ints[0] = 12; },
       MessageEnding::kPlain,
       {"  Ran out of work space in model generation. (*)"}},
      {"values too wide for their five columns",
       106,
       [](FakeValues &v) {
         // 123456 needs six columns and turns into five asterisks. -9999 fills its five exactly,
         // so no blank is left between the two fields.
         v.ints[0] = 123456;
         v.ints[1] = -9999;
       },
       MessageEnding::kPlain,
       {"  Minimum and maximum values for width are:*****-9999"}},
      {"the first 40 characters of an overlong line",
       3,
       [](FakeValues &v) { v.msg_text2 = padded(std::string(40, 'a') + "bbbb"); },
       MessageEnding::kPlain,
       {"  Overlength line, characters may have been lost off end.",
        "  Use carriage returns to break up over several input lines",
        "  so that line length does not exceed: 800", "", " " + std::string(40, 'a')}},
      {"exactly the first 64 characters of a name in use",
       37,
       [](FakeValues &v) { v.msg_text2 = padded(std::string(64, 'N') + "OVER"); },
       MessageEnding::kPosition,
       {"  Name already in use: " + std::string(64, 'N'), "   Choose a different name."}},
      {"variable and row names cut at 196 characters",
       72,
       [](FakeValues &v) { v.long_name = std::string(196, 'v') + "TAIL"; },
       MessageEnding::kLine,
       {"  Unable to solve for fixed variable:", "    " + std::string(196, 'v'), "  in constraint:",
        "    " + std::string(196, 'v'), "  Loosening the variable's bounds may help."}},
      {"a variable name cut at 100 characters",
       75,
       [](FakeValues &v) { v.long_name = std::string(120, 'q'); },
       MessageEnding::kLine,
       {"  Conflicting bounds on variable: " + std::string(100, 'q')}},
      {"a command word cut at the line width",
       102,
       [](FakeValues &v) {
         // The word has 100 characters and the line width is 64, so the width decides the cut. The
         // "X" after the blank belongs to the next word and is not shown.
         v.command_line = std::string(100, 'W') + " X";
         v.line_width = 64;
       },
       MessageEnding::kPlain,
       {"  Unrecognized model object name: " + std::string(64, 'W')}},
      {"a data line cut at the line width less 5",
       57,
       [](FakeValues &v) {
         // The text is indented and gets the line width less 5: 70 - 5 leaves 65 of the 300
         // characters.
         v.command_line = std::string(300, 'd');
         v.line_width = 70;
       },
       MessageEnding::kPlain,
       {"  Invalid input encountered in @TEXT data file:", "", "    model.txt", "",
        "  on line:", "", "    " + std::string(65, 'd')}},
      {"a data line cut at 196 characters",
       57,
       [](FakeValues &v) {
         // The width would allow 800 - 5 = 795 characters, more than the line has, so the fixed
         // limit of 196 decides instead.
         v.command_line = std::string(300, 'd');
         v.line_width = 800;
       },
       MessageEnding::kPlain,
       {"  Invalid input encountered in @TEXT data file:", "", "    model.txt", "",
        "  on line:", "", "    " + std::string(196, 'd')}},
      {"a set member shown to the length given",
       315,
       [](FakeValues &v) { v.ints[0] = 0; },
       MessageEnding::kPlain,
       {"  The following set member:", "", "  appears more than once in set:", "    SET42"}},
  };
  return kVariants;
}

TEST(MessageCatalogue, LinesFollowTheArgumentValues) {
  for (const Variant &variant : variants()) {
    SCOPED_TRACE(std::to_string(variant.number) + ": " + variant.what);
    // New values for each case, so that what one case changes does not reach the next.
    FakeValues values;
    variant.set(values);
    const ComposedMessage message = composeMessage(variant.number, values);
    EXPECT_EQ(textsOf(message), variant.lines);
    EXPECT_EQ(message.ending, variant.ending);
  }
}

TEST(MessageCatalogue, StopTextIsWrittenAfterTheScreenIsFlushed) {
  const FakeValues values;
  const ComposedMessage message = composeMessage(258, values);
  // Needed before the lines are indexed below.
  ASSERT_EQ(message.lines.size(), 4u);
  // The mark belongs to the last line alone among these two: what stands before it must have
  // reached the screen by the time the stop text is written. The golden file does not hold this
  // mark, so a change to it would be noticed just here.
  EXPECT_FALSE(message.lines[2].flush_before);
  EXPECT_TRUE(message.lines[3].flush_before);
  // Message 11 serves as the contrast, an ordinary message in which no line asks for a flush.
  for (const ComposedLine &line : composeMessage(11, values).lines) {
    EXPECT_FALSE(line.flush_before);
  }
}

}  // namespace
