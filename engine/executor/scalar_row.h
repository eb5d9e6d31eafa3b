// Where the structural analyzer finds one scalar row of the model: the start of its code in the
// instruction list (ending with code 0) and its run in the index-tuple list.
#ifndef ENGINE_EXECUTOR_SCALAR_ROW_H
#define ENGINE_EXECUTOR_SCALAR_ROW_H

#include <cstdint>

// A positive name_word marks a row that carries its own name: its run then holds two halves, of
// which only the second is the index tuple.
struct ScalarRowCode {
  int32_t number = 0;  // the row's number, for messages and traces
  int32_t code_start = 0;
  const int32_t *run = nullptr;
  int32_t run_length = 0;
  int32_t name_word = 0;
};

// The row's own index tuple within its run.
inline void rowIndexTuple(const ScalarRowCode &row, const int32_t **tuple, int32_t *length) {
  const int32_t half = row.name_word > 0 ? row.run_length / 2 : 0;
  *tuple = row.run + half;
  *length = row.run_length - half;
}

#endif
