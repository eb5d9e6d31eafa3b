// The MEM command's report of the work memory.
#include "engine/core/memreport.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

TEST(MemoryReport, FreshDefaultMemoryShowsTwoHandlesAndNoFragmentation) {
  // The size is given in words and reported in bytes: 8388608 times 4 is 33554432. The two handles
  // in use belong to the memory manager's own blocks, which have size 0.
  TestEngine e(8388608);  // the default 32 megabytes
  OutputCapture out(e.tpo);
  MEMRPT(e.tpo);
  const std::vector<std::string> expected = {
      "",
      "  Total generator memory              33554432",
      "  Peak generator memory usage                0",
      "  Current generator memory usage             0",
      "",
      "  Total handles                         100000",
      "  Peak handle usage                          2",
      "  Current handle usage                       2",
      "",
      "  Total bytes moved                          0",
      "  Total blocks moved                         0",
      "  Total heap compacts                        0",
      "",
      "  Fragmentation ratio                    0.000",
      "",
  };
  EXPECT_EQ(out.lines(), expected);
}

TEST(MemoryReport, CountsPeakUsageMovesAndFragmentation) {
  TestEngine e(100);
  int32_t a = e.alloc(kTypeInt, 10);
  int32_t b = e.alloc(kTypeInt, 10);
  e.alloc(kTypeInt, 10);
  // Leaves a hole of 10 words between the first and the third block, so the growth below has
  // something to compact.
  RLSBLK(e.tpo, &b);
  // The third block moves down over the hole and then up to make room for 80 words: two moves of
  // 40 bytes, hence 80 bytes moved by one compaction. The peak is 80 + 10 words, or 360 bytes.
  setBlock(e.work, e.tpo, kTypeInt, 80, &a);  // compacts, then moves the last block up
  RLSBLK(e.tpo, &a);
  OutputCapture out(e.tpo);
  MEMRPT(e.tpo);
  std::vector<std::string> lines = out.lines();
  // Guards the indexing below, which would read past the end of a shorter report.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[2], "  Peak generator memory usage              360");
  EXPECT_EQ(lines[3], "  Current generator memory usage            40");
  EXPECT_EQ(lines[6], "  Peak handle usage                          5");
  EXPECT_EQ(lines[7], "  Current handle usage                       3");
  EXPECT_EQ(lines[9], "  Total bytes moved                         80");
  EXPECT_EQ(lines[10], "  Total blocks moved                         2");
  EXPECT_EQ(lines[11], "  Total heap compacts                        1");
  // Of the 90 free words, 80 lie below the remaining block (words 81..90) and 10 above it.
  EXPECT_EQ(lines[13], "  Fragmentation ratio                    0.889");
}

TEST(MemoryReport, BlockListingInAddressOrder) {
  TestEngine e(100);
  int32_t a = e.alloc(kTypeInt, 4);
  int32_t b = e.alloc(kTypeDouble, 3);
  RLSBLK(e.tpo, &a);
  OutputCapture out(e.tpo);
  BLKDUMP(e.tpo);
  // Sizes are in words, so three doubles make 6. Block 3 was released and is not listed, and block
  // 2 comes last because of its address, not its number.
  const std::vector<std::string> expected = {
      " BLOCK:      1 SIZE:            0",
      " BLOCK:      4 SIZE:            6",
      " BLOCK:      2 SIZE:            0",
  };
  EXPECT_EQ(out.lines(), expected);
  EXPECT_EQ(b, 4);
}

}  // namespace
