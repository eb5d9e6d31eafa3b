// Release of the generated and the compiled model, in the order the engine has always used, and
// the neighbouring subsystems' release routines (see model_release.h).
#include "engine/core/model_release.h"

#include "engine/core/model_blocks.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_text.h"
#include "engine/core/progress_fields.h"
#include "engine/core/workmem.h"

namespace {

// Releases blocks from..to of a one-based array of block numbers, setting counts to 0.
template <size_t N>
void releaseAll(TPOTYPE *tpo, int32_t (&blocks)[N], int32_t from = 1, int32_t to = N - 1) {
  // Entry 0 is skipped because the numbering starts at 1. The default upper end follows the
  // declared array size, so an enlarged array is covered without a change here.
  for (int32_t k = from; k <= to; ++k) RLSBLK(tpo, &blocks[k]);
}

template <size_t N>
void zeroAll(int32_t (&counts)[N]) {
  // Entry 0 is cleared too. On an array of block numbers this only forgets the numbers, which is
  // how forgetModelBlocks uses it; where the blocks are still live, releaseAll must be used.
  for (size_t k = 0; k < N; ++k) counts[k] = 0;
}

void releaseNames(TPOTYPE *tpo, NAMETAB &table) {
  RLSBLK(tpo, &table.NAMBLK);
  RLSBLK(tpo, &table.SLOTBLK);
  // With COUNT 0, nameTableEntry returns an empty string for every index.
  table.COUNT = 0;
  table.CAP = 0;
  table.NSLOT = 0;
}

void zeroGeneratedCounts(TPOTYPE *tpo) {
  tpo->NMODROWS = 0;
  tpo->NMODVARS = 0;
  tpo->NGENROWS = 0;
  tpo->NGENVARS = 0;
  tpo->NGENINT = 0;
  tpo->NGENCOLS = 0;
  tpo->NGENCONS = 0;
  tpo->NGENNLROWS = 0;
  tpo->NGENNLVARS = 0;
  tpo->NFIXNONUNIQ = 0;
  tpo->SCLDUMMY = 0;
  tpo->SCLNUMLOADED = 0;
}

void releaseSavedGeneration(TPOTYPE *tpo) {
  tpo->SAVEDGEN = 0;
  releaseAll(tpo, tpo->SAVEDGENBLK);
}

void releaseSetTable(WORKAREA *work, TPOTYPE *tpo) {
  // RLSBLKTAB gets the record while NSETS, SETCAP and the set blocks still hold their values;
  // moved further down it would see an empty set table.
  RLSBLKTAB(work, tpo);
  tpo->NSETS = 0;
  tpo->SETCAP = 0;
  RLSBLK(tpo, &tpo->SETNAMBLK);
  RLSBLK(tpo, &tpo->SETSLOTBLK);
  tpo->SETNSLOT = 0;
  releaseAll(tpo, tpo->SETIBLK);
}

void releaseCompilerTables(TPOTYPE *tpo) {
  releaseNames(tpo, tpo->ATTRNAMES);
  // NATTR, and NDXSTBCNT below, are the totals from which setAttributes and setDimension compute
  // the range of the last set, so they are cleared together with their tables.
  tpo->NATTR = 0;
  RLSBLK(tpo, &tpo->IDOWNR);
  releaseNames(tpo, tpo->MEMBNAMES);
  for (int32_t *blk : {&tpo->NDRVEL, &tpo->NDXSTB, &tpo->PARLST}) RLSBLK(tpo, blk);
  tpo->NDRVELCNT = tpo->NDRVELCAP = tpo->NDXSTBCNT = tpo->NDXSTBCAP = 0;
  tpo->PARLSTCNT = tpo->PARLSTCAP = 0;
  RLSBLK(tpo, &tpo->DECLBLK);
  tpo->NDECL = 0;
  for (int32_t *blk :
       {&tpo->INSBLK, &tpo->EXPBLK, &tpo->CNDCOD, &tpo->WRTBLK, &tpo->WRTPTR, &tpo->SUBMPTR}) {
    RLSBLK(tpo, blk);
  }
  tpo->INSCAP = tpo->NUMINS = tpo->EXPCAP = tpo->NUMEXP = tpo->NUMWRT = tpo->NUMSUBM = 0;
  RLSBLK(tpo, &tpo->OUTOPSBLK);
  RLSBLK(tpo, &tpo->OUTOPIDX);
  tpo->OUTOPSCNT = tpo->OUTOPSCAP = tpo->NOUTOPS = tpo->OUTOPIDXCAP = 0;
  RLSBLK(tpo, &tpo->TXTLITBLK);
  tpo->TXTLITCNT = tpo->TXTLITCAP = 0;
  releaseAll(tpo, tpo->CMPTABBLK);
  zeroAll(tpo->CMPTABCNT);
}

void releaseGeneratorVarBlocks(TPOTYPE *tpo) {
  RLSBLK(tpo, &tpo->GENLOBLK);
  RLSBLK(tpo, &tpo->GENUPBLK);
  RLSBLK(tpo, &tpo->GENINTBLK);
  RLSBLK(tpo, &tpo->GENCLSBLK);
  RLSBLK(tpo, &tpo->GENPOSBLK);
}

void releaseRowTables(WORKAREA *work, TPOTYPE *tpo) {
  RLSBLK(tpo, &tpo->GENNLCOLBLK);
  RLSBLK(tpo, &tpo->GENROWNLBLK);
  RLSBLK(tpo, &tpo->GENROWNOBLK);
  int32_t none = 0;
  int32_t status = 0;
  // The per-row blocks are left to ROWBLK, called with a count of 0, instead of being listed here.
  // NROWS and ROWCAP still hold the old sizes during the call and are cleared after it.
  ROWBLK(work, tpo, &none, &status);
  tpo->NROWS = 0;
  tpo->ROWCAP = 0;
  releaseAll(tpo, tpo->ANABLK);
  zeroAll(tpo->ANACNT);
  tpo->GENOFFSET = 0;
  tpo->NRANDOM = 0;
  releaseAll(tpo, tpo->EXTABBLK);
  zeroAll(tpo->EXTABCNT);
}

void releaseNamedTables(TPOTYPE *tpo) {
  releaseNames(tpo, tpo->SCLNAMES);
  releaseNames(tpo, tpo->ROWNAMES);
  RLSBLK(tpo, &tpo->ROWNSTART);
  RLSBLK(tpo, &tpo->ROWNDIM);
  RLSBLK(tpo, &tpo->ROWDOMBLK);
  tpo->ROWNCAP = tpo->ROWDOMCNT = tpo->ROWDOMCAP = 0;
  releaseNames(tpo, tpo->SUBNAMES);
  releaseNames(tpo, tpo->SOSNAMES);
  releaseNames(tpo, tpo->DSTNAMES);
  releaseNames(tpo, tpo->BNDNAMES);
}

void releaseSolverBlocks(TPOTYPE *tpo) {
  releaseAll(tpo, tpo->EXRUNBLK);
  zeroAll(tpo->EXRUNCNT);
  releaseAll(tpo, tpo->SLVBLK);
  RLSBLK(tpo, &tpo->VRNGLOBLK);
  RLSBLK(tpo, &tpo->VRNGUPBLK);
  RLSBLK(tpo, &tpo->RRNGLOBLK);
  RLSBLK(tpo, &tpo->RRNGUPBLK);
  RLSBLK(tpo, &tpo->NONUNIQBLK);
  tpo->NNONUNIQ = 0;
}

// The run-time input lists that the compiler filled and no caller has asked yet.
void releaseRunTimeInputLists(TPOTYPE *tpo) {
  RLSBLK(tpo, &tpo->RTDATABLK);
  tpo->NRTDATA = 0;
  RLSBLK(tpo, &tpo->RTSTARTBLK);
  tpo->NRTSTART = 0;
}

// The stochastic declarations (the per-variable stage words go with the per-variable family).
void releaseStochasticTables(TPOTYPE *tpo) {
  for (int32_t *blk :
       {&tpo->ROWSTGBLK, &tpo->ROWSTGMARK, &tpo->SPDATBLK, &tpo->SPTABPOS, &tpo->SPDSTPOS,
        &tpo->SPCORBLK, &tpo->SPSAMPBLK, &tpo->SPINSTBLK, &tpo->SCENBLK, &tpo->SCENOUTBLK}) {
    RLSBLK(tpo, blk);
  }
  // The assignment replaces the whole stochastic part of the record, including block numbers kept
  // in it. The releases must therefore come first: a number overwritten while its block is live
  // could no longer be used to release it.
  static_cast<TpoStochastic &>(*tpo) = TpoStochastic{};
}

}  // namespace

