// The work-memory allocator: rounding, release rules, first fit, growth in place, by moving and
// after compaction, partial grants, running out of block numbers, heap arrays and element access.
#include "engine/core/workmem.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/heap_alloc.h"
#include "engine/core/model_blocks.h"
#include "tests/engine/engine_fixture.h"

namespace {

// Fills a block of integers with base + i so that moves can be checked.
void fillInts(TestEngine &e, int32_t blk, int32_t n, int32_t base) {
  // Elements are one-based, so base 10 and n 4 store 11 to 14. Distinct bases per block reveal a
  // block that received another's contents.
  for (int32_t i = 1; i <= n; ++i) putBlkInt(e.work, e.tpo, blk, i, base + i);
}

void expectInts(TestEngine &e, int32_t blk, int32_t n, int32_t base) {
  for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(getBlkInt(e.work, e.tpo, blk, i), base + i) << i;
}

// The count asked for, the count the allocator hands back in the same variable, and the block's
// length in four-byte words.
struct RoundingCase {
  int32_t type;
  int32_t count;
  int32_t granted;
  int64_t words;
};

// Three chars take 3 bytes, rounded to 8: two words and a granted count of 8. Three ints take 12
// bytes, rounded to 16: four words and a count of 4. A request that is already a multiple of eight
// bytes is left alone.
TEST(WorkMemory, RequestsAreRoundedToWholeEightByteUnits) {
  const RoundingCase cases[] = {
      {kTypeChar, 3, 8, 2},  {kTypeInt, 3, 4, 4},  {kTypeDouble, 1, 1, 2},
      {kTypeShort, 3, 4, 2}, {kTypeName, 1, 1, 2}, {kTypeChar, 8, 8, 2},
  };
  for (const RoundingCase &c : cases) {
    // A fresh engine for each case, so that the free memory can be compared with the full 1000
    // words.
    TestEngine e(1000);
    int32_t count = c.count;
    int32_t blk = 0;
    int32_t status = -1;
    SETBLK(&c.type, &count, e.work, e.tpo, &blk, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, c.granted) << "type " << c.type << " count " << c.count;
    EXPECT_EQ(e.tpo->BLK.BLKLEN[blk], c.words);
    EXPECT_EQ(e.tpo->BLK.MEMFREE, 1000 - c.words);
  }
}

TEST(WorkMemory, ZeroCountReleasesALiveBlockAndIgnoresBlockZero) {
  TestEngine e(1000);
  int32_t blk = e.alloc(kTypeInt, 10);
  int32_t zero = 0;
  int32_t status = -1;
  int32_t type = kTypeInt;
  SETBLK(&type, &zero, e.work, e.tpo, &blk, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(blk, 0);
  EXPECT_EQ(e.tpo->BLK.MEMFREE, 1000);
  // The first call has set blk to 0, so this one has nothing to release and must still succeed
  // with the free memory unchanged.
  SETBLK(&type, &zero, e.work, e.tpo, &blk, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(blk, 0);
}

TEST(WorkMemory, AllBlockNumbersInUseGivesStatusThree) {
  // Each one-int block is rounded to two words, so 99998 blocks use 199996 of 200000 words. Memory
  // is left when the numbers run out, which separates this status from the one for lack of memory.
  TestEngine e(2 * 100000);
  for (int32_t k = 0; k < 99998; ++k) e.alloc(kTypeInt, 1);
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, 0);
  int32_t blk = 0;
  int32_t count = 1;
  int32_t type = kTypeInt;
  int32_t status = -1;
  SETBLK(&type, &count, e.work, e.tpo, &blk, &status);
  EXPECT_EQ(status, kBlkNoNumber);
  EXPECT_EQ(blk, 0);
}

TEST(WorkMemory, NoFreeWordsGivesStatusTwoAndNoBlock) {
  TestEngine e(8);
  e.alloc(kTypeInt, 8);
  int32_t blk = 0;
  EXPECT_EQ(setBlock(e.work, e.tpo, kTypeInt, 1, &blk), kBlkNoMemory);
  EXPECT_EQ(blk, 0);
  // One number is taken by the block that fills the memory; the refused request must not use up
  // another (99998 - 1).
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, 99997);
}

TEST(WorkMemory, ReleasingTheLastBlockKeepsTheMemoryCompacted) {
  TestEngine e(1000);
  int32_t a = e.alloc(kTypeInt, 4);
  int32_t b = e.alloc(kTypeInt, 4);
  RLSBLK(e.tpo, &b);
  EXPECT_EQ(b, 0);
  // Block b was the topmost, so its release leaves no gap below a live block. Releasing a further
  // down does leave one, under c, and clears the flag.
  EXPECT_EQ(e.tpo->BLK.COMPACTED, 1);
  int32_t c = e.alloc(kTypeInt, 4);
  RLSBLK(e.tpo, &a);
  EXPECT_EQ(e.tpo->BLK.COMPACTED, 0);
  EXPECT_NE(c, 0);
}

TEST(WorkMemory, ReleasedNumbersAreReusedFirst) {
  TestEngine e(1000);
  int32_t a = e.alloc(kTypeInt, 4);
  int32_t kept = a;
  e.alloc(kTypeInt, 4);
  RLSBLK(e.tpo, &a);
  EXPECT_EQ(e.alloc(kTypeInt, 2), kept);
}

TEST(WorkMemory, NewBlockTakesTheFirstGapFromTheBottom) {
  TestEngine e(100);
  int32_t a = e.alloc(kTypeInt, 4);
  e.alloc(kTypeInt, 4);
  int32_t start_a = static_cast<int32_t>(e.tpo->BLK.BLKSTART[a]);
  RLSBLK(e.tpo, &a);
  int32_t c = e.alloc(kTypeInt, 2);
  // The four words freed by a lie below the second block and can hold the two asked for, so the
  // block goes there rather than above, and no compaction runs.
  EXPECT_EQ(e.tpo->BLK.BLKSTART[c], start_a);
  EXPECT_EQ(e.tpo->BLK.NCOMPACT, 0);
}

// Block a is the topmost, so the 16 extra words are taken directly above it and neither the start
// nor the contents move.
TEST(WorkMemory, GrowingWithRoomAboveChangesOnlyTheLength) {
  TestEngine e(100);
  int32_t a = e.alloc(kTypeInt, 4);
  fillInts(e, a, 4, 10);
  int64_t start = e.tpo->BLK.BLKSTART[a];
  EXPECT_EQ(setBlock(e.work, e.tpo, kTypeInt, 20, &a), 0);
  EXPECT_EQ(e.tpo->BLK.BLKSTART[a], start);
  EXPECT_EQ(e.tpo->BLK.BLKLEN[a], 20);
  EXPECT_EQ(e.tpo->BLK.NMOVES, 0);
  EXPECT_EQ(e.tpo->BLK.MEMMOVED, 0);
  expectInts(e, a, 4, 10);
}

TEST(WorkMemory, GrowingMovesTheBlockIntoAGapAbove) {
  TestEngine e(100);
  int32_t a = e.alloc(kTypeInt, 4);
  int32_t b = e.alloc(kTypeInt, 4);
  fillInts(e, a, 4, 100);
  fillInts(e, b, 4, 200);
  EXPECT_EQ(setBlock(e.work, e.tpo, kTypeInt, 8, &a), 0);
  // Block a holds words 1 to 4 and b words 5 to 8, so a cannot grow where it stands; the first run
  // of 8 free words starts at 9. Only the 4 old words are copied, and the place a left becomes a
  // gap, which clears COMPACTED.
  EXPECT_EQ(e.tpo->BLK.BLKSTART[a], 9);
  EXPECT_EQ(e.tpo->BLK.NMOVES, 1);
  EXPECT_EQ(e.tpo->BLK.MEMMOVED, 4);
  EXPECT_EQ(e.tpo->BLK.COMPACTED, 0);
  EXPECT_EQ(e.tpo->BLK.MEMFREE, 100 - 12);
  expectInts(e, a, 4, 100);
  expectInts(e, b, 4, 200);
}

TEST(WorkMemory, FragmentedMemoryGrantsANewBlockAfterOneCompaction) {
  TestEngine e(16);
  int32_t blocks[4];
  for (int32_t k = 0; k < 4; ++k) {
    blocks[k] = e.alloc(kTypeInt, 4);
    fillInts(e, blocks[k], 4, 100 * k);
  }
  RLSBLK(e.tpo, &blocks[0]);
  RLSBLK(e.tpo, &blocks[2]);
  int32_t c = 0;
  // Eight words are free, but in two gaps of four, so six fit only after compaction. The two live
  // blocks then fill words 1 to 8 and the new one starts at 9.
  EXPECT_EQ(setBlock(e.work, e.tpo, kTypeInt, 6, &c), 0);
  EXPECT_EQ(e.tpo->BLK.NCOMPACT, 1);
  EXPECT_EQ(e.tpo->BLK.BLKSTART[c], 9);
  expectInts(e, blocks[1], 4, 100);
  expectInts(e, blocks[3], 4, 300);
}

TEST(WorkMemory, FragmentedMemoryGrantsAGrowthAfterOneCompaction) {
  TestEngine e(20);
  int32_t blocks[5];
  for (int32_t k = 0; k < 5; ++k) {
    blocks[k] = e.alloc(kTypeInt, 4);
    fillInts(e, blocks[k], 4, 100 * k);
  }
  RLSBLK(e.tpo, &blocks[0]);
  RLSBLK(e.tpo, &blocks[2]);
  // The block needs 6 more words and 8 are free, split into two gaps of four. Compaction joins
  // them, the growth leaves 20 - 18 = 2 free, and all three surviving blocks must keep their
  // contents.
  EXPECT_EQ(setBlock(e.work, e.tpo, kTypeInt, 10, &blocks[3]), 0);
  EXPECT_EQ(e.tpo->BLK.NCOMPACT, 1);
  EXPECT_EQ(e.tpo->BLK.BLKLEN[blocks[3]], 10);
  EXPECT_EQ(e.tpo->BLK.MEMFREE, 2);
  EXPECT_EQ(e.tpo->BLK.COMPACTED, 1);
  expectInts(e, blocks[1], 4, 100);
  expectInts(e, blocks[3], 4, 300);
  expectInts(e, blocks[4], 4, 400);
}

TEST(WorkMemory, GrowthBeyondFreeMemoryGrantsAllFreeWords) {
  TestEngine e(16);
  int32_t a = e.alloc(kTypeDouble, 2);
  int32_t b = e.alloc(kTypeInt, 4);
  fillInts(e, b, 4, 7);
  int32_t count = 100;
  int32_t type = kTypeDouble;
  int32_t status = -1;
  SETBLK(&type, &count, e.work, e.tpo, &a, &status);
  EXPECT_EQ(status, kBlkPart);
  // Block a has 4 words and 8 are free, so the request for 200 words is cut to 12. The count is
  // rewritten to what was granted, so callers must read it back after a partial grant.
  EXPECT_EQ(e.tpo->BLK.BLKLEN[a], 12);
  EXPECT_EQ(count, 6);  // whole doubles in 12 words
  EXPECT_EQ(e.tpo->BLK.MEMFREE, 0);
  expectInts(e, b, 4, 7);
  count = 200;
  SETBLK(&type, &count, e.work, e.tpo, &a, &status);
  // With nothing left to add, the status changes from a partial grant to no memory, and the block
  // keeps its 12 words.
  EXPECT_EQ(status, kBlkNoMemory);
  EXPECT_EQ(e.tpo->BLK.BLKLEN[a], 12);
}

TEST(WorkMemory, NewBlockBeyondFreeMemoryGrantsPart) {
  TestEngine e(16);
  e.alloc(kTypeInt, 10);
  int32_t blk = 0;
  int32_t count = 100;
  int32_t type = kTypeChar;
  int32_t status = -1;
  SETBLK(&type, &count, e.work, e.tpo, &blk, &status);
  EXPECT_EQ(status, kBlkPart);
  // Ten of 16 words are taken; the remaining six hold 24 chars.
  EXPECT_EQ(count, 24);
  EXPECT_EQ(e.tpo->BLK.MEMFREE, 0);
  EXPECT_EQ(e.tpo->BLK.MEMMINFREE, 0);
}

TEST(WorkMemory, ShrinkingBelowAnotherBlockLeavesAGap) {
  TestEngine e(100);
  int32_t a = e.alloc(kTypeInt, 8);
  e.alloc(kTypeInt, 8);
  EXPECT_EQ(setBlock(e.work, e.tpo, kTypeInt, 2, &a), 0);
  EXPECT_EQ(e.tpo->BLK.BLKLEN[a], 2);
  // The six words given up lie between a and the block above it, so they are a gap, yet they count
  // as free: 100 - (2 + 8).
  EXPECT_EQ(e.tpo->BLK.COMPACTED, 0);
  EXPECT_EQ(e.tpo->BLK.MEMFREE, 100 - 10);
}

TEST(WorkMemory, BadBlockNumbersChangeNothing) {
  TestEngine e(100);
  int32_t blk = 77;  // a free number
  int32_t count = 4;
  int32_t type = kTypeInt;
  int32_t status = -1;
  SETBLK(&type, &count, e.work, e.tpo, &blk, &status);
  EXPECT_EQ(status, kBlkBadCall);
  // Number 2 is a sentinel whose start is one past the memory, 100 + 1. Releasing it clears the
  // caller's variable but must leave its entry and the count of free numbers as they were.
  int32_t sentinel = 2;
  RLSBLK(e.tpo, &sentinel);
  EXPECT_EQ(sentinel, 0);
  EXPECT_EQ(e.tpo->BLK.BLKSTART[2], 101);
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, 99998);
}

