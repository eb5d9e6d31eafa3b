// The model's block families: growth with defaults, the top-kept variables, row capacity, and
// the release of the generated and the compiled model.
#include "engine/core/model_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/engine_init.h"
#include "engine/core/model_release.h"
#include "tests/engine/engine_fixture.h"

namespace {

// Status starts at -1, so a returned 0 must have been written by VARSPC itself.
int32_t varspc(TestEngine &e, int32_t entries) {
  int32_t status = -1;
  VARSPC(e.work, e.tpo, &entries, &status);
  return status;
}

// Checks both ends of the range inclusively. The doubles are compared exactly because defaults are
// stored, not computed.
void expectVarDefaults(TestEngine &e, int32_t from, int32_t to) {
  for (int32_t j = from; j <= to; ++j) {
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt1], j), MAXINT) << j;
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], j), 0) << j;
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt3], j), 0) << j;
    EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j), 1.2345678806304932) << j;
    EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->VARREDCOST, j), 0.0) << j;
  }
}

// The request is an addition to the capacity, not a new total, and each step adds at least 256: 0
// + 256 for a request of 10, then 256 + 1000 = 1256.
TEST(ModelBlocks, VariableFamilyGrowsByAtLeast256WithDefaults) {
  TestEngine e(100000);
  EXPECT_EQ(varspc(e, 10), 0);
  EXPECT_EQ(e.tpo->VARCAP, 256);
  expectVarDefaults(e, 1, 256);
  EXPECT_EQ(e.tpo->VARIDXBLK[1], 0);  // indexed data not in use
  EXPECT_EQ(varspc(e, 1000), 0);
  EXPECT_EQ(e.tpo->VARCAP, 1256);
  expectVarDefaults(e, 257, 1256);
}

TEST(ModelBlocks, IndexedBlocksJoinWhileInUse) {
  TestEngine e(100000);
  // An IDXHIGH of 0 puts the indexed data in use; RLSMOD sets it back to -1. It has to be set
  // before the growth, which then allocates these blocks together with the rest of the family.
  e.tpo->IDXHIGH = 0;
  EXPECT_EQ(varspc(e, 1), 0);
  ASSERT_NE(e.tpo->VARIDXBLK[1], 0);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIDXBLK[1], 256), MAXINT);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIDXBLK[2], 256), 0);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIDXBLK[3], 256), 0);
}

// In a stochastic model the stage word and mark belong to the family: new entries have no stage,
// and a top-kept variable keeps its stage when the family grows.
TEST(ModelBlocks, StageWordsGrowAndMoveWithTheFamily) {
  TestEngine e(100000);
  // Must be set before the first growth, or the stage blocks written below would not be part of
  // the family.
  e.tpo->SPSTAGES = 2;
  ASSERT_EQ(varspc(e, 10), 0);
  putBlkInt(e.work, e.tpo, e.tpo->VARSTGBLK, 256, -1);
  putBlkInt(e.work, e.tpo, e.tpo->VARSTGMARK, 256, 1);
  // Declares entry 256, the last one, as top-kept. The next growth has to carry it to 512.
  e.tpo->NVARTOP = 1;
  ASSERT_EQ(varspc(e, 10), 0);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGBLK, 512), -1);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGMARK, 512), 1);
  // 1 is an untouched old entry, 256 the slot the kept variable left, and 511 the new entry just
  // below its new place. The vacated slot must not keep the old stage.
  for (int32_t j : {1, 256, 511}) {
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGBLK, j), MAXINT) << j;
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGMARK, j), 0) << j;
  }
  RECOVR(e.work, e.tpo);
  EXPECT_EQ(e.tpo->VARSTGBLK, 0);
  EXPECT_EQ(e.tpo->SPSTAGES, 0);
}

