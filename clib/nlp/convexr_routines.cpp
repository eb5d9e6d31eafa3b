// The table of operator routines of the convex relaxation, and the routine of sums and
// differences. An operator whose routine does not exist yet has a NULL entry: the walker only
// merges its operands, so a row that keeps such an operator stays nonlinear and the global
// search refuses the relaxation (RELAXATION.md lists these stand-ins).
#include "nlp/convexr_dispatch.h"
#include "nlp/convexr_sums.h"
#include "zunka.h"

RelaxRoutine convexr_routine_of(int32_t opcode) {
  switch (opcode) {
    case EP_PLUS:
    case EP_MINUS:
      return convexr_relax_plus_minus;
    default:
      return nullptr;
  }
}
