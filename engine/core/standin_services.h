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

// ---- Solver interface: the model debugger ----

// The model debugger. Stand-in: not yet available.
void DODEBUG(WORKAREA *work, TPOTYPE *tpo, const int32_t *option1, const int32_t *option2,
             const int32_t *option3);

// ---- Solver interface: incumbent values for the callable library ----

// The primal values of the named scalar variable (one value) or attribute (one per member) of
// the latest incumbent of the running or last integer or global solve, into values. The name is
// *length characters, or (length 0) read up to its first blank or NUL. Result 0 with the values;
// 1 when the name names neither a scalar variable nor an attribute; 2 when no work memory is
// attached, no integer or global solve has run, or it has no incumbent yet. Stand-in: 2 for
// every name that is found (no solve runs yet), 1 for the others.
TPO_EXPORT int32_t GETVARPRIMAL(TPOTYPE *tpo, const char *name, const int32_t *length,
                                double *values);
// Stores the values of a new incumbent, one per solver column, into the primal value array by
// the solution store's column rule (reduced costs untouched). Stand-in: stores nothing (no solver
// model is generated yet, so no solver column maps to a variable).
void STOREINCUMBENT(WORKAREA *work, TPOTYPE *tpo, const double *primal);

// ---- Solver interface: the solution and range reports ----

// The solution report: every value (*all_values 1, SOLU) or the nonzero ones (0, NONZ), under the
// optional header (*header_length characters), of the named object only when *name_length > 0;
// *summary -1 when the caller printed the result summary first. Stand-in: not yet available.
void OUTSOL(WORKAREA *work, TPOTYPE *tpo, const int32_t *all_values, const char *header,
            const int32_t *header_length, const char *name, const int32_t *name_length,
            const int32_t *summary);
// The solver status summary. Stand-in: writes nothing (the report that follows it tells).
void RESULTSUMMARY(WORKAREA *work, TPOTYPE *tpo);
// The range report of the held solution. Stand-in: not yet available.
void RANGERPT(WORKAREA *work, TPOTYPE *tpo);
// *valid true (-1) when the held solution belongs to the current model. Stand-in: true.
void TSTOPT(WORKAREA *work, TPOTYPE *tpo, int32_t *valid);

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
