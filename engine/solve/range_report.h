// The range (sensitivity) report: for the basis of the last solve, how far each objective
// coefficient and each right-hand side may move up or down before the basis changes.
//
// It reads the allowable increases and decreases that the solve left by loaded column
// (VRNGLOBLK, VRNGUPBLK) and by loaded row (RRNGLOBLK, RRNGUPBLK; element 1 is the objective's
// place, constraint c of the loaded model element c + 1; GETRNGS, generator/scalar_model.h), and the
// current objective coefficients and right-hand sides of the loaded solver model. A model variable
// is in the loaded model when its generator position less the fixed count (GENPOSBLK - GENOFFSET)
// is a column; a model row when it has a constraint number (GENROWNOBLK). Values of 1e30 or more
// are unlimited.
//
// Geometry from LINLEN and PRECIS: column step O = max(PRECIS + 9, 12), number fields
// C = PRECIS + 10 wide, name width W = LINLEN - 3 * O - 9; with the defaults 16, 17 and 28, and
// lines end in column 85.
#ifndef ENGINE_SOLVE_RANGE_REPORT_H
#define ENGINE_SOLVE_RANGE_REPORT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Writes the report to the output unit. Message 237 when the solve left no ranges (or the loaded
// model cannot be read), 239 when the line width leaves no room for the names, 88 when the sets'
// attribute table is missing.
void RANGERPT(WORKAREA *work, TPOTYPE *tpo);

// Writes the line of one item: *item above 0 is model variable *item, 0 or below model row
// -*item; values[0..2] are the current value, the allowable increase and decrease; *nonlinear
// non-zero shows "NONLINEAR" for the current value. *width is the name width W.
void RANGELINE(WORKAREA *work, TPOTYPE *tpo, const int32_t *width, const int32_t *item,
               const double *values, const int32_t *nonlinear);

#endif
