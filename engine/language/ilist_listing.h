// The listing of instruction lists: a tracing aid that writes one line per code on the engine's
// output, with its position, its listing name and its operands resolved to names. The listing
// only reads the lists and name tables; a damaged word ends the range it lists, never the
// engine.
//
// Line layout: the position right-aligned in 10 columns, ")", three blanks and the code's name
// in 12 columns, then the operands by code (names after three blanks; names on lines of their
// own after 20 blanks).
#ifndef ENGINE_LANGUAGE_ILIST_LISTING_H
#define ENGINE_LANGUAGE_ILIST_LISTING_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Lists every code of block *block that starts at a position from *first to *last (its operands
// may lie beyond *last), then flushes the host's output. A code outside the table or one that no
// construct writes shows message 9999 and ends the range; so does a damaged operand, with its
// own line.
void LISTILIST(WORKAREA *work, TPOTYPE *tpo, const int32_t *block, const int32_t *first,
               const int32_t *last);
// Lists the whole compiled model: every expression, every set's membership condition, the
// submodel table and the @WRITE lists, each under its header.
void LISTMODEL(WORKAREA *work, TPOTYPE *tpo);
// Copies the two words from[0], from[1] to to[0], to[1] (the halves of a number operand).
void COPY2WORDS(int32_t *to, const int32_t *from);

#endif
