// The display and builder requests of the dispatcher (see display_requests.h).
#include "engine/solve/display_requests.h"

#include "engine/core/standin_services.h"
#include "engine/display/derived_models.h"
#include "engine/display/formulation_report.h"
#include "engine/display/matrix_picture.h"
#include "engine/display/model_export.h"
#include "engine/display/model_statistics.h"
#include "engine/solve/model_actions.h"

namespace {

constexpr int32_t kTrue = -1;

// The command or CALC statement that makes the request, for the stand-in's message.
const char *requestKeyword(int32_t request) {
  switch (request) {
    case kRequestDeterministic:
      return "XDETEQ";
    case kRequestScenario:
      return "SCENE";
    case kRequestCalcDeterministic:
      return "@GENXDET";
    case kRequestCalcScenario:
      return "@GENSCENE";
    default:
      return "";
  }
}

}  // namespace

int32_t carryOutDisplayRequest(WORKAREA *work, TPOTYPE *tpo, int32_t request, int32_t,
                               const char *file, int32_t length) {
  switch (request) {
    case kRequestFormulation:
    case kRequestCalcFormulation: {
      const int32_t all_rows = 0;
      FORMREPORT(work, tpo, &all_rows);
      return kTrue;
    }
    case kRequestNonlinearRows: {
      const int32_t nonlinear_rows = -1;
      FORMREPORT(work, tpo, &nonlinear_rows);
      return kTrue;
    }
    case kRequestStatistics:
    case kRequestCalcStatistics:
      MODSTATS(work, tpo);
      return kTrue;
    case kRequestPicture:
    case kRequestCalcPicture:
      MATPIC(work, tpo);
      return kTrue;
    case kRequestMpsFile:
    case kRequestCalcMpsFile: {
      const int32_t kind = kExportMps;
      MODEXPORT(work, tpo, file, length, &kind);
      return kTrue;
    }
    case kRequestMpiFile:
    case kRequestCalcMpiFile: {
      const int32_t kind = kExportMpi;
      MODEXPORT(work, tpo, file, length, &kind);
      return kTrue;
    }
    case kRequestDual:
    case kRequestCalcDual:
      MKDUAL(work, tpo);
      return kTrue;
    case kRequestDeterministic:      // XDETEQMODEL
    case kRequestCalcDeterministic:  // XDETEQMODEL
    case kRequestScenario:           // SCENEMODEL for the scenario
    case kRequestCalcScenario:       // SCENEMODEL for the scenario
      showNotYetAvailable(work, tpo, requestKeyword(request));
      return kTrue;
    case kRequestVector:
      return VECMODEL(work, tpo);
    default:
      return kTrue;
  }
}
