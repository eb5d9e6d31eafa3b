// The stop-reason word STOPLATCH: long engine work polls CHKINT between its steps and ends when
// the user interrupts or the time limit passes; the first reason found stays, so that every
// later poll of the same model action answers alike. LATCHSTOP records the reason when the
// solver library itself stopped early.
#ifndef ENGINE_GENERATOR_STOP_REQUESTS_H
#define ENGINE_GENERATOR_STOP_REQUESTS_H

#include <cstdint>

#include "engine/core/tpotype.h"

inline constexpr int32_t kStopNone = 0;
inline constexpr int32_t kStopInterrupt = 1;
inline constexpr int32_t kStopTimeLimit = 2;
inline constexpr int32_t kStopIterationLimit = 3;

// The stop reason. While none is set, asks the host whether the user interrupted (reason 1),
// else compares the run's time on the monotonic clock with the working TIMLIM seconds when it is
// above 0 (reason 2).
int32_t CHKINT(TPOTYPE *tpo);
// Forgets the reason, once the outermost request that saw it is over.
void clearStopLatch(TPOTYPE *tpo);
// While no reason is set, a solver-library code 2023 sets 1, 2017 sets 2 and 2016 sets 3. The
// stop reason.
int32_t LATCHSTOP(TPOTYPE *tpo, const int32_t *code);
// The message of a stop reason for the drivers: 73, 90 or 109; 0 for none.
int32_t stopMessage(int32_t reason);

#endif