TEST(ModelBlocks, TopKeptVariablesMoveWithTheGrowth) {
  TestEngine e(100000);
  ASSERT_EQ(varspc(e, 10), 0);
  // Each entry gets values derived from its own index, so a move to the wrong place shows up in
  // the comparison.
  for (int32_t j = 254; j <= 256; ++j) {
    putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt1], j, j);
    putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt3], j, -j);
    putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j, j + 0.5);
    putBlkDbl(e.work, e.tpo, e.tpo->VARREDCOST, j, -0.25);
  }
  // Three variables are kept at the top (254 to 256) and four belong to the model at the bottom.
  // Growth by 256 moves the top ones to 510 to 512 and leaves the others in place.
  e.tpo->NVARTOP = 3;
  e.tpo->NVARS = 4;
  int32_t status = -1;
  // Creates the set blocks that the next lines write into.
  SETSPC(e.work, e.tpo, &status);
  e.tpo->NSETS = 2;
  // Set 1 refers to a top-kept variable and must follow it from 254 to 510. The 0 in set 2 refers
  // to none and must not be shifted to 256.
  putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 1, 254);
  putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 2, 0);
  e.tpo->IDXTAB1BLK = e.alloc(kTypeInt, 2);
  e.tpo->IDXTAB1LEN = 2;
  putBlkInt(e.work, e.tpo, e.tpo->IDXTAB1BLK, 1, 3);    // a variable of the model's own
  putBlkInt(e.work, e.tpo, e.tpo->IDXTAB1BLK, 2, 255);  // a top-kept variable
  ASSERT_EQ(varspc(e, 10), 0);
  EXPECT_EQ(e.tpo->VARCAP, 512);
  for (int32_t j = 510; j <= 512; ++j) {
    int32_t old = j - 256;
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt1], j), old);
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt3], j), -old);
    EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j), old + 0.5);
    EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->VARREDCOST, j), -0.25);
  }
  // Starts at 254 on purpose: the three vacated slots have to be back at their defaults, just like
  // the new entries 257 to 509.
  expectVarDefaults(e, 254, 509);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 1), 510);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kINANTR], 2), 0);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->IDXTAB1BLK, 1), 3);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->IDXTAB1BLK, 2), 511);
}

TEST(ModelBlocks, VariableGrowthWithoutMemoryKeepsTheCapacity) {
  // The memory is enough for the first growth but not for the second. VARCAP must then stay at
  // 256, since a larger value would promise entries that do not exist.
  TestEngine e(2000);
  ASSERT_EQ(varspc(e, 10), 0);
  EXPECT_EQ(varspc(e, 10), kBlkNoMemory);
  EXPECT_EQ(e.tpo->VARCAP, 256);
}

// Unlike VARSPC, ROWSPC takes the wanted total and can shrink. The result is the largest of the
// request, 256 and NROWS: 1000 gives 1000, 100 gives 256, and 100 with 500 rows gives 500.
TEST(ModelBlocks, RowCapacityFollowsTheRequestButNeverDropsBelowTheRows) {
  TestEngine e(100000);
  int32_t status = -1;
  int32_t entries = 1000;
  ROWSPC(e.work, e.tpo, &entries, &status);
  EXPECT_EQ(e.tpo->ROWCAP, 1000);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->ROWSLACK, 1000), 0.0);
  entries = 100;
  ROWSPC(e.work, e.tpo, &entries, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(e.tpo->ROWCAP, 256);
  e.tpo->NROWS = 200;
  entries = 1000;
  ROWSPC(e.work, e.tpo, &entries, &status);
  // The capacity is 1000 here, so 500 rows fit. The following request for 100 must not cut any of
  // them off.
  e.tpo->NROWS = 500;
  entries = 100;
  ROWSPC(e.work, e.tpo, &entries, &status);
  EXPECT_EQ(e.tpo->ROWCAP, 500);
  // BLKLEN counts words and a double takes two, so 500 rows need 1000.
  EXPECT_EQ(e.tpo->BLK.BLKLEN[e.tpo->ROWDUAL], 1000);
}

// Builds a compiled and generated model with a block in many of the model's fields.
void buildModel(TestEngine &e) {
  // The ASSERT below leaves only this function when it fails; the calling test goes on.
  int32_t status = -1;
  NEWMOD(e.work, e.tpo, &status);
  ASSERT_EQ(status, 0);
  e.tpo->NSETS = 2;
  // These entries hold block numbers, so the sets own blocks through another block. A release has
  // to free them before the table that names them is gone.
  putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kSETDNS], 1, e.alloc(kTypeInt, 8));
  putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kSETDNS], 2, e.alloc(kTypeDouble, 8));
  int32_t n = 10;
  VARSPC(e.work, e.tpo, &n, &status);
  ROWSPC(e.work, e.tpo, &n, &status);
  e.tpo->NVARS = 10;
  e.tpo->NROWS = 10;
  e.tpo->ATTRNAMES.NAMBLK = e.alloc(kTypeName, 16);
  e.tpo->ATTRNAMES.COUNT = 2;
  e.tpo->NATTR = 2;
  e.tpo->INSBLK = e.alloc(kTypeInt, 100);
  e.tpo->GENRUNBLK[1] = e.alloc(kTypeInt, 4);
  e.tpo->EXSOLBLK[4] = e.alloc(kTypeInt, 4);
  e.tpo->PULLBLK[2] = e.alloc(kTypeInt, 4);
  // PULLBLK[2] and PULLBLK[11] are both filled because RLSMOD treats them differently: it releases
  // the first and keeps the second.
  e.tpo->PULLBLK[11] = e.alloc(kTypeInt, 4);
  e.tpo->GENHDRBLK[1] = e.alloc(kTypeInt, 4);
  e.tpo->LPDATBLK[3] = e.alloc(kTypeDouble, 4);
  e.tpo->SAVEDGENBLK[2] = e.alloc(kTypeInt, 4);
  e.tpo->OUTLBLK[5] = e.alloc(kTypeInt, 4);
  e.tpo->VRNGLOBLK = e.alloc(kTypeDouble, 4);
  e.tpo->SCLNAMES.NAMBLK = e.alloc(kTypeName, 8);
  e.tpo->NGENROWS = 10;
  e.tpo->NGENVARS = 10;
  e.tpo->SAVEDGEN = 1;
}

