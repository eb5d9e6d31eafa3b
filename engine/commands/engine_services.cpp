// The services handed down at start-up (engine_services.h).
#include "engine/commands/engine_services.h"

#include "engine/calc/executor_services.h"
#include "engine/core/solver_calls.h"
#include "engine/display/solver_model_copy.h"
#include "engine/generator/generation_driver.h"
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

void installEngineServices() {
  installConditionEvaluator();
  installStructuralRun();
  installGenerationServices(
      GenerationServices{loadSolverParameters, installGenerationProgress, pullGeneratedModel});
}
