// HELPTXT, the writer behind the HELP command: it writes one entry of the help catalogue
// (help_catalogue.h) to an output unit, generating the SET text's parameter table from the
// working values in force and the APISET text's list of solver-library settings.
#ifndef ENGINE_COMMANDS_HELP_COMMAND_H
#define ENGINE_COMMANDS_HELP_COMMAND_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Writes help number *number to the unit: for 0 or below the general text; otherwise a blank
// line, the text of command row *number (a blank line and " No help available on this command"
// for a row without one), and a blank line. Text lines go out in list form (one blank in front);
// the parameter table's rows start in column 1. The list of solver-library settings in the
// APISET text, with a blank line before and after it, always goes to the screen unit SCRUNIT.
void HELPTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *number, const TPOUNIT *unit);

#endif
