// Files replaced whole or not at all: a write that fails part-way (a full disk, simulated by the
// write limit), a writer that gives up, or a device that refuses the bytes leaves the old file
// byte for byte and no temporary beside it; a write that succeeds replaces the file and keeps its
// permission bits.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> folderFiles(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Lifts the write limit whatever the test's outcome.
struct WriteLimit {
  explicit WriteLimit(int64_t bytes) { platform::setAtomicFileWriteLimit(bytes); }
  ~WriteLimit() { platform::setAtomicFileWriteLimit(-1); }
};

// 20,000 bytes: more than the stream's buffer, so some writes reach the file before the close.
const std::string kNewText = std::string(20000, 'n') + "\n";

TEST(AtomicFile, ReplacesTheFileAndKeepsItsPermissions) {
  zktest::TempFolder folder;
  std::string path = folder.write("model.mps", "old contents\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  platform::AtomicFile file(path);
  ASSERT_NE(file.file(), nullptr);
  ASSERT_EQ(std::fputs(kNewText.c_str(), file.file()), 1);
  EXPECT_EQ(contents(path), "old contents\n") << "replaced before the commit";
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(contents(path), kNewText);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(folderFiles(folder.path()), std::vector<std::string>{"model.mps"});

  // A new file, through the plain stream: fclose replaces.
  std::string fresh = folder.file("fresh.txt");
  std::FILE *stream = platform::openAtomicFile(fresh);
  ASSERT_NE(stream, nullptr);
  std::fputs("fresh\n", stream);
  EXPECT_EQ(std::fclose(stream), 0);
  EXPECT_EQ(contents(fresh), "fresh\n");
}

TEST(AtomicFile, FollowsASymbolicLink) {
  zktest::TempFolder folder;
  std::string real = folder.write("real.txt", "old\n");
  std::string link = folder.file("link.txt");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  std::FILE *stream = platform::openAtomicFile(link);
  ASSERT_NE(stream, nullptr);
  std::fputs("new\n", stream);
  ASSERT_EQ(std::fclose(stream), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contents(real), "new\n");
}

// Each way a write can end badly, for a file that exists and one that does not yet.
TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
  struct Case {
    const char *what;
    int64_t limit;  // -1: no full disk
    bool give_up;   // the writer discards instead of committing
  } cases[] = {
      {"disk full at once", 0, false},
      {"disk full after one byte", 1, false},
      {"disk full after 4 KB", 4096, false},
      {"disk full at the last byte", static_cast<int64_t>(kNewText.size()) - 1, false},
      {"writer gives up", -1, true},
  };
  for (const Case &c : cases) {
    for (bool exists : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (exists ? ", file exists" : ", new file"));
      zktest::TempFolder folder;
      std::string path = folder.file("data.txt");
      const std::string old_text = "line one\nline two\n";
      if (exists) folder.write("data.txt", old_text);
      WriteLimit limit(c.limit);
      platform::AtomicFile file(path);
      ASSERT_NE(file.file(), nullptr);
      std::fputs(kNewText.c_str(), file.file());
      if (c.give_up) {
        file.discard();
      } else {
        errno = 0;
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(errno, ENOSPC);
      }
      EXPECT_EQ(std::filesystem::exists(path), exists);
      if (exists) {
        EXPECT_EQ(contents(path), old_text);
      }
      EXPECT_EQ(folderFiles(folder.path()).size(), exists ? 1u : 0u) << "a temporary remains";
    }
  }
}

TEST(AtomicFile, AnUncommittedFileIsDiscarded) {
  zktest::TempFolder folder;
  std::string path = folder.write("data.txt", "old\n");
  {
    platform::AtomicFile file(path);
    std::fputs(kNewText.c_str(), file.file());
  }
  EXPECT_EQ(contents(path), "old\n");
  EXPECT_EQ(folderFiles(folder.path()), std::vector<std::string>{"data.txt"});
}

// A device is written directly; a full one reports the failure at the close.
TEST(AtomicFile, WritesADeviceDirectlyAndReportsItsErrors) {
  std::FILE *full = platform::openAtomicFile("/dev/full");
  ASSERT_NE(full, nullptr);
  std::fputs("lost\n", full);
  errno = 0;
  EXPECT_EQ(std::fclose(full), EOF);
  EXPECT_EQ(errno, ENOSPC);

  std::FILE *null = platform::openAtomicFile("/dev/null");
  ASSERT_NE(null, nullptr);
  std::fputs(kNewText.c_str(), null);
  EXPECT_EQ(std::fclose(null), 0);
}

TEST(AtomicFile, RefusesAFolderThatDoesNotExist) {
  zktest::TempFolder folder;
  errno = 0;
  platform::AtomicFile file(folder.file("no/such/folder/data.txt"));
  EXPECT_EQ(file.file(), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(file.commit());
}

}  // namespace
