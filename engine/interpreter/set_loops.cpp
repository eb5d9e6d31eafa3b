// The set loops of both evaluators (see set_loops.h).
#include "engine/interpreter/set_loops.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/model_tables.h"
#include "engine/language/set_store.h"

LoopOpening openSetLoop(WORKAREA *work, TPOTYPE *tpo, int32_t set, SetLoopFrame *frames,
                        int32_t *nframes, int32_t max_frames, int32_t *idx, int32_t *nidx,
                        int32_t max_slots) {
  const int32_t d = setDimension(work, tpo, set);
  // A primitive set has a dimension below 1 but still needs one slot.
  const int32_t slots = std::max(d, 1);
  if (*nframes >= max_frames || *nidx + slots > max_slots) return LoopOpening::kTooDeep;
  int32_t failed = 0;
  EVLATT(work, tpo, &set, &failed);
  if (failed != 0) return LoopOpening::kSetNotBuilt;
  // Frames and slots are filled from index 1, so frames needs room for max_frames + 1 entries.
  SetLoopFrame &f = frames[++*nframes];
  f.set = set;
  // Read only after EVLATT, which may have just built the set.
  const int32_t members = setMembers(work, tpo, set);
  if (d < 1) {
    f.step = -1;
    f.current = 0;
    f.last = members;
  } else {
    const int32_t first = setTableInt(work, tpo, set, kINXNTR);
    f.step = d;
    // Starts one step early so that the first advance lands on the first member. With d = 2, first
    // = 11 and 3 members, current is 9 and last 15. An empty set ends at once.
    f.current = first - d;
    f.last = first + (members - 1) * d;
  }
  for (int32_t i = 0; i < slots; ++i) idx[++*nidx] = kUnsetSlot;
  return LoopOpening::kOpened;
}

bool advanceSetLoop(const WORKAREA *work, const TPOTYPE *tpo, SetLoopFrame *frame, int32_t *idx,
                    int32_t nidx) {
  SetLoopFrame &f = *frame;
  // The step is -1 for a primitive set, whose members are simply the numbers 1 to last.
  f.current += std::abs(f.step);
  if (f.current > f.last) return false;
  if (f.step < 0) {
    idx[nidx] = f.current;
  } else {
    for (int32_t i = 0; i < f.step; ++i) {
      // With step 2 and nidx 5 this fills idx[4] and idx[5].
      idx[nidx - f.step + 1 + i] = blockIntAt(work, tpo, tpo->NDRVEL, f.current + i);
    }
  }
  return true;
}
