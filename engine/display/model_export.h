// The current model saved as model files (SMPS, SMPI, @SMPS, @SMPI) and the engine's test that a
// current model exists.
#ifndef ENGINE_DISPLAY_MODEL_EXPORT_H
#define ENGINE_DISPLAY_MODEL_EXPORT_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"

// File kinds of MODEXPORT.
inline constexpr int32_t kExportMps = 1;
inline constexpr int32_t kExportMpi = 2;

// 0 when the model text has a line with characters, -1 otherwise; with bit 0 of *flags set, a
// missing model also shows message 5.
int32_t CHKMODEL(WORKAREA *work, TPOTYPE *tpo, const int32_t *flags);

// Writes the loaded solver model under the name file (*length characters): an ordinary model as
// one MPS file (*kind kExportMps) or MPI file (any other kind), a stochastic one as its core,
// time and stochastic files (base name + ".CORE", ".TIME", ".STOC", the base being the name
// without the extension of its last path part) and an index file (base + ".SMPS" or ".SMPI")
// that lists them. Existing files are checked for writing without being emptied. Failures show
// message 5, 0, 7 or 191; a stochastic save lists its files unless terse output is on.
void MODEXPORT(WORKAREA *work, TPOTYPE *tpo, const char *file, int32_t length, const int32_t *kind);

// The base name of a stochastic save: name without the extension of its last path part.
std::string exportBaseName(const std::string &name);

#endif
