// The graphical build's exports for take files and in-memory scripts. The graphical program runs
// a script of its own by pushing an in-memory level (DOMEMTAKE), feeding the script's lines
// through EVENTLOOP, and popping the level (UNDOMEMTAKE) when the script has been run.
#include "engine/core/command_input.h"
#include "engine/core/message_routine.h"
#include "engine/host/graphical_exports.h"

namespace {

constexpr int32_t kTooManyTakesMessage = 6;

}  // namespace

void TAKE(WORKAREA *, TPOTYPE *tpo, const char *name) {
  OPENTAKE(tpo, name);
}

void DOMEMTAKE(TPOTYPE *tpo, int32_t *status) {
  if (tpo->TAKEDEPTH >= tpo->TAKEMAX || tpo->TAKEDEPTH >= kStackMax) {
    showMessage(tpo, kTooManyTakesMessage);
    *status = 1;
    return;
  }
  ++tpo->TAKEDEPTH;
  tpo->TAKESTACK[tpo->TAKEDEPTH] = tpo->INUNIT;
  tpo->INUNIT = kMemUnit;
  tpo->CMDLEN = 0;
  tpo->CMDPOS = 1;
  *status = 0;
}

void UNDOMEMTAKE(TPOTYPE *tpo) {
  if (tpo->TAKEDEPTH < 1) return;
  tpo->INUNIT = tpo->TAKESTACK[tpo->TAKEDEPTH];
  tpo->CMDLEN = 0;
  tpo->CMDPOS = 1;
  --tpo->TAKEDEPTH;
}
