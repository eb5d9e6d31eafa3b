// The compiler of models written in the solver library's plain row syntax: an optional title, an
// objective after MAX or MIN, constraints after ST, END, and declarations of integer, free and
// bounded variables after END. It emits the same instruction list as the modelling-language
// compiler, one row or declaration per call.
#ifndef ENGINE_LANGUAGE_ROW_COMPILER_H
#define ENGINE_LANGUAGE_ROW_COMPILER_H

#include <cstdint>

#include "engine/core/tpotype.h"

inline constexpr int32_t kRowCompilerFirstState = 1;
inline constexpr int32_t kRowCompilerAtEnd = -1;  // the status once the text is exhausted

// Compiles the next row or declaration from the text cursor CMPTXTPOS, beginning at *state and
// leaving there the state to resume at. *status: 0 one row or declaration was emitted, -1 the
// text is exhausted, or a positive status whose message is *status + 10 (1 syntax, 12 a second
// relation, 27 a row label already in use with the name in MSGTEXT2, 41 out of memory; a refill
// failure n arrives as n + 35). *errpos is the buffer position of the last token read.
void ROWCOMP(WORKAREA *work, TPOTYPE *tpo, int32_t *state, int32_t *errpos, int32_t *status);

#endif
