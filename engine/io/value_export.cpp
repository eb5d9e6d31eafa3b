// Set member names and value export (see value_export.h).
#include "engine/io/value_export.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/engine_clock.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/io/solution_values.h"

namespace {

constexpr int32_t kMsgNoMemory = 0;
constexpr int32_t kMsgUnknownObject = 102;
constexpr int32_t kMsgBadPointer = 107;
constexpr int32_t kMsgNoDuals = 140;
constexpr int32_t kMsgSubstituted = 141;
constexpr int32_t kMsgTooManyIndices = 142;
constexpr int32_t kMsgNoRanges = 184;
constexpr int32_t kObjBoundEntry = 3;  // SOLVPROGD entry of the objective bound
constexpr int32_t kFixedClass = 4;     // class codes from here on: fixed variables

// ---- Set member names ----

// Makes room for `needed` characters in the text block: it grows to the larger of 1024 and
// twice the need. False when the memory ran out.
bool roomForText(WORKAREA *work, TPOTYPE *tpo, int32_t *text_blk, int64_t needed,
                 int64_t *capacity) {
  // Growing to twice the need keeps resizes rare as the text gets longer: a need of 10 takes 1024,
  // a need of 1500 takes 3000. The size is formed in 64 bits and refused above MAXINT before it is
  // narrowed.
  if (needed <= *capacity) return true;
  const int64_t wanted = std::max<int64_t>(1024, 2 * needed);
  if (wanted > MAXINT) return false;
  int32_t count = static_cast<int32_t>(wanted);
  if (setBlock(work, tpo, kTypeChar, count, text_blk) != kBlkGranted) return false;
  *capacity = wanted;
  return true;
}

// ---- Value export ----

bool isVariableCode(int32_t code) {
  // Codes 4 to 7 select the same values as 0 to 3; variableValue folds the two groups together
  // with code % 4.
  return code >= kExportPrimal && code <= 7;
}
bool isRowCode(int32_t code) {
  return code >= kExportSlack && code <= kExportRowUpper;
}
bool needsDuals(int32_t code) {
  return code == kExportReducedCost || code == 5 || code == kExportDual;
}
bool needsRanges(int32_t code) {
  return code == kExportVarLower || code == kExportVarUpper || code == 6 || code == 7 ||
         code == kExportRowLower || code == kExportRowUpper;
}
bool isRowRangeCode(int32_t code) {
  return code == kExportRowLower || code == kExportRowUpper;
}

// Copies the name (32 characters, or up to a NUL) into the blank command line, where the
// messages find it.
void nameIntoCommandLine(TPOTYPE *tpo, const char *name) {
  std::memset(tpo->CMDLINE, ' ', sizeof tpo->CMDLINE);
  // The name need not end in a NUL: the copy stops at 32 characters, and the blanks set before
  // stand behind it.
  for (int32_t i = 0; i < kExportNameWidth && name[i] != '\0'; ++i) tpo->CMDLINE[i] = name[i];
}

int32_t fail(TPOTYPE *tpo, int32_t message, int32_t status) {
  showMessage(tpo, message);
  return status;
}

// The elements a value code selects of one named object: `count` variables from `first_var`
// in steps of `var_step`, or the gathered rows of a row family.
struct ExportSource {
  explicit ExportSource(TPOTYPE *tpo) : rows(tpo) {}
  bool is_rows = false;
  int32_t count = 0;
  int64_t first_var = 0;
  int32_t var_step = 1;
  bool substituted = false;
  // Its destructor releases the gathered blocks on every way out of writeObjectValues, failed
  // checks included.
  RowList rows;
};

int32_t findRows(WORKAREA *work, TPOTYPE *tpo, int32_t family, ExportSource &src) {
  src.is_rows = true;
  switch (src.rows.gather(work, family)) {
    case kRowListNoFamily:
      return fail(tpo, kMsgUnknownObject, kExportUnknown);
    case kRowListNoMemory:
      return fail(tpo, kMsgNoMemory, kExportNoMemory);
    case kRowListTooManyIdx:
      return fail(tpo, kMsgTooManyIndices, kExportTooManyIdx);
    // This is not a failure yet: slacks and dual prices of such a family can still be exported,
    // and findSource refuses only the range codes 10 and 11.
    case kRowListSubstituted:
      src.substituted = true;
      break;
    default:
      break;
  }
  src.count = src.rows.count;
  return kExportDone;
}

// Finds the object named in CMDLINE and checks that the code applies to it and that the
// values it needs exist.
int32_t findSource(WORKAREA *work, TPOTYPE *tpo, int32_t code, ExportSource &src) {
  int32_t kind = 0;
  int32_t index = 0;
  FNDSYM(work, tpo, tpo->CMDLINE, &kind, &index);
  int32_t status = kExportDone;
  if (isVariableCode(code) && kind == kSymAttribute) {
    // The variables of a set's attributes lie member by member, so one attribute's values are
    // spaced by the set's attribute count: with 3 attributes and a first variable of 10, the
    // members stand at 10, 13 and 16.
    const int32_t g = attributeSet(work, tpo, index);
    src.count = setMembers(work, tpo, g);
    src.first_var = attributeVariable(work, tpo, g, index, 1);
    src.var_step = setAttributes(work, tpo, g);
  } else if (isVariableCode(code) && kind == kSymScalar) {
    src.count = 1;
    src.first_var = index;
  } else if (isRowCode(code) && kind == kSymRowName) {
    status = findRows(work, tpo, index, src);
  } else {
    status = fail(tpo, kMsgUnknownObject, kExportUnknown);
  }
  if (status != kExportDone) return status;
  if (needsDuals(code) && tpo->SOLINDIC <= 0) return fail(tpo, kMsgNoDuals, kExportNoDuals);
  if (needsRanges(code) && tpo->SOLINDIC != 2) return fail(tpo, kMsgNoRanges, kExportNoRanges);
  if (isRowRangeCode(code) && src.substituted) {
    return fail(tpo, kMsgSubstituted, kExportSubstituted);
  }
  return kExportDone;
}

double variableRange(const WORKAREA *work, const TPOTYPE *tpo, int32_t j, int32_t table) {
  // Class codes from 4 on are answered without a lookup in the range table; other variables are
  // found there by their generated column, counted from GENOFFSET.
  if (blockIntAt(work, tpo, tpo->GENCLSBLK, j) >= kFixedClass) return kRangeInfinity;
  const int32_t column = blockIntAt(work, tpo, tpo->GENPOSBLK, j) - tpo->GENOFFSET;
  return blockDblAt(work, tpo, table, column);
}

double variableValue(const WORKAREA *work, const TPOTYPE *tpo, int32_t code, int32_t j) {
  double primal = 0.0;
  double reduced_cost = 0.0;
  // The values are fetched with flag 0, since sourceValue applies the zero tolerance to each
  // result, ranges included.
  const int32_t raw = 0;
  // Only the variable codes 0 to 7 arrive here: 6 % 4 is 2, the lower range, and 7 % 4 is 3, which
  // lands in the default.
  switch (code % 4) {
    case kExportPrimal:
      GETVSOL(work, tpo, &j, &primal, &reduced_cost, &raw);
      return primal;
    case kExportReducedCost:
      GETVSOL(work, tpo, &j, &primal, &reduced_cost, &raw);
      return reduced_cost;
    case kExportVarLower:
      return variableRange(work, tpo, j, tpo->VRNGLOBLK);
    default:
      return variableRange(work, tpo, j, tpo->VRNGUPBLK);
  }
}

// Value n (one-based) of the source, through ZEROTINY.
double sourceValue(const WORKAREA *work, const TPOTYPE *tpo, int32_t code, const ExportSource &src,
                   int32_t n) {
  double value = 0.0;
  if (src.is_rows) {
    // The blocks are listed in the order of the row codes, so code 10 gives index 2, the lower
    // ranges.
    const int32_t blocks[4] = {src.rows.slacks, src.rows.duals, src.rows.lower, src.rows.upper};
    value = blockDblAt(work, tpo, blocks[code - kExportSlack], n);
  } else {
    const int64_t j = src.first_var + int64_t{n - 1} * src.var_step;
    value = variableValue(work, tpo, code, static_cast<int32_t>(j));
  }
  ZEROTINY(tpo, &value);
  return value;
}

// Makes the block of doubles hold at least `needed` entries, growing it to `grown`. Status.
int32_t reserveDoubles(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, int32_t *capacity,
                       int64_t needed, int64_t grown) {
  // A block number of 0 gets a new block even when the caller's capacity claims enough room.
  if (needed <= *capacity && *blk != 0) return kExportDone;
  if (grown > MAXINT) return fail(tpo, kMsgNoMemory, kExportNoMemory);
  int32_t count = static_cast<int32_t>(grown);
  if (setBlock(work, tpo, kTypeDouble, count, blk) != kBlkGranted) {
    return fail(tpo, kMsgNoMemory, kExportNoMemory);
  }
  *capacity = count;
  return kExportDone;
}

// Writes the selected values of the object named in CMDLINE into the block.
int32_t writeObjectValues(WORKAREA *work, TPOTYPE *tpo, int32_t code, int32_t *blk,
                          int32_t *capacity, int32_t offset, int32_t stride, int32_t *last) {
  ExportSource src(tpo);
  int32_t status = findSource(work, tpo, code, src);
  if (status != kExportDone) return status;
  // With no elements this is offset - stride, so 0 for offset 1 and stride 1. With 4 elements,
  // offset 5 and stride 3 it is 14, and a block that must grow gets 273 entries. For a filled
  // block, either its capacity or the MAXINT test in reserveDoubles keeps the position within 32
  // bits.
  const int64_t last_pos = offset + int64_t{src.count - 1} * stride;
  if (src.count > 0) {
    status = reserveDoubles(work, tpo, blk, capacity, last_pos,
                            int64_t{src.count} * stride + offset + 256);
    if (status != kExportDone) return status;
  }
  for (int32_t n = 1; n <= src.count; ++n) {
    putBlkDbl(work, tpo, *blk, offset + int64_t{n - 1} * stride,
              sourceValue(work, tpo, code, src, n));
  }
  *last = static_cast<int32_t>(last_pos);
  return kExportDone;
}

// A block of the work memory that lives for one call.
struct TempBlock {
  TPOTYPE *tpo;
  int32_t blk = 0;
  int32_t capacity = 0;
  explicit TempBlock(TPOTYPE *state) : tpo(state) {}
  TempBlock(const TempBlock &) = delete;
  TempBlock &operator=(const TempBlock &) = delete;
  ~TempBlock() { RLSBLK(tpo, &blk); }
};

int32_t putPointer(TPOTYPE *tpo, int32_t pointer, int32_t count, const double *values) {
  // A positive result means the write was refused; the pointer goes into MSGINT before the message
  // is shown.
  if (PUTPTRVALS(&tpo->HOSTCTX, &pointer, &count, values) > 0) {
    tpo->MSGINT[1] = pointer;
    showMessage(tpo, kMsgBadPointer);
    return kExportUnknown;
  }
  return kExportDone;
}

}  // namespace

