// The state defaults and NEWMOD (see engine_init.h).
#include "engine/core/engine_init.h"

#include <cmath>
#include <cstring>

#include "engine/core/engine_clock.h"
#include "engine/core/file_table.h"
#include "engine/core/host_unit.h"
#include "engine/core/model_blocks.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_release.h"
#include "engine/core/workmem.h"

namespace {

void setPrompt(char (&prompt)[2], const char *text) {
  std::memcpy(prompt, text, 2);
}

void initLimits(TPOTYPE *tpo) {
  tpo->BLK.SLOTMAX = kSlotMax;
  tpo->PLATCODE = 14;
  tpo->CMDWIDTH = kCmdWidth;
  tpo->SOLVENV = nullptr;
  tpo->SOLVMODEL = nullptr;
  tpo->FILBUFCAP = kFilBufCap;
  tpo->CMPTABCAP = 48;
  tpo->DBTEXTMAX = kDbTextMax;
  tpo->TAKEMAX = kStackMax;
  tpo->DIVMAX = kStackMax;
}

void initStartStamp(TPOTYPE *tpo) {
  TIMESEC(&tpo->STARTSEC);
  DAYNUM(&tpo->STARTDAY);
  tpo->RUNDAY = tpo->STARTDAY;
  tpo->RUNSTARTMONO = monotonicSeconds();
}

void initTexts(TPOTYPE *tpo) {
  setPrompt(tpo->PROMPTCONT, "? ");
  setPrompt(tpo->PROMPTMAIN, ": ");
  setPrompt(tpo->PROMPTCUR, ": ");
  tpo->COMMENTCHAR = '!';
  tpo->DATAEND = '~';
  tpo->BIGNUM = kBigNum;
  tpo->LNBIG = std::log(kBigNum);
  tpo->WRDDBL = 2;
}

void initModelState(TPOTYPE *tpo) {
  tpo->NLINES = 0;
  tpo->SOLVSTAT = 12;
  tpo->SCANMODE = 11;
  tpo->USERFNADDR = nullptr;
  tpo->VARNAMEW = 32;
  tpo->OUTLCUR = -1;
  tpo->STOCIND = -1;
  for (int32_t k = 1; k <= kSpResults; ++k) tpo->SPRESULT[k] = -tpo->BIGNUM;
}

void initDbTexts(TPOTYPE *tpo) {
  std::memset(tpo->DBUSERID, ' ', kDbTextMax);
  std::memset(tpo->DBPASSWD, ' ', kDbTextMax);
  tpo->DBUSERLEN = 0;
  tpo->DBPASSLEN = 0;
}

void initUnits(TPOTYPE *tpo) {
  tpo->TERMUNIT = 0;
  tpo->SCRUNIT = kTermUnit;
  setPrompt(tpo->PROMPTCUR, ": ");
  tpo->INUNIT = tpo->TERMUNIT;
  tpo->OUTUNIT = tpo->SCRUNIT;
}

void initHostExchange(TPOTYPE *tpo) {
  tpo->XLSESSION = nullptr;
  tpo->HOSTCTX = nullptr;
  CLRSOLSTAT(tpo);
  tpo->CAPTMAX = kCaptMax;
  tpo->CAPTON = 0;
  tpo->CAPTLEN = 0;
}

void initFlags(TPOTYPE *tpo) {
  tpo->HEAPARRAYS = -1;
  tpo->STABLEFLAG = -1;
  tpo->IDXHIGH = -1;
  tpo->DISPSEL = 1;
}

void resetProgress(TPOTYPE *tpo) {
  for (int32_t k = 1; k <= kProgEntries; ++k) {
    tpo->SOLVPROGI[k] = 0;
    tpo->SOLVPROGD[k] = 0.0;
  }
}

}  // namespace

void setStateDefaults(TPOTYPE *tpo) {
  std::memset(static_cast<void *>(tpo), 0, sizeof *tpo);
  initLimits(tpo);
  initStartStamp(tpo);
  tpo->NAMEWIDTH = 8;
  initTexts(tpo);
  initModelState(tpo);
  initDbTexts(tpo);
  tpo->DBUSERID[0] = '\0';
  tpo->DBPASSWD[0] = '\0';
  initUnits(tpo);
  initHostExchange(tpo);
  initFlags(tpo);
  LOADUSERLIB(&tpo->USERLIB, &tpo->USERFNADDR);
  INITFILES(tpo);
}

void NEWMOD(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  tpo->LASTCLOCK = 0;
  RLSBLKTAB(work, tpo);
  tpo->NSETS = 0;
  tpo->NATTR = 0;
  tpo->NVARS = 0;
  tpo->NROWS = 0;
  forgetSolution(tpo);
  tpo->NCALCASG = 0;
  tpo->FORCEGEN = 0;
  tpo->GENFLAGS = 0;
  tpo->NOUTLINE = 0;
  RLSBLK(tpo, &tpo->MODHDRBLK);
  tpo->MODHDRCNT = 0;
  // A title belongs to the model text that gave it: a model without TITLE has none.
  RLSBLK(tpo, &tpo->TITLEBLK);
  tpo->TITLELEN = 0;
  tpo->CMPREADPOS = 1;
  tpo->CMPLEN = 0;
  tpo->SHOWLINE = 0;
  tpo->NTRUNC = 0;
  tpo->CMPRUN = 1;
  tpo->VARNAMEW = 32;
  SETSPC(work, tpo, status);
  if (*status == 0) {
    for (int32_t k = 1; k <= kSetStartBlocks; ++k) putBlkInt(work, tpo, tpo->SETIBLK[k], 1, 1);
  }
  int32_t none = 0;
  int32_t released = 0;
  VARBLK(work, tpo, &none, &released);
  tpo->VARCAP = 0;
  tpo->NVARTOP = 0;
  resetProgress(tpo);
  for (int32_t k = 1; k <= kSolObjValues; ++k) tpo->SOLOBJ[k] = -tpo->BIGNUM;
  tpo->STOPLATCH = 0;
  RLSLPDAT(tpo);
  DELETEOUTLINE(work, tpo);
  GENRESET(work, tpo);
  tpo->IDXHIGH = -1;
  for (int32_t k = 1; k <= 7; ++k) tpo->SOLIVAL[k] = -1;
  tpo->SOLIVAL[8] = -MAXINT;
  for (int32_t k = 1; k <= kSolObjValues; ++k) tpo->GENOBJ[k] = -tpo->BIGNUM;
  tpo->SAVEDGEN = 0;
  RLSBLK(tpo, &tpo->SAVEDGENBLK[1]);
  RLSBLK(tpo, &tpo->SAVEDGENBLK[2]);
}
