// The items of a data statement read from a text file: items separated by blanks, commas or tab
// characters, taken column by column (item k belongs to column (k - 1) mod columns + 1); a name
// column takes member names, any other column numbers with an optional sign. Empty lines are
// passed over; a line may hold at most 800 characters.
#ifndef ENGINE_LANGUAGE_DATA_FILE_H
#define ENGINE_LANGUAGE_DATA_FILE_H

#include <cstdint>

#include "engine/core/tpotype.h"

inline constexpr int32_t kDataFileLineMax = 800;
inline constexpr int32_t kNoItemLimit = 2147483640;

enum DataFileStatus : int32_t {
  kDataFileDone = 0,
  kDataFileCannotOpen = 1,
  kDataFileReadError = 2,  // also a line longer than 800 characters (its number in MSGINT(1))
  kDataFileBadItem = 3,    // the item's line in MSGINT(1), its text in MSGTEXT2
  kDataFileBadCount = 4,   // the count in MSGINT(1), the limit in MSGINT(2)
  kDataFileTooMany = 5,    // the limit in MSGINT(2)
  kDataFileNoMemory = 6,
};

// Reads the items of the NUL-terminated file name for *columns columns whose kinds are
// kinds[0 .. *columns - 1] (4 or 5: a name column). *limit is the number of items required, or
// kNoItemLimit for any multiple of the columns. Names go to a new block of 64-character names
// (*names), numbers to a new block of doubles (*values), both cut to their sizes (0 when none);
// *count is the number of items. *status: DataFileStatus; on a failure no block is kept.
void RDDATF(WORKAREA *work, TPOTYPE *tpo, const char *file_name, const int32_t *columns,
            const int32_t *limit, const int32_t *kinds, int32_t *values, int32_t *names,
            int32_t *count, int32_t *status);

#endif
