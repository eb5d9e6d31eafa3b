/*
 * list_form_test.cpp: list-form whole numbers and reals, fixed fields and their overflow, and
 * the shortest general form.
 */
#include "engine/core/list_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ListForm, WholeNumbersTakeTwelveColumns) {
  const struct {
    int64_t value;
    const char *shown;
  } cases[] = {{0, "           0"},
               {-3, "          -3"},
               {2147483647, "  2147483647"},
               {-2147483648LL, " -2147483648"}};
  for (const auto &c : cases) {
    // The leading "x" shows that the number is appended to the line and does not replace it.
    // -2147483648 has 11 characters, so even the widest 32-bit value keeps one blank in front.
    std::string line = "x";
    appendListInteger(line, c.value);
    EXPECT_EQ(line, std::string("x") + c.shown) << c.value;
  }
}

// Values from 0.1 up to below 1e15 are shown in fixed form with 15 significant digits, others with
// a three-digit exponent: 1.5 has 14 decimals, 0.05 becomes 5.00000000000000E-002. The form is
// chosen after rounding, and zero counts as fixed.
TEST(ListForm, RealsShowFifteenDigitsInTwentyFourColumns) {
  const struct {
    double value;
    const char *shown;
  } cases[] = {
      {1.5, "1.50000000000000"},
      {0.0, "0.00000000000000"},
      {-0.25, "-0.250000000000000"},
      {0.1, "0.100000000000000"},
      {0.09999999999999999, "0.100000000000000"},  // rounds into the fixed range
      {0.05, "5.00000000000000E-002"},
      {999999999999999.0, "999999999999999."},
      {1e15, "1.00000000000000E+015"},
      {1e20, "1.00000000000000E+020"},
      {-1e300, "-1.00000000000000E+300"},
      {1e-100, "1.00000000000000E-100"},
      {2.0 / 3.0, "0.666666666666667"},
  };
  for (const auto &c : cases) {
    std::string line;
    appendListReal(line, c.value);
    const std::string shown = c.shown;
    // Texts are right-aligned. The longest one here, -1.00000000000000E+300, has 22 characters, so
    // the count of blanks cannot go below zero; a new case must also fit into 24.
    EXPECT_EQ(line, std::string(24 - shown.size(), ' ') + shown) << c.value;
  }
}

// The wording of infinity and NaN is left open. What matters is the width, because the columns
// after the field would shift otherwise.
TEST(ListForm, NonFiniteRealsStillFillTheField) {
  std::string line;
  appendListReal(line, std::numeric_limits<double>::infinity());
  EXPECT_EQ(line.size(), 24u);
  line.clear();
  appendListReal(line, std::nan(""));
  EXPECT_EQ(line.size(), 24u);
}

// The sign takes a column too: -5 fits into 2, -50 needs 3 and gives asterisks over the whole
// width. A number is never cut, as its remaining digits would read as another value.
TEST(ListForm, FixedFieldsOverflowIntoAsterisks) {
  const struct {
    int64_t value;
    int width;
    const char *shown;
  } cases[] = {{7, 1, "7"},       {12, 1, "*"},         {-5, 2, "-5"},   {-50, 2, "**"},
               {123, 5, "  123"}, {123456, 5, "*****"}, {800, 4, " 800"}};
  for (const auto &c : cases) {
    std::string line;
    appendFixedInteger(line, c.value, c.width);
    EXPECT_EQ(line, c.shown) << c.value << " in " << c.width;
  }
}

// The digits are an upper limit: 0.25 with 16 digits gets no trailing zeros, while one third uses
// all 16.
TEST(ListForm, GeneralFormIsTheShortestWithTheGivenDigits) {
  EXPECT_EQ(formatGeneral(1e307, 3), "1e+307");
  EXPECT_EQ(formatGeneral(0.25, 16), "0.25");
  EXPECT_EQ(formatGeneral(-3.0, 16), "-3");
  EXPECT_EQ(formatGeneral(1.0 / 3.0, 16), "0.3333333333333333");
  EXPECT_EQ(formatGeneral(123456789.0, 16), "123456789");
}

// In fixed form the last four columns stay blank, where the exponent would stand, so the number
// itself has width less 4. 999999.5 rounds to 1000000, seven digits where six are allowed, and
// becomes 0.100000E+07. The mantissa lies between 0.1 and 1, so 1e300 shows E+301, and negative
// zero loses its sign.
TEST(ListForm, GeneralFieldsChooseFixedOrExponentOnTheRoundedValue) {
  const struct {
    double value;
    int width;
    int digits;
    const char *shown;
  } cases[] = {
      {3e-6, 14, 6, "  0.300000E-05"},
      {1e-6, 14, 6, "  0.100000E-05"},
      {0.5, 14, 6, "  0.500000    "},
      {0.1, 14, 6, "  0.100000    "},
      {0.09999999, 14, 6, "  0.100000    "},  // rounds up into the fixed range
      {0.0999999, 14, 6, "  0.999999E-01"},
      {1.0, 14, 6, "   1.00000    "},
      {-5.0, 14, 6, "  -5.00000    "},
      {123456.0, 14, 6, "   123456.    "},
      {999999.4, 14, 6, "   999999.    "},
      {999999.5, 14, 6, "  0.100000E+07"},  // rounds out of the fixed range
      {1e8, 14, 6, "  0.100000E+09"},
      {-2.5e12, 14, 6, " -0.250000E+13"},
      {0.0, 14, 6, "   0.00000    "},
      {-0.0, 14, 6, "   0.00000    "},
      {1e-7, 18, 6, "      0.100000E-06"},
      {1e-7, 16, 8, "  0.10000000E-06"},
      {100.0, 16, 8, "   100.00000    "},
      {12345678.0, 16, 8, "   12345678.    "},
      {1e300, 14, 6, " 0.100000E+301"},
      {-1e-300, 16, 8, "-0.10000000E-299"},
  };
  for (const auto &c : cases) {
    std::string line;
    appendGeneralField(line, c.value, c.width, c.digits);
    EXPECT_EQ(line, c.shown) << c.value << " in G" << c.width << "." << c.digits;
  }
}

}  // namespace
