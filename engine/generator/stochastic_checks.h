// CHKSTOC: the consistency checks of a stochastic program's declarations before they go to the
// solver model: outcome tables, stages of the random parameters, correlations and the
// assignment of random parameters to distributions. It stops at the first problem with one
// engine message.
#ifndef ENGINE_GENERATOR_STOCHASTIC_CHECKS_H
#define ENGINE_GENERATOR_STOCHASTIC_CHECKS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The check that failed (its message has been shown).
enum StochasticCheck : int32_t {
  kStocChecked = 0,
  kStocNoOutcomes = 1,            // 304: an explicit outcome table without outcomes
  kStocProbabilitySum = 2,        // 303: probabilities do not sum to 1 (within 0.00001)
  kStocStageWithoutRandom = 3,    // 305: a stage after the first without random parameter
  kStocRandomCount = 4,           // 298: wrong number of random parameters for a distribution
  kStocOneStage = 5,              // 307: a stochastic program of one stage
  kStocCorrelatedNonRandom = 6,   // 311: a correlation names a variable that is not random
  kStocUnassignedRandom = 7,      // 323: a random parameter without distribution
  kStocAttributeStages = 8,       // 324: a random-parameter attribute spread over stages
  kStocNonConstantAttribute = 9,  // 325: an outcome or probability element without value
};

// Checks the declarations of engine/state/generator_state.h in the order of StochasticCheck's
// messages' appearance: stage count, outcome tables, stages, correlations, random parameters (the
// last NRANDOM explicit variables: positions GENOFFSET + NGENCOLS - NRANDOM + 1 to GENOFFSET +
// NGENCOLS), distributions. *status 0 when all pass or the model is not stochastic. Called by
// the stochastic hand-over once the model is generated.
void CHKSTOC(WORKAREA *work, TPOTYPE *tpo, int32_t *status);

#endif
