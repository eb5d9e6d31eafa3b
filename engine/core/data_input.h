// Run-time input of model values. A question mark in place of a value marks a data value (DATA
// section) or a start value (INIT section) to be typed in when the model runs: the compiler gives
// the variable the run-time input marker as its value (a magnitude of at least BIGNUM) and
// enters its number in the data-value list or the start-value list (RTDATABLK, RTSTARTBLK).
// The generation driver asks the data values before it generates the model, the solve asks the
// start values; the compiler asks single values (a set dimension given as "?") itself.
//
// The graphical program asks each value in a dialog of its own (GETRTIC); everywhere else the
// engine prompts with the variable's name and reads the answer as a command line, from the
// terminal, a take file or the caller's script.
#ifndef ENGINE_CORE_DATA_INPUT_H
#define ENGINE_CORE_DATA_INPUT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Asks the values of the data-value list (*which 1) or of the start-value list (any other
// value); a start value only when its variable has a column in the generated model. Entries
// above the variable-list offset VARLISTOFF are reduced by it. *status 0 when every value was
// given, 1 when an answer was refused (an empty answer, a cancelled dialog, or the input ended):
// the questions stop there. The caller releases the list.
void ASKVALUES(WORKAREA *work, TPOTYPE *tpo, const int32_t *which, int32_t *status);

// Asks variable *variable when its value is still the run-time input marker and stores the
// answer as its value. *mode goes to the host's dialog (1 data values, 0 start values). A number
// that cannot be read is asked again after "Invalid number, please retry!". *status 0, or 1 when
// the answer was refused (the value is then left as it was, or 0 after a cancelled dialog).
void ASKVALUE(WORKAREA *work, TPOTYPE *tpo, const int32_t *variable, const int32_t *mode,
              int32_t *status);

#endif
