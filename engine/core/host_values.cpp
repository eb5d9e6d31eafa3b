// LINKTOTARP (see host_values.h).
#include "engine/core/host_values.h"

#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/standin_services.h"

namespace {

constexpr int32_t kSet = 1;
constexpr int32_t kNarrowestWidth = 64;
constexpr int64_t kWordsPerGiga = int64_t{1} << 30;

// The working values of engine parameters by code.
struct IntParameter {
  int32_t code;
  int32_t TpoParmWork::*field;
};
struct RealParameter {
  int32_t code;
  double TpoParmWork::*field;
};

constexpr IntParameter kIntParameters[] = {
    {1, &TpoParmWork::TERSEO},  {3, &TpoParmWork::HURDLEFLAG}, {24, &TpoParmWork::LENPAG},
    {34, &TpoParmWork::OROUTE}, {35, &TpoParmWork::STAWIN},    {36, &TpoParmWork::WNLINE},
    {37, &TpoParmWork::WNTRIM}, {38, &TpoParmWork::ITRLIM},    {39, &TpoParmWork::TIMLIM},
    {41, &TpoParmWork::ERRDLG}, {60, &TpoParmWork::SCLRLM},    {62, &TpoParmWork::SCLRDL},
    {63, &TpoParmWork::PRNCLR}, {66, &TpoParmWork::MXMEMB},    {73, &TpoParmWork::LNRISE},
    {78, &TpoParmWork::MREGEN},
};
constexpr RealParameter kRealParameters[] = {
    {2, &TpoParmWork::IPTOLR},  {4, &TpoParmWork::HURDLEVAL}, {17, &TpoParmWork::ILFTOL},
    {18, &TpoParmWork::FLFTOL}, {19, &TpoParmWork::INFTOL},   {20, &TpoParmWork::FNFTOL},
    {23, &TpoParmWork::RELINT}, {64, &TpoParmWork::CUTOFF},
};

int32_t lowWord(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int64_t blockStart(const TPOTYPE *tpo, int32_t blk) {
  return blk >= 1 && blk <= kSlotMax ? tpo->BLK.BLKSTART[blk] : 0;
}

int32_t objectiveSense(const WORKAREA *work, const TPOTYPE *tpo) {
  if (tpo->OBJROW <= 0) return 0;
  return blockIntAt(work, tpo, tpo->ROWIBLK[kRowSense], tpo->OBJROW) / 2;
}

// The value of a read-only code that gets in every direction (false for other codes).
bool readAlways(const TPOTYPE *tpo, int32_t code, int32_t *value) {
  const int64_t in_use = tpo->BLK.MEMTOTAL - tpo->BLK.MEMFREE;
  switch (code) {
    case 10:
      *value = static_cast<int32_t>(in_use % kWordsPerGiga);
      return true;
    case 11:
      *value = lowWord(tpo->BLK.MEMTOTAL);
      return true;
    case 69:
      *value = tpo->NGENNLVARS > 0 && tpo->GLOBAL >= 1 ? 1 : 0;
      return true;
    case 75:
      *value = lowWord(tpo->BLK.MEMTOTAL / (int64_t{1} << 20) * 4);
      return true;
    case 80:
      *value = static_cast<int32_t>(in_use / kWordsPerGiga);
      return true;
    default:
      return false;
  }
}

// The value of a code that is got for any direction but 1 and never set here.
bool readOnly(const WORKAREA *work, const TPOTYPE *tpo, int32_t code, int32_t *value) {
  switch (code) {
    case 5:
      *value = tpo->NLINES;
      return true;
    case 6:
      *value = tpo->NMODROWS;
      return true;
    case 7:
      *value = tpo->NMODVARS;
      return true;
    case 8:
      *value = tpo->NGENINT;
      return true;
    case 14:
      *value = tpo->TERMUNIT;
      return true;
    case 15:
      *value = lowWord(tpo->INUNIT);
      return true;
    case 21:
      *value = lowWord(blockStart(tpo, tpo->LINETAB));
      return true;
    case 22:
      *value = lowWord(blockStart(tpo, tpo->TEXTBLK));
      return true;
    case 26:
      *value = tpo->HIDDEN;
      return true;
    case 27:
      *value = tpo->OBJROW;
      return true;
    case 28:
      *value = tpo->NGENCOLS;
      return true;
    case 31:
      *value = tpo->SCLNAMES.COUNT;
      return true;
    case 32:
      *value = tpo->NATTR;
      return true;
    case 33:
      *value = tpo->ROWNAMES.COUNT;
      return true;
    case 40:
      *value = tpo->NGENNLROWS;
      return true;
    case 42:
      *value = lowWord(tpo->OUTUNIT);
      return true;
    case 43:
      *value = lowWord(tpo->SCRUNIT);
      return true;
    case 51:
      *value = tpo->GENOFFSET;
      return true;
    case 52:
      *value = tpo->PULLBLK[1];
      return true;
    case 53:
      *value = tpo->PULLBLK[2];
      return true;
    case 54:
      *value = tpo->PULLBLK[3];
      return true;
    case 61:
      *value = tpo->NFIXNONUNIQ;
      return true;
    case 65:
      *value = objectiveSense(work, tpo);
      return true;
    case 67:
      *value = tpo->NGENVARS;
      return true;
    case 68:
      *value = tpo->NGENCONS;
      return true;
    case 76:
      *value = tpo->CMDWIDTH;
      return true;
    case 77:
      *value = tpo->NSETS;
      return true;
    case 79:
      *value = tpo->NEXTBEST;
      return true;
    default:
      return false;
  }
}

// The engine fields that a host may set, with their own rules.
int32_t *settableField(TPOTYPE *tpo, int32_t code) {
  switch (code) {
    case 16:
      return &tpo->LINLEN;
    case 25:
      return &tpo->SOLVSTAT;
    case 29:
      return &tpo->TRACELVL;
    case 72:
      return &tpo->ROWSYNTAX;
    case 81:
      return &tpo->OUTOFF;
    default:
      break;
  }
  for (const IntParameter &p : kIntParameters) {
    if (p.code == code) return &(tpo->*p.field);
  }
  return nullptr;
}

double *realField(TPOTYPE *tpo, int32_t code) {
  for (const RealParameter &p : kRealParameters) {
    if (p.code == code) return &(tpo->*p.field);
  }
  return nullptr;
}

void setField(TPOTYPE *tpo, int32_t code, int32_t *field, int32_t value) {
  if (code == 72) {
    SETSYNTAX(tpo, &value);
  } else if (code != 16 || (value >= kNarrowestWidth && value <= tpo->CMDWIDTH)) {
    *field = value;
  }
}

}  // namespace

int32_t LINKTOTARP(WORKAREA *work, TPOTYPE *tpo, const int32_t *direction, const int32_t *code,
                   double *dvalue, int32_t *ivalue) {
  const bool set = *direction == kSet;
  int32_t value = 0;
  if (double *real = realField(tpo, *code)) {
    if (set) {
      *real = *dvalue;
    } else {
      *dvalue = *real;
    }
  } else if (int32_t *field = settableField(tpo, *code)) {
    if (set) {
      setField(tpo, *code, field, *ivalue);
    } else {
      *ivalue = *field;
    }
  } else if (readAlways(tpo, *code, &value)) {
    *ivalue = value;
  } else if (*code == 30) {
    if (*direction == 0) *ivalue = tpo->NLINES >= 1 ? modelTextLength(work, tpo) : 0;
  } else if (readOnly(work, tpo, *code, &value)) {
    if (!set) *ivalue = value;
  } else if (*direction == 0) {
    *ivalue = -1;
    *dvalue = -1.0;
  }
  return 0;
}
