// The graphical build's command reader READCMD: it hands the command interpreter one token at a
// time and reads a new line when the current one is used up, from the command window (through
// EVENTLOOP, with a prompt), from an in-memory script that the graphical program feeds through the
// same loop, or from the take file on top of the take stack.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/command_input.h"
#include "engine/core/host_unit.h"
#include "engine/host/graphical_calls.h"

namespace {

// The command window's last line is read into a buffer of this size.
constexpr int32_t kCommandWindowLine = 808;

// True when the command window's last line holds something other than blanks.
bool commandWindowLineHasText() {
  char last[kCommandWindowLine];
  std::memset(last, ' ', sizeof last);
  hostReadCommandWindow(last, kCommandWindowLine);
  for (const char c : last) {
    if (c == '\0' || c == '\r' || c == '\n') return false;
    if (c != ' ') return true;
  }
  return false;
}

// Whether the user is asked for the value of @USER in a dialog rather than on the command line.
bool askInDialog(const TPOTYPE *tpo) {
  return (tpo->ASKUSERVAL & 1) != 0 && (tpo->STABLEFLAG & 1) == 0;
}

// Step 2: at the terminal, make pending output visible and show the prompt. Returns true when the
// line was asked for in a dialog and is already in the buffer (*length characters).
bool promptAtTerminal(TPOTYPE *tpo, const std::string &prompt, int32_t units, char *line,
                      int32_t capacity, int32_t *length) {
  PRINTB();
  if (askInDialog(tpo)) {
    std::memset(line, ' ', static_cast<size_t>(capacity));
    *length = hostAsk(prompt.c_str(), line, capacity);
    std::memset(line + *length, ' ', static_cast<size_t>(capacity - *length));
    return true;
  }
  if (units >= 2) {
    hostTextOut(prompt.c_str(), 1, 1);
  } else if (!commandWindowLineHasText()) {
    // The user types behind the prompt.
    hostTextOut(prompt.c_str(), 0, 1);
  }
  return false;
}

// A line the user typed behind a one-unit prompt may still carry the prompt: the prompt
// character and the blank after it are removed.
void removeTypedPrompt(char prompt_char, char *line, int32_t capacity, int32_t *length) {
  char *first = std::find_if(line, line + *length, [](char c) { return c != ' '; });
  if (first == line + *length || *first != prompt_char) return;
  char *rest = first + 1;
  if (rest < line + *length && *rest == ' ') ++rest;
  const auto removed = static_cast<int32_t>(rest - line);
  std::memmove(line, rest, static_cast<size_t>(*length - removed));
  *length -= removed;
  std::memset(line + *length, ' ', static_cast<size_t>(capacity - *length));
}

// Step 4 for the terminal and in-memory scripts. Returns false when the host asks the engine to
// stop: the line is then "QUIT".
bool readHostLine(const std::string &prompt, int32_t units, char *line, int32_t capacity,
                  int32_t *cursor, int32_t *length) {
  if (hostNextLine(line, capacity, length)) {
    std::memset(line, ' ', static_cast<size_t>(capacity));
    std::memcpy(line, "QUIT", std::min(capacity, 4));
    *length = std::min(capacity, 4);
    *cursor = 1;
    return false;
  }
  std::memset(line + *length, ' ', static_cast<size_t>(capacity - *length));
  if (units == 1) removeTypedPrompt(prompt[0], line, capacity, length);
  return true;
}

}  // namespace

void READCMD(TPOTYPE *tpo, const char *prompt, const int32_t *units, char *line,
             const int32_t *capacity, int32_t *cursor, int32_t *length, const int32_t *mode) {
  if (moveToNextToken(tpo, line, cursor, *length, *mode)) return;
  const int32_t n = std::max(*units, 0);
  const std::string prompt_text(prompt, static_cast<size_t>(n) * 2);
  for (;;) {
    bool have_line = false;
    if (tpo->INUNIT == tpo->TERMUNIT && tpo->TERMUNIT == 0) {
      have_line = promptAtTerminal(tpo, prompt_text, n, line, *capacity, length);
    }
    if (!have_line) {
      std::memset(line, ' ', static_cast<size_t>(*capacity));
      *cursor = 0;
      if (tpo->INUNIT == tpo->TERMUNIT || tpo->INUNIT == kMemUnit) {
        if (!readHostLine(prompt_text, n, line, *capacity, cursor, length)) {
          // No more input will come: questions asked from here on get no answer.
          tpo->INPUTEND = 1;
          return;
        }
      } else {
        const TakeRead read = readTakeLine(tpo, line, *capacity, length);
        if (read == TakeRead::kLevelEnded) continue;
        if (read == TakeRead::kInputEnded) {
          *length = 0;
          *cursor = 0;
          return;
        }
      }
    }
    if (!acceptLine(tpo, prompt, n, line, *capacity, cursor, length, *mode)) return;
  }
}
