// Read access to the compiled model's tables (see model_tables.h).
#include "engine/core/model_tables.h"

#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"

namespace {

// The end (exclusive) of set g's range in a running-start table; the table's total + 1 for the
// last set, whose successor entry does not exist.
int32_t setRangeEnd(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t which,
                    int32_t total) {
  // With three sets, attribute starts 1, 3, 4 and NATTR 6, the ends are 3, 4 and 7, so the sets
  // have 2, 1 and 3 attributes.
  return (g + 1 <= tpo->SETCAP && g + 1 <= tpo->NSETS) ? setTableInt(work, tpo, g + 1, which)
                                                       : total + 1;
}

// Names are stored in fixed fields of kNameLen characters without a NUL, padded with blanks; an
// all-blank field gives an empty string.
std::string trimmedName(const char *entry) {
  int32_t n = kNameLen;
  while (n > 0 && entry[n - 1] == ' ') --n;
  return std::string(entry, static_cast<size_t>(n));
}

}  // namespace

int32_t blockIntAt(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i) {
  // The live test comes first because blkWords needs a valid block. Returning 0 lets callers read
  // a missing table as "no entry".
  if (!isLiveBlock(tpo, blk) || i < 1 || i > blkWords(tpo, blk)) return 0;
  return getBlkInt(work, tpo, blk, i);
}

double blockDblAt(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i) {
  // A double takes two words, so entry 5 needs a block of at least 10.
  if (!isLiveBlock(tpo, blk) || i < 1 || 2 * i > blkWords(tpo, blk)) return 0.0;
  return getBlkDbl(work, tpo, blk, i);
}

std::string nameTableEntry(const WORKAREA *work, const TPOTYPE *tpo, const NAMETAB &table,
                           int32_t k) {
  if (!isLiveBlock(tpo, table.NAMBLK) || k < 1 || k > table.COUNT) return std::string();
  // The offset is computed in 64 bits, since k - 1 times the name length could exceed 32.
  return trimmedName(blkBytes(work, tpo, table.NAMBLK) + int64_t{k - 1} * kNameLen);
}

std::string setName(const WORKAREA *work, const TPOTYPE *tpo, int32_t g) {
  if (!isLiveBlock(tpo, tpo->SETNAMBLK) || g < 1 || g > tpo->NSETS) return std::string();
  return trimmedName(blkBytes(work, tpo, tpo->SETNAMBLK) + int64_t{g - 1} * kNameLen);
}

int32_t setTableInt(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t which) {
  // The bound is the capacity, not NSETS, so callers that need an existing set must check g
  // themselves.
  if (g < 1 || g > tpo->SETCAP) return 0;
  return blockIntAt(work, tpo, tpo->SETIBLK[which], g);
}

int32_t setMembers(const WORKAREA *work, const TPOTYPE *tpo, int32_t g) {
  return setTableInt(work, tpo, g, kNNTRYS);
}

int32_t setFirstVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t g) {
  return setTableInt(work, tpo, g, kINANTR);
}

int32_t setFirstAttribute(const WORKAREA *work, const TPOTYPE *tpo, int32_t g) {
  return setTableInt(work, tpo, g, kLASTUB);
}

int32_t setAttributes(const WORKAREA *work, const TPOTYPE *tpo, int32_t g) {
  return setRangeEnd(work, tpo, g, kLASTUB, tpo->NATTR) - setFirstAttribute(work, tpo, g);
}

int32_t setDimension(const WORKAREA *work, const TPOTYPE *tpo, int32_t g) {
  // A primitive set owns no entries in the parent list: its start equals the next set's start and
  // the result is 0.
  return setRangeEnd(work, tpo, g, kLXSTUB, tpo->NDXSTBCNT) - setTableInt(work, tpo, g, kLXSTUB);
}

int32_t setParent(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t c) {
  // c must lie in 1 to setDimension; a larger c would reach the parents of the next set.
  return blockIntAt(work, tpo, tpo->NDXSTB, setTableInt(work, tpo, g, kLXSTUB) + c - 1);
}

std::string primitiveMemberName(const WORKAREA *work, const TPOTYPE *tpo, int32_t s, int32_t m) {
  return nameTableEntry(work, tpo, tpo->MEMBNAMES, setTableInt(work, tpo, s, kINXNTR) + m - 1);
}

std::string memberComponentName(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t m,
                                int32_t c) {
  const int32_t d = setDimension(work, tpo, g);
  if (d == 0) return primitiveMemberName(work, tpo, g, m);
  // For a derived set, kINXNTR points into NDRVEL, where each member takes d consecutive entries.
  // With start 11, d = 2, m = 3 and c = 2 the position is 11 + 4 + 2 - 1 = 16. The entry found is
  // a member number within parent c, not a position in MEMBNAMES.
  const int64_t at = setTableInt(work, tpo, g, kINXNTR) + int64_t{m - 1} * d + c - 1;
  return primitiveMemberName(work, tpo, setParent(work, tpo, g, c),
                             blockIntAt(work, tpo, tpo->NDRVEL, at));
}

int64_t attributeVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t a,
                          int32_t m) {
  // Variables lie member by member, with the attributes of one member side by side. With first
  // variable 10, three attributes starting at 4, a = 5 and m = 2 the result is 10 + 3 + 1 = 14.
  return int64_t{setFirstVariable(work, tpo, g)} + int64_t{m - 1} * setAttributes(work, tpo, g) +
         (a - setFirstAttribute(work, tpo, g));
}

int32_t attributeSet(const WORKAREA *work, const TPOTYPE *tpo, int32_t a) {
  if (a < 1 || a > tpo->NATTR) return 0;
  return blockIntAt(work, tpo, tpo->IDOWNR, a);
}

int32_t setOfVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  for (int32_t g = 1; g <= tpo->NSETS; ++g) {
    const int64_t first = setFirstVariable(work, tpo, g);
    const int64_t count = int64_t{setMembers(work, tpo, g)} * setAttributes(work, tpo, g);
    // Each set covers one contiguous range: first variable 10 with 4 members and 3 attributes
    // covers 10 to 21. Sets without variables are skipped, and 0 is returned for a variable that
    // belongs to no set.
    if (count > 0 && j >= first && j <= first + count - 1) return g;
  }
  return 0;
}