TEST(WorkMemory, GrowSizeDoublesUpToMaxint) {
  // Doubling is exact up to 1073741820. One more goes straight to MAXINT, although 2147483642
  // would still fit into 32 bits.
  const int32_t cases[][2] = {{1000, 2000}, {1073741820, 2147483640}, {1073741821, MAXINT}, {0, 0}};
  for (const auto &c : cases) {
    int32_t capacity = c[0];
    GROWSZ(&capacity);
    EXPECT_EQ(capacity, c[1]) << c[0];
  }
}

TEST(WorkMemory, HeapArraysRoundToThirtyTwoElements) {
  void *array = nullptr;
  int32_t count = 0;
  int32_t type = kTypeInt;
  int32_t status = -1;
  SETHEAP(&type, &count, &array, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 0);
  // A count of zero still yields an array pointer, so null cannot be used to tell an empty array
  // from a filled one.
  EXPECT_NE(array, nullptr);
  count = 33;
  SETHEAP(&type, &count, &array, &status);
  EXPECT_EQ(count, 64);
  int32_t last = 64;
  int32_t value = 5;
  PUTIP1(&array, &last, &value);
  EXPECT_EQ(GETIP1(&array, &last), 5);
  RLSHEAP(&array);
  EXPECT_EQ(array, nullptr);
}

