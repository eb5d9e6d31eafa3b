/*
 * Keeps a single stop reason in STOPLATCH, set either by polling the host and clock or from a
 * solver code. Both paths write it only while it is empty, so until clearStopLatch runs, later
 * polls return the old reason without asking the host.
 */
#include "engine/generator/stop_requests.h"

#include "engine/core/engine_clock.h"
#include "engine/core/host_unit.h"

int32_t CHKINT(TPOTYPE *tpo) {
  if (tpo->STOPLATCH > kStopNone) return tpo->STOPLATCH;
  int32_t flag = 0;
  USERINTERRUPT(&tpo->HOSTCTX, &flag);
  // Only the lowest bit counts as an interrupt, and it wins over a time limit passed at the same
  // poll.
  if ((flag & 1) != 0) {
    tpo->STOPLATCH = kStopInterrupt;
  } else if (tpo->TIMLIM > 0 && runSeconds(tpo) > tpo->TIMLIM) {
    tpo->STOPLATCH = kStopTimeLimit;
  }
  return tpo->STOPLATCH;
}

void clearStopLatch(TPOTYPE *tpo) {
  tpo->STOPLATCH = kStopNone;
}

int32_t LATCHSTOP(TPOTYPE *tpo, const int32_t *code) {
  if (tpo->STOPLATCH == kStopNone) {
    switch (*code) {
      case 2023:
        tpo->STOPLATCH = kStopInterrupt;
        break;
      case 2017:
        tpo->STOPLATCH = kStopTimeLimit;
        break;
      case 2016:
        tpo->STOPLATCH = kStopIterationLimit;
        break;
      default:
        break;
    }
  }
  return tpo->STOPLATCH;
}

int32_t stopMessage(int32_t reason) {
  switch (reason) {
    case kStopInterrupt:
      return 73;
    case kStopTimeLimit:
      return 90;
    case kStopIterationLimit:
      return 109;
    default:
      return 0;
  }
}
