// What both engine builds share of line output: the rule that decides how much of a line is
// shown, and the blank-line writer. The line writer itself (OUTLIN, OUTTXT) belongs to each
// build's host unit (host_unit.h).
#ifndef ENGINE_LINE_OUTPUT_H
#define ENGINE_LINE_OUTPUT_H

#include <cstdint>

#include "engine/tpotype.h"

// The number of characters of text (length characters held) that a line shows: no more than the
// line width, none after a NUL, and no trailing blanks. 0 for a blank line or a width of 0 or
// less.
int32_t visibleLength(const char *text, int32_t length, int32_t line_width);

// Writes *n empty lines to the unit through OUTLIN (nothing for *n < 1), using LINEBUF.
void SKIPLN(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *n);

#endif
