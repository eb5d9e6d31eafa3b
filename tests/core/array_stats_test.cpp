// Reductions over int and double arrays named by a type text.
#include "core/array_stats.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Each reduction gives its result as a double whatever the element type, which the type text
// selects. When no element takes part, the start value comes back, -1e50 for a maximum and 1e50
// for a minimum.
TEST(ArrayStats, IntsAndDoubles) {
  const int32_t ints[] = {3, -7, 5};
  EXPECT_EQ(arr_max(ints, 3, "int"), 5.0);
  EXPECT_EQ(arr_min(ints, 3, "int"), -7.0);
  EXPECT_EQ(arr_max_abs(ints, 3, "int", 0), 7.0);
  const double doubles[] = {-2.5, 1.25, 0.0};
  EXPECT_EQ(arr_max(doubles, 3, "double"), 1.25);
  EXPECT_EQ(arr_min(doubles, 3, "double"), -2.5);
  EXPECT_EQ(arr_max_abs(doubles, 3, "double", 1), 2.5);
}

TEST(ArrayStats, UnknownTypeOrNoElementsGiveTheStartValue) {
  const int32_t ints[] = {3, -7, 5};
  // The text must match exactly, so a capital letter or a trailing blank makes the type unknown.
  for (const char *type : {"Int", "float", "", "int "}) {
    EXPECT_EQ(arr_max(ints, 3, type), -1e50) << type;
    EXPECT_EQ(arr_min(ints, 3, type), 1e50) << type;
    EXPECT_EQ(arr_max_abs(ints, 3, type, 0), -1e50) << type;
  }
  EXPECT_EQ(arr_max(ints, 0, "int"), -1e50);
  EXPECT_EQ(arr_min(ints, -1, "int"), 1e50);
}

TEST(ArrayStats, SkippedZerosLeaveTheStartValue) {
  const double zeros[] = {0.0, 0.0};
  EXPECT_EQ(arr_max_abs(zeros, 2, "double", 0), 0.0);
  // A nonzero last argument skips zeros, which leaves nothing to reduce here.
  EXPECT_EQ(arr_max_abs(zeros, 2, "double", 1), -1e50);
}

}  // namespace
