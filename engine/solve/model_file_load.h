// Model files into the engine: an MPS or MPI file is read by the solver library into the engine's
// solver model, written back as modelling-language text and made the model text (LOADMPFILE,
// also the graphical program's way to open such a file). The commands RMPS (fixed MPS), FRMPS
// (free MPS) and RMPI reach it through RMPSCMD.
#ifndef ENGINE_SOLVE_MODEL_FILE_LOAD_H
#define ENGINE_SOLVE_MODEL_FILE_LOAD_H

#include <cstdint>

#include "engine/core/tpotype.h"

// File kinds and MPS layouts (the reader's format argument).
inline constexpr int32_t kModelFileMps = 1;
inline constexpr int32_t kModelFileMpi = 2;
inline constexpr int32_t kMpsLayoutFree = 0;
inline constexpr int32_t kMpsLayoutFixed = 1;

// Result codes of LOADMPFILE; other codes are the status of MODEQUIV.
enum LoadResult : int32_t {
  kLoadDone = 0,        // the file's model is the model text (message 179 for changed names)
  kLoadNoModel = 1,     // message 180: no solver model could be made
  kLoadReadError = 3,   // message 182 with the line number and the line
  kLoadCannotOpen = 4,  // message 7 with the file name
  kLoadNoTextRoom = 5,  // message 0: the text could not be installed
};

// Reads the file at path (NUL-terminated; *path_length not used) of *kind (kModelFileMpi, else
// MPS with the *format layout) into a new solver model and installs its text. After a failure
// the old model text stays and the solver model holds no data; the generated model is released,
// as it no longer matches the solver model.
TPO_EXPORT void LOADMPFILE(WORKAREA *work, TPOTYPE *tpo, const char *path,
                           const int32_t *path_length, const int32_t *kind, const int32_t *format,
                           int32_t *result);

// The command path: the file name from the rest of the command line, asked with "File name?"
// when the line holds none (an empty answer does nothing); a missing file shows message 7.
void RMPSCMD(TPOTYPE *tpo, WORKAREA *work, const int32_t *kind, const int32_t *format);

#endif
