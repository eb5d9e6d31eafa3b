// The engine's solver-library environment, kept in SOLVENV for the life of the state record:
// the host creates it when it starts the engine and releases it when it frees the record.
#ifndef ENGINE_SOLVE_SOLVER_ENV_H
#define ENGINE_SOLVE_SOLVER_ENV_H

#include <cstdint>

#include "engine/core/tpotype.h"

#endif
