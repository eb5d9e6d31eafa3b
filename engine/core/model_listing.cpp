// LOOK2, the listing of stored model text lines (see model_listing.h).
//
// Line k of the model text is the characters LINETAB(k) to LINETAB(k + 1) - 1 of the text block
// TEXTBLK; the line table holds NLINES + 1 starts.
#include "engine/core/model_listing.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/host_unit.h"
#include "engine/core/list_form.h"
#include "engine/core/message_routine.h"
#include "engine/core/workmem.h"

namespace {

constexpr int32_t kLineTooLongMessage = 113;
constexpr int32_t kErrorLineIndent = 5;

void writeLine(TPOTYPE *tpo, const std::string &line) {
  const auto length = static_cast<int32_t>(line.size());
  OUTLIN(tpo, &tpo->OUTUNIT, line.c_str(), &length);
}

// The limit is 64-bit so that it can pass the largest int32_t: 2147483647 stops at 10^10 with ten
// digits. 9 gives 1, 10 gives 2.
int32_t decimalDigits(int32_t value) {
  int32_t digits = 1;
  for (int64_t limit = 10; value >= limit; limit *= 10) ++digits;
  return digits;
}

// Whether the text store holds line k completely.
bool lineIsStored(const TPOTYPE *tpo, int32_t k) {
  // Reading line k takes start k and start k + 1, so the table must hold k + 1 words.
  return isLiveBlock(tpo, tpo->LINETAB) && isLiveBlock(tpo, tpo->TEXTBLK) &&
         static_cast<int64_t>(k) + 1 <= blkWords(tpo, tpo->LINETAB);
}

}  // namespace

void LOOK2(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last, const int32_t *,
           const char *, int32_t, const int32_t *header, const int32_t *truncate,
           const int32_t *number, const int32_t *indent) {
  // A request for 0 to 999 on a 12-line model becomes 1 to 12. An empty range writes nothing, not
  // even the frame.
  const int32_t from = std::max(*first, 1);
  const int32_t to = std::min(*last, tpo->NLINES);
  // A hidden model's lines are listed for no caller.
  if (from > to || tpo->HIDDEN > 0) return;
  const bool framed = (*header & 1) != 0 && tpo->ROWSYNTAX != 1;
  const bool numbered = (*number & 1) != 0 && tpo->ROWSYNTAX != 1;
  if (framed) {
    writeLine(tpo, " MODEL:");
    ++tpo->LINECOUNT;
  }
  std::memset(tpo->CMDLINE, ' ', static_cast<size_t>(std::clamp(tpo->LINLEN, 0, kCmdWidth)));
  const int32_t digits = decimalDigits(to);
  // A block word is four characters; this bound keeps a line end from pointing behind the text
  // block.
  const int64_t text_bytes = isLiveBlock(tpo, tpo->TEXTBLK) ? blkWords(tpo, tpo->TEXTBLK) * 4 : 0;
  for (int32_t k = from; k <= to && lineIsStored(tpo, k); ++k) {
    const int64_t s = getBlkInt(work, tpo, tpo->LINETAB, k);
    const int64_t e = std::min<int64_t>(getBlkInt(work, tpo, tpo->LINETAB, k + 1) - 1, text_bytes);
    std::string line;
    if (numbered) {
      line.assign(static_cast<size_t>(std::max(*indent, 0)), ' ');
      appendFixedInteger(line, k, digits);
      line += "]";
    }
    const auto prefix = static_cast<int64_t>(line.size());
    // Last character that still fits. With LINLEN 80, a prefix of 8 and s = 101, c is at most 172,
    // which fills the line with 72 characters.
    const int64_t c = std::min(e, s + tpo->LINLEN - prefix - 1);
    // Without truncation a line that exactly reaches LINLEN already ends the listing: in the
    // example above 71 characters pass and 72 do not. Lines written before it stay written.
    if ((*truncate & 1) == 0 && prefix + (c - s + 1) >= tpo->LINLEN) {
      tpo->MSGINT[1] = k;
      showMessage(tpo, kLineTooLongMessage);
      return;
    }
    for (int64_t i = std::max<int64_t>(s, 1); i <= c && line.size() < kCmdWidth; ++i) {
      line.push_back(getBlkChar(work, tpo, tpo->TEXTBLK, i));
    }
    writeLine(tpo, line);
  }
  if (framed) writeLine(tpo, " END");
}

void listModelLineOn(WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit, int32_t k) {
  // LOOK2 tests only the low bit of a flag, which is set in -1.
  const int32_t yes = -1;
  const int32_t no = 0;
  const int32_t plain = 0;
  const int32_t indent = kErrorLineIndent;
  const TPOUNIT saved = tpo->OUTUNIT;
  // LOOK2 writes to the current unit, so the unit is swapped for the call and put back afterwards.
  tpo->OUTUNIT = unit;
  LOOK2(work, tpo, &k, &k, &plain, nullptr, 0, &no, &yes, &yes, &indent);
  tpo->OUTUNIT = saved;
}
