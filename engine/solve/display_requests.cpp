// The display and builder requests of the dispatcher (see display_requests.h).
#include "engine/solve/display_requests.h"

#include "engine/display/derived_models.h"
#include "engine/display/formulation_report.h"
#include "engine/display/matrix_picture.h"
#include "engine/display/model_export.h"
#include "engine/display/model_statistics.h"
#include "engine/solve/model_actions.h"

namespace {

// Logical true with all bits set. Every branch except the vector model's returns it, whatever the
// called routine did, so it is no sign of success.
constexpr int32_t kTrue = -1;

}  // namespace

// A plain request and its Calc form share one branch, so the two behave alike from here on. The
// scenario number and the file name are used only by the branches that need them.
int32_t carryOutDisplayRequest(WORKAREA *work, TPOTYPE *tpo, int32_t request, int32_t scenario,
                               const char *file, int32_t length) {
  switch (request) {
    case kRequestFormulation:
    case kRequestCalcFormulation: {
      const int32_t all_rows = 0;
      FORMREPORT(work, tpo, &all_rows);
      return kTrue;
    }
    case kRequestNonlinearRows: {
      // The same report routine serves both cases: 0 asks for all rows, -1 for the nonlinear ones.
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
    case kRequestDeterministic:
    case kRequestCalcDeterministic:
      MKDETEQ(work, tpo);
      return kTrue;
    case kRequestScenario:
    case kRequestCalcScenario:
      MKSCENE(work, tpo, &scenario);
      return kTrue;
    case kRequestVector:
      // The only branch whose result comes from the builder itself.
      return VECMODEL(work, tpo);
    // A request without a case does nothing and still returns true.
    default:
      return kTrue;
  }
}
