// FORMREPORT, the formulation report of the commands GEN and SHOWNL: the generated model printed
// back as modelling-language text that reads like a model a user could have typed. It writes
// " MODEL:", the title statement, one statement per row (formulation_rows.h), then the
// statements that restore what the rows do not show (semicontinuous variables, special ordered
// and cardinality sets, binary and general integer variables, bounds, free variables, branching
// priorities) and " END" to the current output unit.
#ifndef ENGINE_DISPLAY_FORMULATION_REPORT_H
#define ENGINE_DISPLAY_FORMULATION_REPORT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The report of the generated model loaded in SOLVMODEL. *mode bit 0 clear: the full report
// (GEN); set: the nonlinear rows only, without " MODEL:", statements or " END" (SHOWNL). Call it
// after the model has been generated, when it has at least one row or column. A failure shows
// its message (0 work memory, 191 a library query, 175 heap memory, 327 an instruction without
// text form) and ends the report; what was written stays. The progress bar is removed and the
// host shown the output on every way out.
void FORMREPORT(WORKAREA *work, TPOTYPE *tpo, const int32_t *mode);

// Writes a text as lines of the LINLEN width W: the first starts with one blank and, with a name
// (*name_length >= 1), "[" the name (at most W - 4 characters) "]"; every further line with two
// blanks. Words (NEXTWORD) go whole onto a line while it stays within W - 2 characters; runs of
// blanks collapse into one and the part of a word that does not fit on a fresh line is dropped.
// text is a heap character array of *text_length characters.
void WRAPOUT(TPOTYPE *tpo, const char *name, const int32_t *name_length, void *const *text,
             const int32_t *text_length);

#endif
