// The routines of the graphical build's host unit that the graphical program calls directly
// (take files, in-memory scripts, names and model lines for its windows) and the two pointer
// stubs that stand in for callbacks the graphical program does not serve.
#ifndef ENGINE_HOST_GRAPHICAL_EXPORTS_H
#define ENGINE_HOST_GRAPHICAL_EXPORTS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Pushes the NUL-terminated file name as a take file: its commands are read next. Message 6 when
// all ten levels are in use, message 7 when the file does not open.
TPO_EXPORT void TAKE(WORKAREA *work, TPOTYPE *tpo, const char *name);
// Pushes an in-memory script level: the next lines come from the program through EVENTLOOP,
// without prompts. *status 0, or 1 after message 6 when all levels are in use.
TPO_EXPORT void DOMEMTAKE(TPOTYPE *tpo, int32_t *status);
// Pops the top take level back to the unit saved in it (the program calls it when its script
// has been run); nothing at depth 0.
TPO_EXPORT void UNDOMEMTAKE(TPOTYPE *tpo);

// Marks the engine as serving the graphical program (file format parameter FILFMT 1). Called
// once at start-up, after INIT.
TPO_EXPORT void WNDPARAM(TPOTYPE *tpo);

// The name of individually named variable *j (1 to their count): its stored characters (at most
// 64, and no more than *capacity) into buffer, its length without trailing blanks into
// *name_length. Any other *j gives length 0 and leaves the buffer as it was.
TPO_EXPORT void GTSCLR(WORKAREA *work, TPOTYPE *tpo, const int32_t *j, char *buffer,
                       const int32_t *capacity, int32_t *name_length);
// The same for declared row name *i.
TPO_EXPORT void GTROWN(WORKAREA *work, TPOTYPE *tpo, const int32_t *i, char *buffer,
                       const int32_t *capacity, int32_t *name_length);
// Writes model line *k into buffer from the character after *position on, followed by CR LF, and
// advances *position by the line's length plus 2. A line number outside 1..NLINES, or any line
// of a hidden model, changes nothing. (The program sizes its buffer from the model text's size.)
TPO_EXPORT void GTLINE(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *position,
                       char *buffer);
// The generator's class code of the named individually named variable; -1 when the name is not
// one (or the model has not been generated).
TPO_EXPORT int32_t GETSCALARCLASS(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t length);

// The graphical program has no named pointers: name count and text length 0, result 1.
int32_t PTRNAMSTUB(void **ctx, const int32_t *pointer, const int32_t *max_names,
                   const int32_t *name_width, char *buffer, int32_t *name_count,
                   int32_t *text_length);
// Text written to a pointer is dropped; result 0.
int32_t PTRSETSTUB(void **ctx, const int32_t *pointer, const int32_t *byte_count, const char *text);

#endif
