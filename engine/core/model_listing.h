// Listing of model text lines: LOOK2 writes a range of the stored model lines to the current
// output unit, optionally numbered, indented, cut at the line width and framed by " MODEL:" and
// " END". It serves the LOOK and SAVE commands, the model line under an error message, the
// listings of derived models and the graphical program's listing window.
#ifndef ENGINE_CORE_MODEL_LISTING_H
#define ENGINE_CORE_MODEL_LISTING_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The model line shown under an error message: line k alone, numbered behind five blanks and cut
// at the line width, written on the given unit.
void listModelLineOn(WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit, int32_t k);

#endif
