// The values of the run's and the model's operations without operands (instruction_walk.h).
#include "engine/interpreter/instruction_walk.h"

#include "engine/core/engine_clock.h"
#include "engine/io/solution_values.h"

double runQueryValue(TPOTYPE *tpo, int32_t code) {
  switch (code) {
    case kOpStatus: {
      int32_t status = 0;
      GETSTAT(tpo, &status);
      return status;
    }
    case kOpIters:
      return tpo->ITERS;
    case kOpTime:
      return ELAPSD(tpo);
    case kOpObjBnd:
      return tpo->SOLOBJ[kSolBound];
    case kOpSpNumScene:
      return tpo->SPNSCEN;
    default:
      return 0.0;
  }
}
