// The interrupt poll (see interrupt_poll.h).
#include "engine/generator/interrupt_poll.h"

#include "engine/core/engine_clock.h"
#include "engine/core/host_unit.h"

int32_t CHKINT(TPOTYPE *tpo) {
  // A latched reason is returned before the host is asked again.
  if (tpo->STOPLATCH != kGoOn) return tpo->STOPLATCH;
  int32_t flag = 0;
  USERINTERRUPT(&tpo->HOSTCTX, &flag);
  // Only the lowest bit counts: 3 stops the run, 2 does not. The interrupt wins when the time
  // limit has passed too.
  if ((flag & 1) != 0) {
    tpo->STOPLATCH = kStopUser;
  } else if (tpo->TIMLIM > 0 && runSeconds(tpo) >= tpo->TIMLIM) {
    tpo->STOPLATCH = kStopTime;
  }
  return tpo->STOPLATCH;
}

void clearStopLatch(TPOTYPE *tpo) {
  tpo->STOPLATCH = kGoOn;
}
