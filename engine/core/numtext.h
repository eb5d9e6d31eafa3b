// The engine's numbers as text and back: FMTREAL and FMTINT (the fixed fields that every report
// and message uses), SCANINT and SCANREAL (unsigned numbers read from a line), and small
// right-aligned field writers for reports. Nothing here depends on the C locale.
//
// Text positions are one-based: position p of a text is text[p - 1]. A scan starts after the
// given position and leaves the position on the number's last character.
#ifndef ENGINE_CORE_NUMTEXT_H
#define ENGINE_CORE_NUMTEXT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// |value| written with "%.16g" (a negative zero reads "0"), right-aligned in a 24-character
// field (not NUL-terminated); length is the number of characters of the number.
void FMTREAL(const double *value, char *field, int32_t *length);
// |value| as decimal digits, left-aligned in a 10-character field (not NUL-terminated) with
// blanks behind; length is the number of digits.
void FMTINT(const int32_t *value, char *field, int32_t *length);
// Reads an unsigned decimal integer (at most MAXINT; a digit that would pass it is not taken).
// Status 0 with the value and the position on its last digit; 1 (position unchanged, value 0)
// when no digit is found.
void SCANINT(const TPOTYPE *tpo, const char *text, int32_t *position, const int32_t *end,
             int32_t *status, int32_t *value);
// Reads an unsigned real number. Status 0 read, 1 not a number (position unchanged, value 0), 2
// read but beyond the engine's infinity (value BIGNUM).
void SCANREAL(const TPOTYPE *tpo, const char *text, int32_t *position, const int32_t *end,
              int32_t *status, double *value);

#endif
