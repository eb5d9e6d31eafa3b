// Runs the C-compiled calls of c_api_calls.c against the shared library.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

extern "C" int c_api_version_call(void);
extern "C" int c_api_error_message_call(void);
extern "C" int c_api_file_error_call(void);
extern "C" int c_api_mps_read_call(const char *good, const char *bad);
extern "C" int c_api_mps_write_call(const char *good, const char *written);

TEST(CApi, VersionCallFromC) {
  EXPECT_EQ(c_api_version_call(), 0);
}
TEST(CApi, ErrorMessageCallFromC) {
  EXPECT_EQ(c_api_error_message_call(), 0);
}
TEST(CApi, FileErrorCallFromC) {
  EXPECT_EQ(c_api_file_error_call(), 0);
}

TEST(CApi, MpsReadCallFromC) {
  zktest::TempFolder dir;
  std::string good =
      dir.write("good.mps", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c1 1\nRHS\nENDATA\n");
  std::string bad =
      dir.write("bad.mps", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c2 1\nRHS\nENDATA\n");
  EXPECT_EQ(c_api_mps_read_call(good.c_str(), bad.c_str()), 0);
  std::string written = dir.file("written.mps");
  EXPECT_EQ(c_api_mps_write_call(good.c_str(), written.c_str()), 0);
}
