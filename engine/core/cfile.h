// The engine's small C file and text layer: text files opened, read by line, written and
// closed through plain handles, the existence test, environment look-up, the "%.16g" number
// text and a case-blind comparison. Texts are NUL-terminated. Files made on Windows read the
// same as on Linux: a carriage return before a line feed is dropped.
//
// A unit (tpo_api.h) that names an open file holds the address of its handle; fileUnit and
// unitFile convert between the two.
#ifndef ENGINE_CORE_CFILE_H
#define ENGINE_CORE_CFILE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/tpo_api.h"

// Opens the named file with a mode such as "rt", "wt", "a+" (a 't' is dropped; files are read
// and written as bytes, lines end with LF). A file opened with "w" is written beside the old one,
// which it replaces only when CFCLOSE finds every write done (platform/atomic_file.h); until then
// the old file stays as it was. Returns the handle, or null on failure.
std::FILE *CFOPEN(const char *name, const char *mode);
// Closes the file; on success clears *handle and returns 0. Returns -1 when *handle is null,
// another negative value when the close failed.
int32_t CFCLOSE(std::FILE **handle);
// Writes the text and a line end. Returns 0, or a negative value on failure.
int32_t CFPUTLINE(const char *text, std::FILE **handle);
// Writes the text without a line end. Returns 0, or a negative value on failure.
int32_t CFPUTTEXT(const char *text, std::FILE **handle);
// Reads the next line into buffer (at most *length - 1 characters, NUL-terminated, the line
// feed kept when it fits, a carriage return before it dropped). Returns buffer, or null at the
// end of the file, on a read failure or when *length is below 2.
char *CFGETLINE(char *buffer, const int32_t *length, std::FILE **handle);
// Non-zero when the end of the file was reached.
int32_t CFEOF(std::FILE **handle);
// 1 when the file's status can be read, else 0.
int32_t CFEXIST(const char *name);
// Copies the variable's value into buffer and returns 0; returns 1 (buffer untouched) when the
// variable is unset or its value has limit characters or more.
int32_t CGETENV(const char *name, char *buffer, int32_t limit);
// The place of a file that the engine keeps at the root of a drive on Windows: the file `name` in
// the folder that the environment variable TARPO_TRACE_DIR names, else in the current folder.
std::string rootFolderFile(const char *name);
// Writes *value with "%.16g" (a negative zero and a value that is not a number as "0") into text,
// which holds at least 32 bytes.
void CFMTG16(const double *value, char *text);
// Compares two texts without regard to the case of ASCII letters; 0 when equal, negative or
// positive as the first text sorts before or after the second.
int32_t CSTRICMP(const char *a, const char *b);

inline std::FILE *unitFile(TPOUNIT unit) {
  return reinterpret_cast<std::FILE *>(unit);
}
inline TPOUNIT fileUnit(std::FILE *file) {
  return reinterpret_cast<TPOUNIT>(file);
}

#endif
