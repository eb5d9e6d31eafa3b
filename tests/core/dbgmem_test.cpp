// The checking allocator: block layout, guard faults, the block table, peak and leak reports.
#include "core/dbgmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_heap.h"

namespace {

// Runs each test on a freshly released allocator and gathers everything it reports in one string.
// A block starts 8 bytes before the caller's pointer with two guard words, the negated size and
// the negated block number plus one; two more words follow the caller's bytes. Tests damage these
// words, then look at the fault count and the gathered text.
class Dbgmem : public ::testing::Test {
 protected:
  void SetUp() override {
    // The allocator's state is global, so blocks, peak and fault count left by an earlier test
    // must go before this one starts.
    dbgmem_release();
    dbgmem_set_report_sink(collect, &reports_);
  }
  void TearDown() override {
    dbgmem_release();
    // The sink holds a pointer to reports_, which dies with the fixture, so it has to be taken
    // away here.
    dbgmem_set_report_sink(nullptr, nullptr);
  }
  // Appends, because a single fault is reported in several pieces of text.
  static void collect(const char *text, void *user) { *static_cast<std::string *>(user) += text; }
  bool reported(const char *text) const { return reports_.find(text) != std::string::npos; }

  std::string reports_;
};

int32_t word_at(const void *address, long offset) {
  // Copying the bytes avoids reading a char buffer through an int pointer. Negative offsets reach
  // the guard in front of the caller's bytes.
  int32_t w;
  std::memcpy(&w, static_cast<const char *>(address) + offset, sizeof w);
  return w;
}

TEST_F(Dbgmem, GuardWordsSurroundTheCallersBytes) {
  const struct {
    size_t n;
    // This is 8 front bytes plus the size rounded up to a multiple of 8: 13 gives 8 + 16 = 24. The
    // checks subtract 8 again because they count from the caller's pointer.
    long end_guard;  // offset from the block start
  } cases[] = {{1, 16}, {8, 24}, {13, 24}, {16, 32}};
  for (const auto &c : cases) {
    char *p = static_cast<char *>(dbgmem_malloc(c.n, "layout.cpp", 7));
    ASSERT_NE(p, nullptr);
    int number = dbgmem_block_number(p);
    EXPECT_EQ(word_at(p, -8), -static_cast<int32_t>(c.n)) << c.n;
    EXPECT_EQ(word_at(p, -4), -(number + 1)) << c.n;
    EXPECT_EQ(word_at(p, c.end_guard - 8), -1) << c.n;
    EXPECT_EQ(word_at(p, c.end_guard - 4), -static_cast<int32_t>(c.n)) << c.n;
    dbgmem_free(p, "layout.cpp", 9);
  }
  EXPECT_EQ(dbgmem_fault_count(), 0);
  EXPECT_EQ(reports_, "");
}

TEST_F(Dbgmem, WritePastTheEndIsFoundWhenItReachesTheGuard) {
  char *p = static_cast<char *>(dbgmem_malloc(13, "writer.cpp", 21));
  p[13] = 'x';  // lands in the unused gap before the end guard
  dbgmem_scan("gap");
  EXPECT_EQ(dbgmem_fault_count(), 0);
  // The 13 bytes are padded to 16, so the end guard starts at p + 16. Its first word is kept to
  // repair the block later.
  const int32_t saved = word_at(p, 16);
  std::memset(p + 16, 0x55, 1);  // reaches the end guard
  dbgmem_free(p, "writer.cpp", 30);
  EXPECT_EQ(dbgmem_fault_count(), 1);
  EXPECT_TRUE(reported("\n Function call:free in file=writer.cpp line=30 ")) << reports_;
  EXPECT_TRUE(
      reported("\n MEM FAULT overwritten end guard num=0 maxblock=20000 size=13 "
               "stored_size=13"))
      << reports_;
  EXPECT_TRUE(reported("\n srcfile=writer.cpp \n lineno=21 ")) << reports_;
  EXPECT_EQ(dbgmem_live_count(), 1);  // a faulty block is left alone
  dbgmem_scan("after");
  EXPECT_EQ(dbgmem_fault_count(), 2);
  EXPECT_TRUE(reported("\n Function call:scan mem \n Where:after ")) << reports_;
  std::memcpy(p + 16, &saved, sizeof saved);
  // With the guard word restored the block passes the check and is really freed.
  dbgmem_free(p, "writer.cpp", 40);
  EXPECT_EQ(dbgmem_live_count(), 0);
}

TEST_F(Dbgmem, OverwrittenFrontOrForeignPointerIsReported) {
  char *p = static_cast<char *>(dbgmem_malloc(24, "front.cpp", 5));
  const int32_t saved = word_at(p, -4);
  // Block numbers are stored as -(number + 1), so 123456 becomes -123457. That lies far outside
  // the table, and the report shows the decoded number.
  const int32_t bad_number = -(123456 + 1);
  std::memcpy(p - 4, &bad_number, sizeof bad_number);
  EXPECT_EQ(dbgmem_realloc(p, 48, "front.cpp", 6), nullptr);
  EXPECT_TRUE(reported("\n Function call:realloc ")) << reports_;
  EXPECT_TRUE(reported("\n MEM FAULT overwritten guard num=123456 maxblock=20000 size=24 "))
      << reports_;
  std::memcpy(p - 4, &saved, sizeof saved);
  dbgmem_free(p, "front.cpp", 8);

  alignas(8) char foreign[64] = {};
  // The offset of 8 keeps the front guard that the allocator reads inside the array.
  dbgmem_free(foreign + 8, "front.cpp", 10);
  EXPECT_EQ(dbgmem_fault_count(), 2);
}

TEST_F(Dbgmem, TableGrowsByDoublingAndReusesReleasedNumbers) {
  EXPECT_EQ(dbgmem_init(), 0);
  // The first call creates the table and returns 0; a further call changes nothing and returns the
  // current size.
  EXPECT_EQ(dbgmem_init(), kDbgmemInitialTableSize);
  std::vector<void *> blocks;
  // Fills the table exactly. It may grow only when no released number is left, which the next
  // steps check with number 17.
  for (int i = 0; i < kDbgmemInitialTableSize; ++i) blocks.push_back(dbgmem_malloc(1, "t", i));
  EXPECT_EQ(dbgmem_table_size(), kDbgmemInitialTableSize);
  dbgmem_free(blocks[17], "t", 0);
  void *reused = dbgmem_malloc(2, "t", 1);
  EXPECT_EQ(dbgmem_block_number(reused), 17);
  EXPECT_EQ(dbgmem_table_size(), kDbgmemInitialTableSize);
  blocks[17] = reused;
  blocks.push_back(dbgmem_malloc(1, "t", 2));
  EXPECT_EQ(dbgmem_table_size(), 2 * kDbgmemInitialTableSize);
  EXPECT_EQ(dbgmem_block_number(blocks.back()), kDbgmemInitialTableSize);
  for (void *b : blocks) dbgmem_free(b, "t", 3);
  EXPECT_EQ(dbgmem_live_count(), 0);
  EXPECT_EQ(dbgmem_fault_count(), 0);
}

TEST_F(Dbgmem, FirstBlockWithoutInitLeavesADoubledTable) {
  void *p = dbgmem_malloc(4, "t", 1);
  // Without dbgmem_init the table starts at twice the initial size, which is why the fault reports
  // above show maxblock=20000.
  EXPECT_EQ(dbgmem_table_size(), 2 * kDbgmemInitialTableSize);
  dbgmem_free(p, "t", 2);
}

TEST_F(Dbgmem, ExplicitGrowKeepsReleasedNumbers) {
  void *a = dbgmem_malloc(4, "t", 1);
  void *b = dbgmem_malloc(4, "t", 2);
  dbgmem_free(a, "t", 3);
  dbgmem_grow();
  EXPECT_EQ(dbgmem_table_size(), 4 * kDbgmemInitialTableSize);
  void *c = dbgmem_malloc(4, "t", 4);
  // Number 0 was released before the growth and must be handed out again ahead of the new entries.
  EXPECT_EQ(dbgmem_block_number(c), 0);
  dbgmem_free(b, "t", 5);
  dbgmem_free(c, "t", 6);
}

TEST_F(Dbgmem, PeakKeepsTheLargestLiveTotal) {
  void *a = dbgmem_malloc(100, "t", 1);
  void *b = dbgmem_malloc(50, "t", 2);
  dbgmem_free(a, "t", 3);
  // 100 + 50 bytes were live together. Only requested bytes count, not guards or padding.
  EXPECT_EQ(dbgmem_peak(), 150u);
  b = dbgmem_realloc(b, 500, "t", 4);
  // The old 50 bytes are not added to the new 500, so the peak is 500 and not 550.
  EXPECT_EQ(dbgmem_peak(), 500u);
  dbgmem_free(b, "t", 5);
  EXPECT_EQ(dbgmem_peak(), 500u);
}

TEST_F(Dbgmem, LeakCheckListsWhatWasNotFreed) {
  void *kept = dbgmem_malloc(24, "model.cpp", 42);
  void *freed = dbgmem_malloc(8, "model.cpp", 43);
  dbgmem_free(freed, "model.cpp", 44);
  dbgmem_leak_check();
  char expected[128];
  // The leak report prints the start of the block, 8 bytes before the pointer the caller holds.
  std::snprintf(expected, sizeof expected, "Leaked 24 bytes in pointer %p from model.cpp::42\n",
                static_cast<void *>(static_cast<char *>(kept) - 8));
  EXPECT_EQ(reports_, expected);
  dbgmem_free(kept, "model.cpp", 45);
}

TEST_F(Dbgmem, EmptyRequestsAndNullFrees) {
  EXPECT_EQ(dbgmem_malloc(0, "t", 1), nullptr);
  EXPECT_EQ(dbgmem_calloc(0, 8, "t", 1), nullptr);
  // The product overflows size_t; the request must fail instead of giving a block of the wrapped,
  // smaller size.
  EXPECT_EQ(dbgmem_calloc(SIZE_MAX, 2, "t", 1), nullptr);
  EXPECT_EQ(dbgmem_live_count(), 0);
  dbgmem_free(nullptr, "t", 2);
  EXPECT_EQ(dbgmem_block_number(nullptr), 0);  // no block is live
  EXPECT_EQ(reports_, "");
}

TEST_F(Dbgmem, CallocZeroesAndReallocKeepsContents) {
  auto *ints = static_cast<int *>(dbgmem_calloc(5, sizeof(int), "t", 1));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ints[i], 0);
  for (int i = 0; i < 5; ++i) ints[i] = i + 1;
  ints = static_cast<int *>(dbgmem_realloc(ints, 100 * sizeof(int), "t", 2));
  ASSERT_NE(ints, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ints[i], i + 1);
  // The scan shows that the moved block has valid guards at its new size.
  dbgmem_scan(nullptr);
  EXPECT_EQ(dbgmem_fault_count(), 0);
  // Resizing to zero frees the block and returns null, so null is not a failure here.
  EXPECT_EQ(dbgmem_realloc(ints, 0, "t", 3), nullptr);
  EXPECT_EQ(dbgmem_live_count(), 0);
}

