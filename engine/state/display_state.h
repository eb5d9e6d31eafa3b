// The display layer (engine/display) owns and writes the fields of this member record of the
// state record (engine/core/tpotype.h): the engine's copy of the model loaded into the solver
// library, which the displays and the host's picture read.
#ifndef ENGINE_STATE_DISPLAY_STATE_H
#define ENGINE_STATE_DISPLAY_STATE_H

#include <cstdint>

inline constexpr int32_t kPullArrays = 11;

// Roles of PULLBLK: the engine's copy of the model loaded into the solver library
// (engine/display/solver_model_copy.h). Entries 1 to 3 are the matrix that the host's picture
// reads (LINKTOTARP codes 52 to 54); RLSMOD releases entries 1 to 10.
enum PulledArray : int32_t {
  kPullValues = 1,      // coefficients column by column (doubles)
  kPullRows = 2,        // entry rows: positive linear, negative nonlinear (1 the objective)
  kPullStarts = 3,      // column starts, C + 1 entries
  kPullRhs = 4,         // right-hand sides, R + 2 entries; row 1 the objective constant
  kPullRowTypes = 5,    // row types, R + 2 entries: 1 L, -1 G, 0 other; row 1 the sense
  kPullLower = 6,       // lower bounds (doubles)
  kPullUpper = 7,       // upper entries: upper - lower unless infinite (doubles)
  kPullRowNl = 8,       // per row 1 when it has nonlinear or quadratic terms
  kPullColNl = 9,       // per column 1 when it is in a nonlinear or quadratic term
  kPullObjective = 10,  // per column its objective coefficient (doubles)
};
inline constexpr int32_t kPulledCopyArrays = 10;

// Roles of PULLCNT for the copy.
enum PulledCount : int32_t {
  kPullRowCount = 1,    // R: the objective row and the constraints
  kPullColCount = 2,    // C: the columns
  kPullEntryCount = 3,  // stored entries
  kPullQuadCount = 4,   // the library's quadratic nonzeros
};

struct TpoModelIO {
  // Blocks of a model pulled back from the solver library and their counts (roles above).
  int32_t PULLBLK[1 + kPullArrays];
  int32_t PULLCNT[1 + kPullArrays];
};

#endif
