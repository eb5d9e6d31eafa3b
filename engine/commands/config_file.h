// The configuration file, which keeps the user's engine parameter settings from one run of the
// program to the next, and the start-up command file; both are read when the engine starts.
//
// The configuration file "TARPO.CNF" (a reader that misses it also tries "tarpo.cnf") is text,
// one record a line:
//   1. the header "! TARPO Custom Configuration Data:";
//   2. in parameter-number order, one line for each parameter whose value in PARMIVAL/PARMDVAL
//      differs from its default: an integer parameter as the six-letter name, "=", two blanks
//      and the value ("ITRSLW=  10"); a real parameter (never one that is not a number) as the
//      name, "=" and the value in a general field of 16 columns with 8 significant digits, so
//      the line is 23 characters long ("ILFTOL=  0.10000000E-06"); the hurdle, whenever its
//      flag is set, as a real line with its value.
// A reader passes over every line whose first six characters are not exactly (case included) a
// parameter's name, so the header, comments and blank lines are harmless. On a parameter's line
// the seventh character (normally "=") is skipped and the first item after it, ended by blanks,
// a comma or a slash, is read: a signed integer for an integer parameter, a real (sign, digits,
// optional point, optional exponent) for a real parameter and for the hurdle (whose flag it
// sets). An item that cannot be read, a missing item, or a value outside the parameter's limits
// (message 129) makes the file's status 1; the good lines still apply.
//
// Where the file lives, in the order tried (configuration.md has the reasons):
//   1. the file named by the environment variable TARPO64_12_CNF_FILE (a value of 300 characters
//      or more counts as unset);
//   2. "TARPO.CNF" in the folder named by TARPO64_12_HOME (512 characters or more: unset);
//   3. "TARPO.CNF" in the second folder argument, then 4. in the first. A folder argument ends at
//      its first NUL or after the scan length; trailing blanks are not part of it, and an empty
//      folder is the current folder.
// Reading stops at the first place that holds a file; writing stops at the first place that can
// be written. The place is kept in CFGLOC (at most 299 characters: a longer place is passed
// over), and a later write goes there without searching again.
//
// The start-up command file "AUTOQX.DAT" of the current folder runs, as take level 1, at the
// start of every run of the entry routine. The environment variable TARPO64_12_AUTOQX set to
// 0, NO or OFF turns that off (for runs in folders whose files are not trusted); unset, the file
// runs.
#ifndef ENGINE_COMMANDS_CONFIG_FILE_H
#define ENGINE_COMMANDS_CONFIG_FILE_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"

// Reads and applies one configuration file (PARMGATHER first, PARMAPPLY last): *found whether a
// file exists at the place, *status as for GETCONFIG.
void CFGREAD(TPOTYPE *tpo, const char *location, int32_t *found, int32_t *status);

// Writes the configuration file at the place: 1 when every line was written and the file
// closed, else 0.
int32_t CFGWRITE(const TPOTYPE *tpo, const char *location);

// The place of "TARPO.CNF" in a folder: the folder, a "/" unless it is empty or ends in one,
// and the file name.
std::string CFGJOIN(const std::string &folder);

// Pushes the start-up command file "AUTOQX.DAT" of the current folder as the first take level
// when it can be read and TARPO64_12_AUTOQX does not turn it off; nothing otherwise, no message.
void STARTTAKE(TPOTYPE *tpo);

#endif
