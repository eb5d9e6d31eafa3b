// A trace aid: the listing of the compiled set store (the set table, the member names of the
// primitive sets, the derived sets' member tuples, the index stubs and the attribute stubs) on
// the output unit. It changes nothing.
#ifndef ENGINE_GENERATOR_SET_DUMP_H
#define ENGINE_GENERATOR_SET_DUMP_H

#include "engine/core/tpotype.h"

// Writes the listing; nothing when the model has no sets.
void SETDUMP(WORKAREA *work, TPOTYPE *tpo);

#endif
