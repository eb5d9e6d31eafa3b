// Every writer of a user's file on a disk that fills up: the write reports its error, the old
// file keeps every byte and no temporary file stays beside it; a write that succeeds replaces the
// old file. The full disk is simulated by the write limit of the file layer and, as the kernel
// gives it, by the process's file size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/atomic_file.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

struct Writer {
  const char *what;
  const char *file;
  const char *companion;  // a second file the writer replaces, or nullptr
  std::function<int(SolverModel *, const char *)> write;
};

const Writer kWriters[] = {
    {"MPS file", "model.mps", nullptr,
     [](SolverModel *m, const char *p) { return ZKwriteMPSFile(m, p, 0); }},
    {"LP file", "model.lp", nullptr, ZKwriteZUNKAFile},
    {"modelling-language file", "model.tpo", nullptr, ZKwriteTARPOFile},
    {"binary basis", "model.bas", nullptr,
     [](SolverModel *m, const char *p) { return ZKwriteBasis(m, p, 1); }},
    {"MPS basis model", "basis.mps", nullptr,
     [](SolverModel *m, const char *p) { return ZKwriteBasis(m, p, 2); }},
    {"basis text", "basis.txt", nullptr,
     [](SolverModel *m, const char *p) { return ZKwriteBasis(m, p, 3); }},
    {"solution report", "model.sol", nullptr, ZKwriteSolution},
    {"parameter file", "model.par", "model._param.csv", ZKwriteModelParameter},
};

const std::string kOldText = "the old contents\n";

// max 3 x + 2 y subject to CAP: x + y <= 4, x <= 3 as a bound; solved, so that the basis and
// solution writers have something to write.
struct FileReplacementTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    double costs[] = {3, 2}, rhs[] = {4}, values[] = {1, 1}, lower[] = {0, 0}, upper[] = {3, 10};
    int begins[] = {0, 1, 2}, rows[] = {0, 0}, status = 0;
    ASSERT_EQ(ZKloadLPData(model, 1, 2, -1, 0, costs, rhs, "L", 2, begins, nullptr, values, rows,
                           lower, upper),
              0);
    char x[] = "x", y[] = "y", cap[] = "CAP";
    char *columns[] = {x, y}, *row_names[] = {cap};
    ASSERT_EQ(ZKloadNameData(model, "small", nullptr, nullptr, nullptr, nullptr, row_names, columns,
                             nullptr),
              0);
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  }

  // Writes the old contents into the writer's files, then runs it with `failing` in force;
  // checks that it fails and leaves the old files alone, then that it replaces them once the disk
  // has room again.
  void checkWriter(const Writer &w, const std::function<void()> &failing,
                   const std::function<void()> &lift) {
    SCOPED_TRACE(w.what);
    zktest::TempFolder folder;
    std::set<std::string> names{w.file};
    folder.write(w.file, kOldText);
    if (w.companion) names.insert(w.companion), folder.write(w.companion, kOldText);
    std::string path = folder.file(w.file);
    failing();
    int failed = w.write(model, path.c_str());
    lift();
    EXPECT_NE(failed, 0);
    for (const std::string &name : names)
      EXPECT_EQ(mpstest::file_text(folder.file(name)), kOldText) << name;
    std::set<std::string> present;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
      present.insert(entry.path().filename().string());
    EXPECT_EQ(present, names) << "a temporary file remains";

    ASSERT_EQ(w.write(model, path.c_str()), 0);
    std::string text = mpstest::file_text(path);
    EXPECT_NE(text, kOldText);
    EXPECT_GT(text.size(), 8u) << "too short to fail part-way";
  }
};

TEST_F(FileReplacementTest, AFullDiskKeepsTheOldFile) {
  for (int64_t limit : {0, 8}) {
    SCOPED_TRACE("disk full after " + std::to_string(limit) + " bytes");
    for (const Writer &w : kWriters)
      checkWriter(
          w, [&] { platform::setAtomicFileWriteLimit(limit); },
          [] { platform::setAtomicFileWriteLimit(-1); });
  }
}

// A disk with room for the smaller of the parameter file's pair but not for the larger: neither
// may change, or the pair would no longer belong together.
TEST_F(FileReplacementTest, AFullDiskKeepsTheParameterFilePairTogether) {
  const Writer &w = kWriters[std::size(kWriters) - 1];
  ASSERT_NE(w.companion, nullptr);
  zktest::TempFolder sizing;
  ASSERT_EQ(w.write(model, sizing.file(w.file).c_str()), 0);
  const auto main_size = std::filesystem::file_size(sizing.file(w.file));
  const auto companion_size = std::filesystem::file_size(sizing.file(w.companion));
  ASSERT_NE(main_size, companion_size);
  const auto room = static_cast<int64_t>(std::min(main_size, companion_size));
  checkWriter(
      w, [&] { platform::setAtomicFileWriteLimit(room); },
      [] { platform::setAtomicFileWriteLimit(-1); });
}

TEST_F(FileReplacementTest, AFileSizeLimitKeepsTheOldFile) {
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  for (const Writer &w : kWriters) {
    checkWriter(
        w,
        [&] {
          struct rlimit small = old_limit;
          small.rlim_cur = 8;
          setrlimit(RLIMIT_FSIZE, &small);
        },
        [&] { setrlimit(RLIMIT_FSIZE, &old_limit); });
  }
  std::signal(SIGXFSZ, old_handler);
}

}  // namespace
