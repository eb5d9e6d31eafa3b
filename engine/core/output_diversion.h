// Output diversion: the divert stack behind the DIV and RVRT commands and the @DIVERT statement
// (DODIVE, DORVRT), and the whole-output redirection that hosts use for a log file (DVRTOUT,
// RVRTOUT).
//
// Units: OUTUNIT is where all engine output goes now; SCRUNIT stands for the screen (0, or the
// log file while DVRTOUT is in force). While DIVDEPTH is k > 0, OUTUNIT is the file of level k
// and DIVSTACK entries 1 to k hold the units to return to. A divert file is closed by the level
// that opened it; the log file only by RVRTOUT.
#ifndef ENGINE_CORE_OUTPUT_DIVERSION_H
#define ENGINE_CORE_OUTPUT_DIVERSION_H

#include <cstdint>

#include "engine/core/tpotype.h"

// DODIVE statuses.
enum DivertStatus : int32_t {
  kDivertOpened = 0,
  kDivertStackFull = 1,   // all DIVMAX levels in use (callers show message 138)
  kDivertOpenFailed = 2,  // the name is in MSGTEXT (callers show message 139)
};

// Opens a diversion level writing to the named file with the file mode (NUL-terminated, such as
// "wt" or "a+"); output goes to it until the level is closed. A name length below 1 asks for the
// name on the command line ("File name?") and opens the answer for writing.
TPO_EXPORT void DODIVE(TPOTYPE *tpo, const int32_t *name_length, const char *name, const char *mode,
                       int32_t *status);
// Closes the innermost diversion level and returns output to where it went before; nothing when
// no level is open.
TPO_EXPORT void DORVRT(TPOTYPE *tpo);

#endif
