/*
 * Prints the set tables of a compiled model as a text listing, one section after another, with
 * each line going through a helper bound to the output unit. The set table comes first and ends
 * with one row past the last set. The walk over the member names then skips the derived sets but
 * adds up their tuple entries, and that total decides whether the derived list appears and how
 * long it is. The index stub section takes its length from the extra row of the set table, the
 * attribute section from the attribute count.
 */
#include "engine/generator/set_dump.h"

#include <cstdint>
#include <string>

#include "engine/core/line_output.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"

namespace {

// An integer right-aligned in width columns (wider when it does not fit).
std::string fixed(int64_t value, size_t width) {
  std::string text = std::to_string(value);
  // The size test must come first: width - text.size() is unsigned and would wrap to a huge blank
  // count for a longer text.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The first 8 characters of a name, blank padded.
std::string short8(const std::string &name) {
  std::string text = name.substr(0, 8);
  // The text holds at most 8 characters here, so the blank count cannot wrap below zero.
  return text + std::string(8 - text.size(), ' ');
}

std::string dashes(size_t n) {
  return "    " + std::string(n, '-');
}

}  // namespace

void SETDUMP(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t sets = tpo->NSETS;
  if (sets < 1) return;
  const TPOUNIT unit = tpo->OUTUNIT;
  auto line = [&](const std::string &text) { outputLine(tpo, unit, text); };
  auto blank = [&]() { outputBlankLine(tpo, unit); };
  // Entry sets + 1 of the running starts closes the last set's range, so it is read too.
  auto at = [&](int32_t s, int32_t which) { return blockIntAt(work, tpo, tpo->SETIBLK[which], s); };

  line("    SETS=" + fixed(sets, 6) + " ATTRIBUTES=" + fixed(tpo->NATTR, 6) +
       " VARS =" + fixed(tpo->NVARS, 8));
  blank();

  line("                     PTR TO      PTR TO      NO. OF   START OF  START OF");
  line("    INDEX  SET NAME  INDEX STUB  ATTR STUB   EnTRIES  INDX ENT  ATTR ENT");
  line("           (KSNAME)  (LXSTUB)    (LASTUB)    (NNTRYS) (INXNTR)  (INANTR)");
  line(dashes(68));
  for (int32_t s = 1; s <= sets; ++s) {
    line(fixed(s, 8) + ")   " + short8(setName(work, tpo, s)) + fixed(at(s, kLXSTUB), 8) +
         fixed(at(s, kLASTUB), 12) + fixed(at(s, kNNTRYS), 10) + fixed(at(s, kINXNTR), 10) +
         fixed(at(s, kINANTR), 10));
  }
  // Three dashes plus width 13 fill the same 16 columns as the 8-character name plus width 8
  // above, which keeps the pointers in line.
  line(fixed(sets + 1, 8) + ")   ---" + fixed(at(sets + 1, kLXSTUB), 13) +
       fixed(at(sets + 1, kLASTUB), 12));
  blank();

  line("    SET        PRIM SET ELEMENTS");
  line("    (KSNAME)   (KPNAME)");
  line(dashes(28));
  int64_t tuple_entries = 0;
  for (int32_t s = 1; s <= sets; ++s) {
    const int32_t members = setMembers(work, tpo, s);
    const int32_t d = setDimension(work, tpo, s);
    // A positive dimension marks a derived set, whose members are tuples of d entries: 3 members
    // of dimension 2 add 6 to the total.
    if (d > 0) {
      tuple_entries += int64_t{d} * members;
      continue;
    }
    if (members < 1) continue;
    line("    " + setName(work, tpo, s));
    for (int32_t m = 1; m <= members; ++m) {
      line(std::string(15, ' ') + primitiveMemberName(work, tpo, s, m));
    }
  }
  blank();

  if (tuple_entries > 0) {
    line("    DERIVED SET ELEMENT LIST (NDRVEL)");
    line(dashes(33));
    for (int64_t k = 1; k <= tuple_entries; ++k) {
      line(fixed(k, 8) + ")" + fixed(blockIntAt(work, tpo, tpo->NDRVEL, k), 8));
    }
    blank();
  }

  line("    INDEX STUB LIST:");
  line("    INDEX     ID OF SET");
  line("              (NDXSTB)");
  line(dashes(19));
  // The closing start is one more than the number of index stubs, so a value of 6 lists stubs 1 to
  // 5.
  for (int32_t k = 1; k < at(sets + 1, kLXSTUB); ++k) {
    line(fixed(k, 8) + ")" + fixed(blockIntAt(work, tpo, tpo->NDXSTB, k), 14));
  }
  blank();

  line("    ATTRIBUTE STUB LIST:");
  line("    INDEX   NAME     ID OF OWNER");
  line("            (KANAME)    (IDOWNR)");
  line(dashes(28));
  for (int32_t a = 1; a <= tpo->NATTR; ++a) {
    line(fixed(a, 8) + ")   " + short8(nameTableEntry(work, tpo, tpo->ATTRNAMES, a)) +
         fixed(attributeSet(work, tpo, a), 12));
  }
  blank();
}
