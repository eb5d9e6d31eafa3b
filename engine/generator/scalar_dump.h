// The trace dump of the scalar model that SCALARIZEMODEL left in the store (scalar_model.h): the
// raw code words, the variables, the constants and, row by row, the decoded instruction listing,
// all written to the output unit. The generation driver calls it at trace level 1 or more.
#ifndef ENGINE_GENERATOR_SCALAR_DUMP_H
#define ENGINE_GENERATOR_SCALAR_DUMP_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The whole dump, at a line width of 100 (the working width is restored afterwards).
void DMPSCLR(WORKAREA *work, TPOTYPE *tpo);
// The raw words of the objective and of every constraint (the dummy included), numbered from 1
// over the whole code array.
void DMPCODE(WORKAREA *work, TPOTYPE *tpo);
// The instructions of the *count code words from the zero-based word *start, one line each with
// its operand decoded: numbers by value, variables by their printable names, counts.
void LISTCODE(WORKAREA *work, TPOTYPE *tpo, const int32_t *start, const int32_t *count);

#endif
