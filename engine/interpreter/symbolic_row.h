// SYMROW, the symbolic run of one scalar row for one chosen variable (the target): the row's
// instruction list is walked as EVALIL walks it, but every stack entry only records how it
// depends on the target, so that the structural analyzer can tell whether the row could be
// solved for that variable.
#ifndef ENGINE_INTERPRETER_SYMBOLIC_ROW_H
#define ENGINE_INTERPRETER_SYMBOLIC_ROW_H

#include <cstdint>

#include "engine/core/tpotype.h"
#include "engine/interpreter/scalar_row.h"

// Classes of a symbolic value, in increasing order: most operations take the larger one.
enum SymbolicClass : int32_t {
  kSymText = 0,            // a quoted text, an operand of IN and INDEX only
  kSymConstant = 1,        // a known number
  kSymUnknown = 2,         // free of the target, but depends on a variable not yet known
  kSymLinear = 3,          // value + coefficient * target, all else known
  kSymLinearUnknowns = 4,  // the target enters linearly, other parts are not known
  kSymNonlinear = 5,       // the target enters nonlinearly or steers the control flow
  kSymUndefined = 6,       // an arithmetic error or an element that cannot be placed
};

// Results of SYMROW.
enum SymbolicResult : int32_t {
  kSymRowLinear = 0,           // class 3 with a coefficient of at least 1e-30 in magnitude
  kSymRowLinearUnknowns = 1,   // class 4
  kSymRowUndecided = 2,        // a limit was reached or the control flow depends on unknowns
  kSymRowNonlinear = 3,        // class 5, or a loop condition that involves the target
  kSymRowWithoutTarget = 4,    // class 1 or 2, or a coefficient below 1e-30
  kSymRowUndefinedResult = 5,  // class 6
};

// Limits of one walk.
inline constexpr int32_t kSymStackMax = 512;
inline constexpr int32_t kSymLoopMax = 20;
inline constexpr int32_t kSymIndexMax = 60;
inline constexpr int32_t kSymTextMax = 64;

// Runs the row for target variable *variable (one-based) and sets *result (SymbolicResult).
// A variable whose status (VARIBLK) is 4 or more has its primal value known. Nothing in
// the model changes; line marks update STMTLINE. An operation code without a symbolic meaning
// shows "INVALID INSTRUCTION CODE" and gives kSymRowUndecided.
void SYMROW(WORKAREA *work, TPOTYPE *tpo, const ScalarRowCode *row, const int32_t *variable,
            const int32_t *ilist, int32_t *result);

// Combines the classes of the top *count entries (classes[top - count] .. classes[top - 1]):
// *largest and *smallest (100 and 0 for a count of 0), *involves 1 when the combined class lies
// in 3..5. The combined class is 4 when the largest is 3 and any entry is 2, else the largest.
// A class outside 0..6 shows "CORRUPT SYMBOLIC STACK" and gives kSymUndefined.
int32_t SYMCLS(TPOTYPE *tpo, const int32_t *count, const int32_t *top, const int32_t *classes,
               int32_t *largest, int32_t *smallest, int32_t *involves);

#endif
