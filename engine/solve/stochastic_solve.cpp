// The stochastic program's share of SOLVEIT (see stochastic_solve.h).
#include "engine/solve/stochastic_solve.h"

#include <cmath>
#include <initializer_list>

#include "engine/core/cfile.h"
#include "engine/core/message_routine.h"
#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/generator/model_stats.h"
#include "engine/generator/stochastic_records.h"
#include "engine/solve/solver_choice.h"
#include "zunka.h"

namespace {

// The library calls take the index by address, so this value needs a name.
constexpr int32_t kNoIndex = -1;
constexpr int32_t kTraceDebugMask = 7;
constexpr int32_t kStochasticClassStep = 6;
constexpr int32_t kDeteqClassItem = 2006;
constexpr int32_t kWaitAndSeeItem = 2288;
constexpr int32_t kMeanPolicyItem = 2289;
// A figure this large (1e29 in single precision) stands for none.
constexpr double kNoFigure = static_cast<double>(1e29f);

// The library's sub-solver of the deterministic equivalent by the engine's solver kind.
int32_t topSolver(const TPOTYPE *tpo) {
  // The first three kinds fix the sub-solver whatever the model holds; only the default looks at
  // it, taking 4 when there are nonlinear variables and the user's SOLVEL otherwise.
  switch (tpo->SOLVKIND) {
    case kSolverGlobal:
      return 7;
    case kSolverMultistart:
      return 6;
    case kSolverInteger:
      return 0;
    default:
      return tpo->NGENNLVARS > 0 ? 4 : tpo->SOLVEL;
  }
}

// A refused setting is reported once per solve (message 191).
void setStocParameter(TPOTYPE *tpo, int32_t id, int32_t value, int32_t *reported) {
  // A refusal does not stop the solve. The caller owns reported and passes it to its successive
  // settings, which lets APIERR see that a message was already given.
  const int32_t code = ZKsetModelStocIntParameterZ(&tpo->SOLVMODEL, &id, &value);
  if (code == 0) return;
  setMessageText(tpo->MSGTEXT, "ZKsetModelStocIntParameter");
  APIERR(tpo, &code, reported);
}

// The sum of the integer items, or -1 when one cannot be read.
int32_t itemSum(TPOTYPE *tpo, std::initializer_list<int32_t> items) {
  // Summed in 64 bits so that the addition cannot overflow: 2000000000 + 1000000000 is held
  // exactly and then turned into -1 below. One unreadable item also gives -1, never a partial sum.
  int64_t sum = 0;
  for (int32_t item : items) {
    int32_t value = 0;
    if (ZKgetStocInfoZ(&tpo->SOLVMODEL, &item, &kNoIndex, &value) != 0) return -1;
    sum += value;
  }
  return sum > MAXINT ? -1 : static_cast<int32_t>(sum);
}

void readDeteqSizes(TPOTYPE *tpo) {
  const int32_t rows = itemSum(tpo, {2236});
  // The test keeps the "unknown" value apart from the added row: 99 becomes 100, but -1 must not
  // become 0.
  tpo->DETEQSTAT[kStatConstraints] = rows < 0 ? -1 : rows + 1;
  tpo->DETEQSTAT[kStatVariables] = itemSum(tpo, {2234});
  tpo->DETEQSTAT[kStatIntegers] = itemSum(tpo, {2260, 2261});
  tpo->DETEQSTAT[kStatNlVariables] = itemSum(tpo, {2292, 2256});
  tpo->DETEQSTAT[kStatNlConstraints] = itemSum(tpo, {2293, 2252});
  tpo->DETEQSTAT[kStatNonzeros] = itemSum(tpo, {2259});
  tpo->DETEQSTAT[kStatNlNonzeros] = itemSum(tpo, {2263, 2264, 2265});
}

// Runs after the sub-solver settings, so the parameter file shows those the solve uses. The
// results of the writes are ignored: a file that cannot be written does not affect the solve.
void writeTraceFiles(TPOTYPE *tpo) {
  if (tpo->TRACELVL < 1) return;
  int32_t reported = 0;
  setStocParameter(tpo, ZK_IPARAM_STOC_DEBUG_MASK, kTraceDebugMask, &reported);
  ZKwriteSMPIFileZ(&tpo->SOLVMODEL, rootFolderFile(kTraceCoreFile).c_str(),
                   rootFolderFile(kTraceTimeFile).c_str(), rootFolderFile(kTraceStocFile).c_str());
  ZKwriteModelParameterZ(&tpo->SOLVMODEL, rootFolderFile(kTraceParameterFile).c_str());
}

// The double item, or minus the engine's infinity when it cannot be read or stands for none.
double figure(TPOTYPE *tpo, int32_t item, bool absolute) {
  double value = 0.0;
  // Written as a negated "less than" so that a NaN, which fails every comparison, also counts as
  // no figure.
  if (ZKgetStocInfoZ(&tpo->SOLVMODEL, &item, &kNoIndex, &value) != 0 ||
      !(std::fabs(value) < kNoFigure)) {
    return -tpo->BIGNUM;
  }
  return absolute ? std::fabs(value) : value;
}

}  // namespace

