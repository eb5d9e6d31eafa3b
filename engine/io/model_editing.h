// ALT, the one command that edits text inside model lines: it replaces every occurrence of an
// old text by a new text in a range of lines and shows each changed line. The texts follow the
// line range between delimiters, as in ALT 3 'x'y' (single quotes, or double quotes when the
// old text does not start with a single quote). Matching ignores the case of the letters a to
// z; the new text and the rest of the line keep their case. A model line never becomes empty,
// never grows beyond the room the command allows (300 characters less both texts), and is never
// lost when the text store cannot grow: such a line simply stays as it was.
#ifndef ENGINE_IO_MODEL_EDITING_H
#define ENGINE_IO_MODEL_EDITING_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The ALT command; reads its arguments from the command line (asking "Row?" and
// "'Old string'New string'?" for what it lacks). Message 61 when the range or the texts are
// missing or malformed.
void ALTLINES(WORKAREA *work, TPOTYPE *tpo);

// A text between the delimiter at CMDPOS and the next delimiter (blanks skipped on the way,
// comments too): its characters from CMDRAW into text (capacity characters at most), its length
// into *length (0 or more) with CMDPOS on the closing delimiter; -1 when CMDPOS is not on the
// delimiter or the closing one is missing.
void GETDELIM(TPOTYPE *tpo, char *text, const int32_t *capacity, const char *delimiter,
              int32_t *length);

// Replaces every occurrence of old (length *old_length >= 1) in line (length *line_length) by
// new (length *new_length >= 0), left to right without overlaps; the result goes into result.
// *count occurrences were replaced. Status 0, or 1 when the result would pass *limit characters
// (the result is then of no use).
void REPLTEXT(const char *old_text, const int32_t *old_length, const char *new_text,
              const int32_t *new_length, const char *line, const int32_t *line_length, char *result,
              const int32_t *limit, int32_t *result_length, int32_t *count, int32_t *status);

// The replacement in model line *k. Status 0 done (*count 0 when nothing matched), 2 the line
// would become empty, 3 the result is too long or cannot be stored, 4 no such line; the line
// is unchanged unless the status is 0 and *count is above 0.
void ALTONE(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, const char *old_text,
            const int32_t *old_length, const char *new_text, const int32_t *new_length,
            const int32_t *limit, int32_t *count, int32_t *status);

#endif
