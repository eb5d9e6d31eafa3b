// What the engine's reports share: FMTNUM, the right-justified number field of every report;
// SHOWTITLE, the model title as a report or a generated model text heads with it; TSTOPT, whether
// the stored solution may be reported for the current model; and the text tidiers NOEXPZERO,
// LJUSTIFY and RJUSTIFY.
//
// Texts are fixed-width character fields, positions one-based (position p is text[p - 1]).
// Numbers are written by the engine's general-field writer (core/list_form.h), never through the
// C locale.
#ifndef ENGINE_DISPLAY_REPORT_FORMAT_H
#define ENGINE_DISPLAY_REPORT_FORMAT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The field that the fixed-notation numbers of an aligned FMTNUM leave empty at their end, so
// that their mantissas end where those of numbers with an exponent ("E+05") end.
inline constexpr int32_t kExponentWidth = 4;

// Formats *value into the first *width characters of field, right-justified, with PRECIS
// significant digits: values whose magnitude is not above CUTOFF (and values that are not a
// number) as 0; fixed notation when the value rounded to PRECIS digits lies from 0.1 to below
// 10^PRECIS, else "0." with PRECIS digits, "E", the sign and two exponent digits (three digits
// take the letter's place). With *align non-zero a number whose field does not hold an exponent
// letter four places before its end is moved four columns left. False, with the field untouched,
// when *width is below PRECIS + 7 (callers keep it at 32 or less) or the text does not fit;
// false after the field was filled flush right when the alignment does not fit.
bool FMTNUM(const TPOTYPE *tpo, const double *value, char *field, const int32_t *width,
            const int32_t *align);

// Writes the model title, list-directed, to *unit: *mode 1 " Model Title: " and the title (the
// solution report), 2 "NAME" and ten blanks before it, 3 "TITLE ", the title and ";" (generated
// model texts). The title is cut so that the whole line fits in LINLEN characters. Nothing when
// the model has no title.
void SHOWTITLE(WORKAREA *work, TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *mode);

// *result -1 when the stored solution may be reported: a solution is held, its status is 1, 8 or
// 10 (or 5 for a model without objective) and the model text is the one it was solved for (the
// solve's text snapshot); else 0.
void TSTOPT(const WORKAREA *work, const TPOTYPE *tpo, int32_t *result);

// Statuses of FDROWDERIV.
inline constexpr int32_t kDerivativeDone = 0;
inline constexpr int32_t kDerivativeFailed = 1;  // the row could not be evaluated

// The derivative of model row *row with respect to variable *variable at the stored solution, by
// a forward difference: the row is evaluated with the variable's primal value raised by 2^-12,
// and its difference to the row's stored slack divided by that step. The variable's value is put
// back in every case.
void FDROWDERIV(WORKAREA *work, TPOTYPE *tpo, const int32_t *row, const int32_t *variable,
                double *derivative, int32_t *status);

// True under the graphical hosts (platform codes 13 and 14), which show a progress indicator while
// a report is built.
inline bool isWindowedHost(const TPOTYPE *tpo) {
  return tpo->PLATCODE == 13 || tpo->PLATCODE == 14;
}

// Replaces every capital E among positions 1 to *length - 3 that is followed by "+00", together
// with those three characters, by four blanks.
void NOEXPZERO(char *text, const int32_t *length);

// Moves the text left to its first non-blank character, blank-fills the rest of *length and
// returns in *length the position of the last non-blank; an all-blank text is left as it is.
void LJUSTIFY(char *text, int32_t *length);

// Moves the text right so that its last non-blank character among positions 1 to *width stands
// in position *width, blanks in front; an all-blank text is left as it is.
void RJUSTIFY(char *text, const int32_t *width);

#endif
