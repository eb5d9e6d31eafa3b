// The rich-text reader on the editor's subset, the writer's output read back, and the code page
// that the text's bytes are kept in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ext/richdoc/codepage1252.h"
#include "ext/richdoc/rtf.h"

namespace {

using richdoc::CharFormat;
using richdoc::Colour;
using richdoc::Font;
using richdoc::RichText;
using richdoc::Run;
using richdoc::StatusCode;

// Checks the rich-text reader, the writer and the code page mapping beneath them. Reader cases go
// through readOrFail and describeRuns, which turn a source string into a list of short strings
// that can be compared at a glance. The writer is tested twice: by reading its output back, and
// against an exact string, since a mistake shared by reader and writer would survive the round
// trip. This helper reports a refusal together with its source and still returns the text, so the
// comparison in the caller runs too.
RichText readOrFail(const std::string &rtf) {
  RichText text;
  const richdoc::Status status = richdoc::readRtf(rtf, &text);
  EXPECT_TRUE(status.ok()) << rtf << ": " << status.detail;
  return text;
}

// A run in a short form: its text and the format words that differ from plain text.
std::string describe(const Run &run) {
  const CharFormat &f = run.format;
  // The words come in this fixed order, whatever the order in the source: "\\f1\\cf2\\fs18 x" is
  // described as "f1 fs18 cf2 [x]".
  std::string words;
  if (f.font != 0) words += "f" + std::to_string(f.font) + " ";
  if (f.half_points != richdoc::kDefaultHalfPoints)
    words += "fs" + std::to_string(f.half_points) + " ";
  if (f.colour != 0) words += "cf" + std::to_string(f.colour) + " ";
  if (f.bold) words += "b ";
  if (f.italic) words += "i ";
  if (f.underline) words += "ul ";
  if (f.strike) words += "strike ";
  // Each word brings its own blank, so an unformatted run is just its bracketed text, and the
  // brackets make leading blanks visible, as in "b [ x]".
  return words + "[" + run.text + "]";
}

// Keeps the run boundaries, so a case also fails when text of one format is split in two or when
// two formats are merged.
std::vector<std::string> describeRuns(const RichText &text) {
  std::vector<std::string> runs;
  for (const Run &run : text.runs) runs.push_back(describe(run));
  return runs;
}

// A group's formatting ends with its closing brace: in "a{\\b\\fs40 b{\\i c}}d" the c inherits
// bold and size 40 and adds italic, and the d is plain again. A switch with 0 turns its property
// off, and \plain clears them together.
TEST(RtfReader, ReadsTheEditorsSubset) {
  const struct {
    std::string rtf;
    std::vector<std::string> runs;
  } cases[] = {
      {"{\\rtf1\\ansi\\ansicpg1252 plain text}", {"[plain text]"}},
      {"{\\rtf1 a\\b b\\b0 c\\i i\\i0\\ul u\\ulnone\\strike s\\strike0}",
       {"[a]", "b [b]", "[c]", "i [i]", "ul [u]", "strike [s]"}},
      {"{\\rtf1 a{\\b\\fs40 b{\\i c}}d}", {"[a]", "fs40 b [b]", "fs40 b i [c]", "[d]"}},
      {"{\\rtf1\\b x\\plain y}", {"b [x]", "[y]"}},
      {"{\\rtf1\\b1 x\\b0 y\\ul1 z\\ul0 w}", {"b [x]", "[y]", "ul [z]", "[w]"}},
      {"{\\rtf1\\f1\\cf2\\fs18 x}", {"f1 fs18 cf2 [x]"}},
      {"{\\rtf1 a\\par b\\tab c\\line d}", {"[a\nb\tc\nd]"}},
      {"{\\rtf1 a\\\r\nb}", {"[a\nb]"}},  // a backslash before a line end
      {"{\\rtf1 a\r\nb\n}", {"[ab]"}},    // line ends in the source are not text
      {"{\\rtf1\\b  x}", {"b [ x]"}},     // one blank ends a control word
      {"{\\rtf1 \\{x\\}\\\\}", {"[{x}\\]"}},
      {"{\\rtf1 caf\\'e9 \\'80\\'8D}", {"[caf\xE9 \x80\x8D]"}},
      {"{\\rtf1 \\u233?\\u8364?x}", {"[\xE9\x80x]"}},    // the code page's bytes
      {"{\\rtf1\\uc2 \\u233\\'e9\\'e9z}", {"[\xE9z]"}},  // two fallback bytes
      {"{\\rtf1\\uc0 \\u233 z}", {"[\xE9z]"}},
      {"{\\rtf1 \\u1046?x\\u-3913 ?}", {"[?x?]"}},  // no byte for it: the fallback stays
      {"{\\rtf1 a{\\*\\generator Editor 1.0;}b}", {"[ab]"}},
      {"{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102}{\\result{\\pict 89ab}}}b}", {"[ab]"}},
      {"{\\rtf1 a{\\pict\\bin4 }}{}}b}", {"[ab]"}},  // \bin's bytes are not syntax
      {"{\\rtf1\\unknownword12 a\\~b}", {"[ab]"}},
      {"{\\rtf1 a}b", {"[a]"}},    // after the document's end
      {"{\\rtf1 abc", {"[abc]"}},  // a truncated file
      {"{\\rtf1\\fs99999999999999 a\\fs-7 b}", {"fs2147483647 [a]", "fs-7 [b]"}},
  };
  for (const auto &c : cases) EXPECT_EQ(describeRuns(readOrFail(c.rtf)), c.runs) << c.rtf;
}

TEST(RtfReader, ReadsTheFontAndColourTables) {
  // \deff1 makes font 1 the font of text before any \f, and \plain returns to it with colour 0.
  // Font 2 has no group of its own, the nested panose group adds nothing to font 1's name, and
  // \'3b puts a semicolon into a name without ending the entry. The blue value 999 is held at 255.
  const RichText text = readOrFail(
      "{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier New;}"
      "{\\f1\\fswiss\\fcharset204{\\*\\panose 020b0604020202020204}Ar\\'efal;}\\f2\\fnil "
      "Sym\\'3bbol;}"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue999;}"
      "\\viewkind4\\uc1\\pard\\cf1 red\\f0\\cf2 green\\plain plain}");
  EXPECT_EQ(text.default_font, 1);
  // The name is split in two literals because a hex escape runs on through hex digits and would
  // swallow the following "a".
  EXPECT_EQ(text.fonts, (std::vector<Font>{{0, 0, "Courier New"},
                                           {1, 204,
                                            "Ar\xEF"
                                            "al"},
                                           {2, 0, "Sym;bol"}}));
  EXPECT_EQ(text.colours, (std::vector<Colour>{{}, {false, 255, 0, 0}, {false, 0, 128, 255}}));
  // The green run shows no font word because describe leaves out font 0, although the default here
  // is font 1.
  EXPECT_EQ(describeRuns(text),
            (std::vector<std::string>{"f1 cf1 [red]", "cf2 [green]", "f1 [plain]"}));
}

