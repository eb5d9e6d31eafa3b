// Stand-in for FILBUF until the model file input lands with its own: it prepares the model text
// store's characters (no included files) so that the scanner can be used and tested.
#include <algorithm>
#include <cstring>

#include "engine/core/model_buffer.h"
#include "engine/core/model_text.h"
#include "engine/core/workmem.h"

namespace {

// Writes a line mark at the end of the buffer, and a blank after it when asked.
void putMark(TPOTYPE *tpo, int32_t line, bool blank) {
  const auto value = static_cast<uint16_t>(static_cast<int16_t>(line));
  char *b = tpo->CMPBUF + tpo->CMPLEN;
  b[0] = '\0';
  b[1] = static_cast<char>(value & 0xff);
  b[2] = static_cast<char>(value >> 8);
  b[3] = '\0';
  tpo->CMPLEN += 4;
  if (blank) tpo->CMPBUF[tpo->CMPLEN++] = ' ';
}

// The line whose first character is character position + 1 of the text, or 0 when that
// character does not start a line (the last of several empty lines when some start there).
int32_t lineStartingAt(const WORKAREA *work, const TPOTYPE *tpo, int32_t position) {
  int32_t found = 0;
  for (int32_t k = 1; k <= tpo->NLINES; ++k) {
    const int32_t start = modelLineStart(work, tpo, k);
    if (start - 1 == position) found = k;
    if (start - 1 > position) break;
  }
  return found;
}

}  // namespace

void FILBUF(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *read_position,
            const int32_t *text_length, int32_t *status) {
  *status = 0;
  const int32_t cap = std::min(tpo->FILBUFCAP, kFilBufCap);
  const int32_t rest = std::max(tpo->CMPLEN - std::max(tpo->CMPCURSOR, 0), 0);
  std::memmove(tpo->CMPBUF + 4, tpo->CMPBUF + tpo->CMPCURSOR, static_cast<size_t>(rest));
  tpo->CMPLEN = 0;
  putMark(tpo, tpo->CMPLINE, false);
  tpo->CMPLEN += rest;
  tpo->CMPCURSOR = 0;
  int32_t p = std::max(*read_position, 0);
  while (p < *text_length && tpo->CMPLEN < cap - 8) {
    const int32_t line = lineStartingAt(work, tpo, p);
    if (line > 0) {
      if (tpo->CMPLEN + 6 > cap) break;
      putMark(tpo, line, true);
    }
    const char c = getBlkChar(work, tpo, *text_block, p + 1);
    ++p;
    if (c == tpo->COMMENTCHAR) {
      while (p < *text_length && getBlkChar(work, tpo, *text_block, p + 1) != ';') ++p;
      ++p;
      continue;
    }
    tpo->CMPBUF[tpo->CMPLEN++] = c;
  }
  *read_position = p >= *text_length ? *text_length + 1 : p;
}
