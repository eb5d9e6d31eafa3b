// The callable build's command reader READCMD and the two questions it asks in text (@PAUSE and
// the row-syntax question): command lines come from the caller's script through GETCALLINPUT, or
// from the take file on top of the take stack, and a question's answer is the script's next line.
//
// The end of the caller's script is the end of the input: READCMD marks it in INPUTEND, so that
// the command loop ends as at QUIT and routines that ask questions stop asking, instead of the
// engine waiting for lines that cannot come.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/callable/callable_output.h"
#include "engine/core/command_input.h"
#include "engine/core/command_tokens.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"

namespace {

constexpr int32_t kOneUnit = 1;
constexpr int32_t kYes = -1;
constexpr int32_t kNo = 0;

// Reads the next line of the caller's script into line (capacity characters, blanked). Returns
// false at the end of the script.
bool readScriptLine(TPOTYPE *tpo, char *line, int32_t capacity, int32_t *length) {
  int32_t count = capacity;
  GETCALLINPUT(&tpo->HOSTCTX, line, &count);
  *length = std::clamp(count, 0, capacity);
  return *length > 0;
}

}  // namespace

void READCMD(TPOTYPE *tpo, const char *prompt, const int32_t *units, char *line,
             const int32_t *capacity, int32_t *cursor, int32_t *length, const int32_t *mode) {
  if (moveToNextToken(tpo, line, cursor, *length, *mode)) return;
  const int32_t n = std::max(*units, 0);
  for (;;) {
    // One-unit prompts (": ", "? ") are never shown; questions are, whatever the input source.
    if (n >= 2) writePrompt(std::string(prompt, static_cast<size_t>(n) * 2));
    // Characters beyond the new line must be blanks, as every reader of the line assumes.
    std::memset(line, ' ', static_cast<size_t>(*capacity));
    *cursor = 0;
    if (tpo->INUNIT == tpo->TERMUNIT) {
      if (!readScriptLine(tpo, line, *capacity, length)) {
        tpo->INPUTEND = 1;
        *length = 0;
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
    if (!acceptLine(tpo, prompt, n, line, *capacity, cursor, length, *mode)) return;
  }
}

int32_t PAWS(TPOTYPE *tpo, const char *text, int32_t *, const int32_t *count) {
  // The question is the text's first *count characters (up to its NUL), padded to whole
  // two-character prompt units.
  const auto limit = static_cast<size_t>(std::clamp(*count, 0, kCmdWidth));
  std::string question(text, strnlen(text, limit));
  if (question.size() % 2 != 0) question.push_back(' ');
  const auto units = static_cast<int32_t>(question.size() / 2);
  tpo->CMDLEN = 0;
  PROMPT(tpo, question.c_str(), &units);
  return 0;
}

int32_t MARKASZUNKAMODEL(TPOTYPE *tpo) {
  const int32_t one = 1;
  const int32_t yes = 1;
  SKIPLN(tpo, &tpo->SCRUNIT, &one);
  sinkLine(tpo, tpo->SCRUNIT, " The model appears to be using ZUNKA syntax.");
  sinkLine(tpo, tpo->SCRUNIT, " Do you wish to process it using the ZUNKA compiler?");
  SKPWRD(tpo, &yes);
  PROMPT(tpo, "  ", &kOneUnit);
  const bool answer_yes =
      tpo->CMDPOS >= 1 && tpo->CMDPOS <= tpo->CMDLEN && tpo->CMDLINE[tpo->CMDPOS - 1] == 'Y';
  SKIPLN(tpo, &tpo->SCRUNIT, &one);
  return answer_yes ? kYes : kNo;
}
