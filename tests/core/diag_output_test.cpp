// The diagnostic sink: texts reach the attached sink whole, long ones included, and are dropped
// while none is attached.
#include "core/diag_output.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/diag_capture.h"

namespace {

TEST(DiagOutput, TextsReachTheSinkWhole) {
  DiagCapture diag;
  EXPECT_TRUE(diag_has_sink());
  diag_printf("\n a=%d b=%s", 5, "x");
  const std::string long_label(1000, 'L');
  diag_printf("%s|", long_label.c_str());
  EXPECT_EQ(diag.text(), "\n a=5 b=x" + long_label + "|");
}

TEST(DiagOutput, TextsAreDroppedWithoutASink) {
  diag_set_sink(nullptr, nullptr);
  EXPECT_FALSE(diag_has_sink());
  diag_printf("nobody reads this %d", 1);
}

}  // namespace