// Refuses every request to resize, as if the heap were exhausted.
void *failingResize(void *, size_t) {
  return nullptr;
}

TEST(WorkMemory, HeapArrayThatCannotGrowKeepsItsContents) {
  void *array = nullptr;
  int32_t count = 4;
  int32_t type = kTypeDouble;
  int32_t status = -1;
  SETHEAP(&type, &count, &array, &status);
  int32_t first = 1;
  double value = 2.5;
  PUTDP1(&array, &first, &value);
  void *before = array;
  EngineAllocator failing{failingResize, std::free};
  setEngineAllocator(&failing);
  count = 1000;
  SETHEAP(&type, &count, &array, &status);
  // The reset comes before the checks and the release; without it, later heap requests would go on
  // failing.
  setEngineAllocator(nullptr);
  EXPECT_EQ(status, 1);
  // A failed growth reports a count of 0 although the old array is still there, so a caller has to
  // keep the former capacity itself.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(array, before);
  EXPECT_EQ(GETDP1(&array, &first), 2.5);
  RLSHEAP(&array);
}

TEST(WorkMemory, ElementAccessIsOneBased) {
  TestEngine e(100);
  int32_t d = e.alloc(kTypeDouble, 3);
  int32_t c = e.alloc(kTypeChar, 5);
  WORKAREA *addr = nullptr;
  GETBLKADDR(e.work, e.tpo, &d, &addr);
  int32_t second = 2;
  double x = -1.25;
  PUTD1(addr, &second, &x);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, d, 2), -1.25);
  // The address is that of the block's first word; BLKSTART is one-based, hence the - 1. The
  // second double starts two words further on.
  EXPECT_EQ(addr + 2, e.work + e.tpo->BLK.BLKSTART[d] - 1 + 2);  // doubles take two words
  GETBLKADDR(e.work, e.tpo, &c, &addr);
  char ch = 'Q';
  int32_t fifth = 5;
  PUTC1(addr, &fifth, &ch);
  EXPECT_EQ(getBlkChar(e.work, e.tpo, c, 5), 'Q');
  EXPECT_EQ(GETC1(addr, &fifth), 'Q');
  int32_t missing = 999;
  GETBLKADDR(e.work, e.tpo, &missing, &addr);
  EXPECT_EQ(addr, nullptr);
}

