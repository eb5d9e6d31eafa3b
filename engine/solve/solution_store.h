// The solution store's column rule: which solver column holds an engine variable's value, and
// the store of a new incumbent's values while an integer or global solve runs, so that the
// caller can read the latest incumbent from its progress callback.
#ifndef ENGINE_SOLVE_SOLUTION_STORE_H
#define ENGINE_SOLVE_SOLUTION_STORE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The one-based solver column of engine variable j (one-based), or 0 when no solver column
// holds it (a variable the structural analyzer fixed, or one outside the generated model).
int32_t solverColumnOf(const WORKAREA *work, const TPOTYPE *tpo, int32_t j);

// Stores the values of a new incumbent, one per solver column, into the primal value array by
// the column rule; reduced costs and the values the structural analyzer found stay.
void STOREINCUMBENT(WORKAREA *work, TPOTYPE *tpo, const double *primal);

#endif
