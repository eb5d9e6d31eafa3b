// Stand-in for the host callbacks, the line writer and the user-library loader that the engine
// core uses (STSMEM, PRINTB, OUTLIN, SKIPLN, LOADUSERLIB), until the host callback table, the
// line writer and the host bindings of the engine land; their modules replace this file and its
// .cpp.
//
// The stand-in line writer cuts a line at the working line width, drops its trailing blanks and
// writes it to a file unit; lines for the screen are dropped (no host is attached yet).
#ifndef ENGINE_STANDIN_HOST_H
#define ENGINE_STANDIN_HOST_H

#include <cstdint>

#include "engine/tpotype.h"

// Tells the host the free and total words of the work memory (display only).
int32_t STSMEM(const int64_t *free_words, const int64_t *total_words);
// Flushes the host's pending output (display only).
int32_t PRINTB();
// Writes one line to the unit. The buffer's characters beyond the line width are dropped and a
// NUL is put after its last non-blank character (within buffer_length).
void OUTLIN(TPOTYPE *tpo, const TPOUNIT *unit, char *line, const int32_t *buffer_length);
// Writes n empty lines to the unit.
void SKIPLN(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *n);
// Loads the user function library of @USER: here none, both outputs null.
void LOADUSERLIB(void **library, void **function);

#endif
