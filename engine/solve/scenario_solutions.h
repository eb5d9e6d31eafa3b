// The scenario solutions of a solved stochastic program: STORESCENES keeps every scenario's
// solution in the scenario table (SCENBLK, SCENOUTBLK of engine/state/generator_state.h) for the
// scenario reports and @SPLOADSCENE, LOADSCENE makes one scenario's solution the engine's current
// values from the solver library, and SCENLOAD makes a kept scenario's record current again.
//
// Scenario record k of SCENBLK (SCENVARS + SCENROWS + 2 doubles from (SCENVARS + SCENROWS + 2)
// (k - 1) + 1 on): the scenario's probability (-1 when the library could not give it), its
// objective, the values of variables 1 .. SCENVARS and the slacks of rows 1 .. SCENROWS.
#ifndef ENGINE_SOLVE_SCENARIO_SOLUTIONS_H
#define ENGINE_SOLVE_SCENARIO_SOLUTIONS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Results of STORESCENES and LOADSCENE.
enum ScenarioResult : int32_t {
  kScenarioDone = 0,
  kScenarioNoMemory = 1,
  kScenarioLibraryError = 2,  // the failed routine in SCLFAILTXT, its code in SCLSOLVERR
};

// What a scenario's load left out (LOADSCENE's outcome, SCENOUTBLK's entries): the random
// parameters' outcomes (1), the primal values (2), or both (3).
enum ScenarioOutcome : int32_t {
  kScenarioLoaded = 0,
  kScenarioNoOutcomes = 1,
  kScenarioNoPrimal = 2,
};

// The trace file of scenario s's solution (trace level above 1): "SPSOL<s>.TXT" in the trace
// folder.
inline constexpr const char *kScenarioTraceFile = "SPSOL";

// Keeps the solutions of all SPNSCEN scenarios; *result a ScenarioResult.
void STORESCENES(WORKAREA *work, TPOTYPE *tpo, int32_t *result);
// Makes scenario *scenario (one-based) of the last stochastic solve the current solution from the
// solver library: the random parameters take their outcomes, the other variables the scenario's
// primal values, the rows its slacks and the objective row its objective. *outcome a
// ScenarioOutcome sum; *probability the scenario's probability (-1 when the library could not
// give it) and *objective its objective; *result a ScenarioResult.
void LOADSCENE(WORKAREA *work, TPOTYPE *tpo, const int32_t *scenario, int32_t *outcome,
               double *probability, double *objective, int32_t *result);
// Makes kept scenario *k (one-based) current: status 1 when k is outside 1 .. SPNSCEN (nothing
// changed), else 0 with the scenario's ScenarioOutcome in *outcome. Variables whose value is
// fixed (state 4 or more) keep it.
void SCENLOAD(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *outcome, int32_t *status);

#endif
