// The defaults of a fresh engine state record, which INIT (engine/commands/engine_entry.h) starts
// from, its reset for a new model (NEWMOD), and the static tables that are the same for every
// record.
#ifndef ENGINE_CORE_ENGINE_INIT_H
#define ENGINE_CORE_ENGINE_INIT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The configuration file's name, with its terminating NUL 10 bytes.
inline constexpr char kConfigFileName[] = "TARPO.CNF";
inline constexpr char kTabChar = '\t';
inline constexpr char kNulChar = '\0';
// The solver library's distribution code of each of the modelling language's distribution
// numbers 1 to 25 (entry 1: no distribution).
inline constexpr int32_t DISTMAP[1 + 25] = {0,   -1,  811, 816, 815, 701, 706, 803, 804,
                                            805, 705, 708, 814, 704, 707, 801, 802, 806,
                                            807, 808, 809, 810, 812, 813, 817, 818};

// Fills a freshly allocated record with the engine's defaults (every field not set explicitly
// is 0), all but the parameter values, which the parameter store above core sets.
void setStateDefaults(TPOTYPE *tpo);
// Resets the record for a model that is about to be compiled or generated afresh; the model text
// is kept. The status is that of the set table's growth (SETBLK statuses).
void NEWMOD(WORKAREA *work, TPOTYPE *tpo, int32_t *status);

#endif
