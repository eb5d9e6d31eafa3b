// XLATROW, the partial evaluator of the matrix generator: it turns the compiled code of one model
// row, for one index tuple, into one scalar row of the solver library's instruction code (the
// EP_ opcodes of zunka.h with their inline operands), appended to the scalar model's code array
// (scalar_model.h).
//
// Set loops are unrolled. Inside subscripts and conditions (the constant context) everything is
// computed on a constant stack instead of emitted: every operand there must be known (data, set
// members, variables whose value the structural analyzer fixed). Outside it, numbers become
// EP_PUSH_NUM with a new entry of the number table, variables of known value too, the other
// variables EP_PUSH_VAR (their zero-based solver column) or, for the random parameters of a
// stochastic model, EP_PUSH_SVAR. Every row begins with the marker EP_USRCOD -101; an @SUM or
// @PROD loop is followed by EP_USRCOD -200 and @POW by EP_USRCOD -201. An @MAX or @MIN over a set
// becomes EP_MAX (EP_MIN) over at most 128 operands at a time.
#ifndef ENGINE_GENERATOR_XLATROW_H
#define ENGINE_GENERATOR_XLATROW_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Statuses of XLATROW (and, unchanged, of the generation routes of scalarize.h).
enum XlatStatus : int32_t {
  kXlatDone = 0,
  kXlatNoWorkMemory = 1,
  kXlatStackFull = 2,        // more than 512 entries on the constant stack
  kXlatTooManyLoops = 3,     // more than 20 nested set loops
  kXlatTooManyIndices = 4,   // more than 60 index values
  kXlatFoldFailed = 5,       // a computed operation failed or gave no finite number; SCLERRPOS
                             // holds the position of its code
  kXlatNoHeap = 6,           // heap exhausted, or a set of @SIZE could not be brought up to date
  kXlatEmptyMaxMin = 12,     // @MAX or @MIN over an empty set
  kXlatBadList = 13,         // a code the translator cannot handle ("UNSUPPORTED FUNCTION",
                             // "MULTIPLE 0 PUSH" or "INVALID INSTRUCTION CODE" shown on the
                             // terminal); SCLERRPOS holds its position
  kXlatUnknownVariable = 14  // a variable of unknown value inside a subscript or condition;
                             // SCLERRPOS holds the position of its code
};

// Limits of one row.
inline constexpr int32_t kXlatStackMax = 512;
inline constexpr int32_t kXlatLoopMax = 20;
inline constexpr int32_t kXlatIndexMax = 60;
// @MAX and @MIN operands reduced at once.
inline constexpr int32_t kXlatReduce = 128;

// Marker operands of EP_USRCOD.
inline constexpr int32_t kMarkRowStart = -101;
inline constexpr int32_t kMarkSumEnd = -200;
inline constexpr int32_t kMarkPowFunction = -201;

// Translates the row whose code starts at instruction-list position *start for the index values
// tuple[0..*count-1]. Line marks update STMTLINE. Returns a status; on a status other than 0 the
// code written so far stays in the array.
int32_t XLATROW(WORKAREA *work, TPOTYPE *tpo, const int32_t *start, const int32_t *tuple,
                const int32_t *count);

// The value of one computed operation: code is the instruction-list code, a[0..n-1] its operands
// in the order they were pushed (n = the code's operand count, or its count operand for the
// codes that carry one). False when the operation fails.
bool foldOperation(TPOTYPE *tpo, int32_t code, const double *a, int32_t n, double *result);

#endif
