// INIT, INTMEM's reset of the model fields, NEWMOD, and the parameter table.
#include "engine/commands/engine_entry.h"
#include "engine/core/engine_init.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/model_blocks.h"
#include "engine/core/model_release.h"
#include "engine/settings/engine_params.h"
#include "engine_fixture.h"

namespace {

// Checks the values the engine's record holds after each kind of reset, from the whole record down
// to one parameter. INIT fills a raw record, INTMEM drops the model along with its memory, and
// NEWMOD clears the model but keeps its text. The last two tests cover the parameter table and the
// copying between the record's working fields and its parameter arrays. The tests dirty the fields
// first, so a value that passes was written by the call under test.
TEST(EngineInit, DefaultsOfAFreshRecord) {
  auto state = std::make_unique<TPOTYPE>();
  // With each byte at 0x5a, a field that INIT forgot would hold neither zero nor its default.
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
  // The natural logarithm of BIGNUM: 307 times ln 10, about 706.89.
  EXPECT_NEAR(tpo->LNBIG, 706.89, 0.01);
  EXPECT_EQ(tpo->WRDDBL, 2);
  EXPECT_EQ(tpo->SOLVSTAT, 12);
  EXPECT_EQ(tpo->SCANMODE, 11);
  EXPECT_EQ(tpo->DBUSERID[0], '\0');
  // Index 126 is the last of the 127 characters that DBTEXTMAX allows. The field starts with a
  // null character and has a blank at its end.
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
  // Unused file entries form a linked list by index: the head is 1, entry 1 leads to 2, and entry
  // 256 ends the list with 0. Entry numbers start at 1, so 0 is free to mean none.
  EXPECT_EQ(tpo->FILES.FREEHEAD, 1);
  EXPECT_EQ(tpo->FILES.ENTRY[1].NEXT, 2);
  EXPECT_EQ(tpo->FILES.ENTRY[256].NEXT, 0);
  EXPECT_EQ(tpo->FILES.READERFLAG, 1);
  EXPECT_EQ(tpo->CMPLINE, 1);
  EXPECT_EQ(tpo->LINLEN, 85);
  EXPECT_EQ(tpo->MXMEMB, 32);
  EXPECT_EQ(DISTMAP[1], -1);
  EXPECT_EQ(DISTMAP[2], 811);
  EXPECT_EQ(DISTMAP[25], 818);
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
  // None of the numbers above came from an allocation, so INTMEM has to clear the fields and not
  // try to release blocks through them. A number left standing could later name an unrelated
  // block.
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
  // Not all fields go back to zero: these two return to the same values that INIT gives them.
  EXPECT_EQ(e.tpo->SCANMODE, 11);
  EXPECT_EQ(e.tpo->IDXHIGH, -1);
  EXPECT_EQ(e.tpo->BLK.MEMFREE, 1000);
}

TEST(EngineInit, OddMemorySizeIsRoundedDown) {
  TestEngine e(1001);
  EXPECT_EQ(e.tpo->BLK.MEMTOTAL, 1000);
  EXPECT_EQ(e.tpo->BLK.MEMMINFREE, 1000);
  int64_t bytes = 1234567;
  // The size is given in bytes and kept in 4-byte words, rounded down to an even count of words.
  // 1234567 bytes become 1234560, the next lower multiple of 8, which is 308640 words.
  TARPHEAPSZ(e.tpo, &bytes);
  EXPECT_EQ(e.tpo->BLK.MEMTOTAL, 1234560 / 4);
}

TEST(EngineInit, NewModelKeepsTheModelTextAndStartsASetTable) {
  TestEngine e(100000);
  e.tpo->LINETAB = e.alloc(kTypeInt, 4);
  e.tpo->TEXTBLK = e.alloc(kTypeChar, 40);
  e.tpo->NLINES = 3;
  int32_t entries = 10;
  int32_t status = -1;
  // Allocates real variable blocks for 10 entries, so that NEWMOD has something to give up.
  // Afterwards both the capacity and the block number have to be 0, or the new model would seem to
  // own the old space.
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
  EXPECT_EQ(e.tpo->NLINES, 3);
  // Line count, line table and text block must survive together, since the table's entries are
  // positions in the text.
  EXPECT_NE(e.tpo->LINETAB, 0);
  EXPECT_NE(e.tpo->TEXTBLK, 0);
  EXPECT_EQ(e.tpo->NVARS, 0);
  EXPECT_EQ(e.tpo->VARCAP, 0);
  EXPECT_EQ(e.tpo->VARPRIMAL, 0);
  EXPECT_EQ(e.tpo->FORCEGEN, 0);
  EXPECT_EQ(e.tpo->SOLVPROGI[4], 0);
  EXPECT_EQ(e.tpo->OUTLBLK[1], 0);
  EXPECT_EQ(e.tpo->OUTLCUR, -1);
  EXPECT_EQ(e.tpo->CMPRUN, 1);
  EXPECT_EQ(e.tpo->CMPREADPOS, 1);
  EXPECT_EQ(e.tpo->SETCAP, 32);
  EXPECT_EQ(e.tpo->SOLIVAL[8], -MAXINT);
  // With no sets yet, the first entry of each start block is already 1, so the first set to be
  // added finds where its range begins.
  for (int32_t k = 1; k <= kSetStartBlocks; ++k)
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SETIBLK[k], 1), 1);
}

