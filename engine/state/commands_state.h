// The commands layer (engine/commands), the command interpreter and its configuration, owns and
// writes the fields of this member record of the state record (engine/core/tpotype.h). The
// command reader of core and the routines that ask questions read INPUTEND, which the hosts set.
#ifndef ENGINE_STATE_COMMANDS_STATE_H
#define ENGINE_STATE_COMMANDS_STATE_H

#include <cstdint>

inline constexpr int32_t kCfgLocLen = 300;
// The longest password of a hidden model (HIDEPW).
inline constexpr int32_t kHidePasswordCapacity = 56;

struct TpoCommand {
  char CFGLOC[kCfgLocLen];  // configuration file last found or written, NUL-terminated
  // 1 once the host has said that no more input will come (the caller's script has ended, or
  // the graphical host asked the engine to stop): the command loop ends as at QUIT, and
  // routines that ask questions (line ranges, model text entry) stop asking. The command loop
  // clears it when it starts.
  int32_t INPUTEND;
  // The password of the hidden model text (blank padded) and its length; 0 while the text has
  // none. It lives as long as the hidden state of the text (it is needed to save the text in
  // hidden form again), not only for one run of the command loop, so that a later script can
  // still unhide or save the model.
  char HIDEPW[kHidePasswordCapacity];
  int32_t HIDEPWLEN;
};

#endif
