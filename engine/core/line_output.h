// What both engine builds share of line output: the rule that decides how much of a line is
// shown, the report of a failed file write, and the blank-line writer. The line writer itself
// (OUTLIN, OUTTXT) belongs to each build's host unit (host_unit.h).
#ifndef ENGINE_CORE_LINE_OUTPUT_H
#define ENGINE_CORE_LINE_OUTPUT_H

#include <cstdint>
#include <string_view>

#include "engine/core/tpotype.h"

// The number of characters of text (length characters held) that a line shows: no more than the
// line width, none after a NUL, and no trailing blanks. 0 for a blank line or a width of 0 or
// less.
int32_t visibleLength(const char *text, int32_t length, int32_t line_width);
// The number of characters of a text written without a line end: as visibleLength, but its
// trailing blanks stay, because the next text continues the line after them.
int32_t pieceLength(const char *text, int32_t length, int32_t line_width);
// visibleLength for a text that ends its line, pieceLength for one that does not.
int32_t writtenLength(const char *text, int32_t length, int32_t line_width, bool line_end);

// Writes one line of text to the unit through OUTLIN (the line writer cuts it at the line width
// and drops trailing blanks).
void outputLine(TPOTYPE *tpo, TPOUNIT unit, std::string_view text);
// The same with one blank in front: a text in list form.
void outputListText(TPOTYPE *tpo, TPOUNIT unit, std::string_view text);
// One empty line on the unit.
void outputBlankLine(TPOTYPE *tpo, TPOUNIT unit);

// Shows message 195 for a write to a file that failed. A failed write is reported once: a write
// that fails while message 195 itself is being shown (for instance to the same broken divert
// file) raises no further message.
void reportWriteFailure(TPOTYPE *tpo);

// Writes *n empty lines to the unit through OUTLIN (nothing for *n < 1), using LINEBUF.
void SKIPLN(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *n);

#endif
