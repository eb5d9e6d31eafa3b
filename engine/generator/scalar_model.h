// The scalar model that the matrix generator builds for the solver library, and the ranges of
// the solver model after a solve.
//
// The store is nine arrays of the state record (LPDAT arrays 1 to 9,
// engine/state/generator_state.h): work blocks, or heap arrays while HEAPARRAYS has bit 0 set;
// elements are one-based in both forms. The number table and the code array grow through RSVCODE
// and PUTNUM; the row tables, the variable arrays, the objective's code and the dummy flag are
// filled by the generation routes (scalarize.h). Code refers to a number by its zero-based global
// index: the index base (SCLNUMBASE, the numbers the solver library already holds from earlier rows
// of the linear route) plus its place in the table, less one.
#ifndef ENGINE_GENERATOR_SCALAR_MODEL_H
#define ENGINE_GENERATOR_SCALAR_MODEL_H

#include <cstdint>

#include "engine/core/solver_model.h"
#include "engine/core/tpotype.h"

// The arrays of the store.
enum ScalarArray : int32_t {
  kSclNumbers = 1,    // number table (doubles)
  kSclCode = 2,       // code array (32-bit words)
  kSclRowBegin = 3,   // per constraint the zero-based word offset of its code
  kSclRowLength = 4,  // per constraint its number of code words
  kSclRowType = 5,    // per constraint 'E', 'G' or 'L'
  kSclVarType = 6,    // per solver variable plus one: 'C', 'I' or 'B'
  kSclLower = 7,      // per solver variable plus one: lower bound (doubles)
  kSclUpper = 8,      // per solver variable plus one: upper bound (doubles)
};
inline constexpr int32_t kSclArrays = 9;  // the ninth is released with the others, never filled

// Results of the store's allocations.
inline constexpr int32_t kSclNoWorkMemory = 1;
inline constexpr int32_t kSclNoHeap = 2;

// Resizes array k to `count` elements of the type (SETBLK's type codes); a count below 1
// releases it. 0, kSclNoWorkMemory or kSclNoHeap (the array is then as it was).
int32_t resizeScalarArray(WORKAREA *work, TPOTYPE *tpo, int32_t k, int32_t type, int32_t count);
// The address of array k's first element, null when it has none. Good until the next
// allocation in the work memory.
void *scalarArray(WORKAREA *work, const TPOTYPE *tpo, int32_t k);
// Element i (one-based) of array k.
int32_t scalarInt(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i);
double scalarDbl(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i);
char scalarChar(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i);
void putScalarInt(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i, int32_t v);
void putScalarDbl(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i, double v);
void putScalarChar(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i, char v);

// Makes room for *n more code words: the capacity grows to 2 (capacity + n), at least 1024
// words, and by a tenth of the need once it has reached 240,000,000 words. 0, kSclNoWorkMemory
// or kSclNoHeap (also when the capacity would pass the largest count). At trace level 1 or more
// the outcome is traced with the capacity asked for.
int32_t RSVCODE(WORKAREA *work, TPOTYPE *tpo, const int32_t *n);
// Appends one word to the code array; the caller has reserved the room.
void PUTCODE(WORKAREA *work, TPOTYPE *tpo, const int32_t *word);
// Appends a number to the number table (equal numbers are not shared) and its global index to
// the code array (room reserved by the caller). 0, kSclNoWorkMemory or kSclNoHeap.
int32_t PUTNUM(WORKAREA *work, TPOTYPE *tpo, const double *value);

// Statuses of GETRNGS.
inline constexpr int32_t kRangesNoMemory = 1;
inline constexpr int32_t kRangesSolverFailed = 3;

// Fetches the sensitivity ranges of the last solve into the four range blocks (VRNGLOBLK,
// VRNGUPBLK per solver variable; RRNGLOBLK, RRNGUPBLK per solver row plus one, the first entry
// standing for the objective). Of each pair the library's allowable decrease goes into the
// second block (...UPBLK) and its increase into the first (...LOBLK), as the range reports read
// them. A quadratic program gets the blocks unfilled. *status 0,
// kRangesNoMemory or kRangesSolverFailed (code in SCLSOLVERR, routine in SCLFAILTXT; the blocks
// are then released).
void GETRNGS(WORKAREA *work, TPOTYPE *tpo, int32_t *status);

#endif
