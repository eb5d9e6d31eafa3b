// A folder of the running test's own for the files it writes. Its name carries the test suite,
// the test and the process, with a unique ending, so that tests run in parallel, in any order or
// twice at once never share a file, and a folder left behind by a crash tells whose it was. It
// is made when the test (or its fixture) declares it and removed with everything in it at the
// end.
#ifndef TESTS_SUPPORT_TEMP_FOLDER_H
#define TESTS_SUPPORT_TEMP_FOLDER_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zktest {

class TempFolder {
 public:
  TempFolder() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    // Parameterized tests have '/' in their names.
    for (char &c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    name = name.substr(0, 160) + "." + std::to_string(getpid()) + ".XXXXXX";
    std::string pattern = (std::filesystem::temp_directory_path() / name).string();
    if (mkdtemp(pattern.data()))
      path_ = pattern;
    else
      ADD_FAILURE() << "cannot make the folder " << pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  std::string path() const { return path_; }
  // The path of the file `name` in the folder.
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Writes `content` byte for byte into the file `name` of the folder; returns its path.
  std::string write(const std::string &name, const std::string &content) const {
    std::string path = file(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

 private:
  std::string path_;
};

}  // namespace zktest

#endif
