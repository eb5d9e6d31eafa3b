// SOLVER, the model-action dispatcher: the one entry through which the command loop, the CALC
// statements, the model debugger and the graphical program carry out a model action (solve,
// generate, show the formulation, statistics or matrix picture, write a model file, build a
// derived model), and the solve driver asks for a re-solve.
//
// Calls nest: a CALC section that runs while the model is compiled asks SOLVER again for its own
// @SOLVE or @GEN. The outermost call of a nest (SOLVDEPTH 1) owns the request's set-up and
// clean-up: the run clock and the stop reason start afresh, the engine parameters and the custom
// solver-library settings are saved and put back at its end (so @SET and @APISET inside a request
// are undone; not for a model in the solver library's row syntax), and the data files and link
// sessions the request opened are closed. Inner calls only do their action.
#ifndef ENGINE_SOLVE_MODEL_ACTIONS_H
#define ENGINE_SOLVE_MODEL_ACTIONS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The request codes: which model action, and how the model is brought up to date first (whole:
// compiled when its text changed and generated when out of date; submodels: the listed submodels
// generated; none: the generated model as it stands).
enum SolverRequest : int32_t {
  kRequestResolve = -1,         // none: re-solve quietly, without presolve, by the primal simplex
  kRequestSolve = 0,            // whole: GO
  kRequestFormulation = 1,      // whole: GEN
  kRequestGenerateDiscard = 2,  // whole: generation only, the command line discarded
  kRequestMpsFile = 3,          // whole: SMPS
  kRequestStatistics = 4,       // whole: STATS
  kRequestGenerate = 5,         // whole: generation only, the command line kept
  kRequestPicture = 6,          // whole: PICTURE
  kRequestMpiFile = 7,          // whole, generated again: SMPI
  kRequestCalcSolve = 8,        // submodels: @SOLVE
  kRequestCalcFormulation = 9,  // submodels: @GEN
  kRequestCalcPicture = 10,     // submodels: @PIC
  kRequestCalcMpiFile = 11,     // submodels, generated again: @SMPI
  kRequestDual = 12,            // whole: DUAL
  kRequestGenerateUncompiled = 13,  // whole without compiling: generation only
  kRequestVector = 14,              // whole: VECTOR
  kRequestCalcDeterministic = 15,   // submodels: @GENXDET
  kRequestDeterministic = 16,       // whole: XDETEQ
  kRequestCalcDual = 17,            // submodels: @GENDUAL
  kRequestCalcMpsFile = 18,         // submodels: @SMPS
  kRequestScenario = 19,            // whole: SCENE
  kRequestCalcScenario = 20,        // submodels: @GENSCENE
  kRequestCalcStatistics = 21,      // submodels: @STATS
  kRequestNonlinearRows = 22,       // whole: SHOWNL
};

// Carries out model action *request. *count entries of submodels name the submodels (one-based)
// of the CALC requests 8 to 21 (0: the whole model); *outline above 0 rebuilds the model outline
// when the outermost request ends, and tells the host; *scenario is the scenario of requests 19
// and 20; file (length characters) the file of requests 3, 7, 11 and 18. Any other code does
// nothing beyond the common steps. Returns a logical (odd = true): true when the action's
// generation succeeded (for request 14, the vector model builder's result); false when there is
// no model, a submodel number is out of range (message 9999), generation failed, or the request
// is -1.
TPO_EXPORT int32_t SOLVER(WORKAREA *work, TPOTYPE *tpo, const int32_t *request,
                          const int32_t *count, const int32_t *submodels, const int32_t *outline,
                          const int32_t *scenario, const char *file, const int32_t *length);

#endif
