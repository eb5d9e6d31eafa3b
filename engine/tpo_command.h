// Fields of the state record that the command interpreter and its configuration keep.
#ifndef ENGINE_TPO_COMMAND_H
#define ENGINE_TPO_COMMAND_H

#include <cstdint>

inline constexpr int32_t kCfgLocLen = 300;

struct TpoCommand {
  int32_t APICOUNT;         // custom solver-library settings in APIBLK
  int32_t APIBLK;           // their block
  char CFGLOC[kCfgLocLen];  // configuration file last found or written, NUL-terminated
};

#endif
