// TARPO, the engine's entry routine for hosts that hand the engine a whole script (the callable
// modelling library calls it once per script run): it prints the banner, reads the configuration
// file, obtains and attaches the work memory itself, runs the command loop until QUIT or the end
// of the input, and takes everything down again. The graphical program does not use it: it
// attaches its own work memory and runs the command loop directly.
//
// Beside it: INIT, the start-up of a state record that every host calls first, FREELIBRARY, which
// unloads the user function library, and the sizing rule of the work memory, which tests call
// with an allocator that fails on purpose (heap_alloc.h).
#ifndef ENGINE_COMMANDS_ENGINE_ENTRY_H
#define ENGINE_COMMANDS_ENGINE_ENTRY_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Runs one script. tpo: a state record that has been through INIT and has no work memory
// attached; host_context: the host's 8-byte context value, kept in HOSTCTX for the host
// callbacks. Returns 1 when the command loop ran, 0 when no work memory could be obtained, -1
// (nothing done) when the host table lacks a callback that this engine build calls.
// Afterwards every diversion level and take file is closed, the model is released and the work
// memory freed; the parameters, the solver environment and a log file of DVRTOUT are kept.
TPO_EXPORT int32_t TARPO(TPOTYPE *tpo, void *const *host_context);

// The work memory size in words for `megabytes` (the MXMEMB working value), found by trial
// allocations through the engine allocator, each freed at once and never touched: the whole size
// when it can be had, else 90 % of the largest size found by bisection (to within 10,000
// words); a multiple of 8 words. Returns 0 when not even a probe of 64,000 words can be had.
int64_t sizeWorkMemory(int32_t megabytes);

#endif