int32_t solveStochasticProgram(TPOTYPE *tpo) {
  int32_t reported = 0;
  // The settings must be in place before ZKsolveSP runs.
  setStocParameter(tpo, ZK_IPARAM_STOC_TOPOPT, topSolver(tpo), &reported);
  setStocParameter(tpo, ZK_IPARAM_STOC_REOPT, 0, &reported);
  double scenarios = 0.0;
  const int32_t item = ZK_DINFO_STOC_NUM_SCENARIOS;
  // The count arrives as a double and is range-checked before the cast. A failed read, a NaN or a
  // value beyond MAXINT leaves -MAXINT.
  tpo->SPNSCEN = ZKgetStocInfoZ(&tpo->SOLVMODEL, &item, &kNoIndex, &scenarios) == 0 &&
                         std::fabs(scenarios) <= MAXINT
                     ? static_cast<int32_t>(scenarios)
                     : -MAXINT;
  // Before the solve, so the files are there even when the solve fails.
  writeTraceFiles(tpo);
  int32_t status = 0;
  const int32_t code = ZKsolveSPZ(&tpo->SOLVMODEL, &status);
  int32_t deteq_class = 0;
  if (ZKgetStocInfoZ(&tpo->SOLVMODEL, &kDeteqClassItem, &kNoIndex, &deteq_class) == 0 &&
      (deteq_class == 12 || deteq_class == 17)) {
    // The step is added to what is there, so MODSTAT must hold the plain class on entry: 1 becomes
    // 7, and a second call without a reset would add 6 again. The progress field is kept equal.
    tpo->MODSTAT[kStatClass] += kStochasticClassStep;
    tpo->SOLVPROGI[kProgModelClass] = tpo->MODSTAT[kStatClass];
  }
  // Read whatever code says, so a failed solve also refreshes DETEQSTAT.
  readDeteqSizes(tpo);
  return code;
}

void readExpectedValues(TPOTYPE *tpo) {
  // Every figure is reset first, so the early returns below cannot leave values of an earlier
  // solve. Element 0 is not touched.
  for (int32_t k = 1; k < kSpResults; ++k) tpo->SPRESULT[k] = -tpo->BIGNUM;
  tpo->SPRESULT[kSpEv] = figure(tpo, ZK_DINFO_STOC_EVOBJ, false);
  if (tpo->SPXVAL <= 0) return;
  tpo->SPRESULT[kSpWs] = figure(tpo, kWaitAndSeeItem, false);
  tpo->SPRESULT[kSpEvpi] = figure(tpo, ZK_DINFO_STOC_EVPI, true);
  if (tpo->STOCIND != 1) return;
  tpo->SPRESULT[kSpEvmu] = figure(tpo, ZK_DINFO_STOC_EVMU, true);
  tpo->SPRESULT[kSpEm] = figure(tpo, kMeanPolicyItem, false);
}
