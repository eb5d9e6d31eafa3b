// The rich model file (a compound file whose "Contents" stream holds the document tag and the
// rich text), its plain-text reading when the tag is missing, and the plain-text file format with
// its line clean-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ext/richdoc/compound_file.h"
#include "ext/richdoc/model_file.h"
#include "ext/richdoc/plain_text.h"
#include "tests/ext/richdoc/hand_built_file.h"

using namespace std::string_literals;

namespace {

using richdoc::CharFormat;
using richdoc::ModelContents;
using richdoc::RichText;
using richdoc::StatusCode;

// Runs the model-file layer on files it writes itself and on one laid out by hand, then the
// plain-text helpers on tables of inputs. In most model-file tests compoundFileOf wraps bytes in a
// root stream named "Contents" and readOrFail turns the file into a ModelContents, whose is_rich
// says whether the result is in rich or in plain. The tests share no state but this constant, so
// their order is free. The constant gives its length because the last byte is zero, where a plain
// C string would end.
const std::string kTag("\xEC\x8B\x01\x00", 4);

// Uses EXPECT, since gtest's ASSERT macros cannot stand in a function that returns a value: a
// failed write marks the test failed and the caller still gets whatever is in file.
std::string compoundFileOf(const std::string &contents) {
  std::string file;
  EXPECT_TRUE(richdoc::writeCompoundFile({{"Contents", contents}}, &file).ok());
  return file;
}

ModelContents readOrFail(const std::string &file) {
  ModelContents contents;
  const richdoc::Status status = richdoc::readModelFile(file, &contents);
  EXPECT_TRUE(status.ok()) << status.detail;
  return contents;
}

TEST(ModelFile, RoundTripsTheTextAndItsColours) {
  RichText model;
  model.fonts = {{0, 0, "Courier New"}};
  // A format's colour is an index into this list, whose first entry stands for no colour of its
  // own: 1 is the blue, 2 the green.
  model.colours = {{}, {false, 0, 0, 255}, {false, 0, 128, 0}};
  CharFormat keyword, comment;
  keyword.colour = 1;
  comment.colour = 2;
  model.append(keyword, "MAX");
  model.append(CharFormat{}, " = 20 * x + 30 * y;\n");
  // 0x80 lies outside ASCII; it is the euro sign in code page 1252 and must come back as the same
  // single byte.
  model.append(comment, "! profit in \x80;\n");
  model.append(keyword, "END");
  std::string file;
  ASSERT_TRUE(richdoc::writeModelFile(model, &file).ok());
  std::string stream;
  ASSERT_TRUE(richdoc::readRootStream(file, "Contents", &stream).ok());
  EXPECT_EQ(stream.substr(0, 4), kTag);
  const ModelContents contents = readOrFail(file);
  EXPECT_TRUE(contents.is_rich);
  EXPECT_EQ(contents.rich, model);
}

TEST(ModelFile, ReadsTheContentsOfAFileBuiltByHand) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Courier New;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 MAX\\cf0  = 3;\\par\r\n}";
  // The tag and text make 125 bytes, more than one 64-byte mini sector, so the reader has to
  // follow the chain from mini sector 0 to 2, past mini sector 1 with the embedded "object". The
  // fixture has room for 192 bytes of contents.
  const ModelContents contents = readOrFail(richdoc_test::buildFixture(kTag + rtf, "", "object"));
  ASSERT_TRUE(contents.is_rich);
  EXPECT_EQ(contents.rich.plainText(), "MAX = 3;\n");
  // Stops the test on a wrong size, because the next line indexes the list. The lone ";" of the
  // colour table counts as entry 0, so red is entry 1.
  ASSERT_EQ(contents.rich.colours.size(), 2u);
  EXPECT_EQ(contents.rich.colours[1].red, 255);
  ASSERT_EQ(contents.rich.runs.size(), 2u);
  EXPECT_EQ(contents.rich.runs[0].format.colour, 1);
}

