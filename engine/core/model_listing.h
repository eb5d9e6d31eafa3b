// Listing of model text lines: LOOK2 writes a range of the stored model lines to the current
// output unit, optionally numbered, indented, cut at the line width and framed by " MODEL:" and
// " END". It serves the LOOK and SAVE commands, the model line under an error message, the
// listings of derived models and the graphical program's listing window.
#ifndef ENGINE_CORE_MODEL_LISTING_H
#define ENGINE_CORE_MODEL_LISTING_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Lists lines *first to *last (clipped to 1..NLINES) on OUTUNIT. *mode 0 is the plain listing
// (the key text is not read and may be null). header, truncate and number are logicals (bit 0);
// *indent blanks start the number prefix. Without truncation a line that does not fit the line
// width stops the listing with message 113. Uses CMDLINE as scratch. Lists nothing while the
// model is hidden; any mode lists as mode 0.
TPO_EXPORT void LOOK2(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last,
                      const int32_t *mode, const char *key, int32_t key_length,
                      const int32_t *header, const int32_t *truncate, const int32_t *number,
                      const int32_t *indent);

// The model line shown under an error message: line k alone, numbered behind five blanks and cut
// at the line width, written on the given unit.
void listModelLineOn(WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit, int32_t k);

#endif
