// Fields of the state record that the executor of CALC and script statements and the
// instruction interpreter keep.
#ifndef ENGINE_TPO_EXECUTOR_H
#define ENGINE_TPO_EXECUTOR_H

#include <cstdint>

struct TpoExecutor {
  int32_t IDXHIGH;          // highest index of the indexed per-variable and per-row data, -1 unused
  int32_t EXSOLBLK[1 + 3];  // solution-side blocks of the executor
  int32_t EXSOLCNT[1 + 3];
  int32_t EXBLK[1 + 3];  // further executor blocks
  int32_t EXCNT[1 + 3];
};

#endif
