// The engine's side of the host callback table (HOSTCALLBACKS in tarpf.h): every routine through
// which the engine reaches its host (the graphical program or the callable modelling library). A
// host fills one HOSTCALLBACKS record with the addresses of its routines and hands it to
// SETHOSTCALLBACKS once, before it calls INIT; the engine keeps a copy. So no engine build depends
// on its caller at link time.
#ifndef ENGINE_CORE_HOST_CALLBACKS_H
#define ENGINE_CORE_HOST_CALLBACKS_H

#include <cstdint>

#include "engine/core/tpo_api.h"

// The installed table (every slot null when none is installed).
const HOSTCALLBACKS &hostCallbacks();

// A host that does nothing, every slot filled: display calls return 1; where the engine reads an
// answer it gets the cautious one (the stop request instead of a line, a cancelled question, no
// halt, no interrupt, failed pointer transfers, the end of the script). Tests and hosts start
// from it and replace the slots they serve.
const HOSTCALLBACKS &nullHostCallbacks();

// The callbacks that a build calls: the graphical build all 40 of the first slots, the callable
// build the 12 it imports. The engine refuses to start while one of them is missing.
enum class HostBuild { kGraphical, kCallable };
// The name of the first callback of the build that the table leaves null; null when none is.
const char *missingHostCallback(const HOSTCALLBACKS &table, HostBuild build);

#endif