void releaseOutputItems(TPOTYPE *tpo) {
  RLSBLK(tpo, &tpo->OUTITEMBLK);
  RLSBLK(tpo, &tpo->OUTNUMBLK);
  RLSBLK(tpo, &tpo->OUTTEXTBLK);
  tpo->OUTITEMCNT = tpo->OUTITEMCAP = 0;
  tpo->OUTNUMCNT = tpo->OUTNUMCAP = 0;
  tpo->OUTTEXTLEN = tpo->OUTTEXTCAP = 0;
}

// Only what generation and solving produced is dropped; the compiled tables such as sets, names
// and NVARS stay, so the model can be generated again without compiling.
void RLSMOD(TPOTYPE *tpo) {
  forgetSolution(tpo);
  zeroGeneratedCounts(tpo);
  zeroAll(tpo->GENHDRCNT);
  releaseAll(tpo, tpo->GENRUNBLK);
  zeroAll(tpo->GENRUNCNT);
  releaseAll(tpo, tpo->EXSOLBLK, 1, 2);
  releaseAll(tpo, tpo->EXSOLBLK, 3, 5);
  zeroAll(tpo->EXSOLCNT);
  // PULLBLK is split around GENHDRBLK, which fixes the order in which the blocks are given back;
  // one loop over the whole array would change that order.
  releaseAll(tpo, tpo->PULLBLK, 1, 8);
  releaseAll(tpo, tpo->GENHDRBLK);
  releaseAll(tpo, tpo->PULLBLK, 9, 10);
  releaseAll(tpo, tpo->EXRUNBLK);
  zeroAll(tpo->EXRUNCNT);
  RLSLPDAT(tpo);
  RLSIDX(tpo);
  releaseSavedGeneration(tpo);
  RLSSOSDATA(tpo);
  zeroAll(tpo->MODSTAT);
  RLSSTOCH(tpo);
}

