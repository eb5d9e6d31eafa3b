// The solution status and the values refreshed after a solve step (see solve_status.h).
#include "engine/solve/solve_status.h"

#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/solve/solver_choice.h"
#include "zunka.h"

namespace {

// The zero-based number of the scenario that made a stochastic program fail.
constexpr int32_t kFailingScenarioItem = 2286;

// The entry for status n is at index n - 1. Each name is padded on the left to 10 characters,
// which the progress line's status column depends on.
constexpr const char *kStatusNames[] = {
    "   OPTIMAL", " BASIC_OPT", "INFEASIBLE", " UNBOUNDED", "  FEASIBLE",
    "  INFORUNB", "  NEAR_OPT", " LOCAL_OPT", "LCL_INFEAS", "    CUTOFF",
    "   NUM_ERR", "   UNKNOWN", "  UNLOADED", "    LOADED",
};

bool isEmptyModel(const TPOTYPE *tpo) {
  return tpo->NGENROWS <= 0 && tpo->NGENVARS <= 0;
}

int32_t readInt(void *const *model, int32_t item, int32_t *value) {
  return ZKgetInfoZ(model, &item, value);
}

// The double item, or minus the engine's infinity when it cannot be read.
double readDouble(const TPOTYPE *tpo, void *const *model, int32_t item) {
  double value = 0.0;
  // Minus infinity marks an unreadable value, so callers must test for it before doing arithmetic.
  return ZKgetInfoZ(model, &item, &value) == 0 ? value : -tpo->BIGNUM;
}

void readFailingScenario(TPOTYPE *tpo) {
  int32_t scenario = 0;
  if (readInt(&tpo->SOLVMODEL, kFailingScenarioItem, &scenario) != 0) {
    tpo->SPFAILSCEN = -1;
  } else {
    // The library counts scenarios from 0 and the engine from 1: 0 becomes 1, and a negative
    // number becomes 0. The value -1 is kept for a failed query.
    tpo->SPFAILSCEN = scenario < 0 ? 0 : scenario + 1;
  }
}

double objectiveValue(const TPOTYPE *tpo) {
  // The stochastic case is tested first because it overrides the solver kind.
  if (isStochasticProgram(tpo)) return readDouble(tpo, &tpo->SOLVMODEL, ZK_DINFO_STOC_EVOBJ);
  switch (tpo->SOLVKIND) {
    case kSolverInteger:
      return readDouble(tpo, &tpo->SOLVMODEL, ZK_DINFO_MIP_OBJ);
    case kSolverGlobal:
      return readDouble(tpo, &tpo->SOLVMODEL, ZK_DINFO_GOP_OBJ);
    default:
      return readDouble(tpo, &tpo->SOLVMODEL, ZK_DINFO_POBJ);
  }
}

// Only the global and integer solves have a bound; a stochastic program's global bound is that
// of the library's deterministic equivalent.
double objectiveBound(const TPOTYPE *tpo) {
  if (tpo->SOLVKIND != kSolverGlobal && tpo->SOLVKIND != kSolverInteger) {
    return -tpo->BIGNUM;
  }
  void *source = tpo->SOLVMODEL;
  if (isStochasticProgram(tpo)) {
    const int32_t kind = 1;
    int32_t error = 0;
    void *equivalent = ZKgetDeteqModelZ(&tpo->SOLVMODEL, &kind, &error);
    if (equivalent == nullptr || error != 0) return -tpo->BIGNUM;
    // Only the global kind reads its bound from the equivalent; the integer kind stays with
    // SOLVMODEL.
    if (tpo->SOLVKIND == kSolverGlobal) source = equivalent;
  }
  return readDouble(
      tpo, &source,
      tpo->SOLVKIND == kSolverGlobal ? ZK_DINFO_GOP_BESTBOUND : ZK_DINFO_MIP_BESTBOUND);
}

double infeasibility(const TPOTYPE *tpo) {
  if (isStochasticProgram(tpo)) return readDouble(tpo, &tpo->SOLVMODEL, ZK_DINFO_STOC_PINFEAS);
  if (tpo->NGENINT <= 0) return readDouble(tpo, &tpo->SOLVMODEL, ZK_DINFO_PINFEAS);
  const double rows = readDouble(tpo, &tpo->SOLVMODEL, ZK_DINFO_MIP_PFEAS);
  const double integers = readDouble(tpo, &tpo->SOLVMODEL, ZK_DINFO_MIP_INTPFEAS);
  // Adding a marker to a real value would give a number that no longer reads as missing, so either
  // marker makes the whole sum missing.
  return rows == -tpo->BIGNUM || integers == -tpo->BIGNUM ? -tpo->BIGNUM : rows + integers;
}

}  // namespace

