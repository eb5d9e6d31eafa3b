// The services handed down at start-up (engine_services.h).
#include "engine/commands/engine_services.h"

#include "engine/core/solver_calls.h"
#include "engine/datalinks/calc_links.h"
#include "engine/datalinks/output_operations.h"
#include "engine/display/solver_model_copy.h"
#include "engine/executor/executor_services.h"
#include "engine/generator/generation_driver.h"
#include "engine/language/db_connection.h"
#include "engine/solve/model_actions.h"
#include "engine/solve/result_summary.h"
#include "engine/solve/solution_report.h"
#include "engine/solve/solve_progress.h"
#include "engine/solve/solver_params.h"
#include "ext/sheetlink/sheetlink.h"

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

// The data links' sessions last one outermost model request.
void endLinkSessions(TPOTYPE *tpo) {
  CLOSEODBC(tpo);
  XLXEXIT(&tpo->XLSESSION);
}

}  // namespace

void installEngineServices() {
  installConditionEvaluator();
  installStructuralRun();
  installGenerationServices(
      GenerationServices{loadSolverParameters, installGenerationProgress, pullGeneratedModel});
  installModelActionServices(ModelActionServices{SOLVER, nullptr});
  installModelActionHooks(ModelActionHooks{RUNOUTPUT, endLinkSessions});
  installSolutionReportServices(SolutionReportServices{OUTSOL, RESULTSUMMARY});
  installCalcLinks();
}
