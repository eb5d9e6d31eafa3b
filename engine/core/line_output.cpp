// The visible-length rule of the line writers, the blank-line writer SKIPLN and the text-line
// helpers.
#include "engine/core/line_output.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"

namespace {

constexpr int32_t kWriteErrorMessage = 195;

}  // namespace

int32_t pieceLength(const char *text, int32_t length, int32_t line_width) {
  const int32_t n = std::min(length, line_width);
  if (n <= 0) return 0;
  return static_cast<int32_t>(strnlen(text, static_cast<size_t>(n)));
}

int32_t visibleLength(const char *text, int32_t length, int32_t line_width) {
  int32_t n = pieceLength(text, length, line_width);
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

int32_t writtenLength(const char *text, int32_t length, int32_t line_width, bool line_end) {
  return line_end ? visibleLength(text, length, line_width) : pieceLength(text, length, line_width);
}

void reportWriteFailure(TPOTYPE *tpo) {
  if (tpo->WRITEFAIL > 0) return;
  tpo->WRITEFAIL = 1;
  showMessage(tpo, kWriteErrorMessage);
  tpo->WRITEFAIL = 0;
}

void SKIPLN(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *n) {
  const int32_t length = kLineBufLen;
  for (int32_t i = 0; i < *n; ++i) {
    std::memset(tpo->LINEBUF, ' ', sizeof tpo->LINEBUF);
    OUTLIN(tpo, unit, tpo->LINEBUF, &length);
  }
}

void outputLine(TPOTYPE *tpo, TPOUNIT unit, std::string_view text) {
  const std::string line(text.substr(0, kCmdWidth));
  const auto length = static_cast<int32_t>(line.size());
  OUTLIN(tpo, &unit, line.c_str(), &length);
}

void outputListText(TPOTYPE *tpo, TPOUNIT unit, std::string_view text) {
  outputLine(tpo, unit, std::string(" ").append(text));
}

void outputBlankLine(TPOTYPE *tpo, TPOUNIT unit) {
  const int32_t one = 1;
  SKIPLN(tpo, &unit, &one);
}
