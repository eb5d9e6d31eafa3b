// One scalar row of the model as the symbolic run and the fixed-variable solver read it: the
// start of its code in the instruction list (ending with code 0) and its index tuple, the member
// numbers that its @FOR loops had when the statement executor recorded it. loadScalarRow takes
// both from the row tables that the structural analysis fills (the row's code start and the
// member half of its entry in the index-tuple list).
#ifndef ENGINE_INTERPRETER_SCALAR_ROW_H
#define ENGINE_INTERPRETER_SCALAR_ROW_H

#include <cstdint>
#include <vector>

#include "engine/core/tpotype.h"

struct ScalarRowCode {
  int32_t number = 0;  // the row's number, for messages and traces
  int32_t code_start = 0;
  const int32_t *run = nullptr;  // the index tuple
  int32_t run_length = 0;
};

// Row *row of the row tables. The tuple is copied into *tuple, which the result points at, so
// that the row stays readable while the work memory's blocks move. False (nothing filled) when
// the row was never recorded or its entry lies outside the index-tuple list.
bool loadScalarRow(const WORKAREA *work, const TPOTYPE *tpo, int32_t row,
                   std::vector<int32_t> *tuple, ScalarRowCode *code);

// The words of the instruction list INSBLK (word p at index p - 1), copied so that the rows'
// code can be read while the evaluators make blocks that may move it.
std::vector<int32_t> copyInstructionList(const WORKAREA *work, const TPOTYPE *tpo);

#endif
