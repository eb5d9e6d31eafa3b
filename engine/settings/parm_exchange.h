// The exchange of the whole engine parameter table with the graphical host's options sheet:
// RETTOLS hands the host every parameter's type, current values, defaults and limits; RECTOLS
// takes the edited values back. Limits keep the table's coding: an upper limit of -1 (integer)
// or -1.0 (real) means none. Arrays are the host's, entry k - 1 for parameter k.
#ifndef ENGINE_SETTINGS_PARM_EXCHANGE_H
#define ENGINE_SETTINGS_PARM_EXCHANGE_H

#include <cstdint>

#include "engine/core/tpotype.h"

#endif
