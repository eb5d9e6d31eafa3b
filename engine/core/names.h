// Identifiers and the printable names of the model: reading an identifier from a line, turning a
// text into a legal name, finding a name in the model's symbol tables, and the names of scalar
// variables and rows as reports and messages show them. Names are at most 64 characters, upper
// case, blank padded in their tables.
#ifndef ENGINE_CORE_NAMES_H
#define ENGINE_CORE_NAMES_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Kinds of FNDSYM.
enum SymbolKind : int32_t {
  kSymNone = 0,
  kSymSet = 1,
  kSymRowName = 2,
  kSymDeclared = 3,
  kSymAttribute = 4,
  kSymScalar = 5,
  kSymSubmodel = 6,
  kSymSosCard = 7,
  kSymDistribution = 8,
  kSymBinding = 9,
};

// Copies the 64 characters of name n of a name table into buffer; length is the position of its
// last non-blank character (0 for a blank name).
void CPYNAME(const char *table, const int32_t *n, char *buffer, int32_t *length);
// The prefix, then zeros, then the digits of number, so that the result has the total width (no
// zeros when the digits alone fill it, the whole number when longer), then a NUL.
void NUMNAME(const TPOTYPE *tpo, const char *prefix, const int32_t *width, const int32_t *number,
             char *buffer);
// Reads an identifier after the position (blanks and comments skipped): upper-cased, at most 64
// characters, blank padded to 64 in name; the position ends on its last character. Length 0 and
// the position unchanged when none begins there.
void GETIDN(const WORKAREA *work, const TPOTYPE *tpo, const char *text, int32_t *position,
            const int32_t *end, char *name, int32_t *length);
// Turns a text into a legal name in place (see names.cpp); unchanged is -1 when nothing but
// leading blanks had to change, 0 otherwise. The text has room for 64 characters.
void MKNAME(char *text, int32_t *length, const int32_t *flags, int32_t *unchanged);
// Searches a list of fixed-width names from the last entry down; the matching entry, or count + 1.
void LISTFIND(const char *name, const char *list, const int32_t *count, const int32_t *width,
              int32_t *entry);
// Finds a name (ended by a blank or NUL) in the model's symbol tables: kind and entry number, or
// 0 and 0.
void FNDSYM(const WORKAREA *work, const TPOTYPE *tpo, const char *name, int32_t *kind,
            int32_t *index);
// The set named by the leading identifier of name (NUL-terminated): its characters, upper-cased,
// taken while they are letters, digits or underscores, at most 64. identifier (room for 65)
// receives them and a NUL, length their count. Returns the set's number, or 0 when the
// identifier names no set.
int32_t SETBYNAME(const WORKAREA *work, const TPOTYPE *tpo, const char *name, char *identifier,
                  int32_t *length);
// Printable name of scalar variable j in buffer (capacity in *length, length out).
void VARNAME(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *j, char *buffer,
             int32_t *length);
// Printable name of row i in buffer (capacity in *length, length out).
void ROWNAME(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *i, char *buffer,
             int32_t *length);

#endif
