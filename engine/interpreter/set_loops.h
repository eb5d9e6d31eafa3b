// The set loops of the walk over instruction lists (instruction_walk.h): a stack of loop frames,
// one per open SETUP, and the index slots the loops fill with the current member's indices.
#ifndef ENGINE_INTERPRETER_SET_LOOPS_H
#define ENGINE_INTERPRETER_SET_LOOPS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// An index slot whose loop has not reached its first member yet.
inline constexpr int32_t kUnsetSlot = -2147483640;

struct SetLoopFrame {
  int32_t set;
  int32_t last;
  int32_t step;  // the set's dimension, or -1 for a primitive set
  int32_t current;
};

enum class LoopOpening { kOpened, kTooDeep, kSetNotBuilt };

// Opens frame ++*nframes over set `set` before its first member and gives it its index slots
// (unset) at idx[*nidx + 1 ...]. A derived set not built yet is built first, since a loop may be
// the first to need it. kTooDeep, with nothing changed, when the frames (max_frames) or the index
// slots (max_slots) would overflow; kSetNotBuilt, with no frame opened, when the set cannot be
// built.
LoopOpening openSetLoop(WORKAREA *work, TPOTYPE *tpo, int32_t set, SetLoopFrame *frames,
                        int32_t *nframes, int32_t max_frames, int32_t *idx, int32_t *nidx,
                        int32_t max_slots);
// Moves the innermost frame to its next member and writes that member's indices into the frame's
// slots, the last `nidx` slots being in use; false when the set is exhausted.
bool advanceSetLoop(const WORKAREA *work, const TPOTYPE *tpo, SetLoopFrame *frame, int32_t *idx,
                    int32_t nidx);

#endif
