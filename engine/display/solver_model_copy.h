// The engine's own column-wise copy of the model loaded into the solver library: the arrays that
// the statistics, the matrix picture and the host's picture window read (PULLBLK and PULLCNT,
// roles in engine/state/display_state.h). The copy follows the library's numbering: row 1 is the
// objective, row i + 2 the library's constraint i (zero-based), column j the library's variable
// j - 1. Entries of a column are positive rows for linear entries and negative rows for
// nonlinear (or quadratic) ones; a maximized objective is stored with the opposite sign.
#ifndef ENGINE_DISPLAY_SOLVER_MODEL_COPY_H
#define ENGINE_DISPLAY_SOLVER_MODEL_COPY_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Statuses of PULLMODEL and ENTRYBLK.
inline constexpr int32_t kPullNoMemory = 1;
inline constexpr int32_t kPullSolverFailed = 2;

// Rebuilds the copy from SOLVMODEL. *status 0; kPullNoMemory when work memory ran short;
// kPullSolverFailed when a library routine failed, its name in MSGTEXT (and the failed-routine
// text) and its code in MSGINT[1], ready for message 191. After a failure no copy is left.
void PULLMODEL(WORKAREA *work, TPOTYPE *tpo, int32_t *status);

// Raises *capacity to at least 1024 and sizes four blocks to it: the copy's coefficients and
// entry rows and the two library work blocks (values and row indices) the caller holds. Their
// contents up to the old sizes stay. *status 0 or kPullNoMemory.
void ENTRYBLK(WORKAREA *work, TPOTYPE *tpo, int32_t *capacity, int32_t *values_blk,
              int32_t *rows_blk, int32_t *status);

// Releases the ten arrays of the copy and clears its counts.
void RLSSCALAR(TPOTYPE *tpo);

// The generator's step after a model is complete in the library: the copy, then the check of the
// coefficient range that warns of a poorly scaled model (message 205). False after message 0
// (work memory) or 191 (a library routine failed): the generation ends.
bool pullGeneratedModel(WORKAREA *work, TPOTYPE *tpo);

// ---- Reading the copy ----
// R and C of the copy; both 0 when there is none.
int32_t copyRows(const TPOTYPE *tpo);
int32_t copyColumns(const TPOTYPE *tpo);
// True when the generated model has an objective; then *maximized tells its sense.
bool copyHasObjective(const WORKAREA *work, const TPOTYPE *tpo, bool *maximized);

#endif
