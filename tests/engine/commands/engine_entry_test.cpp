// The entry routine TARPO (banner, work-memory sizing, the run and its take-down) and the output
// diversion routines it shares with the DIV and RVRT commands and the hosts' log file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/commands/engine_entry.h"
#include "engine/core/heap_alloc.h"
#include "tests/engine/command_fixture.h"

namespace {

// An allocator that grants requests up to a limit in bytes and can fail its n-th request;
// it counts the requests.
struct LimitedHeap {
  static inline size_t limit_bytes = SIZE_MAX;
  static inline int fail_request = 0;
  static inline int requests = 0;

  static void *resize(void *address, size_t bytes) {
    ++requests;
    if (bytes > limit_bytes || requests == fail_request) return nullptr;
    return std::realloc(address, bytes);
  }
  static void release(void *address) { std::free(address); }

  explicit LimitedHeap(size_t limit, int fail = 0) {
    limit_bytes = limit;
    fail_request = fail;
    requests = 0;
    static const EngineAllocator allocator{resize, release};
    setEngineAllocator(&allocator);
  }
  ~LimitedHeap() { setEngineAllocator(nullptr); }
};

constexpr size_t kWord = 4;

class EngineEntryTest : public CommandTest {
 protected:
  EngineEntryTest() {
    // TARPO attaches its own work memory.
    tpo->WORKADDR = nullptr;
    tpo->MXMEMB = 1;
  }
  int32_t runScript(const std::vector<std::string> &lines) {
    for (const std::string &line : lines) host.input.push_back(line);
    void *context = nullptr;
    return TARPO(tpo, &context);
  }
};

TEST_F(EngineEntryTest, BannerNamesTheEngineAndTheSolverLibrary) {
  EXPECT_EQ(runScript({"QUIT"}), 1);
  ASSERT_GE(host.screen.size(), 7u);
  EXPECT_EQ(host.screen[0], "  TARPO/WIN64 12.0.3.30 (26 Apr 11)");
  EXPECT_EQ(host.screen[1], "");
  EXPECT_EQ(host.screen[2].rfind("  ZUNKA API 6.1.1.522 (", 0), 0u);
  EXPECT_EQ(host.screen[2].back(), ')');
  EXPECT_EQ(host.screen[3], "");
  for (int k = 4; k < 7; ++k) EXPECT_FALSE(host.screen[k].empty());
}

TEST_F(EngineEntryTest, RunAttachesTheWorkMemoryAndTakesItDownAgain) {
  EXPECT_EQ(runScript({"MEM"}), 1);
  EXPECT_TRUE(screenHas("  Total generator memory" + std::string(15, ' ') + "1048576"));
  EXPECT_EQ(tpo->WORKADDR, nullptr);
  EXPECT_EQ(tpo->SOLVMODEL, nullptr);
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
}

TEST_F(EngineEntryTest, WholeSizeIsTakenWhenItCanBeHad) {
  const LimitedHeap heap(SIZE_MAX);
  EXPECT_EQ(sizeWorkMemory(1), 262144);
  EXPECT_EQ(sizeWorkMemory(32), 8388608);
}

TEST_F(EngineEntryTest, LargestSizeFoundByBisectionIsCutToNinetyPercent) {
  const int64_t available = 1000000;
  const LimitedHeap heap(static_cast<size_t>(available) * kWord);
  const int64_t words = sizeWorkMemory(32);
  EXPECT_EQ(words % 8, 0);
  EXPECT_LE(words, available * 9 / 10);
  EXPECT_GE(words, (available - 10000) * 9 / 10 - 8);
  // The probe, the whole size, and the bisection steps from 8,388,608 words down to 10,000.
  EXPECT_LE(LimitedHeap::requests, 2 + 10);
}

TEST_F(EngineEntryTest, SizeInMegabytesIsComputedWithoutOverflow) {
  const LimitedHeap heap(static_cast<size_t>(200000) * kWord);
  const int64_t words = sizeWorkMemory(8192);
  EXPECT_GT(words, 0);
  EXPECT_LE(words, 180000);
}

TEST_F(EngineEntryTest, NoMemoryForTheProbeMeansNoRun) {
  const LimitedHeap heap(1000);
  EXPECT_EQ(sizeWorkMemory(1), 0);
  EXPECT_EQ(runScript({"MEM"}), 0);
  EXPECT_EQ(host.input.size(), 1u);
  EXPECT_EQ(tpo->WORKADDR, nullptr);
}

TEST_F(EngineEntryTest, FinalAllocationThatFailsMeansNoRun) {
  // The probe and the whole size succeed; the attaching allocation (the third) fails.
  const LimitedHeap heap(SIZE_MAX, 3);
  EXPECT_EQ(runScript({"MEM"}), 0);
  EXPECT_EQ(host.input.size(), 1u);
}

TEST_F(EngineEntryTest, TwoDivertLevelsOpenAtTheEndAreBothClosed) {
  EXPECT_EQ(runScript({"DIV " + path("first.txt"), "DIV " + path("second.txt"), "MEM"}), 1);
  EXPECT_EQ(tpo->DIVDEPTH, 0);
  EXPECT_EQ(tpo->OUTUNIT, 0);
  // Both files were closed, so their contents are complete.
  EXPECT_TRUE(fileLines("first.txt").empty());
  EXPECT_GT(fileLines("second.txt").size(), 3u);
}

TEST_F(EngineEntryTest, StartUpCommandFileRunsFirstAndIsClosedWhenTheRunEnds) {
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  file("AUTOQX.DAT", "TERS\nDIV " + path("out.txt") + "\nMEM\nQUIT\nVERB\n");
  EXPECT_EQ(runScript({"VERB"}), 1);
  std::filesystem::current_path(saved);
  EXPECT_EQ(tpo->TERSEO, 1);
  EXPECT_EQ(host.input.size(), 1u);
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(tpo->INUNIT, tpo->TERMUNIT);
  EXPECT_EQ(tpo->DIVDEPTH, 0);
  EXPECT_GT(fileLines("out.txt").size(), 3u);
}

using DiversionTest = CommandTest;

TEST_F(DiversionTest, RevertWithoutALevelDoesNothing) {
  DORVRT(tpo);
  EXPECT_EQ(tpo->DIVDEPTH, 0);
  EXPECT_EQ(tpo->OUTUNIT, 0);
}

TEST_F(DiversionTest, ElevenLevelsAreRefusedAndOutputStaysOnTheTenth) {
  int32_t status = -1;
  for (int k = 1; k <= 10; ++k) {
    const std::string name = path("f" + std::to_string(k));
    const auto length = static_cast<int32_t>(name.size());
    DODIVE(tpo, &length, name.c_str(), "wt", &status);
    ASSERT_EQ(status, kDivertOpened);
  }
  const TPOUNIT tenth = tpo->OUTUNIT;
  const std::string name = path("f11");
  const auto length = static_cast<int32_t>(name.size());
  DODIVE(tpo, &length, name.c_str(), "wt", &status);
  EXPECT_EQ(status, kDivertStackFull);
  EXPECT_EQ(tpo->OUTUNIT, tenth);
}

TEST_F(DiversionTest, NameThatCannotBeOpenedIsKeptForTheMessage) {
  const std::string name = path("no/such/dir/x.txt");
  const auto length = static_cast<int32_t>(name.size());
  int32_t status = -1;
  DODIVE(tpo, &length, name.c_str(), "a+", &status);
  EXPECT_EQ(status, kDivertOpenFailed);
  EXPECT_EQ(std::string(tpo->MSGTEXT, name.size()), name);
  EXPECT_EQ(tpo->DIVDEPTH, 0);
}

TEST_F(DiversionTest, AppendModeKeepsWhatTheFileHeld) {
  file("log.txt", "before\n");
  const std::string name = path("log.txt");
  const auto length = static_cast<int32_t>(name.size());
  int32_t status = -1;
  DODIVE(tpo, &length, name.c_str(), "a+", &status);
  ASSERT_EQ(status, kDivertOpened);
  run({"MEM"});
  DORVRT(tpo);
  const auto lines = fileLines("log.txt");
  EXPECT_EQ(lines.front(), "before");
  EXPECT_GT(lines.size(), 2u);
}

TEST_F(DiversionTest, SecondLogFileIsRefusedAndTheFirstStaysInUse) {
  const std::string first = path("first.log");
  const std::string second = path("second.log");
  const int32_t unused = 0;
  int32_t status = -1;
  DVRTOUT(tpo, first.c_str(), &unused, &status);
  EXPECT_EQ(status, 0);
  const TPOUNIT log = tpo->SCRUNIT;
  EXPECT_NE(log, 0);
  EXPECT_EQ(tpo->OUTUNIT, log);
  DVRTOUT(tpo, second.c_str(), &unused, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tpo->SCRUNIT, log);
  EXPECT_FALSE(std::filesystem::exists(second));
  RVRTOUT(tpo);
  EXPECT_EQ(tpo->SCRUNIT, 0);
  EXPECT_EQ(tpo->OUTUNIT, 0);
}

TEST_F(DiversionTest, LogFileNameThatIsTooLongIsRefusedNotCut) {
  const std::string name = path(std::string(600, 'n'));
  const int32_t unused = 0;
  int32_t status = -1;
  DVRTOUT(tpo, name.c_str(), &unused, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tpo->SCRUNIT, 0);
}

TEST_F(DiversionTest, DivInsideALogFileReturnsToTheLogFileWhichItNeverCloses) {
  const std::string log_name = path("run.log");
  const int32_t unused = 0;
  int32_t status = -1;
  DVRTOUT(tpo, log_name.c_str(), &unused, &status);
  ASSERT_EQ(status, 0);
  run({"DIV " + path("part.txt"), "MEM", "RVRT", "TERS", "MEM"});
  EXPECT_EQ(tpo->OUTUNIT, tpo->SCRUNIT);
  // The RVRT closed the divert file only: the log file is still the open screen unit.
  std::FILE *log = unitFile(tpo->SCRUNIT);
  EXPECT_EQ(CFPUTLINE("still open", &log), 0);
  RVRTOUT(tpo);
  EXPECT_GT(fileLines("part.txt").size(), 3u);
  // The second report went to the screen unit (this build's line writer shows it on the screen).
  EXPECT_EQ(std::count_if(
                host.screen.begin(), host.screen.end(),
                [](const std::string &l) { return l.rfind("  Total generator memory", 0) == 0; }),
            1);
  EXPECT_EQ(fileLines("run.log"), std::vector<std::string>{"still open"});
}

TEST_F(DiversionTest, LogFileStartedWhileALevelIsOpenTakesOverWhenTheLevelEnds) {
  run({"DIV " + path("part.txt")});
  const int32_t unused = 0;
  int32_t status = -1;
  DVRTOUT(tpo, path("run.log").c_str(), &unused, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(tpo->OUTUNIT, tpo->SCRUNIT);
  DORVRT(tpo);
  EXPECT_EQ(tpo->OUTUNIT, tpo->SCRUNIT);
  RVRTOUT(tpo);
  EXPECT_EQ(tpo->OUTUNIT, 0);
}

}  // namespace