TEST(ModelBlocks, ReleasingTheGeneratedModelKeepsTheCompiledOne) {
  TestEngine e(100000);
  e.tpo->TEXTBLK = e.alloc(kTypeChar, 80);
  e.tpo->NLINES = 2;
  buildModel(e);
  // Set to nonzero values so that the zeros after the release prove a reset.
  e.tpo->NSOLVARS = 7;
  e.tpo->NSOLROWS = 3;
  e.tpo->SOLINDIC = 2;
  RLSMOD(e.tpo);
  // The solution of the released model is no longer there to report.
  EXPECT_EQ(e.tpo->NSOLVARS, 0);
  EXPECT_EQ(e.tpo->NSOLROWS, 0);
  EXPECT_EQ(e.tpo->SOLINDIC, 0);
  EXPECT_EQ(e.tpo->NGENROWS, 0);
  EXPECT_EQ(e.tpo->SAVEDGEN, 0);
  EXPECT_EQ(e.tpo->GENRUNBLK[1], 0);
  EXPECT_EQ(e.tpo->EXSOLBLK[4], 0);
  EXPECT_EQ(e.tpo->PULLBLK[2], 0);
  EXPECT_EQ(e.tpo->GENHDRBLK[1], 0);
  EXPECT_EQ(e.tpo->LPDATBLK[3], 0);
  EXPECT_EQ(e.tpo->SAVEDGENBLK[2], 0);
  EXPECT_EQ(e.tpo->IDXHIGH, -1);
  // From here on, what must survive: the compiled instructions, the variable and row blocks, the
  // sets and the text, so that the model can be generated again without compiling.
  EXPECT_NE(e.tpo->PULLBLK[11], 0);
  EXPECT_NE(e.tpo->INSBLK, 0);
  EXPECT_NE(e.tpo->VARPRIMAL, 0);
  EXPECT_NE(e.tpo->ROWSLACK, 0);
  EXPECT_EQ(e.tpo->NSETS, 2);
  EXPECT_EQ(e.tpo->NLINES, 2);
  EXPECT_NE(e.tpo->TEXTBLK, 0);
}

TEST(ModelBlocks, RecoverReleasesEverythingButTheTextAndTwiceChangesNothing) {
  TestEngine e(100000);
  e.tpo->TEXTBLK = e.alloc(kTypeChar, 80);
  e.tpo->LINETAB = e.alloc(kTypeInt, 3);
  e.tpo->NLINES = 2;
  // Measured before the model is built, so it covers just the two text blocks.
  int64_t text_words = e.tpo->BLK.BLKLEN[e.tpo->TEXTBLK] + e.tpo->BLK.BLKLEN[e.tpo->LINETAB];
  buildModel(e);
  RECOVR(e.work, e.tpo);
  // Any block from buildModel that RECOVR misses, including those reached through the sets, leaves
  // MEMFREE too small. The slot count below does the same check, less the two slots the text still
  // holds.
  EXPECT_EQ(e.tpo->BLK.MEMFREE, e.tpo->BLK.MEMTOTAL - text_words);
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, 99998 - 2);
  EXPECT_EQ(e.tpo->NSETS, 0);
  EXPECT_EQ(e.tpo->SETCAP, 0);
  EXPECT_EQ(e.tpo->VARCAP, 0);
  EXPECT_EQ(e.tpo->ROWCAP, 0);
  EXPECT_EQ(e.tpo->NATTR, 0);
  EXPECT_EQ(e.tpo->NLINES, 2);
  // A byte copy of the whole structure catches a change in any field. The free counts are part of
  // it, so releasing a block a second time would show as well.
  std::vector<char> before(sizeof(TPOTYPE));
  std::memcpy(before.data(), static_cast<const void *>(e.tpo), sizeof(TPOTYPE));
  RECOVR(e.work, e.tpo);
  EXPECT_EQ(std::memcmp(before.data(), static_cast<const void *>(e.tpo), sizeof(TPOTYPE)), 0);
}

}  // namespace