TEST_F(Dbgmem, RefusedAllocationsRegisterNothingAndKeepTheBlock) {
  auto *p = static_cast<char *>(dbgmem_malloc(16, "t", 1));
  std::memcpy(p, "fifteen chars..", 16);
  {
    RefusingHeap heap(1, true);
    EXPECT_EQ(dbgmem_malloc(8, "t", 2), nullptr);
    // A refused resize leaves the old block valid and still owned by the caller, as with realloc.
    EXPECT_EQ(dbgmem_realloc(p, 4096, "t", 3), nullptr);
  }
  EXPECT_EQ(dbgmem_live_count(), 1);
  EXPECT_STREQ(p, "fifteen chars..");
  dbgmem_scan(nullptr);
  EXPECT_EQ(dbgmem_fault_count(), 0);
  dbgmem_free(p, "t", 4);
}

TEST_F(Dbgmem, RefusedTableIsReportedNotFatal) {
  RefusingHeap heap(1, true);
  EXPECT_EQ(dbgmem_init(), 2001);
  EXPECT_EQ(dbgmem_malloc(8, "t", 1), nullptr);
  EXPECT_TRUE(reported("Cannot allocate memory for dbg\n"));
  EXPECT_EQ(dbgmem_table_size(), 0);
}

TEST_F(Dbgmem, PrintBlockShowsTheFileTail) {
  void *p = dbgmem_malloc(12, "src/base/model.cpp", 77);
  dbgmem_print_block(nullptr, 0);
  char expected[160];
  // Block 0 of 12 bytes has the guard words -12 and -(0 + 1) = -1, and the address is again that
  // of the block start.
  std::snprintf(expected, sizeof expected,
                "block=0 (0x%x), bytes=12, lineno=77, srcfile=/model.cpp, ibuf[0]=-12, "
                "ibuf[1]=-1\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(static_cast<char *>(p) - 8)));
  EXPECT_EQ(reports_, expected);
  dbgmem_free(p, "t", 1);
}

}  // namespace