const char *solverStatusName(int32_t status) {
  if (status < 1 || status > 14) status = kStatusUnknown;
  return kStatusNames[status - 1];
}

int32_t mapSolverStatus(const TPOTYPE *tpo, int32_t raw) {
  if (isEmptyModel(tpo)) return kStatusFeasible;
  switch (raw) {
    case kStatusUnknown:
      // An unknown result counts as locally infeasible only for a model with nonlinear rows and no
      // integer variables, under the continuous or multistart solver.
      if (tpo->NGENNLROWS > 0 && tpo->NGENINT <= 0 &&
          (tpo->SOLVKIND == kSolverContinuous || tpo->SOLVKIND == kSolverMultistart)) {
        return kStatusLocallyInfeasible;
      }
      return kStatusUnknown;
    case 13:
    case 14:
      return kStatusUnknown;
    case 2:
    case 7:
      raw = kStatusOptimal;
      break;
    default:
      break;
  }
  // Without an objective row there is nothing to optimize, so an optimum only means feasible. This
  // test follows the switch so that raw statuses 2 and 7, already turned into optimal, are covered
  // too.
  if (tpo->OBJROW <= 0 && (raw == kStatusOptimal || raw == 8)) return kStatusFeasible;
  return raw;
}

int32_t STATREFRESH(TPOTYPE *tpo) {
  int32_t code = 0;
  int32_t status = kStatusFeasible;
  if (!isEmptyModel(tpo)) {
    // The stochastic test comes first, so a stochastic program with integer variables still uses
    // its own status item.
    const int32_t item = isStochasticProgram(tpo) ? ZK_IINFO_STOC_STATUS
                         : tpo->NGENINT > 0       ? ZK_IINFO_MIP_STATUS
                                                  : ZK_IINFO_MODEL_STATUS;
    int32_t raw = 0;
    code = readInt(&tpo->SOLVMODEL, item, &raw);
    status = code == 0 ? mapSolverStatus(tpo, raw) : kStatusUnknown;
    // The raw status is tested, not the mapped one: an unknown result mapped to locally infeasible
    // doesn't look for a failing scenario.
    if (code == 0 && isStochasticProgram(tpo) && (raw == 3 || raw == 4 || raw == 9)) {
      readFailingScenario(tpo);
    }
  }
  tpo->SOLVSTAT = status;
  // The host's record gets the same mapped status as SOLVSTAT, replacing the raw one left by the
  // last callback.
  tpo->SOLVPROGI[kProgStatus] = status;
  return code;
}

void readSolveValues(TPOTYPE *tpo) {
  tpo->SOLOBJ[kSolObjective] = objectiveValue(tpo);
  tpo->SOLOBJ[kSolBound] = objectiveBound(tpo);
  tpo->SOLOBJ[kSolInfeasibility] = infeasibility(tpo);
}

bool isStochasticProgram(const TPOTYPE *tpo) {
  // Any value other than -1 counts, 0 included.
  return tpo->STOCIND != -1;
}

bool USABLESTAT(const TPOTYPE *tpo) {
  // Statuses 2 and 7 are absent because mapSolverStatus turns them into optimal before STATREFRESH
  // stores the status.
  switch (tpo->SOLVSTAT) {
    case 1:
    case 4:
    case 5:
    case 8:
    case 10:
      return true;
    default:
      return false;
  }
}
