// CHKINT, the interrupt poll of long engine work (the statement executor's backward jumps, model
// actions and new rows): it asks the host whether the user interrupted and tests the time limit.
// The answer is remembered in STOPLATCH until the outermost request starts again, so that every
// level of a nested run sees the same reason to stop.
#ifndef ENGINE_GENERATOR_INTERRUPT_POLL_H
#define ENGINE_GENERATOR_INTERRUPT_POLL_H

#include <cstdint>

#include "engine/core/tpotype.h"

enum StopReason : int32_t {
  kGoOn = 0,
  kStopUser = 1,        // the user interrupted
  kStopTime = 2,        // the working time limit TIMLIM (seconds, 0 none) has passed
  kStopIterations = 3,  // the iteration limit was reached (latched by the solve)
};

// The remembered reason when one is set; else USERINTERRUPT (an odd flag: the user
// interrupted), then the time limit measured on the monotonic clock from the start of the run.
// A new reason is remembered.
int32_t CHKINT(TPOTYPE *tpo);
// Forgets the remembered reason.
void clearStopLatch(TPOTYPE *tpo);

#endif
