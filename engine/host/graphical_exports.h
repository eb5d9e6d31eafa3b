// The routines of the graphical build's host unit that the graphical program calls directly
// (take files, in-memory scripts, names and model lines for its windows) and the two pointer
// stubs that stand in for callbacks the graphical program does not serve.
#ifndef ENGINE_HOST_GRAPHICAL_EXPORTS_H
#define ENGINE_HOST_GRAPHICAL_EXPORTS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Writes model line *k into buffer from the character after *position on, followed by CR LF, and
// advances *position by the line's length plus 2. A line number outside 1..NLINES, or any line
// of a hidden model, changes nothing. (The program sizes its buffer from the model text's size.)
TPO_EXPORT void GTLINE(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *position,
                       char *buffer);

// The graphical program has no named pointers: name count and text length 0, result 1.
int32_t PTRNAMSTUB(void **ctx, const int32_t *pointer, const int32_t *max_names,
                   const int32_t *name_width, char *buffer, int32_t *name_count,
                   int32_t *text_length);
// Text written to a pointer is dropped; result 0.
int32_t PTRSETSTUB(void **ctx, const int32_t *pointer, const int32_t *byte_count, const char *text);

#endif
