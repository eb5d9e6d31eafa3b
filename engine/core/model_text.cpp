// The model text store (see model_text.h).
#include "engine/core/model_text.h"

#include <algorithm>
#include <cstring>

#include "engine/core/workmem.h"

namespace {

// Holds the model's text as one run of characters plus a table of line starts, and keeps the two
// in step. Growth goes through resizeBlock, which records the granted size in TEXTCAP or LINECAP.
// An append or insertion checks the limits and secures room, copies the characters and then writes
// the line starts, while a removal closes the gap in both blocks. The entry after the last line
// marks the end of the text, so the used length, the next write position and the last line's end
// are read from it.
constexpr int32_t kStartTextCap = 512;
constexpr int32_t kStartLineCap = 32;
constexpr int32_t kOutOfMemoryMessage = 0;
constexpr int32_t kTooManyLinesMessage = 1;
constexpr int32_t kTooManyCharsMessage = 2;

// Resizes (or, for a number that names no live block, allocates) a block to count elements and
// records the granted count in *capacity. A part grant is recorded as granted but counts as a
// failure; a refused request leaves block and capacity as they were.
bool resizeBlock(WORKAREA *work, TPOTYPE *tpo, int32_t type, int32_t *blk, int32_t *capacity,
                 int64_t count) {
  // Tested on the 64-bit count, before the cast below narrows it to 32 bits.
  if (count > MAXINT) return false;
  int32_t number = isLiveBlock(tpo, *blk) ? *blk : 0;
  int32_t granted = static_cast<int32_t>(count);
  int32_t status = 0;
  SETBLK(&type, &granted, work, tpo, &number, &status);
  if (status != kBlkGranted && status != kBlkPart) return false;
  *blk = number;
  *capacity = granted;
  return status == kBlkGranted;
}

bool resizeText(WORKAREA *work, TPOTYPE *tpo, int64_t count) {
  return resizeBlock(work, tpo, kTypeChar, &tpo->TEXTBLK, &tpo->TEXTCAP, count);
}

bool resizeLines(WORKAREA *work, TPOTYPE *tpo, int64_t count) {
  return resizeBlock(work, tpo, kTypeInt, &tpo->LINETAB, &tpo->LINECAP, count);
}

// Doubling growth, capped at MAXINT, and at least `needed`.
int64_t grownCapacity(int32_t capacity, int64_t needed) {
  // A capacity of 512 with 600 needed gives 1024; with 1500 needed it gives 1500. Only the
  // doubling is capped, so a need above MAXINT passes through and resizeBlock refuses it.
  return std::max<int64_t>(std::min<int64_t>(int64_t{capacity} * 2, MAXINT), needed);
}

void setLineStart(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t start) {
  putBlkInt(work, tpo, tpo->LINETAB, k, static_cast<int32_t>(start));
}

// Makes sure the text block holds at least `count` characters.
bool reserveText(WORKAREA *work, TPOTYPE *tpo, int64_t count) {
  if (count <= tpo->TEXTCAP) return true;
  return resizeText(work, tpo, grownCapacity(tpo->TEXTCAP, count));
}

}  // namespace

bool hasModelText(const TPOTYPE *tpo) {
  // The line table must cover NLINES + 1 entries because the last line's end is read from the
  // entry after it. The text block is only tested for being live, so modelLine checks its own
  // character range.
  return tpo->NLINES >= 0 && isLiveBlock(tpo, tpo->LINETAB) && isLiveBlock(tpo, tpo->TEXTBLK) &&
         int64_t{tpo->NLINES} + 1 <= blkWords(tpo, tpo->LINETAB);
}

int32_t modelLineStart(const WORKAREA *work, const TPOTYPE *tpo, int32_t k) {
  return getBlkInt(work, tpo, tpo->LINETAB, k);
}

int32_t modelTextLength(const WORKAREA *work, const TPOTYPE *tpo) {
  return hasModelText(tpo) ? modelLineStart(work, tpo, tpo->NLINES + 1) - 1 : 0;
}