void RECOVR(WORKAREA *work, TPOTYPE *tpo) {
  // Several families are released again further down, such as the saved generation and GENHDRBLK.
  // What RLSMOD has already released is 0 by then, so the repetition has no effect. LINETAB and
  // TEXTBLK appear nowhere in this sequence, which is how the model text survives.
  RLSMOD(tpo);
  int32_t none = 0;
  int32_t status = 0;
  // VARBLK is called with a count of 0 while NVARS and VARCAP still hold the old sizes; they are
  // cleared further down.
  VARBLK(work, tpo, &none, &status);
  releaseStochasticTables(tpo);
  releaseAll(tpo, tpo->CMPBLK);
  zeroAll(tpo->CMPCNT);
  RLSBLK(tpo, &tpo->SQZBLK);
  zeroAll(tpo->SQZCNT);
  releaseSetTable(work, tpo);
  releaseCompilerTables(tpo);
  releaseGeneratorVarBlocks(tpo);
  tpo->NVARS = 0;
  tpo->VARCAP = 0;
  tpo->NVARTOP = 0;
  tpo->NEXTRAVAR = 0;
  releaseSavedGeneration(tpo);
  releaseRowTables(work, tpo);
  releaseAll(tpo, tpo->GENHDRBLK);
  zeroAll(tpo->GENHDRCNT);
  RLSBLK(tpo, &tpo->MODHDRBLK);
  tpo->MODHDRCNT = 0;
  releaseNamedTables(tpo);
  zeroGeneratedCounts(tpo);
  GENRESET(work, tpo);
  RLSPULL(tpo);
  RLSBLK(tpo, &tpo->ROWTUPBLK);
  tpo->NROWTUP = 0;
  RLSBLK(tpo, &tpo->IDXTAB1BLK);
  tpo->IDXTAB1LEN = 0;
  RLSBLK(tpo, &tpo->IDXTAB2BLK);
  tpo->IDXTAB2LEN = 0;
  // The whole array is released here, whereas RLSMOD names entries 1 to 5.
  releaseAll(tpo, tpo->EXSOLBLK);
  zeroAll(tpo->EXSOLCNT);
  DELETEOUTLINE(work, tpo);
  DELOBJVIEW(work, tpo);
  releaseSolverBlocks(tpo);
  releaseRunTimeInputLists(tpo);
  releaseOutputItems(tpo);
}

