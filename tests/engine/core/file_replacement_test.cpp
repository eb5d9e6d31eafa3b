// The engine's writers of a user's file on a disk that fills up (SMPS, SAVE, DIVERT, @TEXT from
// a calculation section and from a data section): the failure is reported, the old file keeps
// every byte and no temporary file stays beside it; with room on the disk the same command
// replaces the file. The full disk is simulated by the write limit of the file layer and, as the
// kernel gives it, by the process's file size limit; appending to a file stays as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "tests/engine/command_fixture.h"

namespace {

const std::string kOldText = "the old contents of the file\n";

// The model, with a calculation section and a data section that may write `calc` and `data`.
std::vector<std::string> modelLines(const std::string &calc, const std::string &data) {
  std::vector<std::string> lines = {"MODEL:", "MIN = X;", "X >= 1;"};
  if (!calc.empty()) lines.insert(lines.end(), {"CALC:", calc, "ENDCALC"});
  if (!data.empty()) lines.insert(lines.end(), {"DATA:", data, "ENDDATA"});
  lines.insert(lines.end(), {"END", "GO"});
  return lines;
}

struct Writer {
  const char *what;
  std::function<std::vector<std::string>(const std::string &)> model;    // entered first
  std::function<std::vector<std::string>(const std::string &)> command;  // then writes the file
};

std::vector<std::string> none(const std::string &) {
  return {};
}
std::vector<std::string> plainModel(const std::string &) {
  return modelLines("", "");
}

const Writer kWriters[] = {
    {"SMPS", plainModel,
     [](const std::string &p) { return std::vector<std::string>{"SMPS " + p}; }},
    {"SAVE", plainModel,
     [](const std::string &p) { return std::vector<std::string>{"SAVE " + p}; }},
    {"DIVERT", plainModel,
     [](const std::string &p) {
       return std::vector<std::string>{"DIVERT " + p, "LOOK ALL", "RVRT"};
     }},
    {"@TEXT in a calculation section", none,
     [](const std::string &p) {
       return modelLines("@TEXT( '" + p + "') = @WRITE( 'X is ', X, @NEWLINE( 1));", "");
     }},
    {"@TEXT in a data section", none,
     [](const std::string &p) { return modelLines("", "@TEXT( '" + p + "') = X;"); }},
};

class FileReplacement : public CommandTest {
 protected:
  FileReplacement() { CREATEZUNKA(tpo); }

  std::string text(const std::string &name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }

  std::set<std::string> present() const {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir_))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::vector<int32_t> runFresh(const std::vector<std::string> &lines) {
    host.calls.clear();
    host.screen.clear();
    run(lines);
    return messages();
  }

  // Runs each writer's command with `failing` in force: its messages must differ from those of a
  // run with room on the disk, and the old file must stay; then the command replaces the file.
  void checkWriters(const std::function<void()> &failing, const std::function<void()> &lift) {
    for (const Writer &w : kWriters) {
      SCOPED_TRACE(w.what);
      const std::string name = std::string("out.") + std::to_string(&w - kWriters);
      const std::string target = file(name, kOldText);
      runFresh(w.model(target));
      failing();
      const std::vector<int32_t> failed = runFresh(w.command(target));
      lift();
      EXPECT_EQ(text(name), kOldText);
      EXPECT_EQ(present(), std::set<std::string>{name}) << "a temporary file remains";
      const std::vector<int32_t> written = runFresh(w.command(target));
      EXPECT_NE(failed, written) << "the failure was not reported";
      EXPECT_NE(text(name), kOldText);
      EXPECT_GT(text(name).size(), 8u);
      std::filesystem::remove(target);
    }
  }
};

TEST_F(FileReplacement, AFullDiskKeepsTheOldFile) {
  for (int64_t limit : {0, 8}) {
    SCOPED_TRACE("disk full after " + std::to_string(limit) + " bytes");
    checkWriters([&] { platform::setAtomicFileWriteLimit(limit); },
                 [] { platform::setAtomicFileWriteLimit(-1); });
  }
}

TEST_F(FileReplacement, AFileSizeLimitKeepsTheOldFile) {
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  checkWriters(
      [&] {
        struct rlimit small = old_limit;
        small.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &small);
      },
      [&] { setrlimit(RLIMIT_FSIZE, &old_limit); });
  std::signal(SIGXFSZ, old_handler);
}

// Appending keeps what the file held, and a device is written directly: a full one reports.
TEST_F(FileReplacement, AppendsInPlaceAndReportsAFullDevice) {
  const std::string target = file("log.txt", kOldText);
  run(modelLines("@TEXT( '" + target + "', 'a') = @WRITE( 'more', @NEWLINE( 1));", ""));
  EXPECT_EQ(text("log.txt"), kOldText + "more\n");

  const std::vector<int32_t> fine =
      runFresh(modelLines("@TEXT( '/dev/null') = @WRITE( 'X is ', X, @NEWLINE( 1));", ""));
  const std::vector<int32_t> full =
      runFresh(modelLines("@TEXT( '/dev/full') = @WRITE( 'X is ', X, @NEWLINE( 1));", ""));
  EXPECT_NE(full, fine) << "writing to a full device was not reported";
}

}  // namespace
