// The debug copies of the loaded solver model that a solve writes at trace level 1 or more, in
// three formats, to the trace folder (rootFolderFile, engine/core/cfile.h): "tarpo.mps" (MPS),
// "tarpo.ztx" (the library's own text format) and "tarpo.mpi" (instruction lists). They are a
// developer's aid: a copy the library cannot write (a linear model has no instruction lists to
// write, for instance) is left out without a message.
#ifndef ENGINE_SOLVE_TRACE_MODELS_H
#define ENGINE_SOLVE_TRACE_MODELS_H

#include "engine/core/tpotype.h"

void writeTraceModels(TPOTYPE *tpo);

#endif
