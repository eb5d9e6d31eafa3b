// The texts of the error codes. The texts are packed into one buffer with an offset per code,
// so that a lookup is one index and one copy. Each environment builds one table when it is
// created and keeps it until it is deleted; a lookup without an environment builds a temporary
// one.
#ifndef CORE_ERROR_TABLE_H
#define CORE_ERROR_TABLE_H

#include <cstdint>

#include "zunka.h"

// Offsets cover codes 0 to kErrorTableSize - 1; codes that have no text hold -1.
constexpr int kErrorTableSize = 2385;
// The highest code a lookup accepts.
constexpr int kHighestErrorCode = 2383;
// Bytes a caller's message buffer must hold: the longest text (code 2048) and its NUL.
constexpr int kErrorMessageBufferSize = 140;
// Bytes the text buffer starts with and grows by at least.
constexpr int32_t kErrorTextChunk = 10000;

// An error table as the environment holds it. Both arrays are owned by the table.
struct ErrorTable {
  char *texts;       // the texts, each NUL-terminated, one after the other
  int32_t *offsets;  // kErrorTableSize entries: offset of code c's text in `texts`, or -1
  int32_t length;    // bytes of `texts` in use
  int32_t capacity;  // bytes allocated for `texts`
};

// Appends `text` under `code`, growing the buffer when needed. Returns 0, or 2001 when the
// buffer cannot grow (nothing changes then; the buffer stays valid), or 2051 for a code
// outside 0..kErrorTableSize-1.
int zkerr_append(char **texts, int32_t *offsets, int32_t *capacity, const char *text,
                 int32_t *length, int code);
// Appends the text of every code, stopping at the first failure. Returns 0 or 2001.
int zkerr_build_texts(int32_t *capacity, int32_t *length, int32_t *offsets, char **texts);
// Builds a whole table: allocates the offsets and a text buffer, appends every text and shrinks
// the buffer to its use. Returns 0 or 2001; after a failure the part built so far is left in
// place for the caller to release.
int zkerr_create(int32_t *capacity, int32_t *length, int32_t **offsets, char **texts);

// zkerr_create into a table record (every field is set, also on failure).
int error_table_create(ErrorTable *table);
// Frees the table's arrays and clears its fields. A NULL or empty table is left alone.
void error_table_release(ErrorTable *table);
// Writes the text of `code` into `buffer` (at least kErrorMessageBufferSize bytes), looked up in
// `table` or, when it is NULL or not built, in a temporary table. Code 0 gives "No errors." and
// 2051; a code outside 1..2383 gives "Unknown error." and 2051; a code without a text gives an
// empty text and 0, as does a temporary table that cannot be built.
int error_table_message(const ErrorTable *table, int code, char *buffer);

// The table an environment holds, or NULL. Defined by the environment module.
const ErrorTable *env_error_table(const SolverEnv *env);

#endif
