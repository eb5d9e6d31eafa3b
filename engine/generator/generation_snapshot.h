// The snapshot of the generation-relevant engine parameters: the generator takes it (PARSNAP)
// when it builds the model and asks before the next build whether any of those parameters has
// changed since (PARCHG), so that a changed setting makes the model be generated again. The
// solver-library parameter commands force the next generation through FORCEGEN instead.
#ifndef ENGINE_GENERATOR_GENERATION_SNAPSHOT_H
#define ENGINE_GENERATOR_GENERATION_SNAPSHOT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// -1 when FORCEGEN is set or a listed parameter's working value differs from its snapshot
// (integers as integers, reals exactly), else 0.
int32_t PARCHG(const TPOTYPE *tpo);
// Gathers the working values into the parameter values, then stores each listed parameter's
// value in its snapshot slot.
void PARSNAP(TPOTYPE *tpo);

#endif
