// The engine's solver-library environment, kept in SOLVENV for the life of the state record:
// the host creates it when it starts the engine and releases it when it frees the record.
#ifndef ENGINE_SOLVE_SOLVER_ENV_H
#define ENGINE_SOLVE_SOLVER_ENV_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Creates the environment in SOLVENV, deleting the one held first (with its models; SOLVMODEL
// is cleared). Hosts call it after INIT and before any model action. 1 on success; 0 with a
// null SOLVENV when the library could not create one (model actions then fail with the
// library's message).
TPO_EXPORT int32_t CREATEZUNKA(TPOTYPE *tpo);

// Deletes the environment of SOLVENV, when there is one, with every model it still holds;
// SOLVENV and SOLVMODEL are null afterwards, and the K-best run's saved solutions are forgotten.
// Hosts call it before they free the state record.
// 1 when the library deleted it; 0 when there was none or the library refused (the handle is
// dropped all the same).
TPO_EXPORT int32_t DELETEZUNKA(TPOTYPE *tpo);

#endif
