// The engine's services record (engine_services.h).
#include "engine/commands/engine_services.h"

#include "engine/calc/structural_run.h"
#include "engine/core/solver_calls.h"
#include "engine/display/solver_model_copy.h"
#include "engine/interpreter/set_conditions.h"
#include "engine/solve/solve_progress.h"
#include "engine/solve/solver_params.h"

namespace {

// The engine's settings in the library's parameters, then the parameter file and the custom
// settings over them.
void loadSolverParameters(WORKAREA *work, TPOTYPE *tpo) {
  SETAPIPARS(tpo);
  READAPIPAR(work, tpo);
}

int32_t installGenerationProgress(TPOTYPE *tpo) {
  void *routine = reinterpret_cast<void *>(&GENCBK);
  void *data = tpo;
  return ZKsetCallbackZ(&tpo->SOLVMODEL, &routine, &data);
}

}  // namespace

void installEngineServices(TPOTYPE *tpo) {
  tpo->SERVICES = EngineServices{evaluateSetCondition, structuralRun, loadSolverParameters,
                                 installGenerationProgress, pullGeneratedModel};
}