double specialValue(TPOTYPE *tpo, int32_t code) {
  switch (code) {
    case kExportStatus: {
      int32_t status_code = 0;
      GETSTAT(tpo, &status_code);
      return status_code;
    }
    case kExportIterations:
      return tpo->ITERS;
    case kExportElapsed:
      return ELAPSD(tpo);
    default:
      // Any code other than the three above yields the objective bound, so callers must pass only
      // -4 to -1.
      return tpo->SOLVPROGD[kObjBoundEntry];
  }
}

void SETNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *text_blk, int32_t *length,
              int32_t *status) {
  *length = 0;
  const int32_t g = *k;
  if (g < 1 || g > tpo->NSETS) {
    *status = kSetNamesNoSet;
    return;
  }
  // A block word is four bytes, so a live block handed in is reused with the room it has;
  // otherwise the capacity starts at 0 and the first name allocates.
  int64_t capacity = isLiveBlock(tpo, *text_blk) ? 4 * blkWords(tpo, *text_blk) : 0;
  int64_t used = 0;
  const int32_t components = std::max(setDimension(work, tpo, g), 1);
  for (int32_t m = 1; m <= setMembers(work, tpo, g); ++m) {
    for (int32_t c = 1; c <= components; ++c) {
      const std::string name = memberComponentName(work, tpo, g, m, c);
      const int64_t n = static_cast<int64_t>(name.size());
      // The 2 covers the line feed and the closing NUL, so after any name the room for the NUL is
      // already there.
      if (!roomForText(work, tpo, text_blk, used + n + 2, &capacity)) {
        *status = kSetNamesNoMemory;
        return;
      }
      // The address is taken after the growth and not kept across it. Here used is a zero-based
      // byte offset, while putBlkChar takes one-based positions: after a two-letter name at the
      // start, the line feed goes to position 3.
      std::memcpy(blkBytes(work, tpo, *text_blk) + used, name.data(), name.size());
      used += n;
      putBlkChar(work, tpo, *text_blk, ++used, '\n');
    }
  }
  // Only a set without members can still need growth here; its text is the NUL alone, with length
  // 1.
  if (!roomForText(work, tpo, text_blk, used + 1, &capacity)) {
    *status = kSetNamesNoMemory;
    return;
  }
  putBlkChar(work, tpo, *text_blk, ++used, '\0');
  int32_t shrunk = static_cast<int32_t>(used);
  setBlock(work, tpo, kTypeChar, shrunk, text_blk);
  *length = shrunk;
  *status = kSetNamesDone;
}

