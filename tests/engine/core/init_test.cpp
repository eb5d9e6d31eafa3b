// INIT's state defaults, INTMEM's reset of the model fields and NEWMOD.
#include "engine/commands/engine_entry.h"
#include "engine/core/engine_init.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/model_blocks.h"
#include "engine/core/model_release.h"
#include "engine/settings/engine_params.h"
#include "tests/engine/engine_fixture.h"

namespace {

TEST(EngineInit, DefaultsOfAFreshRecord) {
  auto state = std::make_unique<TPOTYPE>();
  // Filling the record with 0x5a makes each check below depend on a value that INIT stored; on
  // zeroed memory the fields expected to be 0 would pass without being set.
  std::memset(static_cast<void *>(state.get()), 0x5a, sizeof(TPOTYPE));  // garbage of the host
  TPOTYPE *tpo = state.get();
  INIT(tpo);
  EXPECT_EQ(tpo->WORKADDR, nullptr);
  EXPECT_EQ(tpo->BLK.SLOTMAX, 100000);
  EXPECT_EQ(tpo->PLATCODE, 14);
  EXPECT_EQ(tpo->CMDWIDTH, 800);
  EXPECT_EQ(tpo->FILBUFCAP, 3200);
  EXPECT_EQ(tpo->NAMEWIDTH, 8);
  EXPECT_EQ(tpo->INUNIT, 0);
  EXPECT_EQ(tpo->TERMUNIT, 0);
  EXPECT_EQ(tpo->OUTUNIT, 0);
  EXPECT_EQ(tpo->SCRUNIT, 0);
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(tpo->DIVDEPTH, 0);
  EXPECT_EQ(tpo->TAKEMAX, 10);
  EXPECT_EQ(tpo->DIVMAX, 10);
  EXPECT_EQ(std::string(tpo->PROMPTMAIN, 2), ": ");
  EXPECT_EQ(std::string(tpo->PROMPTCONT, 2), "? ");
  EXPECT_EQ(std::string(tpo->PROMPTCUR, 2), ": ");
  EXPECT_EQ(tpo->COMMENTCHAR, '!');
  EXPECT_EQ(tpo->DATAEND, '~');
  EXPECT_EQ(tpo->BIGNUM, 1e307);
  // The natural logarithm of BIGNUM: 307 times 2.302585 is about 706.89.
  EXPECT_NEAR(tpo->LNBIG, 706.89, 0.01);
  EXPECT_EQ(tpo->WRDDBL, 2);
  EXPECT_EQ(tpo->SOLVSTAT, 12);
  EXPECT_EQ(tpo->SCANMODE, 11);
  EXPECT_EQ(tpo->DBUSERID[0], '\0');
  // The field is an empty string followed by blanks up to its 127th character, the length that
  // DBTEXTMAX gives.
  EXPECT_EQ(tpo->DBUSERID[126], ' ');
  EXPECT_EQ(tpo->DBPASSLEN, 0);
  EXPECT_EQ(tpo->DBTEXTMAX, 127);
  EXPECT_EQ(tpo->CAPTMAX, 4096);
  EXPECT_EQ(tpo->HEAPARRAYS, -1);
  EXPECT_EQ(tpo->STABLEFLAG, -1);
  EXPECT_EQ(tpo->IDXHIGH, -1);
  EXPECT_EQ(tpo->HIDDEN, 0);
  EXPECT_EQ(tpo->MSGLAST, 0);
  EXPECT_EQ(tpo->DISPSEL, 1);
  EXPECT_EQ(tpo->SOLOBJ[1], -1e307);
  EXPECT_EQ(tpo->SOLVPROGI[16], 0);
  EXPECT_EQ(tpo->USERLIB, nullptr);
  EXPECT_EQ(tpo->FILES.FREEHEAD, 1);
  EXPECT_EQ(tpo->FILES.ENTRY[1].NEXT, 2);
  // The 256th entry ends the free list, which starts at entry 1 and links each entry to the next.
  EXPECT_EQ(tpo->FILES.ENTRY[256].NEXT, 0);
  EXPECT_EQ(tpo->FILES.READERFLAG, 1);
  EXPECT_EQ(tpo->CMPLINE, 1);
  EXPECT_EQ(tpo->LINLEN, 85);
  EXPECT_EQ(tpo->MXMEMB, 32);
  EXPECT_EQ(DISTMAP[1], -1);
  EXPECT_EQ(DISTMAP[2], 811);
  EXPECT_EQ(DISTMAP[25], 818);
  // The size counts the terminating null, so the name itself has nine characters.
  EXPECT_EQ(sizeof kConfigFileName, 10u);
}

TEST(EngineInit, FirstIntmemLeavesNoModelBlockOrCount) {
  TestEngine e(1000);
  // Model fields that name blocks of a table about to be discarded.
  e.tpo->NLINES = 12;
  e.tpo->LINETAB = 7;
  e.tpo->HIDDEN = 2;
  e.tpo->NSETS = 3;
  e.tpo->SETIBLK[kINANTR] = 9;
  e.tpo->VARPRIMAL = 11;
  e.tpo->ATTRNAMES.NAMBLK = 5;
  e.tpo->OUTLBLK[2] = 4;
  e.tpo->PULLBLK[3] = 6;
  e.tpo->FILES.ENTRY[7].SAVEBLK = 8;
  e.tpo->APIBLK = 10;
  INTMEM(e.work, e.tpo);
  EXPECT_EQ(e.tpo->NLINES, 0);
  EXPECT_EQ(e.tpo->LINETAB, 0);
  EXPECT_EQ(e.tpo->HIDDEN, 0);
  EXPECT_EQ(e.tpo->NSETS, 0);
  EXPECT_EQ(e.tpo->SETIBLK[kINANTR], 0);
  EXPECT_EQ(e.tpo->VARPRIMAL, 0);
  EXPECT_EQ(e.tpo->ATTRNAMES.NAMBLK, 0);
  EXPECT_EQ(e.tpo->OUTLBLK[2], 0);
  EXPECT_EQ(e.tpo->PULLBLK[3], 0);
  EXPECT_EQ(e.tpo->FILES.ENTRY[7].SAVEBLK, 0);
  EXPECT_EQ(e.tpo->APIBLK, 0);
  // Not all defaults are 0: these two must have their own starting values after the reset, not a
  // cleared field.
  EXPECT_EQ(e.tpo->SCANMODE, 11);
  EXPECT_EQ(e.tpo->IDXHIGH, -1);
  EXPECT_EQ(e.tpo->BLK.MEMFREE, 1000);
}

TEST(EngineInit, OddMemorySizeIsRoundedDown) {
  TestEngine e(1001);
  // The size is kept as an even number of 4-byte words, that is, whole doubles: 1001 words become
  // 1000.
  EXPECT_EQ(e.tpo->BLK.MEMTOTAL, 1000);
  EXPECT_EQ(e.tpo->BLK.MEMMINFREE, 1000);
  int64_t bytes = 1234567;
  TARPHEAPSZ(e.tpo, &bytes);
  // TARPHEAPSZ takes bytes while MEMTOTAL counts words. 1234567 bytes go down to 1234560, the next
  // multiple of 8, which is 308640 words.
  EXPECT_EQ(e.tpo->BLK.MEMTOTAL, 1234560 / 4);
}

TEST(EngineInit, NewModelKeepsTheModelTextAndStartsASetTable) {
  TestEngine e(100000);
  e.tpo->LINETAB = e.alloc(kTypeInt, 4);
  e.tpo->TEXTBLK = e.alloc(kTypeChar, 40);
  e.tpo->NLINES = 3;
  int32_t entries = 10;
  int32_t status = -1;
  // Gives the old model real variable storage, so that the zero VARCAP and VARPRIMAL after NEWMOD
  // show a change and not a state that was there from the start.
  VARSPC(e.work, e.tpo, &entries, &status);
  e.tpo->NVARS = 5;
  e.tpo->FORCEGEN = 1;
  e.tpo->SOLVPROGI[4] = 99;
  e.tpo->OUTLBLK[1] = e.alloc(kTypeInt, 4);
  e.tpo->NSOLVARS = 5;
  e.tpo->NSOLROWS = 2;
  e.tpo->SOLINDIC = 1;
  NEWMOD(e.work, e.tpo, &status);
  // The old model's solution does not pass for the new model's.
  EXPECT_EQ(e.tpo->NSOLVARS, 0);
  EXPECT_EQ(e.tpo->NSOLROWS, 0);
  EXPECT_EQ(e.tpo->SOLINDIC, 0);
  EXPECT_EQ(status, 0);
  // The text is the source the new model is built from, so its line count, line table and text
  // block outlive NEWMOD while the variables and the solution are dropped.
  EXPECT_EQ(e.tpo->NLINES, 3);
  EXPECT_NE(e.tpo->LINETAB, 0);
  EXPECT_NE(e.tpo->TEXTBLK, 0);
  EXPECT_EQ(e.tpo->NVARS, 0);
  EXPECT_EQ(e.tpo->VARCAP, 0);
  EXPECT_EQ(e.tpo->VARPRIMAL, 0);
  EXPECT_EQ(e.tpo->FORCEGEN, 0);
  EXPECT_EQ(e.tpo->SOLVPROGI[4], 0);
  EXPECT_EQ(e.tpo->OUTLBLK[1], 0);
  // The current outline index is -1 when there is none, whereas a block number that names no block
  // is 0.
  EXPECT_EQ(e.tpo->OUTLCUR, -1);
  EXPECT_EQ(e.tpo->CMPRUN, 1);
  EXPECT_EQ(e.tpo->CMPREADPOS, 1);
  EXPECT_EQ(e.tpo->SETCAP, 32);
  EXPECT_EQ(e.tpo->SOLIVAL[8], -MAXINT);
  // Each set start block must begin with 1: the first set's entries start at position 1 before
  // there are any sets, and later starts build on that value.
  for (int32_t k = 1; k <= kSetStartBlocks; ++k)
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SETIBLK[k], 1), 1);
}

}  // namespace
