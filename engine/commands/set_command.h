// The two commands that change engine parameters from the command line: SET (any parameter, by
// name or number) and BIP (the integer hurdle alone). Both change the parameter store
// (engine/settings/engine_params.h) through PARMSET and the working values.
//
// Both commands read their arguments from the rest of the command line and ask for what it does
// not hold ("Parameter?", "New value?", "BIP Value?"); SET keeps asking until it gets an
// acceptable name or number and an acceptable value, or no answer. An answer that never comes
// (the input has ended) counts as no answer.
#ifndef ENGINE_COMMANDS_SET_COMMAND_H
#define ENGINE_COMMANDS_SET_COMMAND_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The SET command: SET name-or-number value. With the value left out it shows the current and
// the default value; "SET DEFAULT" restores every default. A change is shown as a row of the old
// and the new value under a header line.
void SETCMD(WORKAREA *work, TPOTYPE *tpo);

// The BIP command: "BIP value" sets the integer hurdle, "BIP NONE" removes it (the value stays).
// It works on the hurdle's working values; the parameter arrays follow at the next PARMGATHER.
void BIPCMD(TPOTYPE *tpo);

#endif