// No block is released here, because the numbers refer to a table that is being thrown away.
// Called while that table stays in use, this would leave the blocks allocated with nothing
// pointing to them.
void forgetModelBlocks(TPOTYPE *tpo) {
  tpo->NLINES = 0;
  tpo->LINETAB = 0;
  tpo->TEXTBLK = 0;
  tpo->LINECAP = 0;
  tpo->TEXTCAP = 0;
  endHiddenState(tpo);
  tpo->MODHDRBLK = 0;
  tpo->MODHDRCNT = 0;
  zeroAll(tpo->GENHDRBLK);
  zeroAll(tpo->GENHDRCNT);
  static_cast<TpoModelFamilies &>(*tpo) = TpoModelFamilies{};

  // A fresh record first takes over the values that must outlive the reset and then replaces the
  // whole part. A new field is therefore reset by default; one that has to survive must be copied
  // here.
  TpoCompiler kept_compiler{};
  kept_compiler.SCANMODE = tpo->SCANMODE;
  kept_compiler.CMPTABCAP = tpo->CMPTABCAP;
  static_cast<TpoCompiler &>(*tpo) = kept_compiler;

  TpoGenerator kept_generator{};
  kept_generator.VARNAMEW = tpo->VARNAMEW;
  kept_generator.ROWNAMEW = tpo->ROWNAMEW;
  // The heap arrays do not live in the block table. Their pointers are carried over so that
  // RLSLPDAT can still free them; with the plain reset they would leak.
  for (int32_t k = 1; k <= kLpDatArrays; ++k) kept_generator.LPDATHEAP[k] = tpo->LPDATHEAP[k];
  kept_generator.STOCIND = -1;
  static_cast<TpoGenerator &>(*tpo) = kept_generator;
  static_cast<TpoOutline &>(*tpo) = TpoOutline{};
  // Set after the reset, so that the field has the same value that DELETEOUTLINE leaves.
  tpo->OUTLCUR = -1;

  static_cast<TpoInterpreter &>(*tpo) = TpoInterpreter{};
  static_cast<TpoCalc &>(*tpo) = TpoCalc{};
  zeroAll(tpo->EXSOLBLK);
  zeroAll(tpo->EXSOLCNT);
  tpo->IDXHIGH = -1;
  static_cast<TpoStochastic &>(*tpo) = TpoStochastic{};
  static_cast<TpoModelIO &>(*tpo) = TpoModelIO{};
  tpo->VRNGLOBLK = tpo->VRNGUPBLK = tpo->RRNGLOBLK = tpo->RRNGUPBLK = 0;
  tpo->NONUNIQBLK = 0;
  tpo->NNONUNIQ = 0;
  zeroAll(tpo->SLVBLK);
  zeroAll(tpo->REQPARMBLK);
  tpo->REQAPIBLK = 0;
  // Only the block number of each entry is cleared; the rest of the file table stays, so open
  // files are not affected.
  for (int32_t k = 1; k <= kFileTableCap; ++k) tpo->FILES.ENTRY[k].SAVEBLK = 0;
  tpo->APIBLK = 0;
  tpo->APICOUNT = 0;
  tpo->RTDATABLK = tpo->RTSTARTBLK = 0;
  tpo->NRTDATA = tpo->NRTSTART = 0;
}

void RLSLPDAT(TPOTYPE *tpo) {
  for (int32_t k = 1; k <= kLpDatArrays; ++k) {
    // Both the heap pointer and the block number of array k are given back, so it does not matter
    // here which of them is in use.
    RLSHEAP(&tpo->LPDATHEAP[k]);
    RLSBLK(tpo, &tpo->LPDATBLK[k]);
    tpo->LPDATCNT[k] = 0;
  }
  tpo->SCLNUMCAP = 0;
  tpo->SCLNUMBASE = 0;
  tpo->SCLCODECAP = 0;
}

