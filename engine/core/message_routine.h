// ERRMSH, the engine's one way of telling the user about a numbered condition, and APIERR, which
// reports the first failed solver-library call of a run.
//
// A caller stores the values that the message shows in the message arguments of the state record
// (MSGINT, MSGDBL, MSGTEXT, MSGTEXT2), then calls ERRMSH with the number. The routine writes a
// header, the text from the catalogue (message_catalogue.h) and the ending that the entry names
// (caret display, model line, the solver library's own text), brackets the message with the
// host's capture calls, and writes it a second time to the divert file while output is
// diverted. It never fails and never stops the engine.
#ifndef ENGINE_CORE_MESSAGE_ROUTINE_H
#define ENGINE_CORE_MESSAGE_ROUTINE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Reports a solver-library result code: when *code > 0 and bit 0 of *reported is clear, shows
// message 191 for it (MSGINT(1) := *code; the caller has put the routine family in MSGTEXT) and
// sets *reported to -1. Otherwise nothing.
void APIERR(TPOTYPE *tpo, const int32_t *code, int32_t *reported);

// Shorthand for engine code: stores nothing, shows message `number`.
inline void showMessage(TPOTYPE *tpo, int32_t number) {
  ERRMSH(tpo->WORKADDR, tpo, &number);
}

#endif
