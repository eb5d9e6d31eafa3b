// The matrix picture of the PICTURE command: the nonzero pattern of the engine's copy of the
// loaded model (solver_model_copy.h) as text, one character per coefficient telling its order
// of magnitude, the column names written downwards above the grid, the row names on the left
// and each row's type and right-hand side on the right. Wide models are drawn in strips of
// columns. GETNOPT gives the same names to the graphical program's picture window.
#ifndef ENGINE_DISPLAY_MATRIX_PICTURE_H
#define ENGINE_DISPLAY_MATRIX_PICTURE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Status of GETNOPT and PICROWS.
inline constexpr int32_t kPictureNoMemory = 1;

// The request handler of PICTURE (request codes 6 and 10), called once PREPMODEL has the model
// generated: draws the picture on the output unit, then one blank line and the host's PRINTB.
// Message 0 when work memory ran short (nothing drawn). Every block it takes is released.
void MATPIC(WORKAREA *work, TPOTYPE *tpo);

// Builds a row-wise index of the copy: row starts (R + 1 entries), and per position the entry's
// number in the copy and its column, in column order within each row. *status 0, or
// kPictureNoMemory after the three blocks were released.
void PICROWS(WORKAREA *work, TPOTYPE *tpo, int32_t *starts_blk, int32_t *entries_blk,
             int32_t *columns_blk, int32_t *status);

// The character of a coefficient's magnitude: the digit of a whole number from 1 to 9, else a
// letter from "Z" (below 1e-6) through "T" (0.1 to 1) and "A" (1 to 10) to "G" (1e6 and more).
char magnitudeSymbol(double value);

#endif
