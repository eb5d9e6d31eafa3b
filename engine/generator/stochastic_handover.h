// The hand-over of a stochastic program to the solver model once the scalar model is loaded:
// the stages of variables and constraints, the random parameters with their values, the
// distributions, the correlations and the sample sizes. The declarations are checked on the
// way (CHKSTOC, stochastic_checks.h).
#ifndef ENGINE_GENERATOR_STOCHASTIC_HANDOVER_H
#define ENGINE_GENERATOR_STOCHASTIC_HANDOVER_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The routines the hand-over calls: the call layer's stochastic wrappers (solver_calls.h) and
// the name load of the scalar model. STOCHANDOVER calls the engine's own; tests hand a table of
// recording fakes to handOverStochasticProgram.
struct StochasticCalls {
  int32_t (*setNumStages)(void *const *model, const int32_t *stages);
  int32_t (*loadVariableStages)(void *const *model, const int32_t *stages);
  int32_t (*loadConstraintStages)(void *const *model, const int32_t *stages);
  int32_t (*loadStocParData)(void *const *model, const int32_t *stages, const double *values);
  int32_t (*getVariableStages)(void *const *model, int32_t *stages);
  int32_t (*getConstraintStages)(void *const *model, int32_t *stages);
  int32_t (*addParamDistIndep)(void *const *model, const int32_t *row, const int32_t *column,
                               const int32_t *parameter, const int32_t *code, const int32_t *count,
                               const double *values, const int32_t *modification);
  int32_t (*addDiscreteBlocks)(void *const *model, const int32_t *stage, const int32_t *blocks,
                               const double *probabilities, const int32_t *starts,
                               const int32_t *parameters, const double *values,
                               const int32_t *modification);
  int32_t (*loadCorrelationMatrix)(void *const *model, const int32_t *parameters,
                                   const int32_t *type, const int32_t *count, const int32_t *first,
                                   const int32_t *second, const double *coefficients);
  int32_t (*loadSampleSizes)(void *const *model, const int32_t *sizes);
  // LDNAMES of the scalar model (generic-names mode in): 0 done, 1 out of work memory, 2 the
  // solver library failed with the code put in *code.
  int32_t (*loadNames)(WORKAREA *work, TPOTYPE *tpo, const int32_t *generic, int32_t *code);
};

// Hands the stochastic program over to the solver model SOLVMODEL: true (-1) when done or when
// the model is not stochastic, false (0) after one message (322, 310, 326, a message of
// CHKSTOC, 0 for lack of memory, 191 for a failed solver routine with its code in MSGINT(1) and
// its name in MSGTEXT, or the message box "UNKNOWN DISTRIBUTION" for a distribution number the
// engine does not know). Reads the generated model's layout: F = GENOFFSET fixed positions,
// N = NGENCOLS explicit variables, NVARS variables and NROWS rows with their positions
// (GENPOSBLK, ROWIBLK(kRowGenPos)) and the objective row OBJROW; fills the stage words and
// marks of variables and rows with what the solver library completed. Called by the generation
// driver after the scalar model is loaded; the solver model keeps what was loaded on failure.
int32_t STOCHANDOVER(WORKAREA *work, TPOTYPE *tpo);
// The same hand-over through the given routines.
int32_t handOverStochasticProgram(WORKAREA *work, TPOTYPE *tpo, const StochasticCalls &calls);

#endif
