// The model displays, model files and derived models that the model-action dispatcher carries
// out once the model is up to date: the formulation report (GEN, SHOWNL, @GEN), the statistics
// (STATS, @STATS), the matrix picture (PICTURE, @PIC), the model files (SMPS, SMPI, @SMPS,
// @SMPI) and the dual, vector, deterministic-equivalent and scenario models (DUAL, VECTOR,
// XDETEQ, SCENE and their CALC forms).
//
// This is the one place where the dispatcher reaches them.
#ifndef ENGINE_SOLVE_DISPLAY_REQUESTS_H
#define ENGINE_SOLVE_DISPLAY_REQUESTS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Carries out the display or builder of *request (a SolverRequest other than the solves and the
// plain generations) on the generated model: *scenario for the scenario models, file (*length
// characters) for the model files. Returns the builder's logical result where the request has
// one (the vector model), else true.
int32_t carryOutDisplayRequest(WORKAREA *work, TPOTYPE *tpo, int32_t request, int32_t scenario,
                               const char *file, int32_t length);

#endif
