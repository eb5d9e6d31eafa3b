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

#endif
