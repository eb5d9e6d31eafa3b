// Numbers to text and back: the fixed fields of FMTREAL and FMTINT and the scanners.
#include "engine/core/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/engine/engine_fixture.h"

namespace {

// Runs tables of texts and values through the scanners and the formatters. A scanner takes the
// position before the number and moves it past the characters it used. Status 0 means a number was
// read, 1 means none was and the position stays, and 2 means a real was too large. The formatters
// fill a field of fixed width without a terminator and report how many characters count.
struct RealScan {
  std::string text;
  int32_t start;  // position before the number
  int32_t status;
  double value;
  int32_t position;  // after the scan
};

TEST(NumberScanning, RealNumbersAndTheirStatuses) {
  const std::string digits129(129, '7');
  // An exponent without digits is not taken, so "3E+" gives 3 and stops at 1. Overflow yields
  // 1e307 with status 2, while underflow is a plain 0. Two points in a row fail, but a later
  // second point only ends the number. 129 digits are refused.
  const RealScan cases[] = {
      {"2.5E3", 0, 0, 2500.0, 5},
      {"  42 X", 0, 0, 42.0, 4},
      {"1..5", 0, 1, 0.0, 0},
      {"1E400", 0, 2, 1e307, 5},
      {"3E+", 0, 0, 3.0, 1},
      {"3e-2;", 0, 0, 0.03, 4},
      {digits129, 0, 1, 0.0, 0},
      {".", 0, 0, 0.0, 1},
      {"1.5.2", 0, 0, 1.5, 3},
      {"E5", 0, 1, 0.0, 0},
      {"0E400", 0, 0, 0.0, 5},
      {"1E-400", 0, 0, 0.0, 6},
      {"9E99999999999", 0, 2, 1e307, 13},
      {"X 12.25", 1, 0, 12.25, 7},
      {"abc", 0, 1, 0.0, 0},
  };
  TestEngine e(64);
  for (const RealScan &c : cases) {
    int32_t position = c.start;
    int32_t end = static_cast<int32_t>(c.text.size());
    int32_t status = -1;
    // Starts at -1 so that a 0 written on failure can be told from no write at all.
    double value = -1.0;
    SCANREAL(e.tpo, c.text.c_str(), &position, &end, &status, &value);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
  }
}

TEST(NumberScanning, ExponentEndsTheNumberInRowSyntax) {
  TestEngine e(64);
  // Without this setting "2E3" would read as 2000; here "E3" is left for the next token.
  e.tpo->ROWSYNTAX = 1;
  std::string text = "2E3";
  int32_t position = 0;
  int32_t end = 3;
  int32_t status = -1;
  double value = 0.0;
  SCANREAL(e.tpo, text.c_str(), &position, &end, &status, &value);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value, 2.0);
  EXPECT_EQ(position, 1);
}

TEST(NumberScanning, IntegersStopBeforePassingMaxint) {
  struct IntScan {
    std::string text;
    int32_t status;
    int32_t value;
    int32_t position;
  };
  // A digit is taken only if the result stays within 2147483647. "4294967296" therefore stops
  // after nine digits at 429496729 with status 0, and the caller finds the last digit unread.
  const IntScan cases[] = {
      {"2147483640", 0, 2147483640, 10},
      {"21474836401", 0, 2147483640, 10},
      {"4294967296", 0, 429496729, 9},
      {"  17,3", 0, 17, 4},
      {"X1", 1, 0, 0},
      {"", 1, 0, 0},
  };
  TestEngine e(64);
  for (const IntScan &c : cases) {
    int32_t position = 0;
    int32_t end = static_cast<int32_t>(c.text.size());
    int32_t status = -1;
    int32_t value = -1;
    SCANINT(e.tpo, c.text.c_str(), &position, &end, &status, &value);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
  }
  // A negative start is refused with status 1, and the value is still set to 0.
  int32_t negative = -1;
  int32_t end = 2;
  int32_t status = 0;
  int32_t value = 5;
  SCANINT(e.tpo, "12", &negative, &end, &status, &value);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(value, 0);
}

TEST(NumberFormatting, RealsAreRightAlignedInTwentyFourColumns) {
  struct Case {
    double value;
    std::string field;
    int32_t length;
  };
  // The sign is not written, so -2.5 gives "2.5" with length 3 and a caller has to add the minus
  // itself. Blanks and text always make 24 columns, as 6 + 18 for one third.
  const Case cases[] = {
      {-2.5, std::string(21, ' ') + "2.5", 3},
      {1e300, std::string(18, ' ') + "1e+300", 6},
      {-0.0, std::string(23, ' ') + "0", 1},
      {0.1, std::string(21, ' ') + "0.1", 3},
      {1.0 / 3.0, std::string(6, ' ') + "0.3333333333333333", 18},
  };
  for (const Case &c : cases) {
    char field[24];
    int32_t length = 0;
    FMTREAL(&c.value, field, &length);
    EXPECT_EQ(std::string(field, 24), c.field) << c.value;
    EXPECT_EQ(length, c.length) << c.value;
  }
}

TEST(NumberFormatting, IntegersAreLeftAlignedInTenColumns) {
  // The magnitude of the smallest int32_t is 2147483648, which int32_t cannot hold; negating the
  // value within that type would overflow.
  const int32_t values[] = {-42, 0, 2147483647, -2147483647 - 1};
  const char *fields[] = {"42        ", "0         ", "2147483647", "2147483648"};
  const int32_t lengths[] = {2, 1, 10, 10};
  for (int k = 0; k < 4; ++k) {
    char field[10];
    int32_t length = 0;
    FMTINT(&values[k], field, &length);
    EXPECT_EQ(std::string(field, 10), fields[k]);
    EXPECT_EQ(length, lengths[k]);
  }
}

}  // namespace
