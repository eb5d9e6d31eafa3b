// Stand-ins for the services of later engine subsystems that the command loop and the entry
// routine call, until their own modules land and replace the declarations here (each names the
// module that owns it). Each stand-in keeps the real routine's arguments; where the real routine
// would act, it tells the user through the message routine that the command is not yet
// available (MSGTEXT names the command), so that scripts run to their end.
#ifndef ENGINE_CORE_STANDIN_SERVICES_H
#define ENGINE_CORE_STANDIN_SERVICES_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Shows the not-yet-available message for the command keyword (NUL-terminated).
void showNotYetAvailable(WORKAREA *work, TPOTYPE *tpo, const char *keyword);

// ---- Model generator: the syntax switch ----

// ROWSYNTAX := *syntax (0 the modelling language, 1 the solver library's row syntax). The first
// time 1 is stored in the life of the record, the working values of TERSEO and DUALCO become 0
// and 2.
void SETSYNTAX(TPOTYPE *tpo, const int32_t *syntax);

// ---- Model language compiler: its text scanner ----

// The next significant character of line after *position (blanks and the characters of the
// separator text skipped; with *skip_comments non-zero, also comment text from the comment
// character to the next ";"), with *position on it; a blank with *position past *length when
// the line ends first.
void NXTSIGCH(const TPOTYPE *tpo, const char *separator, const int32_t *separator_length,
              const char *line, int32_t *position, const int32_t *length,
              const int32_t *skip_comments, char *character);

#endif
