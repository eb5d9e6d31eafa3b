// The display and builder requests of the dispatcher (see display_requests.h).
#include "engine/solve/display_requests.h"

#include "engine/core/standin_services.h"
#include "engine/solve/model_actions.h"

namespace {

constexpr int32_t kFalse = 0;
constexpr int32_t kTrue = -1;

// The command or CALC statement that makes the request, for the stand-in's message.
const char *requestKeyword(int32_t request) {
  switch (request) {
    case kRequestFormulation:
      return "GEN";
    case kRequestNonlinearRows:
      return "SHOWNL";
    case kRequestMpsFile:
      return "SMPS";
    case kRequestMpiFile:
      return "SMPI";
    case kRequestStatistics:
      return "STATS";
    case kRequestPicture:
      return "PICTURE";
    case kRequestDual:
      return "DUAL";
    case kRequestVector:
      return "VECTOR";
    case kRequestDeterministic:
      return "XDETEQ";
    case kRequestScenario:
      return "SCENE";
    case kRequestCalcFormulation:
      return "@GEN";
    case kRequestCalcPicture:
      return "@PIC";
    case kRequestCalcMpiFile:
      return "@SMPI";
    case kRequestCalcDeterministic:
      return "@GENXDET";
    case kRequestCalcDual:
      return "@GENDUAL";
    case kRequestCalcMpsFile:
      return "@SMPS";
    case kRequestCalcScenario:
      return "@GENSCENE";
    case kRequestCalcStatistics:
      return "@STATS";
    default:
      return "";
  }
}

}  // namespace

int32_t carryOutDisplayRequest(WORKAREA *work, TPOTYPE *tpo, int32_t request, int32_t, const char *,
                               int32_t) {
  switch (request) {
    case kRequestFormulation:        // FORMREPORT, all rows
    case kRequestCalcFormulation:    // FORMREPORT, all rows
    case kRequestNonlinearRows:      // FORMREPORT, nonlinear rows only
    case kRequestMpsFile:            // WRITEMODELFILE, MPS family
    case kRequestCalcMpsFile:        // WRITEMODELFILE, MPS family
    case kRequestMpiFile:            // WRITEMODELFILE, MPI family
    case kRequestCalcMpiFile:        // WRITEMODELFILE, MPI family
    case kRequestStatistics:         // MODELSTATS
    case kRequestCalcStatistics:     // MODELSTATS
    case kRequestPicture:            // MODELPICTURE
    case kRequestCalcPicture:        // MODELPICTURE
    case kRequestDual:               // DUALMODEL
    case kRequestCalcDual:           // DUALMODEL
    case kRequestDeterministic:      // XDETEQMODEL
    case kRequestCalcDeterministic:  // XDETEQMODEL
    case kRequestScenario:           // SCENEMODEL for the scenario
    case kRequestCalcScenario:       // SCENEMODEL for the scenario
      showNotYetAvailable(work, tpo, requestKeyword(request));
      return kTrue;
    case kRequestVector:  // VECTORMODEL, whose result is the request's
      showNotYetAvailable(work, tpo, requestKeyword(request));
      return kFalse;
    default:
      return kTrue;
  }
}
