// Model files into the engine: an MPS or MPI file is read by the solver library into the engine's
// solver model, written back as modelling-language text and made the model text (LOADMPFILE,
// also the graphical program's way to open such a file). The commands RMPS (fixed MPS), FRMPS
// (free MPS) and RMPI reach it through RMPSCMD.
#ifndef ENGINE_SOLVE_MODEL_FILE_LOAD_H
#define ENGINE_SOLVE_MODEL_FILE_LOAD_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The command path: the file name from the rest of the command line, asked with "File name?"
// when the line holds none (an empty answer does nothing); a missing file shows message 7.
void RMPSCMD(TPOTYPE *tpo, WORKAREA *work, const int32_t *kind, const int32_t *format);

#endif
