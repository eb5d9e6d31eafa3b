// Fields of the state record that the command interpreter and its configuration keep. The
// command reader of core and the routines that ask questions read INPUTEND, which the hosts set.
//
// A member record of the state record (engine/core/tpotype.h): plain data that includes only
// standard headers and engine/core/tpo_api.h, so that the state record in core can hold it.
#ifndef ENGINE_COMMANDS_TPO_COMMAND_H
#define ENGINE_COMMANDS_TPO_COMMAND_H

#include <cstdint>

#include "engine/core/tpo_api.h"

inline constexpr int32_t kCfgLocLen = 300;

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