TEST(WorkMemory, CopyingABlock) {
  TestEngine e(100);
  int32_t a = e.alloc(kTypeInt, 6);
  fillInts(e, a, 6, 40);
  int32_t b = 0;
  int32_t none = 0;
  int32_t status = -1;
  // Copying block 0 succeeds and leaves the target at 0; no block is allocated for it.
  CPYBLK(e.work, e.tpo, &none, &b, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b, 0);
  CPYBLK(e.work, e.tpo, &a, &b, &status);
  EXPECT_EQ(status, 0);
  expectInts(e, b, 6, 40);
  // Equal blocks give -1 and different ones 0. Changing only the sixth and last element must be
  // noticed, so the comparison has to reach the end.
  EXPECT_EQ(BLKSAME(e.work, e.tpo, &a, &b), -1);
  putBlkInt(e.work, e.tpo, b, 6, 0);
  EXPECT_EQ(BLKSAME(e.work, e.tpo, &a, &b), 0);
}

TEST(WorkMemory, CopyThatCannotBeAllocatedReleasesTheTarget) {
  TestEngine e(12);
  int32_t a = e.alloc(kTypeInt, 8);
  int32_t b = e.alloc(kTypeInt, 2);
  int32_t status = -1;
  // Even with b's two words given back only 4 of 12 are free, and the copy needs 8. The target is
  // gone after the failure, so its old contents cannot be relied on.
  CPYBLK(e.work, e.tpo, &a, &b, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(b, 0);
}

}  // namespace