TEST(RtfReader, RefusesWhatIsNotRichTextAndDeepNesting) {
  // "{\\rtf1" opens one group itself, so kMaxGroupDepth - 1 more braces reach the limit exactly;
  // the first nested case below has one more. The missing closing braces are no error.
  const std::string depth_limit = "{\\rtf1" + std::string(richdoc::kMaxGroupDepth - 1, '{') + "x";
  EXPECT_EQ(describeRuns(readOrFail(depth_limit)), std::vector<std::string>{"[x]"});
  const struct {
    std::string rtf;
    StatusCode code;
  } cases[] = {
      {"", StatusCode::kNotRichText},
      {"plain text", StatusCode::kNotRichText},
      {"{\\rt", StatusCode::kNotRichText},
      {" {\\rtf1 x}", StatusCode::kNotRichText},
      {"{\\rtf1" + std::string(richdoc::kMaxGroupDepth, '{') + "x", StatusCode::kNestedTooDeep},
      {"{\\rtf1" + std::string(1000000, '{'), StatusCode::kNestedTooDeep},
  };
  for (const auto &c : cases) {
    RichText text;
    // Old content in the output, which a refused read has to clear.
    text.runs.push_back({{}, "left over"});
    // Only the start of the source goes into the message, as one case is a million braces long.
    EXPECT_EQ(richdoc::readRtf(c.rtf, &text).code, c.code) << c.rtf.substr(0, 20);
    EXPECT_EQ(text, RichText{});
  }
}

