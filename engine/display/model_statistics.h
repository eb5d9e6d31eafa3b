// The model statistics of the STATS command: a short profile of the engine's copy of the loaded
// model (solver_model_copy.h): size, integer and nonlinear counts, nonzeros and density, the
// smallest and largest coefficient magnitudes, the rows of each type, the objective sense, a
// bound on the number of GUB rows and the columns with at most one entry. COEFRANGE, the search
// for the smallest and largest magnitude, also runs after every generation, where it warns of a
// poorly scaled model.
#ifndef ENGINE_DISPLAY_MODEL_STATISTICS_H
#define ENGINE_DISPLAY_MODEL_STATISTICS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Statuses of GENSTATS.
inline constexpr int32_t kStatsNoModel = 1;       // no model has been generated
inline constexpr int32_t kStatsNoMemory = 2;      // a work block could not be granted in full
inline constexpr int32_t kStatsSolverFailed = 3;  // the library's integer counts could not be read

// The smallest and largest coefficient magnitude and where each stands, in engine numbers: the
// row, and the variable (0 for a right-hand side, -1 while none was found).
struct CoefficientRange {
  double largest = 0.0;
  int32_t largest_row = -1;
  int32_t largest_column = -1;
  double smallest = 0.0;
  int32_t smallest_row = -1;
  int32_t smallest_column = -1;
};

// The request handler of STATS (request codes 4 and 21), called once PREPMODEL has the model
// generated: message 104 when the copy has neither rows nor columns, else the report; message 0
// when work memory ran short, 191 when the library could not give its counts.
void MODSTATS(WORKAREA *work, TPOTYPE *tpo);

// Takes the work blocks of the statistics (row weights and the heap of the GUB bound, released
// before it returns) and runs STATLIST, which prints only while *print is positive. *status 0,
// kStatsNoModel, kStatsNoMemory or kStatsSolverFailed (MSGTEXT and MSGINT[1] ready for message
// 191).
void GENSTATS(WORKAREA *work, TPOTYPE *tpo, const int32_t *print, int32_t *status);

// Counts over the copy and, while *print is positive, prints the report; calls the host's
// PRINTB before it returns. weight_blk and heap_blk hold an integer per row of the copy; binaries
// is the library's count of binary variables.
void STATLIST(WORKAREA *work, TPOTYPE *tpo, const int32_t *print, int32_t weight_blk,
              int32_t heap_blk, int32_t binaries);

// The largest and smallest non-zero magnitude among the right-hand sides of the constraints and
// the linear coefficients of the columns that stand for engine variables; ties keep the first
// met. Leaves *range untouched when the copy has no rows or no columns. With bit 0 of *warning
// set and SCALEW above 0, a largest magnitude above SCALEW or above SCALEW times the smallest
// goes into the message arguments and message 205 warns of poor scaling.
void COEFRANGE(WORKAREA *work, TPOTYPE *tpo, const int32_t *warning, CoefficientRange *range);

#endif