std::string modelLine(const WORKAREA *work, const TPOTYPE *tpo, int32_t k) {
  if (!hasModelText(tpo) || k < 1 || k > tpo->NLINES) return {};
  const int32_t start = modelLineStart(work, tpo, k);
  const int32_t end = modelLineStart(work, tpo, k + 1);
  // Position end - 1 is the line's last character, and a block word holds four characters. Starts
  // 11 and 16 give five characters from offset 10; equal starts give an empty line.
  if (start < 1 || end < start || int64_t{end} - 1 > blkWords(tpo, tpo->TEXTBLK) * 4) return {};
  return std::string(blkBytes(work, tpo, tpo->TEXTBLK) + start - 1,
                     static_cast<size_t>(end - start));
}

int32_t textStatusMessage(TextStatus status) {
  switch (status) {
    case TextStatus::kTooManyLines:
      return kTooManyLinesMessage;
    case TextStatus::kTooManyChars:
      return kTooManyCharsMessage;
    case TextStatus::kNoMemory:
      return kOutOfMemoryMessage;
    case TextStatus::kDone:
      break;
  }
  // The status, not this number, tells success from kNoMemory, whose message number is 0 as well.
  return 0;
}

void endHiddenState(TPOTYPE *tpo) {
  tpo->HIDDEN = 0;
  std::memset(tpo->HIDEPW, ' ', sizeof tpo->HIDEPW);
  tpo->HIDEPWLEN = 0;
}

TextStatus startModelText(WORKAREA *work, TPOTYPE *tpo) {
  tpo->NLINES = 0;
  if (!resizeText(work, tpo, kStartTextCap) || !resizeLines(work, tpo, kStartLineCap)) {
    return TextStatus::kNoMemory;
  }
  // With this end mark modelTextLength gives 1 - 1 = 0, so the first append writes at offset 0.
  setLineStart(work, tpo, 1, 1);
  return TextStatus::kDone;
}

TextStatus makeRoomForLine(WORKAREA *work, TPOTYPE *tpo) {
  const int64_t used = modelTextLength(work, tpo);
  // With TEXTCAP 512, 450 characters used and CMDWIDTH 80, the 62 free characters are too few and
  // the block grows to 1024. The loop repeats in case one step is not enough.
  while (tpo->TEXTCAP - used <= tpo->CMDWIDTH) {
    const int64_t wanted = grownCapacity(tpo->TEXTCAP, 2 * int64_t{tpo->CMDWIDTH});
    // A capacity that can no longer rise, as at MAXINT, ends the loop here.
    if (wanted <= tpo->TEXTCAP || !resizeText(work, tpo, wanted)) return TextStatus::kNoMemory;
  }
  if (tpo->LINECAP - tpo->NLINES <= 2 &&
      !resizeLines(work, tpo, grownCapacity(tpo->LINECAP, int64_t{tpo->NLINES} + 3))) {
    return TextStatus::kNoMemory;
  }
  return TextStatus::kDone;
}

TextStatus appendModelLine(WORKAREA *work, TPOTYPE *tpo, std::string_view line) {
  if (tpo->NLINES >= kMostModelLines) return TextStatus::kTooManyLines;
  const int64_t used = modelTextLength(work, tpo);
  const auto length = static_cast<int64_t>(line.size());
  if (used + length > kMostModelChars) return TextStatus::kTooManyChars;
  // The extra character matches trimModelText, which sizes the text block to the used length plus
  // one.
  if (!reserveText(work, tpo, used + length + 1) || !reserveModelLines(work, tpo, 1)) {
    return TextStatus::kNoMemory;
  }
  // An empty line copies nothing, and its view may hold a null pointer; it still gets a table
  // entry below.
  if (length > 0) {
    std::memcpy(blkBytes(work, tpo, tpo->TEXTBLK) + used, line.data(), line.size());
  }
  ++tpo->NLINES;
  // Only the new end mark is written, since the old one already is the new line's start. With 10
  // characters used and a line of 5, the mark becomes 16.
  setLineStart(work, tpo, tpo->NLINES + 1, used + length + 1);
  return TextStatus::kDone;
}

