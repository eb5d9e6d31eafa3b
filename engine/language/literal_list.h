// Text-literal lists and object lists of the link calls (@OLE, @ODBC), as the compiler builds
// them and the argument parsers (link_arguments.h) complete them.
//
// A text-literal list is two work-memory blocks and a count NTXTLIT: a block of 32-bit literal
// ends (entry i is the position, in the text block, of the NUL that ends literal i) and a block
// of characters holding the literals one after another, each with its NUL. Literal i occupies the
// positions after the previous literal's end up to its own end. An empty literal is a lone NUL; a
// literal whose end entry is 0, or beyond NTXTLIT, is missing. A list rebuilt here carries one
// extra NUL after its last literal.
//
// An object list is four parallel lists of r entries: object number, link kind code
// (link_basics.h), set number and column mode. A derived set of w parent sets given in column
// mode 5 takes w entries, one per parent set.
#ifndef ENGINE_LANGUAGE_LITERAL_LIST_H
#define ENGINE_LANGUAGE_LITERAL_LIST_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/tpotype.h"

// The column mode of the entries of a derived set spread over its parent sets' columns.
inline constexpr int32_t kSetColumnMode = 5;

// Statuses of STORELT.
enum StoreLiteralStatus : int32_t { kStoreDone = 0, kStoreBadArgument = 1, kStoreNoMemory = 2 };

// Appends *length characters of text (a buffer of *text_length characters) and a NUL to the
// character block *text_blk after position *position, and leaves *position on the NUL. The block
// (new when 0) grows first, to max(2 * (*length + *position + 1), 256) characters, when
// *length + *position reaches *capacity.
void STORELT(WORKAREA *work, TPOTYPE *tpo, int32_t *text_blk, int32_t *position, int32_t *capacity,
             const char *text, const int32_t *text_length, const int32_t *length, int32_t *status);

// Copies the characters of the character block from position *start up to its next NUL into
// buffer (at most *buffer_length - 1 of them, then a NUL); *length receives their number.
void FETCHLIT(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *text_blk,
              const int32_t *start, char *buffer, const int32_t *buffer_length, int32_t *length);

// Expands the compiler's object list of *n entries (object numbers, kinds, sets, modes): an
// entry of a set (kind 12) in column mode 5 becomes one entry per parent set of its set (at
// least one): object number the parent set, kind 12, set number the set, mode 5; other entries
// are copied. The four new lists are the blocks *new_objects ... *new_modes (new when 0), of
// *capacity entries, grown to max(2 * count, 8); *r receives their count. Status 1 when the
// work memory ran out (the blocks keep what they held).
void EXPSETCOL(WORKAREA *work, TPOTYPE *tpo, const int32_t *n, int32_t *r, const int32_t *objects,
               const int32_t *kinds, const int32_t *sets, const int32_t *modes,
               int32_t *new_objects, int32_t *new_kinds, int32_t *new_sets, int32_t *new_modes,
               int32_t *capacity, int32_t *status);

// Rebuilds the block *name_blk of *rows x *columns names of 64 characters, read row by row, so
// that name (i, j) moves from position (i - 1) * columns + j to i + (j - 1) * rows; the old block
// is released and *name_blk names the new one. Status 1 when the work memory ran out (the old
// block is kept).
void NAMTRANS(WORKAREA *work, TPOTYPE *tpo, int32_t *name_blk, const int32_t *rows,
              const int32_t *columns, int32_t *status);

// A literal as the parsers see it: missing, or its text (perhaps empty).
using Literal = std::optional<std::string>;

// The literals of a list.
std::vector<Literal> readLiterals(const WORKAREA *work, const TPOTYPE *tpo, int32_t end_blk,
                                  int32_t text_blk, int32_t count);

// A text-literal list as the parsers hand it back.
struct LiteralBlocks {
  int32_t end_blk = 0;
  int32_t text_blk = 0;
  int32_t end_capacity = 0;
  int32_t text_capacity = 0;
};

// New blocks holding the literals, each with its NUL, and the extra NUL. False when the work
// memory ran out (nothing is left allocated).
bool writeLiterals(WORKAREA *work, TPOTYPE *tpo, const std::vector<std::string> &literals,
                   LiteralBlocks *blocks);

#endif
