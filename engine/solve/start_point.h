// The start point and the branching priorities that the solve hands the solver library before
// each solve, both built in temporary work-memory arrays indexed by solver column and released
// afterwards.
//
// Solver columns: engine variable j has column GENPOSBLK(j) - GENOFFSET when that lies in
// 1..NGENCOLS (variables that the structural analyzer fixed have none); the model's columns
// beyond NGENCOLS are columns the generator added, and the last one is the generator's dummy
// column when SCLDUMMY is 1. The column count is the solver model's own.
#ifndef ENGINE_SOLVE_START_POINT_H
#define ENGINE_SOLVE_START_POINT_H

#include <cstdint>

#include "engine/core/tpotype.h"

enum StartPointStatus : int32_t {
  kStartDone = 0,         // done, or nothing to do
  kStartNoMemory = 1,     // no work memory for the array
  kStartLibraryError = 2  // the library refused: MSGTEXT names the function, MSGINT(1) its code
};

// The start value of a column the generator added: the single-precision 1.2345679, widened.
inline constexpr double kAddedColumnStart = static_cast<double>(1.2345679f);

// Passes the start point, only for a model with nonlinear rows or integer variables: each
// column gets the current value of its engine variable (VARPRIMAL), a column the generator added
// kAddedColumnStart and the dummy column 0. At trace level 1 or more one line " PASSING POINT: "
// with the column and its value goes to the output unit per column. The library's answer to the
// start point itself is not checked. *status: StartPointStatus (2 when the model's size cannot be
// read).
void PASSSTART(WORKAREA *work, TPOTYPE *tpo, int32_t *status);

// Passes the branching priorities of the @PRIORITY declarations (the executor's priority list,
// EXTABBLK(kPriorityList)): 0 for every column without one, a later declaration for the same
// column overriding an earlier one, declarations of variables without a column dropped. Nothing
// is passed without declarations. *status: StartPointStatus.
void PASSPRIO(WORKAREA *work, TPOTYPE *tpo, int32_t *status);

// The priorities PASSPRIO hands over, for `columns` solver columns: priorities[c - 1] is column
// c's.
void priorityArray(const WORKAREA *work, const TPOTYPE *tpo, int32_t columns, int32_t *priorities);

#endif
