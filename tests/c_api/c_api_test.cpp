// Runs the C-compiled calls of c_api_calls.c against the shared library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("c_api_mps_read_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string good = (dir / "good.mps").string();
  std::string bad = (dir / "bad.mps").string();
  std::ofstream(good) << "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c1 1\nRHS\nENDATA\n";
  std::ofstream(bad) << "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c2 1\nRHS\nENDATA\n";
  EXPECT_EQ(c_api_mps_read_call(good.c_str(), bad.c_str()), 0);
  std::string written = (dir / "written.mps").string();
  EXPECT_EQ(c_api_mps_write_call(good.c_str(), written.c_str()), 0);
  std::filesystem::remove_all(dir);
}
