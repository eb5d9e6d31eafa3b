// PRTMODELSTATS: the model class and size block at the head of the solution report.
#ifndef ENGINE_GENERATOR_MODEL_STATS_H
#define ENGINE_GENERATOR_MODEL_STATS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The entries of MODSTAT and DETEQSTAT, numbered as the status window's counters (STATUPD).
enum ModelStat : int32_t {
  kStatVariables = 1,
  kStatConstraints = 2,
  kStatNonzeros = 3,
  kStatIntegers = 4,
  kStatNlNonzeros = 5,
  kStatNlConstraints = 6,
  kStatNlVariables = 7,
  kStatClass = 8,  // 0 unknown, 1 LP, 2 PILP, 3 MILP, 4 QP, 5 PIQP, 6 MIQP, 7 NLP, 8 PINLP,
                   // 9 MINLP, 10 SOCP, 11 PISOCP, 12 MISOCP
};

// Writes the class and size block of the generated model (MODSTAT; for a stochastic model also
// the scenarios, random variables and stages, and the sizes of the deterministic equivalent,
// DETEQSTAT) to the unit, ending with a blank line. Nothing in terse output mode. Called by the
// solution report when it covers the whole model.
void PRTMODELSTATS(WORKAREA *work, TPOTYPE *tpo, const TPOUNIT *unit);

#endif
