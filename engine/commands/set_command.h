// Changing engine parameters one at a time: PARMSET, the checked set of one parameter by name
// that the SET command, the configuration reader and the executor's procedural statements share,
// and the two commands that change parameters from the command line: SET (any parameter, by name
// or number) and BIP (the integer hurdle alone).
//
// Both commands read their arguments from the rest of the command line and ask for what it does
// not hold ("Parameter?", "New value?", "BIP Value?"); SET keeps asking until it gets an
// acceptable name or number and an acceptable value, or no answer. An answer that never comes
// (the input has ended) counts as no answer.
#ifndef ENGINE_COMMANDS_SET_COMMAND_H
#define ENGINE_COMMANDS_SET_COMMAND_H

#include <cstdint>

#include "engine/core/tpotype.h"

// PARMSET statuses.
enum ParmSetStatus : int32_t {
  kParmSetDone = 0,     // set, or every default restored
  kParmSetUnknown = 1,  // no parameter has the name (message 130 shown)
  kParmSetRefused = 2,  // the value is outside the parameter's limits (message 129 shown)
};

// Sets the parameter named by the six characters of `name` to the integer *ivalue (integer
// parameters, and the hurdle's flag) or the real *rvalue (real parameters, and the hurdle's
// value), after checking it against the limits of PARMTABLE; then PARMAPPLY. Six characters
// "DEFAUL" restore every default instead. MSGINT(1) := the parameter's number (0 when unknown).
// A refused value changes nothing; message 129 and one blank line on the output unit say so.
void PARMSET(TPOTYPE *tpo, const char *name, const int32_t *ivalue, const double *rvalue,
             int32_t *status);

// The SET command: SET name-or-number value. With the value left out it shows the current and
// the default value; "SET DEFAULT" restores every default. A change is shown as a row of the old
// and the new value under a header line.
void SETCMD(WORKAREA *work, TPOTYPE *tpo);

// The BIP command: "BIP value" sets the integer hurdle, "BIP NONE" removes it (the value stays).
// It works on the hurdle's working values; the parameter arrays follow at the next PARMGATHER.
void BIPCMD(TPOTYPE *tpo);

#endif
