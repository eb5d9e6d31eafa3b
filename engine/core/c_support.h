// Small routines that give the engine what its own calling rules lack, beside the file and text
// routines of cfile.h: byte-wise comparison, absolute paths, C-style number and text formats
// (without the C locale), the texts of the banner and of the truncation message, addresses of
// variables, and the ranking behind @RANK. Every argument comes by address; texts are
// NUL-terminated. A destination comes with its capacity in bytes (NUL included) and a longer
// result is cut there, always terminated.
#ifndef ENGINE_CORE_C_SUPPORT_H
#define ENGINE_CORE_C_SUPPORT_H

#include <cstdint>

// Byte-wise comparison as unsigned bytes: -1, 0 or 1.
int32_t CSTRCMP(const char *a, const char *b);
// The absolute, normalised path of name, with the symbolic links of its existing part resolved
// (the current folder for an empty name; the file need not exist) into buffer. Returns buffer, or null when the path cannot be made or does not fit in
// *capacity - 1 characters.
char *CFULLPATH(char *buffer, const char *name, const int32_t *capacity);

// One double in a checked format: "%", flags out of " #+-", width and precision digits, and one
// of e f g E G. A value equal to zero (of either sign) or not a number is written as +0. Returns
// the length written, or -1 (an empty text) for any other format.
int32_t CSPRINTFD(char *destination, const int32_t *capacity, const char *format,
                  const double *value);
// One text in a checked format: "%", flags out of " #+-", width and precision digits, and "s".
// Returns the length written, or -1 (an empty text) for any other format.
int32_t CSPRINTFS(char *destination, const int32_t *capacity, const char *format, const char *text);

// Appends a blank and *value in decimal to the text in buffer.
void CAPPENDINT(char *buffer, const int32_t *capacity, const int32_t *value);
// Appends " major.minor.release.build (text)" to the text in buffer.
void CAPPENDVERSION(char *buffer, const int32_t *capacity, const int32_t *major,
                    const int32_t *minor, const int32_t *release, const int32_t *build,
                    const char *text);
// Writes "<count> large number(s) were truncated to a value of: <value in %.3g>".
void CTRUNCMSG(const int32_t *count, const double *value, char *destination,
               const int32_t *capacity);

// Stores the address of variable in *address.
void CLOC(const void *variable, int64_t *address);
// *moved = *address + *offset bytes (the offset may be negative).
void CPTRADD(const int64_t *address, const int32_t *offset, int64_t *moved);

// Ranks the n elements 1..n (into ranks, as doubles) by value ascending, equal values by key 1,
// then key 2 ... key k ascending (keys holds the k keys of element i together, n * k doubles).
// Elements equal in every key get distinct ranks in no promised order; values that are not
// numbers rank after every number. Returns 1, or 0 (nothing written) when memory is short.
int32_t CRANK(const int32_t *n, const double *values, const int32_t *k, const double *keys,
              double *ranks);

#endif
