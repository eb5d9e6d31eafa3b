// Matching a command word against the command table (see command_table.h).
#include "engine/core/command_table.h"

namespace {

enum class KeywordFit {
  kWhole,      // the line holds the keyword whole from the position on
  kBeginning,  // the word ends before the keyword does, every character so far equal
  kNone,
};

bool endsWord(const char *line, int32_t p, int32_t length) {
  return p > length || line[p - 1] == ' ';
}

KeywordFit fitKeyword(const char *keyword, const char *line, int32_t position, int32_t length) {
  int32_t p = position;
  for (const char *k = keyword; *k != '\0'; ++k, ++p) {
    if (endsWord(line, p, length)) return KeywordFit::kBeginning;
    if (line[p - 1] != *k) return KeywordFit::kNone;
  }
  return KeywordFit::kWhole;
}

}  // namespace

CommandMatch matchCommandWord(const char *line, int32_t position, int32_t length) {
  int32_t candidate = kNoCommand;
  if (position < 1 || endsWord(line, position, length)) {
    return {CommandMatchKind::kInvalid, kNoCommand};
  }
  for (int32_t row = 1; row <= kCommandRows; ++row) {
    const KeywordFit fit = fitKeyword(CMDTABLE[row].keyword, line, position, length);
    if (fit == KeywordFit::kWhole) return {CommandMatchKind::kSelected, row};
    if (fit == KeywordFit::kBeginning) {
      if (candidate != kNoCommand) return {CommandMatchKind::kAmbiguous, kNoCommand};
      candidate = row;
    }
  }
  if (candidate != kNoCommand) return {CommandMatchKind::kSelected, candidate};
  return {CommandMatchKind::kInvalid, kNoCommand};
}
