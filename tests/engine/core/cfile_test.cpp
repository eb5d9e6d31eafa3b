// The C file and text layer: lines in and out, carriage returns of files made on Windows, the
// environment look-up, the "%.16g" text and the case-blind comparison.
#include "engine/core/cfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Writes small files into a temporary folder through the C file routines, reads them back and
// checks what the reader makes of line ends, short buffers and the end of the file. The file
// handle is passed by address, which lets the close routine set it to null. Two further tests
// check the environment look-up, the number text and the comparison, which need no file.
TEST(CFileLayer, LinesRoundTripAndCarriageReturnsAreDropped) {
  const zktest::TempFolder folder;
  std::string path = folder.file("cfile_lines.txt");
  std::FILE *out = CFOPEN(path.c_str(), "wt");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(CFPUTLINE("first", &out), 0);
  // This call adds no line end of its own. The last line therefore has none and reads back as
  // "third", without a line feed.
  EXPECT_EQ(CFPUTTEXT("second\r\nthird\r", &out), 0);
  EXPECT_EQ(CFCLOSE(&out), 0);
  EXPECT_EQ(out, nullptr);
  // The first close set the handle to null, so a second close is reported with -1.
  EXPECT_EQ(CFCLOSE(&out), -1);

  std::FILE *in = CFOPEN(path.c_str(), "rt");
  ASSERT_NE(in, nullptr);
  char buffer[8];
  int32_t length = sizeof buffer;
  ASSERT_NE(CFGETLINE(buffer, &length, &in), nullptr);
  EXPECT_STREQ(buffer, "first\n");
  ASSERT_NE(CFGETLINE(buffer, &length, &in), nullptr);
  EXPECT_STREQ(buffer, "second\n");  // "second\r" filled the buffer; its line feed followed
  ASSERT_NE(CFGETLINE(buffer, &length, &in), nullptr);
  EXPECT_STREQ(buffer, "third");
  EXPECT_EQ(CFGETLINE(buffer, &length, &in), nullptr);
  // The end of the file is tested after a read has failed, since C sets that state on a read that
  // runs into it.
  EXPECT_NE(CFEOF(&in), 0);
  CFCLOSE(&in);
  EXPECT_EQ(CFEXIST(path.c_str()), 1);
  std::remove(path.c_str());
  EXPECT_EQ(CFEXIST(path.c_str()), 0);
  EXPECT_EQ(CFOPEN(path.c_str(), "rt"), nullptr);
}

TEST(CFileLayer, LongLinesComeInPieces) {
  const zktest::TempFolder folder;
  std::string path = folder.file("cfile_long.txt");
  std::FILE *out = CFOPEN(path.c_str(), "wt");
  CFPUTLINE("abcdefghij", &out);
  CFCLOSE(&out);
  std::FILE *in = CFOPEN(path.c_str(), "rt");
  char buffer[5];
  int32_t length = sizeof buffer;
  ASSERT_NE(CFGETLINE(buffer, &length, &in), nullptr);
  // Five bytes hold four characters and the zero. The missing line feed tells the caller that the
  // line may go on.
  EXPECT_STREQ(buffer, "abcd");
  CFCLOSE(&in);
}

TEST(CFileLayer, EnvironmentValuesMustFitTheLimit) {
  setenv("TPO_CFILE_TEST", "abcdef", 1);
  char buffer[16] = "unchanged";
  // The limit includes the terminating zero: six characters need 7. With 6 the buffer stays as it
  // was.
  EXPECT_EQ(CGETENV("TPO_CFILE_TEST", buffer, 7), 0);
  EXPECT_STREQ(buffer, "abcdef");
  std::strcpy(buffer, "unchanged");
  EXPECT_EQ(CGETENV("TPO_CFILE_TEST", buffer, 6), 1);
  EXPECT_STREQ(buffer, "unchanged");
  unsetenv("TPO_CFILE_TEST");
  // A variable that isn't set gives the same 1 as a value that is too long.
  EXPECT_EQ(CGETENV("TPO_CFILE_TEST", buffer, 16), 1);
}

TEST(CFileLayer, NumberTextAndComparison) {
  const double values[] = {-0.0, 0.1, 1e300, -2.5, 123456789012345678.0};
  const char *texts[] = {"0", "0.1", "1e+300", "-2.5", "1.234567890123457e+17"};
  for (int k = 0; k < 5; ++k) {
    char text[32];
    CFMTG16(&values[k], text);
    EXPECT_STREQ(text, texts[k]);
  }
  EXPECT_EQ(CSTRICMP("Tarpo.Cnf", "TARPO.CNF"), 0);
  // Case is ignored before the order is decided. Compared by their bytes, "abc" would come after
  // "ABD".
  EXPECT_LT(CSTRICMP("abc", "ABD"), 0);
  EXPECT_GT(CSTRICMP("abcd", "ABC"), 0);
}

}  // namespace
