// Hashed tables of 64-character names in the work memory: a names block of fixed-width entries
// (entry k holds characters (k - 1) * 64 + 1 to k * 64, upper case, blank padded) paired with a
// slot block of entry numbers searched by linear probing. Entries are numbered in the order of
// insertion and never removed one by one; the load factor stays below one half and the slot
// count is a prime of at least 67 after the first insertion.
#ifndef ENGINE_CORE_NAME_HASH_H
#define ENGINE_CORE_NAME_HASH_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Home slot (1 to slots) of the first length characters of a name.
int32_t HASHNAME(const char *name, int32_t length, int32_t slots);
// Copies entry k of a table of fixed-width names (width w) into text; length is the position of
// its last non-blank character (0 for a blank entry or w < 1).
void GETNAM(const char *array, const int32_t *k, const int32_t *width, char *text, int32_t *length);
// Writes the text (at most 64 characters) as entry k of a 64-character name array, blank padded.
void PUTNAM(char *array, const int32_t *k, const char *text, const int32_t *length);
// Looks the name up: the entry number when present; minus the empty slot where the probe stopped
// when absent; 0 when the table has no slots or every slot was probed.
void HSHFND(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *names, const char *name,
            const int32_t *length, const int32_t *slots_blk, const int32_t *slots, int32_t *result);
// As HSHFND, but an entry outside lowest..highest does not match and the probe goes on.
void HSHFNDR(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *names, const char *name,
             const int32_t *length, const int32_t *slots_blk, const int32_t *slots,
             const int32_t *lowest, const int32_t *highest, int32_t *result);
// Appends the name as entry count + 1 and enters it in the slots (growing both blocks as
// needed). Status 0, or 1 when the work memory ran out. Duplicates are not checked.
void HSHINS(WORKAREA *work, TPOTYPE *tpo, int32_t *names, int32_t *count, int32_t *capacity,
            const char *name, const int32_t *length, int32_t *slots_blk, int32_t *slots,
            int32_t *status);
// Rebuilds the slots at the next size. Status 0, or 1 when the work memory ran out.
void HSHREB(WORKAREA *work, TPOTYPE *tpo, int32_t *slots_blk, int32_t *slots, const int32_t *names,
            const int32_t *count, int32_t *status);

// The same on a NAMETAB record of the state.
int32_t findName(const WORKAREA *work, const TPOTYPE *tpo, const NAMETAB &table, const char *name,
                 int32_t length);
int32_t insertName(WORKAREA *work, TPOTYPE *tpo, NAMETAB &table, const char *name, int32_t length);

#endif