void PTROUT(WORKAREA *work, TPOTYPE *tpo, const int32_t *pointer, const char *name,
            const int32_t *code, int32_t *status) {
  nameIntoCommandLine(tpo, name);
  // These codes belong to the solve and not to an object, so the name is not looked up.
  if (*code >= kExportObjBound && *code <= kExportStatus) {
    const double value = specialValue(tpo, *code);
    *status = putPointer(tpo, *pointer, 1, &value);
    return;
  }
  TempBlock values(tpo);
  // Offset 1 and stride 1 pack the values without gaps, so last equals their number.
  int32_t last = 0;
  *status = writeObjectValues(work, tpo, *code, &values.blk, &values.capacity, 1, 1, &last);
  if (*status != kExportDone) return;
  // An object without elements leaves the block number at 0, with no values to address, so the
  // host gets a count of 0 and the address of this local value.
  const double none = 0.0;
  const double *address =
      (last > 0) ? reinterpret_cast<const double *>(blkBytes(work, tpo, values.blk)) : &none;
  *status = putPointer(tpo, *pointer, last, address);
}

void BLKOUT(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, int32_t *capacity, const char *name,
            const int32_t *code, const int32_t *offset, const int32_t *stride, int32_t *last,
            int32_t *status) {
  nameIntoCommandLine(tpo, name);
  // No message is shown for these; a stride of 0 would put all values on one position, and an
  // offset of 0 lies before the first.
  if (*offset < 1 || *stride < 1) {
    *status = kExportUnknown;
    return;
  }
  // Codes -3 and -4 are not taken here: they go on to findSource, which matches them to no kind of
  // object and answers with the unknown name status.
  if (*code == kExportStatus || *code == kExportIterations) {
    *status = reserveDoubles(work, tpo, blk, capacity, *offset, 2 * int64_t{*offset} + 64);
    if (*status != kExportDone) return;
    putBlkDbl(work, tpo, *blk, *offset, specialValue(tpo, *code));
    *last = *offset;
    return;
  }
  *status = writeObjectValues(work, tpo, *code, blk, capacity, *offset, *stride, last);
}