TEST(ModelFile, ContentsWithoutTheTagAreTextWithoutListingPrefixes) {
  const struct {
    std::string contents;
    std::string text;
  } cases[] = {
      {"  1] MAX = x;", " MAX = x;"},  // shorter than 16 bytes
      // Tagged but shorter than 16 bytes: text, which ends at the tag's zero byte.
      {kTag + "{\\rtf1 x}", "\xEC\x8B\x01"},
      {"   12 ]MAX = 3 * x;\r\n 13] x <= 4;\r\n", "MAX = 3 * x;\r\n x <= 4;\r\n"},
      {"MODEL:\r\nEND\r\n\0garbage after the end"s, "MODEL:\r\nEND\r\n"},
      {"", ""},
  };
  // The line ends stay as stored: this path cuts at the first zero byte and strips prefixes, but
  // does not normalise.
  for (const auto &c : cases) {
    const ModelContents contents = readOrFail(compoundFileOf(c.contents));
    EXPECT_FALSE(contents.is_rich) << c.contents;
    EXPECT_EQ(contents.plain, c.text);
  }
}

TEST(ModelFile, RefusesAFileWithoutRichContents) {
  std::string file;
  ASSERT_TRUE(richdoc::writeCompoundFile({{"Other", "x"}}, &file).ok());
  ModelContents contents;
  EXPECT_EQ(richdoc::readModelFile(file, &contents).code, StatusCode::kNoSuchStream);
  // At 23 bytes the contents pass the 16-byte minimum, so the tag commits the reader to rich text
  // and there is no falling back to plain.
  EXPECT_EQ(richdoc::readModelFile(compoundFileOf(kTag + "no rich text at all"), &contents).code,
            StatusCode::kNotRichText);
  EXPECT_EQ(richdoc::readModelFile("  1] MAX = x;\r\n", &contents).code,
            StatusCode::kNotCompoundFile);
}

TEST(PlainTextFile, IsTheTextWithCrLfLineEndsAndOneZeroByte) {
  const struct {
    std::string text;
    std::string file;
  } cases[] = {
      {"MAX = x;\nEND", "MAX = x;\r\nEND\0"s},
      {"MAX = x;\r\nEND\r\n", "MAX = x;\r\nEND\r\n\0"s},
      {"", "\0"s},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(richdoc::plainTextFile(c.text), c.file) << c.text;
    // Reading drops the zero byte but keeps CR LF, so "MAX = x;\nEND" comes back as "MAX =
    // x;\r\nEND"; hence the comparison with the normalised text.
    EXPECT_EQ(richdoc::readPlainText(c.file), richdoc::normaliseLineEnds(c.text));
  }
}

// A line feed takes up to two carriage returns before it into one CR LF, and any other carriage
// return is text: "\r\r\r\n" keeps its first and becomes "\r\r\n".
TEST(PlainText, NormalisesLineEnds) {
  const struct {
    std::string text;
    std::string normalised;
    bool had_line_ends;
  } cases[] = {
      {"a\r\r\nb", "a\r\nb", true}, {"a\r\nb", "a\r\nb", true},
      {"a\nb", "a\r\nb", true},     {"a\rb", "a\rb", false},
      {"ab", "ab", false},          {"", "", false},
      {"\n\n", "\r\n\r\n", true},   {"\r\r\r\n", "\r\r\n", true},
      {"a\r", "a\r", false},        {"\r\n\r\r\n\n", "\r\n\r\n\r\n", true},
  };
  for (const auto &c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves the flag unset fails.
    bool had_line_ends = !c.had_line_ends;
    EXPECT_EQ(richdoc::normaliseLineEnds(c.text, &had_line_ends), c.normalised) << c.text;
    EXPECT_EQ(had_line_ends, c.had_line_ends) << c.text;
  }
}

// Blanks may stand before and after the digits, but a tab may not. One prefix goes per line, and
// what follows the bracket stays, blank included: "1] 2] y" gives " 2] y".
TEST(PlainText, StripsListingPrefixesOfOneOrMoreDigits) {
  const struct {
    std::string text;
    std::string stripped;
  } cases[] = {
      {"  12 ] x = 1;", " x = 1;"},
      {"1]a\n2]b\n", "a\nb\n"},
      {"7]", ""},
      {"12]\r\n  3  ]y\r\n", "\r\ny\r\n"},
      {" ] data line", " ] data line"},  // no digit: not a listing prefix
      {"]", "]"},
      {"x 1] y", "x 1] y"},
      {"12 x] y", "12 x] y"},
      {"\t1] y", "\t1] y"},
      {"1] 2] y", " 2] y"},
  };
  for (const auto &c : cases) EXPECT_EQ(richdoc::stripLineNumbers(c.text), c.stripped) << c.text;
}

}  // namespace
