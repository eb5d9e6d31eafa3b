// The platform letter of this build.
#include <gtest/gtest.h>

#include "core/version.h"

TEST(Version, PlatformLetterOfThisBuild) {
  char letter = 0;
  EXPECT_EQ(version_platform_letter(&letter), 0);
  EXPECT_EQ(letter, 'D');
}