TEST(EngineParameters, TableRowsAndDefaults) {
  EXPECT_STREQ(PARMTABLE[1].name, "ILFTOL");
  EXPECT_EQ(PARMTABLE[1].rdef, 3e-6);
  EXPECT_EQ(PARMTABLE[1].rlo, 1e-16);
  // A negative upper limit means that there is none, as the range check in the loop below shows. A
  // limit of 0.0, as in row 109, is a real limit.
  EXPECT_EQ(PARMTABLE[1].rhi, -1.0);
  EXPECT_STREQ(PARMTABLE[22].name, "LINLEN");
  EXPECT_EQ(PARMTABLE[22].idef, 85);
  EXPECT_EQ(PARMTABLE[22].ilo, 64);
  EXPECT_EQ(PARMTABLE[22].ihi, 800);
  // This row is both a whole number and a real one: a flag with upper limit 1 and a value.
  EXPECT_EQ(PARMTABLE[kHurdleParm].type, kParmSpecial);
  EXPECT_EQ(PARMTABLE[kHurdleParm].rlo, 1.0);
  EXPECT_EQ(PARMTABLE[kHurdleParm].ihi, 1);
  EXPECT_EQ(PARMTABLE[114].idef, 1031);
  EXPECT_EQ(PARMTABLE[117].ilo, -1);
  EXPECT_EQ(PARMTABLE[117].rhi, -1.0);
  EXPECT_EQ(PARMTABLE[110].rhi, -1.0);
  EXPECT_EQ(PARMTABLE[110].type, kParmReal);
  EXPECT_EQ(PARMTABLE[109].rhi, 0.0);
  EXPECT_STREQ(PARMTABLE[120].name, "HEUCUT");
  for (int32_t k = 1; k <= kNumParms; ++k) {
    const PARMENTRY &p = PARMTABLE[k];
    EXPECT_EQ(std::strlen(p.name), 6u) << k;
    // An integer row points only to an integer field, a real row only to a real field, and a
    // special row has to have both. The copying between fields and arrays depends on these
    // pointers matching the type.
    EXPECT_EQ(p.iwork != nullptr, p.type != kParmReal) << k;
    EXPECT_EQ(p.dwork != nullptr, p.type != kParmInt) << k;
    bool int_in_range = p.idef >= p.ilo && (p.ihi == -1 || p.idef <= p.ihi);
    bool real_in_range = p.rdef >= p.rlo && (p.rhi < 0 || p.rdef <= p.rhi);
    EXPECT_TRUE(p.type != kParmInt || int_in_range) << k;
    EXPECT_TRUE(p.type != kParmReal || real_in_range) << k;
  }
}

TEST(EngineParameters, WorkingValuesFollowTheArrays) {
  TestEngine e(64);
  EXPECT_EQ(e.tpo->ILFTOL, 3e-6);
  EXPECT_EQ(e.tpo->TERSEO, 0);
  EXPECT_EQ(e.tpo->ERRDLG, 1);
  EXPECT_EQ(e.tpo->DUALCO, 1);
  EXPECT_EQ(e.tpo->SPMAXS, 40000);
  EXPECT_EQ(e.tpo->HURDLEFLAG, 0);
  e.tpo->LINLEN = 120;
  e.tpo->HURDLEFLAG = 1;
  e.tpo->HURDLEVAL = 42.5;
  // Copies the working fields into the arrays. The hurdle parameter fills both, with its flag in
  // PARMIVAL and its value in PARMDVAL under the same number.
  PARMGATHER(e.tpo);
  EXPECT_EQ(e.tpo->PARMIVAL[22], 120);
  EXPECT_EQ(e.tpo->PARMIVAL[kHurdleParm], 1);
  EXPECT_EQ(e.tpo->PARMDVAL[kHurdleParm], 42.5);
  e.tpo->PARMDVAL[2] = 1e-9;
  // The opposite direction: a value changed in the array takes effect in the working field only
  // after this call.
  PARMAPPLY(e.tpo);
  EXPECT_EQ(e.tpo->FLFTOL, 1e-9);
  int32_t number = 22;
  // Only row 22, LINLEN, goes back to its default of 85. FLFTOL keeps the 1e-9 set above until
  // PARMDEFAULTS restores it to 1e-7.
  PARMRESET(e.tpo, &number);
  EXPECT_EQ(e.tpo->LINLEN, 85);
  EXPECT_EQ(e.tpo->FLFTOL, 1e-9);
  number = 121;
  PARMRESET(e.tpo, &number);
  PARMDEFAULTS(e.tpo);
  EXPECT_EQ(e.tpo->FLFTOL, 1e-7);
  EXPECT_EQ(e.tpo->HURDLEFLAG, 0);
  PARMFIND(e.tpo, "TERSEO", &number);
  EXPECT_EQ(number, 23);
  // The name has to match in all six characters: a shortened name padded with a blank finds
  // nothing and gives 0, which is no valid row because rows start at 1.
  PARMFIND(e.tpo, "TERSE ", &number);
  EXPECT_EQ(number, 0);
}

}  // namespace
