// The scenario solutions of a solved stochastic program (see scenario_solutions.h).
#include "engine/solve/scenario_solutions.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/model_tables.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/generator/squeeze.h"
#include "engine/solve/solution_store.h"
#include "engine/solve/solve_status.h"

namespace {

// Fetches the solutions of single scenarios from the solver library and keeps them for later
// display. LOADSCENE loads one scenario into the live blocks VARPRIMAL and ROWSLACK. STORESCENES
// does this for all scenarios in turn and copies the live values into a record of SCENBLK, so
// afterwards the live blocks hold the last scenario loaded. SCENLOAD copies a record back without
// asking the library, and therefore needs a completed STORESCENES.
constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;
constexpr int32_t kFixedState = 4;

// A record holds probability, objective, the variables and then the rows. With 3 variables and 2
// rows it is 7 long, so scenario 2 starts at element 8, its variables at 10 and its rows at 13.
// SCENVARS and SCENROWS must be set before this is called.
int64_t recordLength(const TPOTYPE *tpo) {
  return int64_t{tpo->SCENVARS} + tpo->SCENROWS + 2;
}

// What one load of a scenario gave.
struct ScenarioLoad {
  // Both failure flags are set at the start, so a load that ends early reports that nothing was
  // obtained.
  int32_t outcome = kScenarioNoOutcomes | kScenarioNoPrimal;
  double probability = -1.0;
  double objective = 0.0;
};

// The random parameters' outcomes go to the variables that stand for them, the last of the
// explicit variables; parameter r is the one at position F + N - G + 1 + r.
void scatterOutcomes(WORKAREA *work, TPOTYPE *tpo, const std::vector<double> &values) {
  // With GENOFFSET 2, NGENCOLS 10 and NRANDOM 3 the first position is 10, and positions 10 to 12
  // take parameters 0 to 2. Other variables keep their values.
  const int32_t first = tpo->GENOFFSET + tpo->NGENCOLS - tpo->NRANDOM + 1;
  for (int32_t j = 1; j <= tpo->NVARS; ++j) {
    const int32_t r = variablePosition(work, tpo, j) - first;
    if (r >= 0 && r < static_cast<int32_t>(values.size())) {
      putBlkDbl(work, tpo, tpo->VARPRIMAL, j, values[static_cast<size_t>(r)]);
    }
  }
}

void scatterPrimal(WORKAREA *work, TPOTYPE *tpo, const std::vector<double> &x) {
  for (int32_t j = 1; j <= tpo->NVARS; ++j) {
    // Solver columns count from 1 and the vector from 0. A variable without a column keeps what it
    // had, including an outcome written by scatterOutcomes.
    const int32_t c = solverColumnOf(work, tpo, j);
    if (c >= 1 && c <= static_cast<int32_t>(x.size())) {
      putBlkDbl(work, tpo, tpo->VARPRIMAL, j, x[static_cast<size_t>(c - 1)]);
    }
  }
}

// The constraints' slacks go to their rows, the scenario's objective to the objective row.
void scatterSlacks(WORKAREA *work, TPOTYPE *tpo, const std::vector<double> &slacks,
                   double objective) {
  for (int32_t r = 1; r <= tpo->NROWS; ++r) {
    // Tested first because the objective row carries the scenario's objective value in place of a
    // slack.
    if (r == tpo->OBJROW) {
      putBlkDbl(work, tpo, tpo->ROWSLACK, r, objective);
      continue;
    }
    const int32_t i = blockIntAt(work, tpo, tpo->GENROWNOBLK, r);
    if (i >= 1 && i <= static_cast<int32_t>(slacks.size())) {
      putBlkDbl(work, tpo, tpo->ROWSLACK, r, slacks[static_cast<size_t>(i - 1)]);
    }
  }
  // The library's slack is the right-hand side minus the activity, shown as the reports do
  // after any solve.
  tpo->SLACKSIGN = 1;
}

void writeScenarioTrace(TPOTYPE *tpo, int32_t s) {
  if (tpo->TRACELVL <= 1) return;
  const std::string file = kScenarioTraceFile + std::to_string(s) + ".TXT";
  const int32_t index = s - 1;
  ZKwriteScenarioSolutionFileZ(&tpo->SOLVMODEL, &index, rootFolderFile(file.c_str()).c_str());
}

int32_t loadScenario(WORKAREA *work, TPOTYPE *tpo, int32_t s, ScenarioLoad *load) {
  // Cleared first and set again at the very end, so any early return leaves the primal values
  // marked as unavailable.
  tpo->PRIMALAVAIL = kFalse;
  if (!isStochasticProgram(tpo) || tpo->SPNSCEN < 1 || tpo->VARPRIMAL == 0) {
    // Nothing to load is not an error: the result is done, and the initial flags in the outcome
    // tell the caller that no values came.
    return kScenarioDone;
  }
  writeScenarioTrace(tpo, s);
  int32_t n = 0, m = 0;
  const int32_t code = ZKgetDimensionsZ(&tpo->SOLVMODEL, &n, &m, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  if (code != 0) {
    setFailedRoutine(tpo, "ZKgetDimensions");
    tpo->SCLSOLVERR = code;
    return kScenarioLibraryError;
  }
  std::vector<double> values, x, slacks;
  try {
    // The extra element gives the library a real buffer even when there are no random parameters.
    // It is dropped again after the call, so that scatterOutcomes does not take it for a
    // parameter.
    values.assign(static_cast<size_t>(std::max(tpo->NRANDOM, 0)) + 1, 0.0);
    x.assign(static_cast<size_t>(n), 0.0);
    slacks.assign(static_cast<size_t>(m), 0.0);
  } catch (const std::bad_alloc &) {
    return kScenarioNoMemory;
  }
  const int32_t index = s - 1;
  load->outcome = kScenarioLoaded;
  if (ZKgetStocParOutcomesZ(&tpo->SOLVMODEL, &index, values.data(), &load->probability) == 0) {
    values.resize(static_cast<size_t>(std::max(tpo->NRANDOM, 0)));
    scatterOutcomes(work, tpo, values);
  } else {
    // Missing outcomes do not stop the load; the primal solution is still tried, and a probability
    // of -1 marks the gap.
    load->outcome |= kScenarioNoOutcomes;
    load->probability = -1.0;
  }
  if (ZKgetScenarioPrimalSolutionZ(&tpo->SOLVMODEL, &index, x.data(), &load->objective) != 0) {
    load->outcome |= kScenarioNoPrimal;
    return kScenarioDone;
  }
  scatterPrimal(work, tpo, x);
  if (ZKgetScenarioSlacksZ(&tpo->SOLVMODEL, &index, slacks.data()) != 0) {
    // Zeros replace whatever a failed call left in the vector, and the load still counts as
    // complete.
    slacks.assign(slacks.size(), 0.0);
  }
  scatterSlacks(work, tpo, slacks, load->objective);
  tpo->PRIMALAVAIL = kTrue;
  return kScenarioDone;
}

}  // namespace

void LOADSCENE(WORKAREA *work, TPOTYPE *tpo, const int32_t *scenario, int32_t *outcome,
               double *probability, double *objective, int32_t *result) {
  ScenarioLoad load;
  *result = loadScenario(work, tpo, *scenario, &load);
  *outcome = load.outcome;
  *probability = load.probability;
  *objective = load.objective;
}

void STORESCENES(WORKAREA *work, TPOTYPE *tpo, int32_t *result) {
  *result = kScenarioDone;
  // Comes before NVARS is read, so the record length and the variable numbers below are those in
  // force after it.
  SQZVAR(work, tpo);
  const int32_t scenarios = tpo->SPNSCEN;
  if (!isStochasticProgram(tpo) || scenarios < 1) return;
  // The counts are stored because SCENLOAD later finds its records by them, not by the model's
  // counts at that time.
  tpo->SCENVARS = tpo->NVARS;
  tpo->SCENROWS = tpo->NROWS;
  // Computed in 64 bits: a table beyond the largest block is refused, never cut short.
  const int64_t length = recordLength(tpo);
  const int64_t doubles = int64_t{scenarios} * length + 1;
  // The size is tested before the cast to 32 bits. For 4 scenarios of 7 values it is 4 * 7 + 1 =
  // 29.
  if (doubles > MAXINT ||
      setBlock(work, tpo, kTypeDouble, static_cast<int32_t>(doubles), &tpo->SCENBLK) !=
          kBlkGranted ||
      setBlock(work, tpo, kTypeInt, scenarios + 1, &tpo->SCENOUTBLK) != kBlkGranted) {
    *result = kScenarioNoMemory;
    return;
  }
  for (int32_t s = 1; s <= scenarios; ++s) {
    ScenarioLoad load;
    *result = loadScenario(work, tpo, s, &load);
    // Stops at a library or memory failure and keeps the records written so far. A scenario that
    // merely lacks a primal solution passes and is marked in SCENOUTBLK.
    if (*result != kScenarioDone) return;
    const int64_t at = length * (s - 1) + 1;
    putBlkDbl(work, tpo, tpo->SCENBLK, at, load.probability);
    putBlkDbl(work, tpo, tpo->SCENBLK, at + 1, load.objective);
    for (int32_t j = 1; j <= tpo->SCENVARS; ++j) {
      putBlkDbl(work, tpo, tpo->SCENBLK, at + 1 + j, blockDblAt(work, tpo, tpo->VARPRIMAL, j));
    }
    for (int32_t i = 1; i <= tpo->SCENROWS; ++i) {
      putBlkDbl(work, tpo, tpo->SCENBLK, at + 1 + tpo->SCENVARS + i,
                blockDblAt(work, tpo, tpo->ROWSLACK, i));
    }
    putBlkInt(work, tpo, tpo->SCENOUTBLK, s, load.outcome);
  }
}

void SCENLOAD(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *outcome, int32_t *status) {
  *status = 1;
  // A refused request returns status 1 and leaves the outcome and the live values as they were.
  if (*k < 1 || *k > tpo->SPNSCEN || !isLiveBlock(tpo, tpo->SCENBLK)) return;
  SQZVAR(work, tpo);
  *outcome = blockIntAt(work, tpo, tpo->SCENOUTBLK, *k);
  const int64_t at = recordLength(tpo) * (*k - 1) + 1;
  // The second limit guards against a model that now has fewer variables than when the records
  // were stored.
  for (int32_t j = 1; j <= tpo->SCENVARS && j <= tpo->NVARS; ++j) {
    // Variables with status 4 or above keep their present value instead of the scenario's.
    if (blockIntAt(work, tpo, tpo->VARIBLK[kVarStatus], j) >= kFixedState) continue;
    putBlkDbl(work, tpo, tpo->VARPRIMAL, j, blockDblAt(work, tpo, tpo->SCENBLK, at + 1 + j));
  }
  for (int32_t i = 1; i <= tpo->SCENROWS && i <= tpo->NROWS; ++i) {
    putBlkDbl(work, tpo, tpo->ROWSLACK, i,
              blockDblAt(work, tpo, tpo->SCENBLK, at + 1 + tpo->SCENVARS + i));
  }
  *status = 0;
}