RichText everyKindOfText() {
  RichText text;
  text.default_font = 3;
  // The fonts are numbered 3, 7 and -2, so a format has to name a font by its number and not by
  // its place in the list. The second name begins with a blank and holds characters that are
  // syntax in the font table.
  text.fonts = {{3, 0, "Courier New"}, {7, 204, " lead;{}\\\xE9"}, {-2, 2, ""}};
  text.colours = {{}, {false, 0, 0, 255}, {false, 0, 0, 0}, {}};
  std::string bytes;
  // Takes in zero, CR, LF, braces and the backslash. A bare line end in the source is not text, so
  // the writer cannot copy these bytes as they are.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  CharFormat bold, mixed;
  bold.font = 3;
  bold.bold = true;
  mixed = {7, 17, 1, true, true, true, true};
  text.append(CharFormat{3}, " MAX = 3 * x;\n\n");
  text.append(bold, bytes);
  text.append(mixed, "\t! comment\\{}; \n");
  // Text that starts with "-12" directly after a control word would be read as that word's number
  // unless a blank comes between. The odd format numbers must come back unchanged.
  text.append(CharFormat{-2, -5, 99}, "-12 x");
  text.append(CharFormat{3}, " end ");
  return text;
}

TEST(RtfWriter, WrittenTextReadsBackEqual) {
  const RichText text = everyKindOfText();
  EXPECT_EQ(readOrFail(richdoc::writeRtf(text)), text);
  EXPECT_EQ(readOrFail(richdoc::writeRtf(RichText{})), RichText{});
}

// What other readers rely on: the header, the tables and plain ASCII for the bytes they read.
TEST(RtfWriter, WritesTheHeaderTablesAndEscapes) {
  RichText text;
  text.fonts = {{0, 0, "Courier New"}};
  text.colours = {{}, {false, 0, 0, 255}};
  CharFormat keyword;
  keyword.half_points = 20;
  keyword.colour = 1;
  text.append(keyword, "MAX");
  // Only the colour changes between the two runs, so the expected output has \cf0 alone and does
  // not repeat \fs20. Of the two blanks after it, the first ends the control word and the second
  // is text.
  keyword.colour = 0;
  text.append(keyword, " = x; ! caf\xE9 {1}\n");
  EXPECT_EQ(richdoc::writeRtf(text),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}"
            "{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
            "\\fs20\\cf1 MAX\\cf0  = x; ! caf\\'e9 \\{1\\}\\par\r\n}\r\n");
}

TEST(Codepage1252, EveryByteRoundTripsThroughUnicode) {
  // Includes the bytes that code page 1252 leaves unassigned, such as 0x81. The result is compared
  // as an int, which keeps byte 255 apart from the -1 for "no byte".
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(richdoc::cp1252OfUnicode(richdoc::unicodeOfCp1252(static_cast<uint8_t>(b))), b) << b;
  EXPECT_EQ(richdoc::unicodeOfCp1252(0x80), U'\u20AC');
  EXPECT_EQ(richdoc::unicodeOfCp1252(0x9F), U'\u0178');
  EXPECT_EQ(richdoc::unicodeOfCp1252(0xE9), U'\u00E9');
  EXPECT_EQ(richdoc::cp1252OfUnicode(U'\u0080'), -1);  // the euro sign's byte stands for the euro
  EXPECT_EQ(richdoc::cp1252OfUnicode(U'\u0416'), -1);
  // One past 0x10FFFF, the last Unicode code point.
  EXPECT_EQ(richdoc::cp1252OfUnicode(0x110000), -1);
}

}  // namespace
