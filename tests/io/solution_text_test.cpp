#include "io/solution_text.h"

#include <gtest/gtest.h>

namespace {

// A value that rounds to zero at the written precision is written without its minus sign; a
// value that shows a digit keeps it.
TEST(SolutionText, ZeroIsNeverWrittenNegative) {
  const struct {
    double value;
    std::chars_format format;
    int digits;
    const char *text;
  } cases[] = {{-1e-12, std::chars_format::fixed, 9, "0.000000000"},
               {-0.0, std::chars_format::fixed, 9, "0.000000000"},
               {-4e-10, std::chars_format::fixed, 9, "0.000000000"},
               {-6e-10, std::chars_format::fixed, 9, "-0.000000001"},
               {-0.5, std::chars_format::fixed, 9, "-0.500000000"},
               {-0.0, std::chars_format::scientific, 3, "0.000e+00"},
               {-1e-300, std::chars_format::scientific, 3, "-1.000e-300"},
               {-0.0, std::chars_format::general, 6, "0"},
               {-2.5, std::chars_format::general, 6, "-2.5"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(soltext::number(c.value, c.format, c.digits), c.text);
  }
}

}  // namespace
