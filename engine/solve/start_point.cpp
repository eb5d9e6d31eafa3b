// The start point and the branching priorities (see start_point.h).
#include "engine/solve/start_point.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/model_tables.h"
#include "engine/core/solver_calls.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"

namespace {

// Hands the solver two optional arrays with one entry per solver column: PASSSTART the start
// values, PASSPRIO the branching priorities. Both ask the model for its column count, take a work
// block of that size, fill it by mapping engine variables to columns through columnOf, load it and
// release the block. They report through `status`, and a library failure recorded here also leaves
// the function's name in MSGTEXT and its code in MSGINT[1].
void recordFailure(TPOTYPE *tpo, std::string_view function, int32_t code, int32_t *status) {
  std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
  std::memcpy(tpo->MSGTEXT, function.data(), function.size());
  tpo->MSGINT[1] = code;
  *status = kStartLibraryError;
}

// The solver model's column count; false (with the failing function recorded) when it cannot
// be read.
bool readColumnCount(TPOTYPE *tpo, int32_t *columns, int32_t *status) {
  int32_t rows = 0;
  const int32_t code = ZKgetDimensionsZ(&tpo->SOLVMODEL, columns, &rows, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  if (code == 0) return true;
  recordFailure(tpo, "ZKgetDimensions", code, status);
  return false;
}

// Solver column of engine variable j, 0 when it has none.
int32_t columnOf(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  const int32_t column = blockIntAt(work, tpo, tpo->GENPOSBLK, j) - tpo->GENOFFSET;
  // With GENOFFSET 10, position 13 is column 3, while position 10 falls to 0 and means no column;
  // callers skip such variables.
  return column >= 1 && column <= tpo->NGENCOLS ? column : 0;
}

double *doublesOf(WORKAREA *work, const TPOTYPE *tpo, int32_t blk) {
  return reinterpret_cast<double *>(blkBytes(work, tpo, blk));
}

int32_t *intsOf(WORKAREA *work, const TPOTYPE *tpo, int32_t blk) {
  return reinterpret_cast<int32_t *>(blkBytes(work, tpo, blk));
}

void tracePoint(TPOTYPE *tpo, int32_t column, double value) {
  std::string line = " PASSING POINT: ";
  appendListInteger(line, column);
  appendListReal(line, value);
  outputLine(tpo, tpo->OUTUNIT, line);
}

}  // namespace

void PASSSTART(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  *status = kStartDone;
  // A model that is linear and continuous is left without a start point, and that counts as done.
  if (tpo->NGENNLROWS <= 0 && tpo->NGENINT <= 0) return;
  int32_t columns = 0;
  if (!readColumnCount(tpo, &columns, status) || columns < 1) return;
  int32_t blk = 0;
  int32_t count = columns;
  if (setBlock(work, tpo, kTypeDouble, count, &blk) != kBlkGranted) {
    RLSBLK(tpo, &blk);
    *status = kStartNoMemory;
    return;
  }
  // With SCLDUMMY 1 the final column is set apart: of 8 columns, 1 to 7 can take variable values
  // and column 8 is set to 0.
  const int32_t last = tpo->SCLDUMMY == 1 ? columns - 1 : columns;
  // Columns up to `last` that no engine variable maps to keep this value; the loop below
  // overwrites the others.
  for (int32_t c = 1; c <= columns; ++c) putBlkDbl(work, tpo, blk, c, kAddedColumnStart);
  for (int32_t j = 1; j <= tpo->NVARS; ++j) {
    const int32_t c = columnOf(work, tpo, j);
    if (c >= 1 && c <= last) putBlkDbl(work, tpo, blk, c, blockDblAt(work, tpo, tpo->VARPRIMAL, j));
  }
  if (last < columns) putBlkDbl(work, tpo, blk, columns, 0.0);
  if (tpo->TRACELVL > 0) {
    for (int32_t c = 1; c <= last; ++c) tracePoint(tpo, c, getBlkDbl(work, tpo, blk, c));
  }
  ZKloadVarStartPointZ(&tpo->SOLVMODEL, doublesOf(work, tpo, blk));
  RLSBLK(tpo, &blk);
}

void priorityArray(const WORKAREA *work, const TPOTYPE *tpo, int32_t columns, int32_t *priorities) {
  std::fill(priorities, priorities + columns, 0);
  const int32_t list = tpo->EXTABBLK[kPriorityList];
  for (int32_t k = 1; k <= tpo->EXTABCNT[kPriorityList]; ++k) {
    // The list holds pairs, the variable at 2k - 1 and its priority at 2k, so entry 3 sits at 5
    // and 6. A variable listed twice ends with the later priority.
    const int32_t c = columnOf(work, tpo, blockIntAt(work, tpo, list, 2 * k - 1));
    if (c >= 1 && c <= columns) priorities[c - 1] = blockIntAt(work, tpo, list, 2 * k);
  }
}

void PASSPRIO(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  *status = kStartDone;
  const int32_t entries = tpo->EXTABCNT[kPriorityList];
  if (entries <= 0) return;
  int32_t columns = 0;
  if (!readColumnCount(tpo, &columns, status) || columns < 1) return;
  int32_t blk = 0;
  int32_t count = columns;
  if (setBlock(work, tpo, kTypeInt, count, &blk) != kBlkGranted) {
    RLSBLK(tpo, &blk);
    *status = kStartNoMemory;
    return;
  }
  priorityArray(work, tpo, columns, intsOf(work, tpo, blk));
  const int32_t code = ZKloadVarPrioritiesZ(&tpo->SOLVMODEL, intsOf(work, tpo, blk));
  // Only records the failure, so the release below runs on both paths.
  if (code != 0) recordFailure(tpo, "ZKloadVarPriorities", code, status);
  RLSBLK(tpo, &blk);
}
