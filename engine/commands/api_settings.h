// The custom solver-library settings: parameters of the solver library that the user sets by the
// library's numeric parameter identifier, kept in a list in the engine state and handed to the
// library before every solve (READAPIPAR, engine/solve/solver_params.h). The APISET command edits
// the list through its store (engine/settings/api_setting_list.h), as the CALC statements do; the
// HELP text of APISET shows it.
//
// The list: APICOUNT entries in the work-memory block APIBLK (no block while the list is empty),
// each three doubles in this order: the identifier (a whole number of 1 or more), the type (0
// integer, 1 real) and the value (whole for an integer setting). Entries keep the order in which
// their identifiers were first set; an identifier occurs at most once. Every change of the list
// sets FORCEGEN, so that the next solve generates the model again.
//
// The engine checks only that an identifier is a whole number of 1 or more and that an integer
// value is whole; the solver library judges identifiers and values when they are handed over.
#ifndef ENGINE_COMMANDS_API_SETTINGS_H
#define ENGINE_COMMANDS_API_SETTINGS_H

#include <cstdint>

#include "engine/core/tpotype.h"
#include "engine/settings/api_setting_list.h"

// The APISET command: "APISET id {INT|DOUBLE} value" stores one setting and lists them all,
// "APISET DEFAULT" empties the list, APISET with no identifier lists the settings. Missing
// arguments are asked for; a bad identifier (message 228), type (229) or value (230) is refused
// and asked again; no answer to the type or the value ends the command without a change.
void APISETCMD(WORKAREA *work, TPOTYPE *tpo);

// Writes the list to the output unit: a heading and one line per setting; nothing at all for an
// empty list.
void APISHOW(WORKAREA *work, TPOTYPE *tpo);

// The same, written to the given unit (the HELP text writes the list on the screen whatever
// unit the help goes to).
void writeApiSettings(const WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit);

#endif
