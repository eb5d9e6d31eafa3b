// The generation driver: PREPMODEL, the first step of every model action that needs the model
// (compile when the text changed, generate when the model is out of date), and GENMODEL, which
// turns the compiled model into the solver library's model: structural analysis, the parameters
// moved behind the variables, the matrix generator, the SOS/cardinality and semicontinuous
// sets, the stochastic data, the counters of the status window and the generation snapshot that
// lets the next action skip all of it while nothing changed. What it asks of the layers above
// (the solver model's parameters and progress callback, the displays' copy of the loaded model)
// it finds in the engine's services (engine/core/tpo_services.h); without them the solver model
// keeps the library's defaults and reports no progress while it loads.
#ifndef ENGINE_GENERATOR_GENERATION_DRIVER_H
#define ENGINE_GENERATOR_GENERATION_DRIVER_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The message of a structural-analysis status (structural_analyzer.h): the analyzer's own for 1,
// 2, 39, 40 and 41, else the run-error message of the executor code it carries; the internal
// error 172 for a status that carries none.
int32_t analysisMessage(int32_t status);
// The message of a status of the generation routes (scalarize.h, xlatrow.h); 172 for one they
// do not give.
int32_t routeMessage(int32_t status);

// Prepares the current model for a model action: nothing when it is current (*skipped true
// then), message 5 and false when there is none, else compiles it (unless *skip_compile) and, while
// the action's generation counter GENCOUNTER is 0 or below, generates it with the submodels. True,
// or false after the message that says why.
int32_t PREPMODEL(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const int32_t *submodels,
                  const int32_t *skip_compile, int32_t *skipped, const int32_t *outline);

// Generates the compiled model (*count below 1) or its *count listed submodels into a fresh
// solver model SOLVMODEL and takes the generation snapshot. True, or false after one message
// (two for a fixed variable that could not be solved after an arithmetic error).
int32_t GENMODEL(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const int32_t *submodels);

// Warns (message 146, up to three names) when member names of the primitive sets are also names
// of the model.
void CHKDUPNAM(WORKAREA *work, TPOTYPE *tpo);

#endif
