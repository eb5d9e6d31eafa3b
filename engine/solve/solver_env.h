// The engine's solver-library environment, kept in SOLVENV for the life of the state record:
// the host releases it when it frees the record.
#ifndef ENGINE_SOLVE_SOLVER_ENV_H
#define ENGINE_SOLVE_SOLVER_ENV_H

#include "engine/core/tpotype.h"

// Deletes the solver-library environment of SOLVENV, when there is one, with every model it
// still holds; SOLVENV and SOLVMODEL are null afterwards. Hosts call it before they free the
// state record.
TPO_EXPORT void DELETEZUNKA(TPOTYPE *tpo);

#endif