void GENRESET(WORKAREA *, TPOTYPE *tpo) {
  zeroAll(tpo->GENCNT);
  releaseAll(tpo, tpo->GENBLK);
}

void RLSIDX(TPOTYPE *tpo) {
  releaseAll(tpo, tpo->VARIDXBLK);
  releaseAll(tpo, tpo->ROWIDXBLK);
  tpo->IDXHIGH = -1;
  // Minus BIGNUM marks a value as undefined; 0 would be a possible objective value.
  for (int32_t k = 1; k <= kSolObjValues; ++k) tpo->SOLOBJ[k] = -tpo->BIGNUM;
}

void RLSPULL(TPOTYPE *tpo) {
  releaseAll(tpo, tpo->PULLBLK);
  zeroAll(tpo->PULLCNT);
}

void RLSSOSDATA(TPOTYPE *tpo) {
  for (int32_t *blk : {&tpo->SOSTYPEBLK, &tpo->SOSCARDBLK, &tpo->SOSBEGBLK, &tpo->SOSCOLBLK}) {
    RLSBLK(tpo, blk);
  }
}

// No block is released, so RLSMOD can call this and the compiled stochastic declarations remain
// for the next generation.
void RLSSTOCH(TPOTYPE *tpo) {
  tpo->STOCIND = -1;
  tpo->SPNSCEN = 0;
  tpo->SPFAILSCEN = 0;
  zeroAll(tpo->DETEQSTAT);
  for (int32_t k = 1; k <= kSpResults; ++k) tpo->SPRESULT[k] = -tpo->BIGNUM;
}

void RLSSTOCDECL(TPOTYPE *tpo) {
  // releaseStochasticTables leaves out the stage words of the variables and the two name tables,
  // which RECOVR handles with the variable blocks and the named tables. Here they have to be
  // released separately.
  RLSBLK(tpo, &tpo->VARSTGBLK);
  RLSBLK(tpo, &tpo->VARSTGMARK);
  releaseNames(tpo, tpo->DSTNAMES);
  releaseNames(tpo, tpo->BNDNAMES);
  releaseStochasticTables(tpo);
  // This comes last so that its marks, such as minus BIGNUM for the results, stand over whatever
  // releaseStochasticTables has assigned to the stochastic part.
  RLSSTOCH(tpo);
}

void forgetSolution(TPOTYPE *tpo) {
  // Clearing the counts is enough to make the solution unavailable; no block is touched.
  tpo->NSOLVARS = 0;
  tpo->NSOLROWS = 0;
  tpo->SOLINDIC = 0;
}

void CLRSOLSTAT(TPOTYPE *tpo) {
  // The counts of held variables and rows are not changed here; forgetSolution clears those.
  for (int32_t k = 1; k <= kSolObjValues; ++k) {
    tpo->SOLOBJ[k] = -tpo->BIGNUM;
    tpo->GENOBJ[k] = -tpo->BIGNUM;
  }
  zeroAll(tpo->SOLCNT);
  tpo->ITERS = 0;
  tpo->SOLINDIC = 0;
  tpo->NEXTBEST = 0;
  int32_t *progress = tpo->SOLVPROGI;
  // The entries are named one by one because the same array also holds counts that must keep their
  // values; a loop over the whole array would wipe them.
  for (int32_t k :
       {kProgStatus, kProgForceRefresh, kProgSolverKind, kProgIterations, kProgInterrupt,
        kProgRefreshKind, kProgSkip, kProgReserved14, kProgModelClass, kProgReserved16}) {
    progress[k] = 0;
  }
  progress[kProgSteps] = -1;
  progress[kProgActive] = -1;
  double *values = tpo->SOLVPROGD;
  for (int32_t k :
       {kProgInfeasibility, kProgObjective, kProgBound, kProgBestObjective, kProgDblReserved6}) {
    values[k] = -tpo->BIGNUM;
  }
  values[kProgGenPercent] = 0.0;
}
