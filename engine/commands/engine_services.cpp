// The services handed down at start-up (engine_services.h).
#include "engine/commands/engine_services.h"

#include "engine/commands/api_settings.h"
#include "engine/commands/set_command.h"
#include "engine/executor/executor_services.h"

void installEngineServices() {
  installCalcSettingServices(CalcSettingServices{PARMSET, APISTORE, APICLEAR});
  installConditionEvaluator();
  installStructuralRun();
}
