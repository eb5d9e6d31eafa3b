// The model line buffer CMPBUF through which the compilers read the model text: FILBUF refills it
// from the model text store with comments removed and a line mark before every model line. A
// line mark is four characters: NUL, the number of the line that follows as a signed 16-bit
// little-endian integer, NUL; a blank follows each mark.
#ifndef ENGINE_CORE_MODEL_BUFFER_H
#define ENGINE_CORE_MODEL_BUFFER_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Moves the unread rest of the buffer (after CMPCURSOR up to CMPLEN) to its front behind a line
// mark of the current line CMPLINE, then appends prepared characters of the model text from
// *read_position (characters already handed over) until the buffer holds FILBUFCAP - 8
// characters or the text is exhausted; *read_position then passes *text_length. Status above 0
// when reading an included file fails.
void FILBUF(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *read_position,
            const int32_t *text_length, int32_t *status);

#endif
