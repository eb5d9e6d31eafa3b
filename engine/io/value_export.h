// Value export: the member names of a set as text, and the values of a named model object,
// selected by a value code, written to the caller's memory through the host (PTROUT, the
// @POINTER output) or into a work-memory block of doubles (BLKOUT).
//
// Value codes (ExportCode): 0/4 primal value, 1/5 reduced cost, 2/6 and 3/7 lower and upper
// range value of variables (attributes and individually named variables); 8 slack, 9 dual
// price, 10 and 11 lower and upper range of the rows of a row family; and the single values
// -1 engine status code, -2 iteration count, -3 seconds elapsed, -4 objective bound (the last
// two for PTROUT only). A variable code given with a row family or a row code given with a
// variable is an unknown name for that code (message 102).
//
// Statuses (ExportStatus): 0 done, 2 unknown name or refused pointer write, 3 out of memory,
// 4 no dual values, 5 ranges asked for substituted rows, 6 more than 32 indices, 7 no range
// values. Each failure shows its message; nothing is written when a message was shown, and
// every temporary block is released on every path.
#ifndef ENGINE_IO_VALUE_EXPORT_H
#define ENGINE_IO_VALUE_EXPORT_H

#include <cstdint>

#include "engine/core/tpotype.h"

enum ExportCode : int32_t {
  kExportObjBound = -4,
  kExportElapsed = -3,
  kExportIterations = -2,
  kExportStatus = -1,
  kExportPrimal = 0,
  kExportReducedCost = 1,
  kExportVarLower = 2,
  kExportVarUpper = 3,
  kExportSlack = 8,
  kExportDual = 9,
  kExportRowLower = 10,
  kExportRowUpper = 11,
};

enum ExportStatus : int32_t {
  kExportDone = 0,
  kExportUnknown = 2,
  kExportNoMemory = 3,
  kExportNoDuals = 4,
  kExportSubstituted = 5,
  kExportTooManyIdx = 6,
  kExportNoRanges = 7,
};

// The single value of codes -1 to -4 after the last solve: the engine status code, the
// iteration count, the seconds elapsed, the objective bound.
double specialValue(TPOTYPE *tpo, int32_t code);

// Width of the name argument of PTROUT and BLKOUT.
inline constexpr int32_t kExportNameWidth = 32;

// Statuses of SETNAMES.
enum SetNamesStatus : int32_t { kSetNamesDone = 0, kSetNamesNoMemory = 1, kSetNamesNoSet = 2 };

// The member names of set *k as text in the character block *text_blk (new when 0, else
// resized): for a primitive set each member name followed by a line feed; for a derived set of
// w parent sets, for each member its w component names, each followed by a line feed. A NUL
// ends the text; *length counts it and the block is shrunk to it. The block belongs to the
// caller on every status.
void SETNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *text_blk, int32_t *length,
              int32_t *status);

// Writes the values that *code selects of the object named by name (32 characters, ended early
// by a NUL) to the host's pointer *pointer with PUTPTRVALS. A refused write shows message 107.
void PTROUT(WORKAREA *work, TPOTYPE *tpo, const int32_t *pointer, const char *name,
            const int32_t *code, int32_t *status);

// Writes the same values into the block of doubles *blk (capacity *capacity; new when 0, grown
// as needed): element n at position *offset + (n - 1) * *stride, or a single value at *offset.
// *last is the last position written (*offset - *stride when the object has no elements).
// Offsets and strides below 1 write nothing (status 2).
void BLKOUT(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, int32_t *capacity, const char *name,
            const int32_t *code, const int32_t *offset, const int32_t *stride, int32_t *last,
            int32_t *status);

#endif
