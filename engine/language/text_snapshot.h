// Copies of the model text, so that a step (compilation, generation, solve) need not run again
// while the text is unchanged; the model title; and the copy of a text into an integer block.
#ifndef ENGINE_LANGUAGE_TEXT_SNAPSHOT_H
#define ENGINE_LANGUAGE_TEXT_SNAPSHOT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The snapshot slots of TXTSNAPBLK and TXTSNAPLEN.
enum SnapshotSlot : int32_t { kSnapCompile = 1, kSnapGenerate = 2, kSnapSolve = 3 };

// Replaces the snapshot by a copy of the current model text. With no text, or no memory for the
// copy, the length becomes 0 and the block is released.
void SAVTXT(WORKAREA *work, TPOTYPE *tpo, int32_t *snapshot, int32_t *length);
// -1 when the snapshot exists and equals the current text character for character, else 0.
int32_t SAMTXT(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *snapshot,
               const int32_t *length);
// Stores the first *length characters of text as the title (a length below 1 stores 0). *status
// is SETBLK's; when positive the title is unchanged.
void SETTITLE(WORKAREA *work, TPOTYPE *tpo, const char *text, const int32_t *length,
              int32_t *status);
// Copies characters from a character block to an integer block, one character code per word,
// up to and including the terminator (NUL). Both positions advance before each character and end
// on the last one handled; the target grows by 256 words whenever its position reaches the
// capacity. *status 0, or SETBLK's positive status.
void CPYBLKTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *source, int32_t *source_position,
               int32_t *target, int32_t *target_position, int32_t *capacity, int32_t *status);

#endif
