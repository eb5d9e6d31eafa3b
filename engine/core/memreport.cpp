// The memory report and the block listing (see memreport.h).
#include "engine/core/memreport.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"

namespace {

std::string rightInt(int64_t value, int width) {
  std::string field;
  appendFixedInteger(field, value, width);
  return field;
}

// The ratio with three decimals, right-aligned in width columns.
std::string rightRatio(double value, int width) {
  char digits[32];
  auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3);
  std::string text(digits, result.ptr);
  // Pads on the left only: 0.2 becomes "0.200", which gets 9 blanks at width 14. Text already as
  // wide as the field is returned uncut, and the comparison keeps the subtraction from going below
  // zero.
  return std::string(text.size() < size_t(width) ? width - text.size() : 0, ' ') + text;
}

void writeLine(TPOTYPE *tpo, const std::string &text) {
  char line[kLineBufLen];
  // Text longer than kLineBufLen - 1 characters is cut here, which bounds the copy below.
  size_t n = std::min(text.size(), sizeof line - 1);
  text.copy(line, n);
  line[n] = '\0';
  for (size_t i = n; i < sizeof line - 1; ++i) line[i] = ' ';
  int32_t length = sizeof line;
  OUTLIN(tpo, &tpo->OUTUNIT, line, &length);
}

void blankLine(TPOTYPE *tpo) {
  int32_t one = 1;
  SKIPLN(tpo, &tpo->OUTUNIT, &one);
}

// 1 - (free words above the last block) / MEMFREE: 0 when all free words lie at the top.
double fragmentationRatio(const BLKTABLE &t) {
  // With no free words the quotient below would divide by zero, so a full memory reports 0.
  if (t.MEMFREE < 1) return 0.0;
  int32_t last = t.BLKPREV[2];
  // Word positions count from 1, so a last block at 701 with 100 words ends at word 800. With
  // MEMTOTAL 1000 and MEMFREE 250, free_top is 200 and the result is 1 - 200/250 = 0.2.
  int64_t free_top = t.MEMTOTAL - (t.BLKSTART[last] + t.BLKLEN[last] - 1);
  return 1.0 - static_cast<double>(free_top) / static_cast<double>(t.MEMFREE);
}

}  // namespace

// Memory counters are in words, and the factor 4 turns them into bytes; handle, block and
// compaction counts are printed unscaled. Usage is derived by subtraction: the peak is the total
// minus the lowest free count, the current value the total minus the present free count. Label
// length plus field width is 46 on each value line (30 + 16, 32 + 14, 22 + 24), so changing a
// label means changing its width too.
void MEMRPT(TPOTYPE *tpo) {
  const BLKTABLE &t = tpo->BLK;
  blankLine(tpo);
  writeLine(tpo, "  Total generator memory      " + rightInt(t.MEMTOTAL * 4, 16));
  writeLine(tpo, "  Peak generator memory usage " + rightInt((t.MEMTOTAL - t.MEMMINFREE) * 4, 16));
  writeLine(tpo, "  Current generator memory usage" + rightInt((t.MEMTOTAL - t.MEMFREE) * 4, 14));
  blankLine(tpo);
  writeLine(tpo, "  Total handles       " + rightInt(t.SLOTMAX, 24));
  writeLine(tpo, "  Peak handle usage   " + rightInt(t.SLOTMAX - t.SLOTMIN, 24));
  writeLine(tpo, "  Current handle usage" + rightInt(t.SLOTMAX - t.SLOTFREE, 24));
  blankLine(tpo);
  writeLine(tpo, "  Total bytes moved   " + rightInt(t.MEMMOVED * 4, 24));
  writeLine(tpo, "  Total blocks moved  " + rightInt(t.NMOVES, 24));
  writeLine(tpo, "  Total heap compacts " + rightInt(t.NCOMPACT, 24));
  blankLine(tpo);
  writeLine(tpo, "  Fragmentation ratio           " + rightRatio(fragmentationRatio(t), 14));
  blankLine(tpo);
}

void BLKDUMP(TPOTYPE *tpo) {
  const BLKTABLE &t = tpo->BLK;
  // Follows the BLKNEXT links rather than block numbers, so the numbers printed need not ascend;
  // link 0 ends the list.
  for (int32_t b = t.BLKFIRST; b != 0; b = t.BLKNEXT[b]) {
    writeLine(tpo, " BLOCK: " + rightInt(b, 6) + " SIZE: " + rightInt(t.BLKLEN[b], 12));
  }
  PRINTB();
}
