// The services handed down at start-up (engine_services.h).
#include "engine/commands/engine_services.h"

#include "engine/commands/api_settings.h"
#include "engine/commands/set_command.h"
#include "engine/executor/executor_services.h"
#include "engine/executor/generation_driver.h"

void installEngineServices() {
  installCalcSettingServices(CalcSettingServices{PARMSET, APISTORE, APICLEAR});
  installConditionEvaluator();
  installStructuralRun();
  // Each generated model gets the settings list and the parameter file; the solve interface
  // adds the engine's parameter table and its progress callback to these when it lands.
  installGenerationServices(GenerationServices{READAPIPAR, nullptr});
}