void keepModelLines(TPOTYPE *tpo, int32_t n) {
  // The characters stay in place: entry n + 1 already holds the end of line n and so becomes the
  // end mark.
  tpo->NLINES = std::clamp(n, 0, tpo->NLINES);
}

bool reserveModelLines(WORKAREA *work, TPOTYPE *tpo, int32_t more) {
  const int64_t needed = int64_t{tpo->NLINES} + 1 + more;
  if (needed <= tpo->LINECAP) return true;
  return resizeLines(work, tpo, grownCapacity(tpo->LINECAP, needed));
}

void trimModelText(WORKAREA *work, TPOTYPE *tpo) {
  if (!hasModelText(tpo)) return;
  // The one spare entry lets INSLINE add a single line after a trim; a second one needs
  // reserveModelLines first.
  resizeLines(work, tpo, int64_t{tpo->NLINES} + 2);
  resizeText(work, tpo, modelLineStart(work, tpo, tpo->NLINES + 1));
}

void removeModelLines(WORKAREA *work, TPOTYPE *tpo, int32_t from, int32_t to) {
  // When the last line goes too, nothing moves, because entry from already marks the new end.
  if (to < tpo->NLINES) {
    const int32_t start = modelLineStart(work, tpo, from);
    const int32_t rest = modelLineStart(work, tpo, to + 1);
    const int32_t end = modelLineStart(work, tpo, tpo->NLINES + 1);
    char *text = blkBytes(work, tpo, tpo->TEXTBLK);
    std::memmove(text + start - 1, text + rest - 1, static_cast<size_t>(end - rest));
    const int32_t removed = to - from + 1;
    for (int32_t j = to + 1; j <= tpo->NLINES + 1; ++j) {
      setLineStart(work, tpo, j - removed, modelLineStart(work, tpo, j) - (rest - start));
    }
  }
  tpo->NLINES -= to - from + 1;
}

void DELLINES(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last) {
  if (!hasModelText(tpo)) return;
  const int32_t from = std::max(*first, 1);
  const int32_t to = std::min(*last, tpo->NLINES);
  // A range that is empty after clipping removes nothing, but the blocks are still trimmed.
  if (tpo->NLINES > 0 && from <= to) removeModelLines(work, tpo, from, to);
  trimModelText(work, tpo);
  if (tpo->NLINES == 0) endHiddenState(tpo);
}

void INSLINE(WORKAREA *work, TPOTYPE *tpo, const char *text, const int32_t *length,
             const int32_t *position, int32_t *status) {
  const int32_t n = *length;
  const int32_t r = *position;
  if (!hasModelText(tpo) || n < 1 || r < 1 || r > tpo->NLINES + 1) {
    *status = 1;
    return;
  }
  // The new line needs one more entry beyond entry NLINES + 1.
  if (int64_t{tpo->NLINES} + 2 > tpo->LINECAP) {
    *status = 2;
    return;
  }
  const int32_t end = modelLineStart(work, tpo, tpo->NLINES + 1);
  if (int64_t{end} - 1 + n > kMostModelChars || !reserveText(work, tpo, int64_t{end} + n)) {
    *status = 3;
    return;
  }
  // Taken after reserveText, so that it points into the block as it stands after the resize.
  char *chars = blkBytes(work, tpo, tpo->TEXTBLK);
  const int32_t start = modelLineStart(work, tpo, r);
  if (r <= tpo->NLINES) {
    std::memmove(chars + start - 1 + n, chars + start - 1, static_cast<size_t>(end - start));
    for (int32_t j = tpo->NLINES + 1; j >= r + 1; --j) {
      setLineStart(work, tpo, j + 1, modelLineStart(work, tpo, j) + n);
    }
  }
  std::memcpy(chars + start - 1, text, static_cast<size_t>(n));
  setLineStart(work, tpo, r + 1, int64_t{start} + n);
  ++tpo->NLINES;
  *status = 0;
}
