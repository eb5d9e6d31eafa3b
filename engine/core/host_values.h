// LINKTOTARP: the graphical program gets or sets one engine value selected by a numeric code:
// working values of engine parameters, counts of the compiled and the generated model, the
// memory in use, units and terminal fields, the hidden state and the syntax of the model text.
//
// Codes that name derived state (counts, block numbers and starts, units, the command-line
// capacity) and the hidden state are read-only here: a set would make the engine's other
// routines disagree with the blocks they describe, write to a unit or past a buffer, or unhide a
// model without its password. A set of the line width outside 64 to the command-line capacity is
// ignored as well.
#ifndef ENGINE_CORE_HOST_VALUES_H
#define ENGINE_CORE_HOST_VALUES_H

#include <cstdint>

#include "engine/core/tpotype.h"

#endif
