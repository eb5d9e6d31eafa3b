// Version text and build text of the solver library.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "zunka.h"

// Asks ZKgetVersionInfo for the version text and the build text in separate calls, passing a null
// pointer for the text that is not wanted.
TEST(VersionInfo, VersionTextIsTheRelease) {
  char version[256] = "unchanged";
  ZKgetVersionInfo(version, nullptr);
  EXPECT_STREQ(version, "6.1.1.522");
}

TEST(VersionInfo, BuildTextHasThreeLinesAndNamesLinux) {
  char build[256];
  ZKgetVersionInfo(nullptr, build);
  // regex_match must cover the whole text, so anything after the platform line fails; a one-digit
  // day may be padded with a blank.
  std::regex layout(
      "[A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\n"
      "Barrier Solver Version \\d+\\.\\d+\\.\\d+\\.\\d{3}, Nonlinear Solver Version [0-9.]+\\S?\n"
      "Platform Linux x64");
  EXPECT_TRUE(std::regex_match(std::string(build), layout)) << build;
}

TEST(VersionInfo, NullBuffersAreLeftAlone) {
  ZKgetVersionInfo(nullptr, nullptr);
  char version[256] = "x", build[256] = "y";
  ZKgetVersionInfo(version, nullptr);
  ZKgetVersionInfo(nullptr, build);
  EXPECT_STREQ(version, "6.1.1.522");
  EXPECT_NE(std::strstr(build, "Platform "), nullptr);
}
