// The model text store: the lines of the model as the user entered them, kept in two work-memory
// blocks of the state record. TEXTBLK holds the characters of all lines back to back, without
// separators (TEXTCAP characters allocated); LINETAB holds 32-bit line starts (LINECAP entries
// allocated): entry k is the position (one-based) of line k's first character, entry NLINES + 1
// is one past the last character, so line k has entry(k + 1) - entry(k) characters.
//
// Everything that changes the store goes through this module: model entry appends lines, DEL
// removes them (DELLINES), ALT replaces them (INSLINE and DELLINES), the host's LOADMODEL and the
// hidden-model reader rebuild the store. The store keeps no spare room after a change that trims
// it; the next entry grows it again.
#ifndef ENGINE_CORE_MODEL_TEXT_H
#define ENGINE_CORE_MODEL_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/tpotype.h"

// The most lines and characters the store holds: NLINES stays below MAXINT - 1 and the number
// of characters below MAXINT / 2.
inline constexpr int32_t kMostModelLines = MAXINT - 2;
inline constexpr int32_t kMostModelChars = MAXINT / 2 - 1;

// Outcomes of the store's changes.
enum class TextStatus : int32_t {
  kDone = 0,
  kTooManyLines = 1,  // message 1
  kTooManyChars = 2,  // message 2
  kNoMemory = 3,      // message 0
};

// Whether the store's two blocks exist and cover NLINES lines.
bool hasModelText(const TPOTYPE *tpo);
// Entry k of LINETAB (1 <= k <= NLINES + 1 of a store that exists).
int32_t modelLineStart(const WORKAREA *work, const TPOTYPE *tpo, int32_t k);
// The characters in use: entry(NLINES + 1) - 1, or 0 without a store.
int32_t modelTextLength(const WORKAREA *work, const TPOTYPE *tpo);
// Line k (1 to NLINES) as a text.
std::string modelLine(const WORKAREA *work, const TPOTYPE *tpo, int32_t k);
// The message that tells the user about a failed change (0 for kDone).
int32_t textStatusMessage(TextStatus status);

// Starts an empty store: NLINES 0, TEXTCAP 512 and LINECAP 32 (existing blocks resized, missing
// ones allocated), entry(1) = 1. kNoMemory leaves NLINES 0 and no usable store.
TextStatus startModelText(WORKAREA *work, TPOTYPE *tpo);
// Makes room for one more line of up to CMDWIDTH characters: the text block grows (doubling, at
// least 2 x CMDWIDTH) while the free characters are not above CMDWIDTH, the line table doubles
// when at most two of its entries are free.
TextStatus makeRoomForLine(WORKAREA *work, TPOTYPE *tpo);
// Appends a line at the end of the store, growing the blocks when needed (a failure leaves the
// store as it was).
TextStatus appendModelLine(WORKAREA *work, TPOTYPE *tpo, std::string_view line);
// Cuts the store to its first n lines (0 <= n <= NLINES) without resizing the blocks.
void keepModelLines(TPOTYPE *tpo, int32_t n);
// Resizes both blocks to what is in use: LINECAP := NLINES + 2, TEXTCAP := entry(NLINES + 1).
void trimModelText(WORKAREA *work, TPOTYPE *tpo);

// Ends the hidden state of the text: HIDDEN 0, and the hide password forgotten (blanks, length
// 0).
void endHiddenState(TPOTYPE *tpo);

// Removes lines from to to (1 <= from <= to <= NLINES) without resizing the blocks.
void removeModelLines(WORKAREA *work, TPOTYPE *tpo, int32_t from, int32_t to);
// Deletes lines *first to *last (clipped to 1..NLINES), trims both blocks, and ends the hidden
// state when no line is left.
void DELLINES(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last);
// Inserts *length characters of text as a new line at *position (1 to NLINES + 1). Status 0
// inserted; 1 length below 1 or position outside 1..NLINES + 1; 2 the line table has no free
// entry; 3 the text block cannot grow (the store is unchanged).
void INSLINE(WORKAREA *work, TPOTYPE *tpo, const char *text, const int32_t *length,
             const int32_t *position, int32_t *status);
// Makes sure the line table can take *more lines beyond NLINES; false when it cannot grow.
bool reserveModelLines(WORKAREA *work, TPOTYPE *tpo, int32_t more);

#endif
