// The model text exchanged with the graphical program, whose editor windows keep the text: the
// engine's text goes out as one text with CR LF line ends (GETMODELSIZE, GETMODEL), and the
// editor's text comes in and replaces the engine's unless it is unchanged (LOADMODEL). Plain
// accessors: nothing is compiled or generated here.
//
// A hidden model's text never leaves the engine: while the model is hidden the text handed out is
// empty, and a text handed in is a new model that replaces the hidden one (and ends the hidden
// state) without being compared with it.
#ifndef ENGINE_IO_MODEL_EXCHANGE_H
#define ENGINE_IO_MODEL_EXCHANGE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The bytes GETMODEL writes: the text's characters, two per line for CR LF, and the closing NUL
// (1 without a text store or while hidden). The same value goes into *size.
TPO_EXPORT int32_t GETMODELSIZE(WORKAREA *work, TPOTYPE *tpo, int32_t *size);
// Writes each model line followed by CR LF, then a NUL, into buffer, no further than *length
// bytes (a text cut short still ends with its NUL).
TPO_EXPORT void GETMODEL(WORKAREA *work, TPOTYPE *tpo, char *buffer, const int32_t *length);
// Replaces the model text by *text_length characters of text (read up to its first NUL), whose
// lines end with CR (further CRs and one LF after it belong to the same line end); a TAB is
// stored as a blank. A text equal to the stored one (allowing one line end at its end) changes
// nothing. Out of work memory: message 0, the lines read so far stay. buffer_length is not used.
TPO_EXPORT void LOADMODEL(WORKAREA *work, TPOTYPE *tpo, const char *text,
                          const int32_t *buffer_length, const int32_t *text_length);

#endif
